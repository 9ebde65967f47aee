// Turns its object at a constant speed about its own axes, on game time (still while paused).
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace hoofbeat {

class autorotate : public platform::Component {
public:
    // Degrees per second about the object's own x, y and z axes.
    platform::Vec3 axe{0.0f};

    void update() override;

private:
    // This frame's turn, in degrees.
    platform::Vec3 newaxe{0.0f};
};

}  // namespace hoofbeat
