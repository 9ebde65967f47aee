// The tap and power buttons of the run controller: the first tap starts the match, every tap
// jumps (twice in the air, three times with the boost), and the power button fires the stored
// power.
#include "common/look.hpp"
#include "common/sound.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "presentation/ImageSequenceSingleTexture.hpp"
#include "presentation/score.hpp"
#include "run/game.hpp"
#include "runner/groundscript.hpp"
#include "runner/horse.hpp"

namespace hoofbeat {

namespace {

// Forces along the run controller's up, applied over one physics step.
constexpr float firstJumpForce = 2000.0f;
constexpr float secondJumpForce = 2300.0f;
constexpr float thirdJumpForce = 1900.0f;
constexpr float jumpVolume = 0.1f;
constexpr float sweepVolume = 0.3f;

void fadeIn(Object* label) {
    look::setCrossFadeAlpha(label, 0.0f);
    look::crossFade(label, 1.0f, 0.5f);
}

}  // namespace

void game::chakraBtn() {
    if (paused || ended) return;
    platform::World& w = world();

    if (!matchStarted) {
        look::setActive(tapicon, false);
        look::setActive(intromsg1, false);
        look::setActive(intromsg2, true);
        look::setActive(guiCoin2, false);
        look::setActive(intromsg3, true);
        if (intromsg3) w.tweens().scaleFrom(*intromsg3, 1.5f, 1.5f, {.time = 0.5f});
        fadeIn(intromsg3);
        fadeIn(intromsg2);
        // Until now the score display showed the top score.
        look::setText(currentscore, "0");
        if (auto* s = currentscore ? currentscore->get<hoofbeat::score>() : nullptr) {
            look::setText(s->scoreshadower, "0");
            s->SetColor(colours::white);
        }
        look::setActive(chakrabutton, true);
        look::setActive(chakrabuttonClone, true);
        startRoutine("HideTip", hideTipDelay, [this] { HideTip(hideTipDelay); });
    }
    matchStarted = true;

    // A tap during a running pop adds no new one.
    if (chakrabutton && w.tweens().count(*chakrabutton) == 0) {
        const platform::TweenOptions pop{.time = 0.3f, .ease = platform::Ease::Spring};
        w.tweens().scaleFrom(*chakrabutton, 1.2f, 1.2f, pop);
        if (chakrabuttonClone) w.tweens().scaleFrom(*chakrabuttonClone, 1.2f, 1.2f, pop);
    }

    hoofbeat::horse* runner = horse ? horse->get<hoofbeat::horse>() : nullptr;
    if (!runner) return;
    platform::Rigidbody* body = horse->get<platform::Rigidbody>();
    const platform::Vec3 up = object().transform().up();

    if (runner->state == RunnerState::Running) {
        runner->state = RunnerState::Jumping;
        look::stopParticles(runner->dust1);
        if (body) {
            body->setVelocity(platform::Vec3(0.0f));
            body->setAngularVelocity(platform::Vec3(0.0f));
        }
        if (ImageSequenceSingleTexture* a = runner->animator()) a->jumping = true;
        // Landing turns it back.
        horse->transform().rotate({0.0f, -groundscript::jumpTurn, 0.0f});
        sound::oneShot(w, runner->jump, runner->audiotarget, jumpVolume);
        if (body) body->addForce(up * firstJumpForce, platform::ForceMode::Force);
        doublejump = false;
        triplejump = false;
        ++runner->jumps;
        return;
    }
    if (runner->state != RunnerState::Jumping) return;
    if (!doublejump) {
        if (body) body->addForce(up * secondJumpForce, platform::ForceMode::Force);
        doublejump = true;
        triplejump = false;
    } else if (!triplejump && triplejumpallowed) {
        if (body) body->addForce(up * thirdJumpForce, platform::ForceMode::Force);
        triplejump = true;
    } else {
        return;
    }
    ++runner->jumps;
    look::playParticles(doublejumpParticle);
    sound::oneShot(w, runner->jump, runner->audiotarget, jumpVolume);
}

void game::chakra2Btn() {
    if (paused || ended || currentChakra == Power::None) return;
    look::setActive(tap2, false);
    look::setActive(chakra2button, false);
    hoofbeat::horse* runner = horse ? horse->get<hoofbeat::horse>() : nullptr;
    if (runner) {
        sound::oneShot(world(), runner->sweep, runner->audiotarget, sweepVolume);
        switch (currentChakra) {
            case Power::Crown:
                runner->CrownChakra();
                break;
            case Power::Fire:
                runner->FireChakra();
                break;
            case Power::Dark:
                runner->DarkChakra();
                break;
            case Power::Ghost:
                runner->GhostChakra();
                break;
            case Power::None:
                break;
        }
    }
    currentChakra = Power::None;
}

void game::disableChakra() { look::setActive(chakra2button, false); }

}  // namespace hoofbeat
