/*
 * Carries out the runner's jumps, starts its powers and runs the delayed changes to its look and
 * to game time. A jump from the ground sets the state to Jumping, further jumps leave it alone,
 * and the floor's contact handler sets it back. Delayed work runs as named routines, so one step
 * can cancel another's pending start by name. The crash grace and the power reset both write the
 * ghost flag and the material's alpha, so the order in which their timers are cancelled matters.
 */
#include "runner/horse.hpp"

#include "common/look.hpp"
#include "common/sound.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/light.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "presentation/image_sequence_single_texture.hpp"
#include "run/game.hpp"
#include "runner/groundscript.hpp"
#include "track/spawner.hpp"

namespace hoofbeat {

// The table has static storage, so the returned span stays valid after the call. A row pairs a
// scene name with a member, and the two can differ: "currentscore" fills scoreboard.
std::span<const SceneRef<horse>> horse::sceneRefs() {
    static constexpr SceneRef<horse> rows[] = {{"maingame", &horse::maingame},
                                               {"currentscore", &horse::scoreboard},
                                               {"groundspawner", &horse::spawner0},
                                               {"floorspawner", &horse::spawner1},
                                               {"horse/dust1", &horse::dust1},
                                               {"horse/landingParticle", &horse::landingParticle},
                                               {"horse/crash", &horse::crash},
                                               {"horse/pickup", &horse::pickup},
                                               {"horse/pickup2", &horse::pickup2},
                                               {"horse/blastinto2", &horse::blastinto2},
                                               {"horse/flare", &horse::flare},
                                               {"horse/audiotarget", &horse::audiotarget},
                                               {"horse/SuperbeamBox", &horse::SuperbeamBox}};
    return rows;
}

namespace {
// The jump's and the power's sounds, at their volumes.
constexpr float jumpVolume = 0.1f;
constexpr float sweepVolume = 0.3f;
constexpr platform::Colour white(float alpha) { return {1.0f, 1.0f, 1.0f, alpha}; }

void setFlareIntensity(Object* flare, float intensity) {
    if (auto* light = flare ? flare->get<platform::Light>() : nullptr) light->intensity = intensity;
}
}  // namespace

// Without a renderer or material the answer is opaque white, so callers need no check of their
// own.
platform::Colour horse::colour() const {
    auto* r = object().get<platform::MeshRenderer>();
    return r && r->sharedMaterial() ? r->sharedMaterial()->colour : platform::colours::white;
}

void horse::setColour(platform::Colour c) {
    if (auto* r = object().get<platform::MeshRenderer>()) r->material()->colour = c;
}

// Null when there is no run controller. The contact rules dereference the result unchecked,
// relying on onTriggerEnter having tested it first.
game* horse::run() const { return runOf_(maingame); }

ImageSequenceSingleTexture* horse::animator() const { return object().get<ImageSequenceSingleTexture>(); }

void horse::start() {
    state = RunnerState::Running;
    ghostmode = false;
    // Invisible until the routine started below fires one second later.
    setColour(white(invisible));
    Fadein(1.0f);
}

void horse::update() {
    // Runs while game time stands still too; the scheduler keeps only the earliest start, so
    // the freeze comes 0.2 s after the end however many frames start it.
    if (game::ended) SlowMo(0.2f);
}

bool horse::onMessage(std::string_view message, float value) {
    if (message == changeChakrabarMessage) {
        changeChakrabar(value);
        return true;
    }
    return false;
}

// The landing calls this; until it has run, takeOff refuses every new jump from the ground.
void horse::resetHorsy() {
    state = RunnerState::Running;
    if (game* g = run()) {
        g->doublejump = false;
        g->triplejump = false;
    }
}

// Returns false and changes nothing when the runner is already in the air, so a caller can tell
// that no jump began.
bool horse::takeOff(platform::Vec3 up, float force) {
    if (state != RunnerState::Running) return false;
    platform::Rigidbody* body = object().get<platform::Rigidbody>();
    state = RunnerState::Jumping;
    look::stopParticles(dust1);
    // Clearing the old motion first gives each jump from the ground the same height for the same
    // force, whatever the runner was doing before.
    if (body) {
        body->setVelocity(platform::Vec3(0.0f));
        body->setAngularVelocity(platform::Vec3(0.0f));
    }
    if (ImageSequenceSingleTexture* a = animator()) a->jumping = true;
    // Landing turns it back.
    object().transform().rotate({0.0f, -groundscript::jumpTurn, 0.0f});
    sound::oneShot(world(), jump, audiotarget, jumpVolume);
    if (body) body->addForce(up * force, platform::ForceMode::Force);
    ++jumps;
    return true;
}

bool horse::inAir() const { return state == RunnerState::Jumping; }

// Unlike takeOff, this keeps the current velocity, so the push adds to the rise or works against
// the fall. It does not check or change the state or the jump flags; limiting the number of air
// jumps is up to the caller.
void horse::airJump(platform::Vec3 up, float force, Object* burst) {
    if (platform::Rigidbody* body = object().get<platform::Rigidbody>())
        body->addForce(up * force, platform::ForceMode::Force);
    ++jumps;
    look::playParticles(burst);
    sound::oneShot(world(), jump, audiotarget, jumpVolume);
}

// The sweep sounds before the power is looked at, so even None is heard, though it does nothing
// else.
void horse::firePower(Power power) {
    sound::oneShot(world(), sweep, audiotarget, sweepVolume);
    switch (power) {
        case Power::Crown:
            CrownChakra();
            break;
        case Power::Fire:
            FireChakra();
            break;
        case Power::Dark:
            DarkChakra();
            break;
        case Power::Ghost:
            GhostChakra();
            break;
        case Power::None:
            break;
    }
}

void horse::ResetThings3() {
    platform::World& w = world();
    game* g = run();
    // A beam box still waiting to appear would otherwise switch on after its power had ended.
    stopRoutines(delaySuperbeamBoxRoutine);
    // A reset that comes while time stands still or after the end must not leave a power's end
    // routine waiting to undo the freeze later.
    if (w.time().timeScale() == 0 || game::ended) stopRoutines(resetThingsRoutine);
    // A power that ends in the frame the game is paused (the pause button or a focus loss comes
    // before the routines run) leaves the pause alone: with time set running, physics, the crash
    // grace and the tweens would go on behind the pause menu. Resuming sets it running.
    if (!game::paused) w.time().setTimeScale(1);
    setFlareIntensity(flare, 0.85f);
    // The crash grace uses this same flag, so a power reset also ends a grace in progress.
    ghostmode = false;
    setColour(white(opaque));
    if (spawner* s = poolOf_(spawner0)) s->goldrushmode = false;
    if (ImageSequenceSingleTexture* a = animator()) {
        // Any other folder means a power's animation was showing, so the burst marks its end; a
        // reset during the plain gallop stays quiet.
        if (a->folderName != "Sequence1") look::playParticles(blastinto2);
        a->folderName = "Sequence1";
        a->numberOfFrames = 6;
        a->resetFolder();
    }
    superbeamMode = false;
    look::setActive(SuperbeamBox, false);
    if (g) {
        g->multiplier = false;
        look::setActive(g->multiplierGUI, false);
        look::setMaterialColour(g->coinMat, platform::colours::white);
        look::setActive(g->progressbar1, false);
    }
}

// --- timed routines ---------------------------------------------------------------------------

void horse::Fadein(float delay) {
    // There is no gradual fade: after the delay the alpha goes from 0 to 1 in a single step.
    startRoutine(fadeinRoutine, delay, KeepEarliest, [this] {
        setColour(white(opaque));
        stopRoutines(fadeinRoutine);
    });
}

void horse::SlowMo(float delay) {
    startRoutine(slowMoRoutine, delay, KeepEarliest, [this] {
        // The delay counts game time, so starts requested by later frames do not come due while
        // time stands still.
        world().time().setTimeScale(0);
        setColour(white(invisible));
        stopRoutines(slowMoRoutine);
    });
}

void horse::ResetThings(float delay) {
    startRoutine(resetThingsRoutine, delay, KeepEarliest, [this] {
        // Drops the pending end of a crash grace, since the reset below already clears the flag
        // and the look. Left waiting, it could fire later and cut short a ghost state begun in the
        // meantime.
        stopRoutines(resetThings2Routine);
        ResetThings3();
        stopRoutines(resetThingsRoutine);
    });
}

// Ends only the pass-through state and its look, leaving the power bar, the multiplier and the
// animation alone. A crash starts it with a delay of 1 s, which is the length of the grace.
void horse::ResetThings2(float delay) {
    startRoutine(resetThings2Routine, delay, KeepEarliest, [this] {
        ghostmode = false;
        setColour(white(opaque));
        stopRoutines(resetThings2Routine);
    });
}

// ResetThings3 cancels this by name, so a box still pending at a reset does not appear.
void horse::DelaySuperbeamBox(float delay) {
    startRoutine(delaySuperbeamBoxRoutine, delay, KeepEarliest, [this] {
        look::setActive(SuperbeamBox, true);
        stopRoutines(delaySuperbeamBoxRoutine);
    });
}

}  // namespace hoofbeat
