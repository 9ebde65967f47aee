// The runner: the horse with its body, its animated look, its effects and sounds; the landing on
// the ground (the floor tiles carry theirs in their template); the tap and power buttons, the
// power bar and the "x2" indicator on a canvas of their own beneath the run controller's screen.
#include "scene/runner_scene.hpp"

#include <string>

#include "platform/audio/audio_service.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/light.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "presentation/camera_follow.hpp"
#include "presentation/image_sequence_single_texture.hpp"
#include "presentation/shown_with.hpp"
#include "run/game.hpp"
#include "run/shown_in_play.hpp"
#include "runner/daily_ghost.hpp"
#include "runner/groundscript.hpp"
#include "runner/horse.hpp"
#include "scene/scene_helpers.hpp"
#include "scene/scene_parts.hpp"
#include "scene/track_scene.hpp"
#include "track/deleter.hpp"

namespace hoofbeat {

using platform::Object;
using platform::Vec2;
using platform::Vec3;

namespace {

// A particle effect on a child of the runner: a sprite, additive or blended, placed at `at`.
platform::ParticleSystem& effect(platform::World& w, scene::Textures& tex, const char* name, Object& parent,
                                 Vec3 at, const char* sprite, bool additive = false) {
    Object& o = w.createObject(name, &parent);
    o.transform().localPosition = at;
    auto& p = o.add<platform::ParticleSystem>();
    p.material()->mainTexture = tex(sprite);
    if (additive) p.material()->renderMode = platform::RenderMode::Additive;
    p.colourOverLifeEnd = {1, 1, 1, 0};
    return p;
}

// The runner's bursts all come out of the same small ball.
constexpr float burstRadius = 0.3f;

Object& buildHorse(platform::World& w, game& run, scene::Textures& tex) {
    Object& o = w.createObject("horse");
    o.transform().localPosition = {runner_layout::x, runner_layout::standY, 0};

    // The picture is wider than the body: legs, neck and tail reach past the collision box.
    auto look = platform::Material::create("horse", platform::colours::white, nullptr);
    look->renderMode = platform::RenderMode::Transparent;
    look->lit = false;
    o.add<platform::MeshRenderer>(platform::Mesh::quad(runner_layout::pictureSize), look);

    addRunnerBody(o);

    auto& anim = o.add<ImageSequenceSingleTexture>();
    anim.folderName = "Sequence1";
    anim.imageSequenceName = "horse";
    anim.numberOfFrames = 6;

    auto& h = o.add<horse>();

    const float feet = -runner_layout::standY;  // the ground under the origin
    auto& dust = effect(w, tex, "dust1", o, {-0.9f, feet + 0.1f, 0.2f}, "particles/dust");
    dust.loop = true;
    dust.playOnAwake = true;
    dust.rateOverTime = 24;
    dust.startLifetime = {0.4f, 0.8f};
    dust.startSpeed = {1.0f, 2.5f};
    dust.startSize = {0.3f, 0.7f};
    dust.coneAngle = 35;
    dust.sizeOverLifeEnd = 2.0f;
    dust.startColour = {0.9f, 0.8f, 0.6f, 0.8f};
    o.findChild("dust1")->transform().setLocalEulerAngles({-20, -90, 0});  // back and up

    auto& landing = effect(w, tex, "landingParticle", o, {0, feet, 0}, "particles/dust");
    scene::burst(landing, 18, burstRadius, {1.5f, 3.5f}, {0.3f, 0.6f}, {0.3f, 0.6f});
    landing.startColour = {0.9f, 0.8f, 0.6f, 0.9f};

    auto& crash = effect(w, tex, "crash", o, {0.8f, 0, -0.2f}, "particles/smoke");
    scene::burst(crash, 30, burstRadius, {2, 6}, {0.4f, 0.9f}, {0.4f, 0.8f});

    auto& pick = effect(w, tex, "pickup", o, {0.6f, 0.3f, -0.2f}, "particles/sparkle", true);
    scene::burst(pick, 20, burstRadius, {2, 5}, {0.2f, 0.45f}, {0.3f, 0.6f});

    // Its sprite is swapped between the gain and the loss image before each play.
    auto& pick2 = effect(w, tex, "pickup2", o, {0, 1.4f, -0.3f}, "particles/plus");
    scene::burst(pick2, 1, burstRadius, {1.5f, 1.5f}, {0.8f, 0.8f}, {0.7f, 0.7f});
    pick2.shape = platform::ParticleShape::Cone;
    pick2.coneAngle = 0;
    o.findChild("pickup2")->transform().setLocalEulerAngles({-90, 0, 0});  // straight up
    h.plus = tex("particles/plus");
    h.minus = tex("particles/minus");

    auto& blast = effect(w, tex, "blastinto2", o, {0, 0, -0.3f}, "particles/star", true);
    scene::burst(blast, 40, burstRadius, {3, 8}, {0.3f, 0.7f}, {0.4f, 0.9f});

    // Sparkles around the runner at a second or third jump.
    if (!run.doublejumpParticle) {
        auto& jumpBurst =
            effect(w, tex, "doublejumpParticle", o, {0, feet, -0.2f}, "particles/sparkle", true);
        scene::burst(jumpBurst, 24, burstRadius, {2, 4}, {0.2f, 0.4f}, {0.3f, 0.5f});
    }

    Object& flare = w.createObject("flare", &o);
    flare.transform().localPosition = {0.5f, 1.0f, -1.5f};
    auto& light = flare.add<platform::Light>(platform::LightType::Point);
    light.intensity = 0.85f;
    light.range = 6;
    light.colour = {1.0f, 0.85f, 0.6f, 1};

    Object& ear = w.createObject("audiotarget", &o);
    ear.transform().localPosition = {0, 0, -1};

    // The fire power's beam: a glowing box ahead of the runner, a look only (it has no volume).
    // What the power smashes is what the runner's own body meets while it is on.
    Object& beam = w.createObject("SuperbeamBox", &o);
    beam.transform().localPosition = {2.2f, 0.1f, 0};
    auto glow = platform::Material::create("superbeam", {1.0f, 0.55f, 0.15f, 0.55f}, tex("particles/flame"));
    glow->renderMode = platform::RenderMode::Additive;
    glow->lit = false;
    beam.add<platform::MeshRenderer>(platform::Mesh::box({2.4f, 1.2f, 0.6f}), glow);
    beam.setActive(false);

    h.gold = scene::clip(w, "sounds/coin");
    h.diamond = scene::clip(w, "sounds/diamond");
    h.neigh = scene::clip(w, "sounds/neigh");
    h.jump = scene::clip(w, "sounds/jump");
    h.penalty = scene::clip(w, "sounds/penalty");
    h.lamp = scene::clip(w, "sounds/lamp");
    h.thud = scene::clip(w, "sounds/thud");
    h.sweep = scene::clip(w, "sounds/sweep");

    return o;
}

// The tap and power buttons, the power bar and "x2": a canvas beneath the run controller's, so
// its panels and menu buttons stay on top.
void buildButtons(platform::World& w, game& run, scene::Textures& tex) {
    Object& root = w.createObject("runnerCanvas");
    root.add<platform::Canvas>().sortingOrder = -1;

    // The tap button's area is the whole screen beneath every other control: a press anywhere
    // that no button, panel or menu takes starts the run and then jumps, as players of phone
    // runners expect; the tap button's icon only shows where. The power button, above it on this
    // canvas, and the pause button and panels, on the canvas above, keep their own presses.
    Object& area = w.createObject("taparea", &root);
    auto& rect = area.add<platform::RectTransform>();
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.sizeDelta = {0, 0};
    area.add<platform::Image>().colour = {1, 1, 1, 0};
    area.add<platform::Button>().onClick = [&run] { run.chakraBtn(); };

    // The thumbs' buttons sit in the bottom corners, on the strip of near ground under the
    // track (the camera leaves it clear at every shape from 4:3 to 21:9): the tap button on the
    // right, the power button and its hint on the left, behind the runner. Nothing that comes
    // at the runner passes under them.
    const scene::Place tapPlace{{1, 0}, {-96, 82}, {136, 136}};
    Object& twin = scene::image(w, "chakrabuttonClone", root, tapPlace, tex("ui/button"), {1, 1, 1, 0.35f});
    Object& tap = scene::image(w, "chakrabutton", root, tapPlace, tex("ui/taphint"));
    tap.add<platform::Button>().onClick = [&run] { run.chakraBtn(); };
    tap.setActive(false);
    twin.setActive(false);

    Object& power =
        scene::image(w, "chakra2button", root, {{0, 0}, {96, 82}, {136, 136}}, tex("ui/chakraTex2"));
    power.add<platform::Button>().onClick = [&run] { run.chakra2Btn(); };
    // The power button's picture for each power a lamp can give: crown, ghost, dark, fire.
    run.chakraTex2 = tex("ui/chakraTex2");
    run.chakraTex3 = tex("ui/chakraTex3");
    run.chakraTex4 = tex("ui/chakraTex4");
    run.chakraTex5 = tex("ui/chakraTex5");

    // The wave lamp's indicator, beside the score: shown while the wave lamp is due.
    scene::image(w, "lamppickup", root, {{0.5f, 1}, {175, -66}, {72, 72}}, tex("ui/wavelamp"));
    // Readable at a glance on a phone: the hint beside the power button, the power's time left as
    // a thick bar under the score (its rectangle is 3 tall; the element's scale thickens it) on a
    // dark track shown with it, and "x2" beside the score.
    Object& hint = scene::label(w, "tap2", root, {{0, 0}, {186, 82}, {260, 56}}, "TAP TO USE", 38,
                                colours::yellow, platform::TextAnchor::MiddleLeft);
    hint.get<platform::Text>()->outline = true;
    hint.get<platform::Text>()->outlineDistance = {2, 2};

    constexpr float barScaleX = 1.4f, barScaleY = 6.0f;
    Object& track =
        scene::image(w, "progresstrack", root,
                     {{0.5f, 1}, {0, -148}, {horse::powerBarWidth * barScaleX + 8, 3 * barScaleY + 8}},
                     nullptr, {0, 0, 0, 0.55f});
    Object& bar = scene::image(w, "progressbar1", root, {{0.5f, 1}, {0, -148}, {horse::powerBarWidth, 3}},
                               tex("ui/powerbar"), colours::yellow);
    bar.transform().localScale = {barScaleX, barScaleY, 1};
    track.add<ShownWith>().other = &bar;

    Object& x2 = scene::label(w, "multiplierGUI", root, {{0.5f, 1}, {-200, -68}, {130, 90}}, "x2", 72,
                              colours::yellow);
    x2.get<platform::Text>()->outline = true;
    x2.get<platform::Text>()->outlineDistance = {3, 3};
    x2.setActive(false);
}

// What the contact rules show: the burst at a touched object, the wave lamp's indicator and the
// arrow towards it, and the shower of stars of the intro and of each new wave.
void buildContactPieces(platform::World& w, game& run, scene::Textures& tex) {
    Object& boom = w.createObject("boomParticles");
    auto& b = boom.add<platform::ParticleSystem>();
    scene::burst(b, 26, burstRadius, {3, 7}, {0.25f, 0.55f}, {0.3f, 0.6f});
    b.material()->mainTexture = tex("particles/sparkle");
    b.material()->renderMode = platform::RenderMode::Additive;
    b.colourOverLifeEnd = {1, 1, 1, 0};

    Object& arrow = w.createObject("arrowicon");
    arrow.transform().localPosition = {12.11969f, 1.25f, 0.8363594f};
    auto arrowLook = platform::Material::create("arrow", platform::colours::white, tex("ui/arrow"));
    arrowLook->renderMode = platform::RenderMode::Transparent;
    arrowLook->lit = false;
    arrow.add<platform::MeshRenderer>(platform::Mesh::quad({1.2f, 1.2f}), arrowLook);
    arrow.add<ShownInPlay>().run = &run;

    Object& stars = w.createObject("starrain");
    stars.transform().localPosition = {4, 16, 2};
    stars.transform().setLocalEulerAngles({90, 0, 0});  // the cone points down
    auto& rain = stars.add<platform::ParticleSystem>();
    rain.loop = true;
    rain.playOnAwake = true;
    rain.duration = 3;
    rain.rateOverTime = 30;
    rain.shapeRadius = 16;
    rain.coneAngle = 10;
    rain.startSpeed = {4, 7};
    rain.startLifetime = {2.5f, 3.5f};
    rain.startSize = {0.3f, 0.6f};
    rain.colourOverLifeEnd = {1, 1, 1, 0};
    rain.material()->mainTexture = tex("particles/star");
    rain.material()->renderMode = platform::RenderMode::Additive;
}

}  // namespace

void addRunnerBody(Object& runner) {
    auto& body = runner.add<platform::Rigidbody>();
    body.mass = runner_layout::mass;
    // The track comes to the runner: it only ever moves up and down.
    body.constraints = platform::RigidbodyConstraints::FreezePositionX |
                       platform::RigidbodyConstraints::FreezePositionZ |
                       platform::RigidbodyConstraints::FreezeRotation;
    auto& box = runner.add<platform::BoxCollider>();
    box.size = runner_layout::bodySize;
    box.centre = runner_layout::bodyCentre;
}

void buildRunner(platform::World& w, game& run) {
    if (auto* physics = w.service<platform::PhysicsWorld>()) physics->setGravity(runner_layout::gravity);
    scene::Textures tex(w);

    if (Object* ground = w.find(deleter::groundName)) ground->add<groundscript>();

    Object& runner = buildHorse(w, run, tex);
    // The camera rises with a jump that would leave the top of the view.
    if (Object* camera = w.find("Main Camera")) {
        auto& follow = camera->add<CameraFollow>();
        follow.target = &runner;
        follow.targetHeadroom = runner_layout::pictureSize.y / 2;
    }
    buildButtons(w, run, tex);
    buildContactPieces(w, run, tex);
}

void buildGhost(platform::World& w, game& run) {
    Object& o = w.createObject("dailyghost");
    o.transform().localPosition = {runner_layout::x, runner_layout::standY, 0};
    // A pale, cool copy of the horse's picture.
    auto look = platform::Material::create("dailyghost", {0.85f, 0.95f, 1.0f, 0.6f}, nullptr);
    look->renderMode = platform::RenderMode::Transparent;
    look->lit = false;
    o.add<platform::MeshRenderer>(platform::Mesh::quad(runner_layout::pictureSize), look);
    auto& ghost = o.add<DailyGhost>();
    ghost.maingame = &run.object();
    ghost.horse = run.horse;
    ghost.travelX = track_layout::travelX;
}

}  // namespace hoofbeat
