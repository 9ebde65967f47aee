// What a component hears when one of its object's solid colliders starts touching another.
#pragma once

#include "platform/core/math.hpp"

namespace platform {

class Collider;
class Object;

struct Collision {
    // The other collider and the object that carries it.
    Collider* collider = nullptr;
    Object* object = nullptr;
    // Where the two touch, in world space.
    Vec3 point{0.0f};
    // Unit normal at the contact, pointing away from the other collider towards this one.
    Vec3 normal{0.0f};
    // This side's velocity minus the other side's, as they met (before the step resolved it).
    Vec3 relativeVelocity{0.0f};
};

}  // namespace platform
