// Collision shapes on objects: box, sphere and capsule, solid or trigger. A collider with a
// Rigidbody on its object or an ancestor moves with that body; one without follows its object's
// world transform (scale included) every physics step.
#pragma once

#include <cstdint>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace platform {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct ColliderEntry;
}

class Collider : public Component {
public:
    ~Collider() override;

    // A trigger reports overlaps with onTriggerEnter and never pushes or stops anything.
    bool isTrigger = false;

    // The enabled Rigidbody on this object or its nearest ancestor that has one, or nullptr.
    Rigidbody* attachedRigidbody() const;
    // Whether the collider currently takes part in a physics world.
    bool inPhysicsWorld() const { return entry_ != nullptr; }

    void onEnable() override;
    void onDisable() override;

    // The shape in the collider's own (unscaled) space, for the physics world.
    enum class Kind { Box, Sphere, Capsule };
    struct Shape {
        Kind kind = Kind::Box;
        Vec3 centre{0.0f};
        Vec3 size{1.0f};  // box: full size; sphere: x = radius; capsule: x = radius, y = height
        int axis = 1;     // capsule: 0 = x, 1 = y, 2 = z
    };
    virtual Shape shape() const = 0;

protected:
    Collider() = default;

private:
    friend class PhysicsWorld;
    PhysicsWorld* physics_ = nullptr;
    physics_detail::ColliderEntry* entry_ = nullptr;
    // Fixed at first registration: orders this collider's callbacks against others'.
    std::uint64_t serial_ = 0;
};

class BoxCollider final : public Collider {
public:
    Vec3 centre{0.0f};
    // Full edge lengths before the object's scale.
    Vec3 size{1.0f};
    Shape shape() const override { return {Kind::Box, centre, size, 1}; }
};

class SphereCollider final : public Collider {
public:
    Vec3 centre{0.0f};
    // Scaled by the largest of the object's three scale factors.
    float radius = 0.5f;
    Shape shape() const override { return {Kind::Sphere, centre, Vec3(radius, 0, 0), 1}; }
};

class CapsuleCollider final : public Collider {
public:
    enum class Axis { X, Y, Z };
    Vec3 centre{0.0f};
    float radius = 0.5f;
    // End to end, caps included; never less than twice the radius.
    float height = 2.0f;
    Axis axis = Axis::Y;
    Shape shape() const override {
        return {Kind::Capsule, centre, Vec3(radius, height, 0), static_cast<int>(axis)};
    }
};

}  // namespace platform
