// Makes a picture pulse like a ghost: its alpha falls to 0.3 and rises to 1.0, one second each
// way, for as long as the object lives (on game time, so the pulse holds while paused).
#pragma once

#include <string_view>

#include "platform/core/component.hpp"

namespace hoofbeat {

class ghoster : public platform::Component {
public:
    // The object whose look fades (its renderer or screen image).
    platform::Object* spriteBox = nullptr;

    void start() override;
    // Each fade's completion names the next one.
    static constexpr std::string_view switchFade1Message = "switchFade1";
    static constexpr std::string_view switchFade2Message = "switchFade2";
    bool onMessage(std::string_view message, float value) override;

    // Fade to full, then call switchFade2.
    void switchFade1();
    // Fade to 0.3, then call switchFade1.
    void switchFade2();

    static constexpr float lowAlpha = 0.3f;
    static constexpr float highAlpha = 1.0f;
    static constexpr float fadeTime = 1.0f;

private:
    void fade(float alpha, std::string_view then);
};

}  // namespace hoofbeat
