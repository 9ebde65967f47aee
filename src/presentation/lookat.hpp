// Keeps its object facing a target: after every frame's updates its forward axis points at the
// target's position, with the world's up as up.
#pragma once

#include "platform/core/component.hpp"

namespace hoofbeat {

class lookat : public platform::Component {
public:
    platform::Object* cameraTarget = nullptr;

    void lateUpdate() override;
};

}  // namespace hoofbeat
