// The message banner: one label in the middle of the screen that pops in with a burst, stays a
// moment and fades. A newer message replaces the text at once; the banner's timing follows the
// earliest message whose routines are still pending.
#include "common/look.hpp"
#include "platform/core/world.hpp"
#include "run/game.hpp"

namespace hoofbeat {

namespace {
constexpr float bannerAlpha = 0.8f;
constexpr float popScale = 0.4f;
constexpr float popTime = 0.3f;
constexpr float fadeInTime = 0.3f;
constexpr float showFor = 0.8f;
constexpr float fadeOutTime = 0.5f;
constexpr float hideAfterFade = 0.5f;
}  // namespace

void game::PushMessage(std::string_view msg, platform::Colour col) {
    if (!messagebox) return;
    platform::TweenEngine& tweens = world().tweens();
    tweens.stop(*messagebox);
    // A pop stopped halfway would leave the banner at that scale, and the next pop would grow
    // back to it: every message starts from the banner's own size.
    messagebox->transform().localScale = platform::Vec3(1);
    messagebox->setActive(true);
    look::playParticles(messageboxParticles);
    look::setTextColour(messagebox, {col.r, col.g, col.b, bannerAlpha});
    look::setText(messagebox, std::string(msg));
    if (tweens.count(*messagebox) == 0)
        tweens.scaleFrom(*messagebox, popScale, popScale, look::tween(popTime, platform::Ease::Spring));
    look::setCrossFadeAlpha(messagebox, 0);
    look::crossFade(messagebox, 1, fadeInTime);
    startRoutine(popMessageRoutine, showFor, KeepEarliest, [this] { PopMessage(showFor); });
}

void game::PopMessage(float) {
    look::crossFade(messagebox, 0, fadeOutTime);
    stopRoutines(popMessageRoutine);
    startRoutine(popMessage2Routine, hideAfterFade, KeepEarliest, [this] { PopMessage2(hideAfterFade); });
}

void game::PopMessage2(float) {
    look::setTextColour(messagebox, platform::colours::white);
    if (messagebox) messagebox->transform().localScale = platform::Vec3(1);
    look::setActive(messagebox, false);
    stopRoutines(popMessage2Routine);
}

}  // namespace hoofbeat
