// Carries a track object towards the runner every frame at the shared track speed, or, for a
// homing coin, flies it along its own travel vector while easing it to the runner's height.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace hoofbeat {

using platform::Object;

class mover : public platform::Component {
public:
    // Travel vector in units per second; outside homing only its x is used.
    platform::Vec3 axe{0.0f};
    bool homeinmode = false;
    // The object whose height a homing mover follows.
    Object* target = nullptr;
    // Track speed factor shared by every mover.
    static inline float movingspeed = 0.85f;

    void update() override;

private:
    platform::Vec3 newaxe{0.0f};
};

}  // namespace hoofbeat
