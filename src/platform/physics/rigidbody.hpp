// A body the physics world moves: mass, gravity, velocities, forces and frozen axes. Without a
// PhysicsWorld service in the world it holds its values and does nothing.
#pragma once

#include <cstdint>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace platform {

class PhysicsWorld;
namespace physics_detail {
struct BodyEntry;
}

// How addForce changes the velocity. Force acts over the next physics step (velocity changes by
// F * step / mass); Impulse changes it by F / mass at once; VelocityChange by F at once.
enum class ForceMode { Force, Impulse, VelocityChange };

// Bits of Rigidbody::constraints: world axes along which the body neither moves nor turns.
struct RigidbodyConstraints {
    enum : std::uint32_t {
        None = 0,
        FreezePositionX = 1u << 1,
        FreezePositionY = 1u << 2,
        FreezePositionZ = 1u << 3,
        FreezeRotationX = 1u << 4,
        FreezeRotationY = 1u << 5,
        FreezeRotationZ = 1u << 6,
        FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
        FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
        FreezeAll = FreezePosition | FreezeRotation,
    };
};

class Rigidbody final : public Component {
public:
    Rigidbody() = default;
    ~Rigidbody() override;

    // Kilograms; values at or below zero are taken as a tiny positive mass.
    float mass = 1.0f;
    // Whether the world's gravity pulls this body.
    bool useGravity = true;
    // A kinematic body is moved only by its transform; it pushes dynamic bodies but nothing
    // pushes it, and its velocity is whatever was last set.
    bool isKinematic = false;
    // Linear and angular damping per second (0 = none).
    float drag = 0.0f;
    float angularDrag = 0.05f;
    // The fastest the body may rise, in units a second (0: no limit). Forces that would lift it
    // faster are cut to reach just that speed; gravity and set velocities are left alone.
    float maxRiseSpeed = 0.0f;
    // RigidbodyConstraints bits, read every physics step.
    std::uint32_t constraints = RigidbodyConstraints::None;

    // Linear velocity in world units per second.
    Vec3 velocity() const;
    // Replaces the linear velocity (frozen axes keep zero).
    void setVelocity(const Vec3& v);
    // Angular velocity in radians per second around the world axes.
    Vec3 angularVelocity() const;
    // Replaces the angular velocity (frozen axes keep zero).
    void setAngularVelocity(const Vec3& w);
    // Pushes the body through its centre; see ForceMode. Forces of one step add up.
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    // Whether the body is currently simulated by a physics world.
    bool inPhysicsWorld() const { return entry_ != nullptr; }

    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* physics_ = nullptr;
    physics_detail::BodyEntry* entry_ = nullptr;
    // Kept while the body is outside a physics world, and carried into it when it joins.
    Vec3 velocity_{0.0f};
    Vec3 angularVelocity_{0.0f};
    Vec3 pendingForce_{0.0f};
};

}  // namespace platform
