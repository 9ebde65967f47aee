// Keeps its object facing a target: after every frame's updates its forward axis points at the
// target's position, with the world's up as up.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace hoofbeat {

class lookat : public platform::Component {
public:
    platform::Object* cameraTarget = nullptr;

    void lateUpdate() override;

private:
    // The last facing worked out, and the target's place and its own it was worked out from.
    bool faced_ = false;
    platform::Quat facing_{1, 0, 0, 0};
    platform::Vec3 facedTo_{0.0f}, facedFrom_{0.0f};
};

}  // namespace hoofbeat
