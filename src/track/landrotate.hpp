// Tilts the land about its own z axis through one cycle once started: one way, back, held level,
// each for `patternWait` seconds of game time, then stops level.
#pragma once

#include <string_view>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace hoofbeat {

class landrotate : public platform::Component {
public:
    platform::Vec3 axe{0.0f, 0.0f, 1.0f};
    // Degrees per second of the current pattern; the scene's value is the base rate.
    float speed = 0;
    // 1: turning one way; 2: turning back; 3: held level.
    int pattern = 1;
    // How long each pattern lasts, in seconds.
    static constexpr float patternWait = 2.0f;

    void start() override;
    void fixedUpdate() override;
    void play();
    bool running() const { return running_; }

private:
    void PatternSwitch();
    static constexpr std::string_view patternSwitchRoutine = "PatternSwitch";

    float originalspeed = 0;
    bool running_ = false;
};

}  // namespace hoofbeat
