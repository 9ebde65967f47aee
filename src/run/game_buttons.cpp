// The tap and power buttons of the run controller: the first tap starts the match, every tap
// jumps (twice in the air, three times with the boost), and the power button fires the stored
// power.
#include "common/look.hpp"
#include "common/runner_controls.hpp"
#include "platform/core/world.hpp"
#include "presentation/score.hpp"
#include "run/game.hpp"

namespace hoofbeat {

namespace {

// Forces along the run controller's up, applied over one physics step.
constexpr float firstJumpForce = 2000.0f;
constexpr float secondJumpForce = 2300.0f;
constexpr float thirdJumpForce = 1900.0f;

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
        startRoutine(hideTipRoutine, hideTipDelay, KeepEarliest, [this] { HideTip(hideTipDelay); });
    }
    matchStarted = true;

    // A tap during a running pop adds no new one.
    if (chakrabutton && w.tweens().count(*chakrabutton) == 0) {
        const platform::TweenOptions pop{.time = 0.3f, .ease = platform::Ease::Spring};
        w.tweens().scaleFrom(*chakrabutton, 1.2f, 1.2f, pop);
        if (chakrabuttonClone) w.tweens().scaleFrom(*chakrabuttonClone, 1.2f, 1.2f, pop);
    }

    RunnerControls* runner = horse ? horse->get<RunnerControls>() : nullptr;
    if (!runner) return;
    const platform::Vec3 up = object().transform().up();

    if (runner->takeOff(up, firstJumpForce)) {
        doublejump = false;
        triplejump = false;
        return;
    }
    if (!runner->inAir()) return;
    float force = 0;
    if (!doublejump) {
        force = secondJumpForce;
        doublejump = true;
        triplejump = false;
    } else if (!triplejump && triplejumpallowed) {
        force = thirdJumpForce;
        triplejump = true;
    } else {
        return;
    }
    runner->airJump(up, force, doublejumpParticle);
}

void game::chakra2Btn() {
    if (paused || ended || currentChakra == Power::None) return;
    look::setActive(tap2, false);
    look::setActive(chakra2button, false);
    if (RunnerControls* runner = horse ? horse->get<RunnerControls>() : nullptr)
        runner->firePower(currentChakra);
    currentChakra = Power::None;
}

void game::disableChakra() { look::setActive(chakra2button, false); }

}  // namespace hoofbeat
