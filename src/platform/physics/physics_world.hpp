// The physics service: steps the rigid-body simulation once per fixed step and delivers
// contact-begin and trigger-enter callbacks in a fixed order after it.
//
// Each step: colliders that follow their objects (and kinematic bodies) take their objects' world
// transforms, the simulation advances by one step with no substeps, dynamic bodies write position
// and rotation back, then new contacts are reported, ordered by when each collider first joined.
// A callback may deactivate, move or re-parent objects; an object made inactive gets no further
// callbacks in that step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/core/math.hpp"
#include "platform/core/service.hpp"

namespace platform {

class Collider;
class Component;
class Rigidbody;

class PhysicsWorld final : public Service {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // Acceleration every body with useGravity gets; (0, -9.81, 0) unless set.
    Vec3 gravity() const { return gravity_; }
    void setGravity(const Vec3& g) { gravity_ = g; }

    // Colliders and bodies currently in the simulation.
    std::size_t colliderCount() const;
    std::size_t bodyCount() const;
    // Pairs of them the last step tested for contact: those whose bounds overlap, less those
    // whose trigger enters no hook on either side would hear.
    std::size_t pairsTested() const;
    // Whether the step takes its shortcuts (on unless set): the passes of Bullet's step that
    // work out again what a follower standing still or moving without turning, or a body keeping
    // its damping and rotation, had already, keep it instead. Off, each step is Bullet's own from
    // scratch. Both give the same poses, velocities and contacts to the bit.
    bool shortcuts() const;
    void setShortcuts(bool on);
    // Drops everything the shortcuts kept: the next step works it all out again.
    void forgetKept();
    // Whether the linked Bullet's own passes give the same bits as the shortcuts' copies of them
    // in this build. Not where that library fuses multiplies and adds into one rounding, as
    // Debian's arm64 one does and the game's own code never does: there the copies are what
    // keeps a run the same as on other processors.
    static bool bulletStepsAsCopied();
    // Steps simulated since this service was made.
    std::uint64_t stepCount() const { return steps_; }

    void physicsStep(World& world, float step) override;
    void sceneUnloading(World& world) override;

private:
    friend class Collider;
    friend class Rigidbody;
    struct Impl;

    void add(Collider& c);
    void remove(Collider& c);
    void add(Rigidbody& b);
    void remove(Rigidbody& b);
    void detachAll();
    bool hasRoom(const Component& c) const;

    Vec3 gravity_{0.0f, -9.81f, 0.0f};
    std::uint64_t steps_ = 0;
    std::uint64_t nextSerial_ = 1;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
