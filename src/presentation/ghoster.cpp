/*
 * Each fade's tween carries the opposite fade's name as its completion message, so the two
 * alternate through onMessage without any per-frame code.
 */
#include "presentation/ghoster.hpp"

#include "platform/core/world.hpp"

namespace hoofbeat {

void ghoster::start() { switchFade2(); }

bool ghoster::onMessage(std::string_view message, float) {
    if (message == switchFade1Message) {
        switchFade1();
        return true;
    }
    if (message == switchFade2Message) {
        switchFade2();
        return true;
    }
    return false;
}

void ghoster::switchFade1() { fade(highAlpha, switchFade2Message); }

void ghoster::switchFade2() { fade(lowAlpha, switchFade1Message); }

void ghoster::fade(float alpha, std::string_view then) {
    // With no box set, no tween starts, so no completion message follows and the pulse stays off
    // until a fade is called again.
    if (!spriteBox) return;
    platform::TweenOptions o;
    o.time = fadeTime;
    o.ease = platform::Ease::Spring;
    o.loop = platform::Loop::None;
    // The completion comes back to this component's own object, which answers it by name.
    o.target = &object();
    o.message = std::string(then);
    world().tweens().fadeTo(*spriteBox, alpha, std::move(o));
}

}  // namespace hoofbeat
