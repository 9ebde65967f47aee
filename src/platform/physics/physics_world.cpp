#include "platform/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "platform/core/object.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/bullet_entries.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/step_shortcuts.hpp"

namespace platform {

using namespace physics_detail;
using Role = ColliderEntry::Role;

namespace {

// Broadphase groups. Colliders that follow their transforms never report against each other
// unless one of them is a trigger: nothing moves them, so a solid overlap between them means
// nothing. (Pairs with a trigger that no hook could hear of are kept out later, in the near
// phase: a pair left out of the broadphase would reorder the contacts the solver takes in.)
constexpr int groupDynamic = 1;
constexpr int groupFollowing = 2;
constexpr int groupTrigger = 4;
constexpr int maskAll = groupDynamic | groupFollowing | groupTrigger;
// Bullet pairs two objects only if each one's group is in the other's mask. Two followers give 2 &
// 5 = 0 and are dropped; a follower and a trigger give 2 & 7 = 2 and 4 & 5 = 4, so they are
// tested.
constexpr int maskFollowing = groupDynamic | groupTrigger;

// Solid pairs begin as soon as Bullet keeps a contact point for them (within its contact margin of
// about 2 cm), in the step where the solver first slows them: the report then carries the speed at
// which they met, and a body settling at the solver's rest distance never flickers in and out.
constexpr float solidBeginDistance = 1.0f;
// Triggers begin only once they truly overlap.
constexpr float triggerBeginDistance = 0.0f;

void noProfileEnter(const char*) {}
void noProfileLeave() {}

// Builds the Bullet shape for a collider at its world scale. Negative sizes and scales count by
// their absolute value, and the tiny floor keeps a zero size from making a degenerate shape. The
// centre is not part of the shape; callers put it in the pose.
std::unique_ptr<btCollisionShape> makeShape(const Collider::Shape& s, const Vec3& scale) {
    const Vec3 a = glm::abs(scale);
    constexpr float tiny = 1e-4f;
    switch (s.kind) {
        case Collider::Kind::Box: {
            const Vec3 half = glm::max(glm::abs(s.size) * a * 0.5f, Vec3(tiny));
            auto box = std::make_unique<btBoxShape>(toBt(half));
            // Bullet keeps the margin inside the box; thin boxes need a thinner one.
            const float smallest = std::min({half.x, half.y, half.z});
            // A half extent of 0.1 gives a margin of 0.025; from 0.16 upwards the usual 0.04
            // applies.
            box->setMargin(std::min(0.04f, smallest * 0.25f));
            return box;
        }
        case Collider::Kind::Sphere: {
            const float r = std::max(std::abs(s.size.x) * std::max({a.x, a.y, a.z}), tiny);
            return std::make_unique<btSphereShape>(r);
        }
        case Collider::Kind::Capsule: {
            const int axis = std::clamp(s.axis, 0, 2);
            // The radius takes the larger scale of the two axes across the capsule, while the
            // height takes the scale along it.
            const float across = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
            const float r = std::max(std::abs(s.size.x) * across, tiny);
            const float h = std::abs(s.size.y) * a[axis];
            // Bullet wants the length between the cap centres, not end to end. Radius 0.5 and
            // height 2 at scale (1, 2, 1) along y give r = 0.5, h = 4 and straight = 3. A height
            // below twice the radius gives 0, which leaves a sphere.
            const float straight = std::max(0.0f, h - 2.0f * r);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, straight);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, straight);
            return std::make_unique<btCapsuleShape>(r, straight);
        }
    }
    return nullptr;
}

// A factor of 0 stops forces and impulses from changing the velocity on that axis, and 1 leaves it
// free.
btVector3 linearFactor(std::uint32_t c) {
    return {c & RigidbodyConstraints::FreezePositionX ? 0.0f : 1.0f,
            c & RigidbodyConstraints::FreezePositionY ? 0.0f : 1.0f,
            c & RigidbodyConstraints::FreezePositionZ ? 0.0f : 1.0f};
}

btVector3 angularFactor(std::uint32_t c) {
    return {c & RigidbodyConstraints::FreezeRotationX ? 0.0f : 1.0f,
            c & RigidbodyConstraints::FreezeRotationY ? 0.0f : 1.0f,
            c & RigidbodyConstraints::FreezeRotationZ ? 0.0f : 1.0f};
}

// Bullet damps by (1 - d)^dt; this keeps drag meaning "per second, exponential".
float bulletDamping(float drag) { return std::clamp(1.0f - std::exp(-std::max(drag, 0.0f)), 0.0f, 1.0f); }

// A trigger pair's tests put off: the poses of its two objects (in the pair's order) at each
// step whose test waits, for Bullet's own near phase to take in turn once its points are needed.
struct PutOff {
    static constexpr std::size_t most = 64;
    const btBroadphaseProxy* proxy0 = nullptr;
    const btBroadphaseProxy* proxy1 = nullptr;
    std::vector<std::pair<btTransform, btTransform>> poses;
};

// Bullet's dispatcher, counting the pairs each step tests for contact.
struct CountingDispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    std::size_t tested = 0;
    // The step's shortcuts (PhysicsWorld::setShortcuts): whether two boxes that do not turn are
    // found apart from their bounds, and deep in each other, their test put off.
    bool shortcuts = true;
    // Reused for a pair's contact records, so that asking for them allocates nothing.
    btManifoldArray manifolds;
    // Whether two Bullet objects' colliders touched after the last step (the physics world's
    // own list, read through its owner).
    bool (*touched)(const void* owner, const btCollisionObject*, const btCollisionObject*) = nullptr;
    const void* owner = nullptr;
    std::vector<PutOff> putOff;

    PutOff* putOffFor(const btBroadphasePair& pair) {
        for (PutOff& p : putOff)
            if (p.proxy0 == pair.m_pProxy0 && p.proxy1 == pair.m_pProxy1) return &p;
        return nullptr;
    }
    // Forgets what waits for pairs of this proxy (or all of them), whose contact records have
    // gone or been emptied: what they held no longer counts.
    void dropPutOff(const btBroadphaseProxy* proxy) {
        std::erase_if(putOff, [proxy](const PutOff& p) { return p.proxy0 == proxy || p.proxy1 == proxy; });
    }
    void dropPutOff(const btBroadphaseProxy* a, const btBroadphaseProxy* b) {
        std::erase_if(putOff, [a, b](const PutOff& p) {
            return (p.proxy0 == a && p.proxy1 == b) || (p.proxy0 == b && p.proxy1 == a);
        });
    }

    // Bullet's near phase for each step whose test waited, at that step's poses, in order.
    void catchUp(btBroadphasePair& pair, PutOff& p) {
        auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        const btTransform nowA = a->getWorldTransform(), nowB = b->getWorldTransform();
        for (const auto& [poseA, poseB] : p.poses) {
            // The contact record reads the objects' own poses (not the wrappers') for its points.
            // Set without counting a move, and back as they were after.
            a->getWorldTransform() = poseA;
            b->getWorldTransform() = poseB;
            const btCollisionObjectWrapper wa(nullptr, a->getCollisionShape(), a, poseA, -1, -1);
            const btCollisionObjectWrapper wb(nullptr, b->getCollisionShape(), b, poseB, -1, -1);
            btManifoldResult result(&wa, &wb);
            pair.m_algorithm->processCollision(&wa, &wb, *info, &result);
        }
        a->getWorldTransform() = nowA;
        b->getWorldTransform() = nowB;
        p.poses.clear();
    }
    void catchUpAll(btOverlappingPairCache& cache) {
        for (PutOff& p : putOff) {
            btBroadphasePair* pair = cache.findPair(const_cast<btBroadphaseProxy*>(p.proxy0),
                                                    const_cast<btBroadphaseProxy*>(p.proxy1));
            if (pair && pair->m_algorithm) catchUp(*pair, p);
        }
        putOff.clear();
    }
    const btDispatcherInfo* info = nullptr;
};

// Tells the dispatcher when Bullet ends a pair, so that what waited for it goes with it.
struct PairEnds : btOverlappingPairCallback {
    explicit PairEnds(CountingDispatcher& d) : dispatcher(d) {}
    CountingDispatcher& dispatcher;
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy*, btBroadphaseProxy*) override { return nullptr; }
    void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher*) override {
        if (!dispatcher.putOff.empty()) dispatcher.dropPutOff(a, b);
        return nullptr;
    }
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher*) override {
        if (!dispatcher.putOff.empty()) dispatcher.dropPutOff(proxy);
    }
};

// Whether no trigger enter of this Bullet object could reach a hook (bodies always may).
bool quiet(const btCollisionObject* o) {
    return o->getUserIndex() == OwnedByCollider &&
           !static_cast<const ColliderEntry*>(o->getUserPointer())->hears;
}

void dropPoints(btBroadphasePair& pair, CountingDispatcher& dispatcher) {
    // Points added by tests put off would be dropped as well.
    dispatcher.dropPutOff(pair.m_pProxy0, pair.m_pProxy1);
    if (!pair.m_algorithm) return;
    btManifoldArray manifolds;
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
}

// A pair of quiet colliders (only followers: a trigger and a trigger or a solid) reports a trigger
// enter that no hook hears, so it is not tested. Bullet still makes its pair and, at the first
// test, its contact record, exactly when it would have, so that every other pair's record keeps
// its place in the dispatcher's list (the solver takes a body's contacts in that order); that
// first test's points are dropped.
// A pair of followers neither of which moved since the pair was last tested would find what it
// found then: its contact record stands as it is.
bool still(const btCollisionObject* o) {
    return o->getUserIndex() == OwnedByCollider &&
           static_cast<const ColliderEntry*>(o->getUserPointer())->memo.still;
}

// apart() works out the first tests of Bullet 3.24's box-box detector as it does, and deepIn(),
// testWithoutDetector() and the tests put off lean on what that detector and its caller do with a
// pair's contact record: read them against another version's before moving the number.
static_assert(BT_BULLET_VERSION == 324,
              "the near phase's shortcuts follow Bullet 3.24: check them against this version");

bool isBox(const btCollisionObject* o) {
    return o->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
}

// Whether a Bullet object is a box standing square to the world's axes, to the bit.
bool squareBox(const btCollisionObject* o) {
    if (!isBox(o)) return false;
    static const btMatrix3x3 square = btMatrix3x3::getIdentity();
    return sameBits(o->getWorldTransform().getBasis(), square);
}

// Two boxes square to the axes are apart when, along one axis, their centres are further apart
// than their half sizes together. This is the first of the tests Bullet's box-box detector makes
// (along the first box's faces, then the second's), worked out as it works it out: the centres'
// difference, its length along each axis, less the half sizes with their margins (doubled and
// halved again on the way in, as there). Without a turn every product in those tests is by one
// or by nothing, so the figures are the same to the bit, and where one is above nothing the
// detector returns with no point made.
bool apart(const btCollisionObject* a, const btCollisionObject* b) {
    const btVector3 p = b->getWorldTransform().getOrigin() - a->getWorldTransform().getOrigin();
    const btVector3 ha = static_cast<const btBoxShape*>(a->getCollisionShape())->getHalfExtentsWithMargin();
    const btVector3 hb = static_cast<const btBoxShape*>(b->getCollisionShape())->getHalfExtentsWithMargin();
    bool found = false;
    for (int i = 0; i < 3; ++i) {
        // Past a world's reach (or not a number) the detector's products by nothing are not
        // nothing: Bullet's own test decides.
        if (!(btFabs(p[i]) < BT_LARGE_FLOAT)) return false;
        const btScalar reach = (ha[i] * btScalar(2)) * btScalar(0.5) + (hb[i] * btScalar(2)) * btScalar(0.5);
        found = found || btFabs(p[i]) - reach > btScalar(0);
    }
    return found;
}

// Bullet's near phase for a pair of boxes without their detector, where what it would find does
// not count (two boxes square to the axes and apart, see apart, for which it finds nothing; a
// quiet pair's first test, whose points are dropped). As Bullet does, the pair gets its contact
// record at its first test, and the points the record keeps are checked against where the two
// now are (those that have come apart or slid away go).
void testWithoutDetector(btBroadphasePair& pair, CountingDispatcher& dispatcher) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!dispatcher.needsCollision(a, b)) return;
    if (!pair.m_algorithm) {
        const btCollisionObjectWrapper wa(nullptr, a->getCollisionShape(), a, a->getWorldTransform(), -1, -1);
        const btCollisionObjectWrapper wb(nullptr, b->getCollisionShape(), b, b->getWorldTransform(), -1, -1);
        pair.m_algorithm = dispatcher.findAlgorithm(&wa, &wb, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        if (!pair.m_algorithm) return;
    }
    dispatcher.manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(dispatcher.manifolds);
    for (int i = 0; i < dispatcher.manifolds.size(); ++i) {
        btPersistentManifold* m = dispatcher.manifolds[i];
        if (m->getNumContacts() == 0) continue;
        if (m->getBody0() == a)
            m->refreshContactPoints(a->getWorldTransform(), b->getWorldTransform());
        else
            m->refreshContactPoints(b->getWorldTransform(), a->getWorldTransform());
    }
}

// Two boxes square to the axes that reach into each other along every axis by more than their
// figures' rounding could take back: Bullet's detector finds the face of least reach and points
// on it at least that deep, so the pair's contact record holds a point after the test.
bool deepIn(const btCollisionObject* a, const btCollisionObject* b) {
    const btVector3& oa = a->getWorldTransform().getOrigin();
    const btVector3& ob = b->getWorldTransform().getOrigin();
    const btVector3 ha = static_cast<const btBoxShape*>(a->getCollisionShape())->getHalfExtentsWithMargin();
    const btVector3 hb = static_cast<const btBoxShape*>(b->getCollisionShape())->getHalfExtentsWithMargin();
    for (int i = 0; i < 3; ++i) {
        const btScalar reach = ha[i] + hb[i];
        const btScalar size = std::max({btFabs(oa[i]), btFabs(ob[i]), reach});
        if (!(size < BT_LARGE_FLOAT)) return false;
        if (!(reach - btFabs(ob[i] - oa[i]) > btScalar(1e-3) + size * btScalar(1e-4))) return false;
    }
    return true;
}

// A pair whose test can wait: a trigger's (Bullet's solver never reads its points), two boxes
// square to the axes, touching after the last step and deep in each other now. Bullet's test
// would leave it touching, as it is; what its points would become matters only once they are
// read, so the poses wait with the pair until then (or until Bullet ends the pair, whose record
// goes with it).
bool canWait(const btBroadphasePair& pair, CountingDispatcher& dispatcher, const btCollisionObject* a,
             const btCollisionObject* b, bool waiting) {
    if (!pair.m_algorithm || dispatcher.needsResponse(a, b) || !dispatcher.needsCollision(a, b) ||
        !squareBox(a) || !squareBox(b) || !deepIn(a, b))
        return false;
    if (waiting) return true;
    // Touching by the points its record holds now, which stay while its tests wait: the contacts
    // read after the step find it touching, as they would after Bullet's test. (A pair can be
    // listed as touching with no points, when a hook arrived while it overlapped.)
    if (!dispatcher.touched(dispatcher.owner, a, b)) return false;
    dispatcher.manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(dispatcher.manifolds);
    for (int i = 0; i < dispatcher.manifolds.size(); ++i)
        if (dispatcher.manifolds[i]->getNumContacts() > 0) return true;
    return false;
}

void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto& counting = static_cast<CountingDispatcher&>(dispatcher);
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const bool skip = quiet(a) && quiet(b);
    if (skip && pair.m_algorithm) return;
    const bool shortcut = counting.shortcuts && info.m_dispatchFunc == btDispatcherInfo::DISPATCH_DISCRETE;
    PutOff* waiting = counting.putOff.empty() ? nullptr : counting.putOffFor(pair);
    if (!waiting && pair.m_algorithm && still(a) && still(b)) {
        ++counting.tested;
        return;
    }
    if (shortcut && !skip && canWait(pair, counting, a, b, waiting != nullptr)) {
        if (!waiting) {
            counting.putOff.push_back({pair.m_pProxy0, pair.m_pProxy1, {}});
            waiting = &counting.putOff.back();
        } else if (waiting->poses.size() >= PutOff::most) {
            // A pair deep in each other for good waits no longer than this (its poses would pile
            // up): its tests are taken, and this step's waits again, as it may.
            counting.catchUp(pair, *waiting);
        }
        waiting->poses.emplace_back(a->getWorldTransform(), b->getWorldTransform());
        ++counting.tested;
        return;
    }
    if (waiting) {
        counting.catchUp(pair, *waiting);
        counting.dropPutOff(pair.m_pProxy0, pair.m_pProxy1);
    }
    if (shortcut && squareBox(a) && squareBox(b) && apart(a, b)) {
        // Nothing is found, so a quiet pair has no points to drop.
        testWithoutDetector(pair, counting);
        if (!skip) ++counting.tested;
        return;
    }
    if (shortcut && skip && isBox(a) && isBox(b)) {
        // A quiet pair's first test only makes its record, whose points are dropped at once: a
        // box pair's record keeps nothing else of the test (Bullet's box-box test holds no more).
        testWithoutDetector(pair, counting);
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    if (skip)
        dropPoints(pair, counting);
    else
        ++counting.tested;
}

}  // namespace

struct PhysicsWorld::Impl {
    Impl() {
        dispatcher.setNearCallback(nearCallback);
        dispatcher.touched = &Impl::touchedBefore;
        dispatcher.owner = this;
        dispatcher.info = &dynamics.getDispatchInfo();
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&pairEnds);
        // Bullet's built-in profiler reads the clock dozens of times a step; we never look at it.
        btSetCustomEnterProfileZoneFunc(noProfileEnter);
        btSetCustomLeaveProfileZoneFunc(noProfileLeave);
        dynamics.setGravity(btVector3(0, 0, 0));
        dynamics.setForceUpdateAllAabbs(false);  // everything here is active
        dynamics.sweep = &broadphase;
    }

    // Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms, each one
    // written when they are made (6.6 MB resident from the start); a run of the game has a few
    // dozen at once. Past the pool Bullet takes them from the heap, with the same results.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }
    btDefaultCollisionConfiguration config{poolSizes()};
    CountingDispatcher dispatcher{&config};
    PairEnds pairEnds{dispatcher};
    // The track moves as one, so a sweep-and-prune's sorted axes barely change from step to step.
    // Its handles are made up front (88 bytes each, all written at once: 16384 of them held 2.2 MB
    // resident); adding past them is refused with an error. Ten minutes of the bot's play never
    // has more than 45 colliders and bodies at once.
    static constexpr unsigned maxObjects = 2048;
    ShortcutSweep broadphase{btVector3(-10000, -10000, -10000), btVector3(10000, 10000, 10000), maxObjects,
                             nullptr, true};
    btSequentialImpulseConstraintSolver solver;
    ShortcutWorld dynamics{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    // Handed out once per registration and never reused, so a collider that leaves and comes back
    // gets a new number even though its serial stays the same.
    std::uint64_t nextJoin = 1;
    bool scanned = false;
    // With resolveAll every collider looks for its body again, as needed when a body arrives,
    // leaves or switches between kinematic and dynamic. With resolveSome only new, reparented or
    // trigger-flipped colliders do.
    bool resolveAll = true;
    bool resolveSome = false;

    using PairKey = std::pair<std::uint64_t, std::uint64_t>;
    // Collider pairs touching after the last step, by serials, sorted.
    std::vector<PairKey> touching;
    std::vector<PairKey> nowTouching;

    // Whether the colliders of two Bullet objects touched after the last step.
    static bool touchedBefore(const void* owner, const btCollisionObject* a, const btCollisionObject* b) {
        const ColliderEntry* ea = entryFor(a, -1);
        const ColliderEntry* eb = entryFor(b, -1);
        if (!ea || !eb || ea == eb) return false;
        const std::uint64_t sa = ea->collider->serial_, sb = eb->collider->serial_;
        const PairKey key = sa < sb ? PairKey{sa, sb} : PairKey{sb, sa};
        const auto& list = static_cast<const Impl*>(owner)->touching;
        return std::binary_search(list.begin(), list.end(), key);
    }

    // The deepest contact point of a collider pair within one manifold. The entry with the lower
    // serial is `lo`, so the key and the normal's direction don't depend on Bullet's body order.
    struct Contact {
        PairKey key;
        ColliderEntry* lo;
        ColliderEntry* hi;
        float distance;
        Vec3 point;
        Vec3 normalTowardsLo;
    };
    std::vector<Contact> contacts;

    // A beginning waiting for delivery. Velocities are copied here because callbacks may change or
    // remove the bodies, and the join numbers let deliver notice a collider that has left since.
    struct Event {
        Collider* a;
        Collider* b;
        std::uint64_t joinA, joinB;
        bool trigger;
        Vec3 point, normalTowardsA, velocityA, velocityB;
    };
    std::vector<Event> events;

    // --- structure ---------------------------------------------------------------------------

    static Rigidbody* registeredBodyAbove(const Object& o) {
        // Looks at the object itself first and then upwards, so the nearest registered body wins.
        // A body without an entry, such as a disabled one, is passed over.
        for (const Object* p = &o; p; p = p->parent())
            for (const auto& c : p->components())
                if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->entry_) return rb;
        return nullptr;
    }

    // Takes the collider's own Bullet object out of the world before freeing it, since the world
    // holds a bare pointer to it. The shape stays in the entry and can be used again by the next
    // object.
    void dropFollowing(ColliderEntry& e) {
        if (e.object && e.inWorld) dynamics.removeCollisionObject(e.object.get());
        e.object.reset();
        e.inWorld = false;
        e.placed = false;
    }

    void leaveBody(ColliderEntry& e) {
        if (!e.body) return;
        std::erase(e.body->children, &e);
        e.body->childrenDirty = true;
        // The Bullet body or its compound still points at this shape, so the body keeps it alive
        // until rebuildShape has set a new one.
        if (e.shape) e.body->retired.push_back(std::move(e.shape));
        e.hasShape = false;
        e.body = nullptr;
    }

    void resolve(ColliderEntry& e) {
        Collider& c = *e.collider;
        Rigidbody* rb = registeredBodyAbove(c.object());
        BodyEntry* be = rb ? rb->entry_ : nullptr;
        const Role role = (be && be->dynamic && !c.isTrigger) ? Role::Child : Role::Following;
        if (role != e.role || c.isTrigger != e.cachedTrigger || (role == Role::Child && be != e.body)) {
            if (e.role == Role::Following) dropFollowing(e);
            leaveBody(e);
            e.role = role;
            if (role == Role::Child) {
                e.body = be;
                auto& kids = be->children;
                kids.insert(std::upper_bound(kids.begin(), kids.end(), &e,
                                             [](const ColliderEntry* x, const ColliderEntry* y) {
                                                 return x->collider->serial_ < y->collider->serial_;
                                             }),
                            &e);
                be->childrenDirty = true;
            }
        }
        // Its parent, role or body may have changed: what its step kept may no longer hold.
        e.memo.forget();
        e.attached = rb;
        e.cachedParent = c.object().parent();
        e.cachedTrigger = c.isTrigger;
    }

    void resolveStructure() {
        for (auto& c : colliders) {
            Collider& col = *c->collider;
            if (c->cachedParent != col.object().parent() || c->cachedTrigger != col.isTrigger)
                resolveSome = true;
        }
        for (auto& b : bodies) {
            if (b->dynamic == !b->rb->isKinematic) continue;
            b->dynamic = !b->rb->isKinematic;
            b->memo.forget();
            // A body kinematic from the start has no Bullet body yet; one made later starts from
            // the component's velocities.
            if (!b->dynamic) {
                if (b->body) {
                    b->rb->velocity_ = fromBt(b->body->getLinearVelocity());
                    b->rb->angularVelocity_ = fromBt(b->body->getAngularVelocity());
                    if (b->inWorld) dynamics.removeRigidBody(b->body.get());
                }
                b->inWorld = false;
            } else {
                b->placed = false;
                if (b->body) {
                    b->body->setLinearVelocity(toBt(b->rb->velocity_));
                    b->body->setAngularVelocity(toBt(b->rb->angularVelocity_));
                }
            }
            resolveAll = true;
        }
        if (!resolveAll && !resolveSome) return;
        for (auto& c : colliders) {
            Collider& col = *c->collider;
            if (resolveAll || c->role == Role::Unresolved || c->cachedParent != col.object().parent() ||
                c->cachedTrigger != col.isTrigger)
                resolve(*c);
        }
        resolveAll = resolveSome = false;
    }

    // --- before the step ---------------------------------------------------------------------

    // World position, rotation and scale in one walk up the parents.
    static void worldPose(const Object& o, Vec3& pos, Quat& rot, Vec3& scale) {
        const Transform& t = o.transform();
        pos = t.localPosition;
        rot = t.localRotation;
        scale = t.localScale;
        for (const Object* p = o.parent(); p; p = p->parent()) {
            const Transform& pt = p->transform();
            pos = pt.localPosition + turned(pt.localRotation, pt.localScale * pos);
            scale = pt.localScale * scale;
            // The track's parents do not turn, nor do its colliders: a rotation that stays the
            // same to the bit needs no product.
            if (!sameBits(pt.localRotation, noTurn) || !sameBits(rot, noTurn)) rot = pt.localRotation * rot;
        }
    }

    void syncFollowing(ColliderEntry& e) {
        Vec3 position, scale;
        Quat rot;
        worldPose(e.collider->object(), position, rot, scale);
        const ShapeKey key{e.collider->shape(), scale};
        if (!e.hasShape || !(key == e.key)) {
            auto shape = makeShape(key.shape, key.scale);
            if (e.object) {
                e.object->setCollisionShape(shape.get());
                if (e.inWorld) {
                    broadphase.getOverlappingPairCache()->cleanProxyFromPairs(e.object->getBroadphaseHandle(),
                                                                              &dispatcher);
                    dispatcher.dropPutOff(e.object->getBroadphaseHandle());
                }
            }
            e.shape = std::move(shape);
            e.key = key;
            e.hasShape = true;
            e.memo.forget();
        }
        // The track's colliders move without turning: what comes of their rotation stays.
        FollowerMemo& m = e.memo;
        if (!dynamics.shortcuts || !m.turnKnown || !sameBits(rot, m.turnRot) ||
            !sameBits(key.shape.centre, m.turnCentre) || !sameBits(key.scale, m.turnScale)) {
            m.turnRot = rot;
            m.turnCentre = key.shape.centre;
            m.turnScale = key.scale;
            m.turnBasis = btMatrix3x3(toBt(rot));
            m.turnOffset = rot * (key.shape.centre * key.scale);
            m.turnKnown = true;
            m.reachKnown = false;
        }
        const btTransform pose(m.turnBasis, toBt(position + m.turnOffset));
        if (!e.object) {
            if (e.cachedTrigger) {
                e.object = std::make_unique<btCollisionObject>();
                e.object->setCollisionShape(e.shape.get());
                e.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                            btCollisionObject::CF_NO_CONTACT_RESPONSE);
            } else {
                btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, e.shape.get());
                e.object = std::make_unique<btRigidBody>(info);
                e.object->setCollisionFlags(
                    (e.object->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                    btCollisionObject::CF_KINEMATIC_OBJECT);
            }
            e.object->setActivationState(DISABLE_DEACTIVATION);
            m.forget();
            e.object->setUserPointer(&e);
            e.object->setUserIndex(OwnedByCollider);
            e.placed = false;
        }
        // Position first: the track's colliders move without turning.
        const btTransform& was = e.object->getWorldTransform();
        const bool unmoved =
            e.placed && e.inWorld && was.getOrigin() == pose.getOrigin() && was.getBasis() == pose.getBasis();
        const bool stands = dynamics.shortcuts && unmoved && !m.forgotten;
        m.still = stands;
        m.boundsStill = stands;
        m.forgotten = false;
        e.object->setWorldTransform(pose);
        if (!e.placed) {
            // A fresh arrival: no made-up velocity from wherever it was before.
            e.object->setInterpolationWorldTransform(pose);
            e.placed = true;
        }
        if (!e.inWorld) {
            e.hears = hearsTriggers(e);
            m.boundsSent = false;  // a new proxy, placed by Bullet
            if (auto* rigid = btRigidBody::upcast(e.object.get()))
                dynamics.addRigidBody(rigid, groupFollowing, maskFollowing);
            else
                dynamics.addCollisionObject(e.object.get(), groupTrigger, maskAll);
            e.inWorld = true;
        }
    }

    // Whether a trigger enter of this collider reaches a hook: its object's or its body's.
    static bool hearsTriggers(const ColliderEntry& e) {
        return e.collider->object().hearsTriggers() || (e.attached && e.attached->object().hearsTriggers());
    }

    // A collider whose object (or body) gains or loses its last trigger-enter hook. Its pairs
    // with quiet colliders start or stop being tested. One that starts takes as touching those
    // overlapping where the last step left them (as they would be, had they been tested all
    // along), so that only overlaps beginning after the hook arrived reach it; one that stops
    // forgets them.
    void rehear(ColliderEntry& e) {
        const bool hears = hearsTriggers(e);
        if (hears == e.hears) return;
        e.hears = hears;
        e.memo.forget();  // its pairs are tested again
        btOverlappingPairCache* cache = broadphase.getOverlappingPairCache();
        btBroadphasePair* pairs = cache->getOverlappingPairArrayPtr();
        const btBroadphaseProxy* own = e.object->getBroadphaseHandle();
        for (int i = 0; i < cache->getNumOverlappingPairs(); ++i) {
            btBroadphasePair& pair = pairs[i];
            if (pair.m_pProxy0 != own && pair.m_pProxy1 != own) continue;
            const btBroadphaseProxy* other = pair.m_pProxy0 == own ? pair.m_pProxy1 : pair.m_pProxy0;
            auto* o = static_cast<btCollisionObject*>(other->m_clientObject);
            if (!quiet(o)) continue;
            // Points kept from before would be taken as a contact for as long as the pair lasts.
            if (!hears) {
                dropPoints(pair, dispatcher);
                continue;
            }
            const std::uint64_t a = e.collider->serial_;
            const std::uint64_t b = static_cast<ColliderEntry*>(o->getUserPointer())->collider->serial_;
            const PairKey key = a < b ? PairKey{a, b} : PairKey{b, a};
            const auto at = std::lower_bound(touching.begin(), touching.end(), key);
            const bool listed = at != touching.end() && *at == key;
            struct Deepest : btCollisionWorld::ContactResultCallback {
                float distance = 1e30f;
                btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper*, int, int,
                                         const btCollisionObjectWrapper*, int, int) override {
                    distance = std::min(distance, float(p.getDistance()));
                    return 0;
                }
            } deepest;
            dynamics.contactPairTest(e.object.get(), o, deepest);
            if (deepest.distance < triggerBeginDistance && !listed) touching.insert(at, key);
        }
    }

    // A body of one collider is that collider's shape, its centre of mass at the collider's
    // centre; a body of several is their compound. (Bullet's compounds only test children whose
    // bounds strictly overlap, which makes a resting contact flicker; the common case avoids it.)
    void rebuildShape(BodyEntry& b) {
        if (b.inWorld) dynamics.removeRigidBody(b.body.get());
        const auto oldCompound = std::move(b.compound);
        btCollisionShape* shape = nullptr;
        b.offset.setIdentity();
        if (b.children.size() == 1) {
            b.children[0]->childIndex = 0;
            shape = b.children[0]->shape.get();
            b.offset = b.childPoses[0];
        } else {
            b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.children.size()));
            for (std::size_t i = 0; i < b.children.size(); ++i) {
                ColliderEntry& c = *b.children[i];
                c.childIndex = static_cast<int>(i);
                b.compound->addChildShape(b.childPoses[i], c.shape.get());
            }
            shape = b.compound.get();
        }
        b.body->setCollisionShape(shape);
        b.retired.clear();
        b.memo.forget();
        b.massKey = -1.0f;  // inertia follows the new shape
        b.placed = false;   // the offset may have changed
        dynamics.addRigidBody(b.body.get(), groupDynamic, b.children.empty() ? 0 : maskAll);
        b.inWorld = true;
    }

    void syncBody(BodyEntry& b, const Vec3& gravity, float step) {
        Rigidbody& rb = *b.rb;
        const Transform& t = rb.object().transform();
        const Vec3 pos = t.position();
        const Quat rot = t.rotation();

        // Child shapes and where they sit on the body.
        bool rebuild = b.childrenDirty;
        b.childPoses.resize(b.children.size());
        const Quat inv = glm::inverse(rot);
        for (std::size_t i = 0; i < b.children.size(); ++i) {
            ColliderEntry& c = *b.children[i];
            const Object& co = c.collider->object();
            const ShapeKey key{c.collider->shape(), co.transform().lossyScale()};
            if (!c.hasShape || !(key == c.key)) {
                if (c.shape) b.retired.push_back(std::move(c.shape));
                c.shape = makeShape(key.shape, key.scale);
                c.key = key;
                c.hasShape = true;
                rebuild = true;
            }
            btTransform local;
            if (&co == &rb.object()) {
                local = btTransform(btQuaternion::getIdentity(), toBt(key.shape.centre * key.scale));
            } else {
                const Quat crot = co.transform().rotation();
                const Vec3 cpos = co.transform().position() + crot * (key.shape.centre * key.scale);
                local = btTransform(toBt(glm::normalize(inv * crot)), toBt(inv * (cpos - pos)));
            }
            if (!(local == b.childPoses[i])) {
                b.childPoses[i] = local;
                if (rebuild) continue;
                if (b.compound) {
                    b.compound->updateChildTransform(static_cast<int>(i), local, true);
                } else {
                    b.offset = local;
                    b.placed = false;
                }
            }
        }
        if (!b.body) {
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, nullptr);
            b.body = std::make_unique<btRigidBody>(info);
            b.body->setActivationState(DISABLE_DEACTIVATION);
            b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            b.body->setUserPointer(&b);
            b.body->setUserIndex(OwnedByBody);
            b.body->setLinearVelocity(toBt(rb.velocity_));
            b.body->setAngularVelocity(toBt(rb.angularVelocity_));
        }
        if (rebuild) {
            rebuildShape(b);
            b.childrenDirty = false;
        }

        const float mass = std::max(rb.mass, 1e-4f);
        if (mass != b.massKey) {
            btVector3 inertia(0, 0, 0);
            if (!b.children.empty()) b.body->getCollisionShape()->calculateLocalInertia(mass, inertia);
            b.body->setMassProps(mass, inertia);
            b.body->updateInertiaTensor();
            b.massKey = mass;
        }
        b.body->setGravity(rb.useGravity ? toBt(gravity) : btVector3(0, 0, 0));
        b.body->setDamping(bulletDamping(rb.drag), bulletDamping(rb.angularDrag));
        b.body->setLinearFactor(linearFactor(rb.constraints));
        b.body->setAngularFactor(angularFactor(rb.constraints));
        // A body that cannot turn starts each step without spin (the write-back pins it), and
        // the gyroscopic term of no spin is nothing: the solver is spared working it out.
        const bool turns =
            (rb.constraints & RigidbodyConstraints::FreezeRotation) != RigidbodyConstraints::FreezeRotation;
        b.body->setFlags(turns ? b.body->getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY
                               : b.body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);

        // Game code may have moved or turned the object since the last write-back.
        if (!b.placed || pos != b.lastPos || rot != b.lastRot) {
            b.body->setCenterOfMassTransform(btTransform(toBt(rot), toBt(pos)) * b.offset);
            b.placed = true;
        }
        if (rb.pendingForce_ != Vec3(0.0f)) {
            // A push that would lift the body past its fastest rise is cut to reach just that.
            if (rb.maxRiseSpeed > 0 && rb.pendingForce_.y > 0) {
                const float pull = rb.useGravity ? gravity.y : 0.0f;
                const float risen =
                    b.body->getLinearVelocity().y() + (rb.pendingForce_.y / mass + pull) * step;
                if (risen > rb.maxRiseSpeed)
                    rb.pendingForce_.y =
                        std::max(0.0f, rb.pendingForce_.y - (risen - rb.maxRiseSpeed) * mass / step);
            }
            b.body->applyCentralForce(toBt(rb.pendingForce_));
            rb.pendingForce_ = Vec3(0.0f);
        }
        b.prePos = pos;
        b.preRot = rot;
        b.preVelocity = fromBt(b.body->getLinearVelocity());
    }

    // --- after the step ----------------------------------------------------------------------

    void writeBack(BodyEntry& b) {
        Rigidbody& rb = *b.rb;
        // Undoes bodyPose = objectPose * offset to get back to the object's pose.
        const btTransform tr = b.body->getWorldTransform() * b.offset.inverse();
        Vec3 pos = fromBt(tr.getOrigin());
        Quat rot = fromBt(tr.getRotation());
        const std::uint32_t c = rb.constraints;
        if (c != RigidbodyConstraints::None) {
            // The solver's factors hold frozen axes only approximately; pin them exactly.
            btVector3 v = b.body->getLinearVelocity();
            bool pinned = false;
            for (int i = 0; i < 3; ++i) {
                // Relies on the X, Y and Z position flags being consecutive bits in that order.
                if (c & (RigidbodyConstraints::FreezePositionX << i)) {
                    pinned |= pos[i] != b.prePos[i] || v[i] != 0.0f;
                    pos[i] = b.prePos[i];
                    v[i] = 0.0f;
                }
            }
            // Rotation is pinned only when all three axes are frozen; with one or two frozen, the
            // angular factor alone holds them.
            if ((c & RigidbodyConstraints::FreezeRotation) == RigidbodyConstraints::FreezeRotation) {
                pinned |= rot != b.preRot;
                rot = b.preRot;
                b.body->setAngularVelocity(btVector3(0, 0, 0));
            }
            // Bullet has to get the pinned pose and velocity too, or its body would drift away
            // from the object.
            if (pinned) {
                b.body->setCenterOfMassTransform(btTransform(toBt(rot), toBt(pos)) * b.offset);
                b.body->setLinearVelocity(v);
            }
        }
        Transform& t = rb.object().transform();
        t.setPosition(pos);
        t.setRotation(rot);
        // Read back rather than taken from pos and rot: going through the parent's space can round
        // them, and syncBody would then take the difference for a move by the game and place the
        // body again.
        b.lastPos = t.position();
        b.lastRot = t.rotation();
    }

    // Finds the collider behind a contact point. Followers carry their own entry; for a body the
    // index picks the compound's child, and a lone child is used when the index is no help. The
    // result is null when a body of several colliders gives no valid index.
    static ColliderEntry* entryFor(const btCollisionObject* o, int index) {
        if (o->getUserIndex() == OwnedByCollider) return static_cast<ColliderEntry*>(o->getUserPointer());
        auto* b = static_cast<BodyEntry*>(o->getUserPointer());
        const int n = static_cast<int>(b->children.size());
        if (index >= 0 && index < n) return b->children[index];
        return n == 1 ? b->children[0] : nullptr;
    }

    // Gives the linear velocity only, so a body's spin adds nothing. A trigger's object is not a
    // rigid body and counts as standing still.
    static Vec3 velocityOf(const ColliderEntry& e) {
        if (e.role == Role::Child) return e.body->preVelocity;
        const btRigidBody* rigid = e.object ? btRigidBody::upcast(e.object.get()) : nullptr;
        return rigid ? fromBt(rigid->getLinearVelocity()) : Vec3(0.0f);
    }

    void collectContacts() {
        contacts.clear();
        const int manifolds = dispatcher.getNumManifolds();
        for (int m = 0; m < manifolds; ++m) {
            const btPersistentManifold* pm = dispatcher.getManifoldByIndexInternal(m);
            const int points = pm->getNumContacts();
            // Bullet keeps a manifold while bounds overlap, even when the shapes have no contact
            // point.
            if (points == 0) continue;
            const std::size_t first = contacts.size();
            for (int p = 0; p < points; ++p) {
                const btManifoldPoint& pt = pm->getContactPoint(p);
                ColliderEntry* a = entryFor(pm->getBody0(), pt.m_index0);
                ColliderEntry* b = entryFor(pm->getBody1(), pt.m_index1);
                if (!a || !b || a == b) continue;
                const bool aLow = a->collider->serial_ < b->collider->serial_;
                const PairKey key = aLow ? PairKey{a->collider->serial_, b->collider->serial_}
                                         : PairKey{b->collider->serial_, a->collider->serial_};
                // Bullet's normal points from body 1 towards body 0.
                const Vec3 normal = aLow ? fromBt(pt.m_normalWorldOnB) : -fromBt(pt.m_normalWorldOnB);
                const Vec3 point = fromBt((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f);
                const float d = pt.getDistance();
                // One manifold can hold points of several collider pairs when a compound is
                // involved. The search covers just the entries this manifold added and keeps the
                // smallest distance, which is negative for an overlap.
                auto it = std::find_if(contacts.begin() + first, contacts.end(),
                                       [&](const Contact& c) { return c.key == key; });
                if (it == contacts.end())
                    contacts.push_back({key, aLow ? a : b, aLow ? b : a, d, point, normal});
                else if (d < it->distance)
                    *it = {key, it->lo, it->hi, d, point, normal};
            }
        }
        // Sorting by serials fixes the order of the callbacks independently of Bullet's manifold
        // order, and findBeginnings needs it for its binary search in the next step.
        std::sort(contacts.begin(), contacts.end(),
                  [](const Contact& x, const Contact& y) { return x.key < y.key; });
    }

    void findBeginnings() {
        events.clear();
        nowTouching.clear();
        for (const Contact& c : contacts) {
            const bool trigger = c.lo->cachedTrigger || c.hi->cachedTrigger;
            const bool was = std::binary_search(touching.begin(), touching.end(), c.key);
            // A pair that touched stays touching while Bullet keeps any contact point for it.
            if (!was && c.distance >= (trigger ? triggerBeginDistance : solidBeginDistance)) continue;
            nowTouching.push_back(c.key);
            if (was) continue;
            events.push_back({c.lo->collider, c.hi->collider, c.lo->joinId, c.hi->joinId, trigger, c.point,
                              c.normalTowardsLo, velocityOf(*c.lo), velocityOf(*c.hi)});
        }
        // Swapped before any callback runs, so that a collider removed by a callback has its pairs
        // erased from the current list.
        touching.swap(nowTouching);
    }

    // The join number tells the stay in which the event arose from a later one: a collider
    // disabled and enabled again by a callback has an entry, but a different number.
    static bool alive(const Collider* c, std::uint64_t join) {
        return c->entry_ && c->entry_->joinId == join;
    }

    // Tells both sides of each pair, the lower serial first. Callbacks may disable or remove
    // either collider, so both are checked again before every single call.
    void deliver(World& world) {
        for (const Event& ev : events) {
            for (int side = 0; side < 2; ++side) {
                Collider* self = side == 0 ? ev.a : ev.b;
                Collider* other = side == 0 ? ev.b : ev.a;
                const std::uint64_t selfJoin = side == 0 ? ev.joinA : ev.joinB;
                const std::uint64_t otherJoin = side == 0 ? ev.joinB : ev.joinA;
                if (!alive(self, selfJoin) || !alive(other, otherJoin)) break;
                Collision hit;
                if (!ev.trigger) {
                    hit.collider = other;
                    hit.object = &other->object();
                    hit.point = ev.point;
                    hit.normal = side == 0 ? ev.normalTowardsA : -ev.normalTowardsA;
                    // Each side gets its own view: if a falls at (0, -3, 0) onto a resting b, a
                    // hears (0, -3, 0) and b hears (0, 3, 0).
                    hit.relativeVelocity =
                        side == 0 ? ev.velocityA - ev.velocityB : ev.velocityB - ev.velocityA;
                }
                // The collider's own object hears first, then the object of its attached body,
                // unless they are the same object, which would hear twice.
                Object* receivers[2] = {&self->object(), nullptr};
                if (Rigidbody* rb = self->entry_->attached; rb && &rb->object() != receivers[0])
                    receivers[1] = &rb->object();
                for (Object* obj : receivers) {
                    if (!obj) continue;
                    // Components added by a callback wait for the next step.
                    const std::size_t n = obj->components().size();
                    // The current size is checked as well, because a callback may have removed
                    // components.
                    for (std::size_t i = 0; i < n && i < obj->components().size(); ++i) {
                        if (!obj->activeInHierarchy() || !alive(self, selfJoin) || !alive(other, otherJoin))
                            break;
                        Component* comp = obj->components()[i].get();
                        if (!comp->isActiveAndEnabled()) continue;
                        if (ev.trigger)
                            world.guarded(obj, "trigger enter", [&] { comp->onTriggerEnter(*other); });
                        else
                            world.guarded(obj, "collision enter", [&] { comp->onCollisionEnter(hit); });
                    }
                }
            }
        }
        events.clear();
    }
};

// --- PhysicsWorld --------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

// Must detach before impl_ is destroyed: components still hold pointers to their entries, and the
// Bullet world to its objects.
PhysicsWorld::~PhysicsWorld() { detachAll(); }

std::size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }

std::size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }

std::size_t PhysicsWorld::pairsTested() const { return impl_->dispatcher.tested; }

bool PhysicsWorld::shortcuts() const { return impl_->dynamics.shortcuts; }

void PhysicsWorld::setShortcuts(bool on) {
    if (on == impl_->dynamics.shortcuts) return;
    impl_->dynamics.shortcuts = on;
    impl_->dispatcher.shortcuts = on;
    // What was kept while they were off (or on) is not to be trusted across the change.
    forgetKept();
}

void PhysicsWorld::forgetKept() {
    // Tests put off are taken now, so that the contact records hold what Bullet's own steps
    // would have left in them.
    impl_->dispatcher.catchUpAll(*impl_->broadphase.getOverlappingPairCache());
    for (auto& c : impl_->colliders) c->memo.forget();
    for (auto& b : impl_->bodies) b->memo.forget();
}

bool PhysicsWorld::bulletStepsAsCopied() {
    static const bool same = libraryStepsAsCopied();
    return same;
}

// Counts each collider and body as one broadphase object, an upper bound, since colliders that are
// part of a body take no place of their own.
bool PhysicsWorld::hasRoom(const Component& c) const {
    if (impl_->colliders.size() + impl_->bodies.size() < Impl::maxObjects) return true;
    c.world().log().error("the physics world is full (" + std::to_string(Impl::maxObjects) +
                          " colliders and bodies): " + c.object().name() + " stays out of it");
    return false;
}

// Does nothing if the collider is already in or the world is full. The Bullet object comes later,
// in the next physicsStep. The serial is given once and kept across stays, while joinId is new
// each time.
void PhysicsWorld::add(Collider& c) {
    if (c.entry_ || !hasRoom(c)) return;
    if (c.serial_ == 0) c.serial_ = nextSerial_++;
    auto e = std::make_unique<ColliderEntry>();
    e->collider = &c;
    e->joinId = impl_->nextJoin++;
    e->cachedTrigger = c.isTrigger;
    c.entry_ = e.get();
    c.physics_ = this;
    impl_->colliders.push_back(std::move(e));
    impl_->resolveSome = true;
}

void PhysicsWorld::remove(Collider& c) {
    ColliderEntry* e = c.entry_;
    if (!e) return;
    impl_->dropFollowing(*e);
    if (e->body) {
        impl_->leaveBody(*e);
    }
    const std::uint64_t serial = c.serial_;
    // Forgets the pairs of this collider, so that coming back while still overlapping counts as a
    // new beginning.
    std::erase_if(impl_->touching,
                  [serial](const Impl::PairKey& k) { return k.first == serial || k.second == serial; });
    c.entry_ = nullptr;
    c.physics_ = nullptr;
    std::erase_if(impl_->colliders, [e](const std::unique_ptr<ColliderEntry>& p) { return p.get() == e; });
}

void PhysicsWorld::add(Rigidbody& b) {
    if (b.entry_ || !hasRoom(b)) return;
    auto e = std::make_unique<BodyEntry>();
    e->rb = &b;
    e->dynamic = !b.isKinematic;
    b.entry_ = e.get();
    b.physics_ = this;
    impl_->bodies.push_back(std::move(e));
    // The new body may be nearer to some colliders than the one they have now, so they all look
    // again.
    impl_->resolveAll = true;
}

void PhysicsWorld::remove(Rigidbody& b) {
    BodyEntry* e = b.entry_;
    if (!e) return;
    if (e->body) {
        // A kinematic body's velocities are already in the component, so only a dynamic one's are
        // copied back, for use if it is registered again.
        if (e->dynamic) {
            b.velocity_ = fromBt(e->body->getLinearVelocity());
            b.angularVelocity_ = fromBt(e->body->getAngularVelocity());
        }
        if (e->inWorld) impl_->dynamics.removeRigidBody(e->body.get());
    }
    for (ColliderEntry* c : e->children) {
        // The children keep their shapes and wait as unresolved; the next step finds them another
        // body or makes them followers.
        c->body = nullptr;
        c->role = Role::Unresolved;
    }
    // Followers and triggers are not in the children list but may still name this body, which
    // could be about to be destroyed.
    for (auto& c : impl_->colliders)
        if (c->attached == &b) c->attached = nullptr;
    b.entry_ = nullptr;
    b.physics_ = nullptr;
    std::erase_if(impl_->bodies, [e](const std::unique_ptr<BodyEntry>& p) { return p.get() == e; });
    impl_->resolveAll = true;
}

void PhysicsWorld::detachAll() {
    while (!impl_->colliders.empty()) remove(*impl_->colliders.back()->collider);
    while (!impl_->bodies.empty()) remove(*impl_->bodies.back()->rb);
    impl_->touching.clear();
}

void PhysicsWorld::sceneUnloading(World&) {
    detachAll();
    // A fresh Bullet world for the next scene: the broadphase's handles, its pair cache and the
    // solver's pools keep an order made by what was there before, and the order pairs are met in
    // moves a contact by a rounding. A run's physics follows from the run alone, so that a single
    // run replays without the runs before it.
    const auto tested = impl_->dispatcher.tested;
    const bool shortcuts = impl_->dynamics.shortcuts;
    impl_ = std::make_unique<Impl>();
    impl_->dispatcher.tested = tested;
    impl_->dynamics.shortcuts = shortcuts;
    impl_->dispatcher.shortcuts = shortcuts;
    impl_->scanned = true;
}

void PhysicsWorld::physicsStep(World& world, float step) {
    Impl& im = *impl_;
    if (!im.scanned) {
        // Components enabled before this service was added never found it: take them in now.
        im.scanned = true;
        for (const auto& o : world.objects()) {
            for (const auto& comp : o->components()) {
                if (!comp->isActiveAndEnabled()) continue;
                if (auto* rb = dynamic_cast<Rigidbody*>(comp.get())) add(*rb);
                if (auto* c = dynamic_cast<Collider*>(comp.get())) add(*c);
            }
        }
    }
    im.resolveStructure();
    // Before anything moves, so that a collider that starts hearing finds its pairs where the
    // last step left them.
    for (auto& c : im.colliders)
        if (c->inWorld && c->role == Role::Following) im.rehear(*c);
    for (auto& b : im.bodies)
        if (b->dynamic) im.syncBody(*b, gravity_, step);
    for (auto& c : im.colliders)
        if (c->role == Role::Following) im.syncFollowing(*c);

    im.dispatcher.tested = 0;
    im.dynamics.stepSimulation(step, 0, step);
    ++steps_;

    for (auto& b : im.bodies)
        if (b->dynamic && b->inWorld) im.writeBack(*b);
    im.collectContacts();
    im.findBeginnings();
    im.deliver(world);
}

}  // namespace platform
