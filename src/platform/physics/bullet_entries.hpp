// Private to the physics backend: what the physics world keeps for each collider and body, in
// Bullet's terms. Nothing outside src/platform/physics includes this.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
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
    // Following only: at the pose and with the shape of the last step, whose tests of it stand.
    bool still = false;
    bool retest = false;  // its pairs must be tested again all the same
    // Following only: the world rotation, shape centre and scale it was last placed with, and
    // what came of them: the Bullet rotation and the shape centre's offset from the object.
    bool turnKnown = false;
    Quat turnRot{1, 0, 0, 0};
    Vec3 turnCentre{0.0f};
    Vec3 turnScale{1.0f};
    btMatrix3x3 turnBasis;
    Vec3 turnOffset{0.0f};
    // Following only: at the pose and with the shape its bounds were last worked out for.
    bool boundsStill = false;
    // Following only: how far its bounds reach from its centre, for its shape at its rotation
    // (forgotten when either changes).
    bool reachKnown = false;
    btVector3 reach;
    // Following solids only: the spin Bullet last worked out from two poses of this one
    // rotation (whatever moved it, not turning gives the same spin again), and the step it took.
    bool spinKnown = false;
    btMatrix3x3 spinBasis;
    btVector3 spin;
    float spinStep = 0.0f;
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
    // What Bullet's step works out of inputs that rarely change, as it last did (see
    // DynamicsWorld): the share of velocity its damping keeps over a step, and the rotation a
    // step's spin leads to from a rotation.
    bool dampKnown = false;
    btScalar dampLinear = 0, dampAngular = 0, dampStep = 0;
    btScalar keepLinear = 1, keepAngular = 1;
    bool turnKnown = false;
    btScalar turnStep = 0;
    btVector3 turnSpin{0, 0, 0};
    btMatrix3x3 turnFrom, turnTo;
};

}  // namespace platform::physics_detail
