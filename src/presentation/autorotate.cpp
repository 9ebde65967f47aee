/*
 * Scales the turning speed by the frame's delta time and rotates in the object's own space.
 */
#include "presentation/autorotate.hpp"

#include "platform/core/world.hpp"

namespace hoofbeat {

void autorotate::update() {
    const float dt = world().time().deltaTime();
    newaxe = axe * dt;
    object().transform().rotate(newaxe, platform::Space::Self);
}

}  // namespace hoofbeat
