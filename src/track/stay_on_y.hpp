// Keeps an object at the height of another object, every frame.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace hoofbeat {

using platform::Object;

class stayonY : public platform::Component {
public:
    Object* target = nullptr;
    void update() override;

private:
    platform::Vec3 newpos{0.0f};
};

}  // namespace hoofbeat
