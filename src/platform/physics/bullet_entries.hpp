// Private to the physics backend: what the physics world keeps for each collider and body, in
// Bullet's terms. Nothing outside src/platform/physics includes this.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/physics/collider.hpp"

namespace platform {
class Object;
class Rigidbody;
}  // namespace platform

namespace platform::physics_detail {

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// What a Bullet object's user index says its user pointer is.
enum OwnerKind : int { OwnedByCollider = 1, OwnedByBody = 2 };

struct BodyEntry;

// The geometry a collider's Bullet shape was built from; a change rebuilds the shape.
struct ShapeKey {
    Collider::Shape shape;
    Vec3 scale{1.0f};
    bool operator==(const ShapeKey& o) const {
        return shape.kind == o.shape.kind && shape.centre == o.shape.centre && shape.size == o.shape.size &&
               shape.axis == o.shape.axis && scale == o.scale;
    }
};

// Bullet's types beside our own (math.hpp): whether two rotations or vectors are the same to the
// bit (so that what Bullet works out of them is too). Element by element: a row's fourth float is
// padding, never written. (The browser build's library has no std::bit_cast.)
inline bool sameBits(const btMatrix3x3& a, const btMatrix3x3& b) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::memcmp(&a[r][c], &b[r][c], sizeof(btScalar)) != 0) return false;
    return true;
}

inline bool sameBits(const btVector3& a, const btVector3& b) {
    return std::memcmp(&a[0], &b[0], 3 * sizeof(btScalar)) == 0;
}

// What a follower's step keeps from the last instead of working it out again (the step's
// shortcuts, step_shortcuts.hpp). Each part is keyed by what it was worked out of, to the bit;
// forget() drops them all, and is called wherever the follower's shape, scale, parent, role or
// Bullet object changes, or its pairs must be tested again.
struct FollowerMemo {
    // Dropped since the last step: nothing below stands.
    bool forgotten = true;
    // At the pose and with the shape of the last step: the tests of its pairs stand.
    bool still = false;
    // At the pose and with the shape its bounds were last worked out for.
    bool boundsStill = false;
    // The world rotation, shape centre and scale it was last placed with, and what came of them:
    // the Bullet rotation and the shape centre's offset from the object.
    bool turnKnown = false;
    Quat turnRot{1, 0, 0, 0};
    Vec3 turnCentre{0.0f};
    Vec3 turnScale{1.0f};
    btMatrix3x3 turnBasis = btMatrix3x3::getIdentity();
    Vec3 turnOffset{0.0f};
    // How far its bounds reach from its centre, for its shape at its rotation.
    bool reachKnown = false;
    btVector3 reach{0, 0, 0};
    // The bounds its broadphase proxy was last given, since the proxy was made.
    bool boundsSent = false;
    btVector3 sentLow{0, 0, 0};
    btVector3 sentHigh{0, 0, 0};
    // Solids only: the spin Bullet last worked out from two poses of this one rotation (whatever
    // moved it, not turning gives the same spin again), and the step it took.
    bool spinKnown = false;
    btMatrix3x3 spinBasis = btMatrix3x3::getIdentity();
    btVector3 spin{0, 0, 0};
    float spinStep = 0.0f;

    void forget() { *this = FollowerMemo{}; }
};

// What a dynamic body's step keeps from the last: the share of velocity its damping keeps over
// a step, and the rotation a step's spin leads to from a rotation, each keyed by its inputs.
// forget() drops them; called when the body is rebuilt or switches between kinematic and dynamic.
struct BodyMemo {
    bool dampKnown = false;
    btScalar dampLinear = 0, dampAngular = 0, dampStep = 0;
    btScalar keepLinear = 1, keepAngular = 1;
    bool turnKnown = false;
    btScalar turnStep = 0;
    btVector3 turnSpin{0, 0, 0};
    btMatrix3x3 turnFrom = btMatrix3x3::getIdentity(), turnTo = btMatrix3x3::getIdentity();

    void forget() { *this = BodyMemo{}; }
};

struct ColliderEntry {
    enum class Role {
        Unresolved,
        // Its own kinematic Bullet object, placed at its object's world transform every step.
        Following,
        // A child shape of a dynamic body's compound.
        Child,
    };

    Collider* collider = nullptr;
    std::uint64_t joinId = 0;  // tells one stay in the world from the next
    Role role = Role::Unresolved;
    Rigidbody* attached = nullptr;
    BodyEntry* body = nullptr;  // Child only
    int childIndex = -1;
    const Object* cachedParent = nullptr;
    bool cachedTrigger = false;

    ShapeKey key;
    bool hasShape = false;
    std::unique_ptr<btCollisionShape> shape;

    // Following only: a kinematic rigid body for a solid (so that what rests on it feels its
    // motion), a bare collision object for a trigger (nothing needs its velocity).
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
    bool placed = false;
    // Following only: whether a trigger enter of it reaches a hook, as of this step.
    bool hears = true;
    // Following only: what its step keeps from the last (see FollowerMemo).
    FollowerMemo memo;
};

struct BodyEntry {
    Rigidbody* rb = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderEntry*> children;
    bool inWorld = false;
    bool dynamic = false;
    bool placed = false;
    bool childrenDirty = true;
    float massKey = -1.0f;
    std::vector<btTransform> childPoses;
    // From the object's pose to the Bullet body's: bodyPose = objectPose * offset.
    btTransform offset = btTransform::getIdentity();
    Vec3 lastPos{0.0f};
    Quat lastRot{1, 0, 0, 0};
    Vec3 prePos{0.0f};
    Quat preRot{1, 0, 0, 0};
    Vec3 preVelocity{0.0f};
    // Shapes the compound may still point at until it is rebuilt.
    std::vector<std::unique_ptr<btCollisionShape>> retired;
    // What its step keeps from the last (see BodyMemo).
    BodyMemo memo;
};

}  // namespace platform::physics_detail
