#include "platform/physics/step_shortcuts.hpp"

#include <LinearMath/btTransformUtil.h>

#include <cstring>

#include "platform/physics/bullet_entries.hpp"

// The passes below copy parts of btDiscreteDynamicsWorld's and btRigidBody's step, and of
// btAxisSweep3Internal's update of a proxy's bounds, as Bullet 3.24 writes them (the version of Debian 12,
// which every build links). Another version may have changed what they copy: read its step against these
// before moving the number.
static_assert(BT_BULLET_VERSION == 324,
              "the step's shortcuts copy Bullet 3.24: check them against this version");

namespace platform::physics_detail {

namespace {

BodyEntry* ownedBody(btRigidBody* body) {
    return body->getUserIndex() == OwnedByBody ? static_cast<BodyEntry*>(body->getUserPointer()) : nullptr;
}

bool sameAlongYZ(const btVector3& a, const btVector3& b) {
    return std::memcmp(&a[1], &b[1], 2 * sizeof(btScalar)) == 0;
}

bool continuous(const btDiscreteDynamicsWorld& world, const btRigidBody& body) {
    return world.getDispatchInfo().m_useContinuous && body.getCcdSquareMotionThreshold() != btScalar(0);
}

// btRigidBody::applyDamping for a body made without its additional damping (as all of ours are):
// the share of velocity a step keeps is a power of the damping and the step, worked out again
// only when either changes.
void damp(btRigidBody& body, BodyMemo& m, btScalar step) {
    const btScalar linear = body.getLinearDamping(), angular = body.getAngularDamping();
    if (!m.dampKnown || m.dampStep != step || m.dampLinear != linear || m.dampAngular != angular) {
        m.keepLinear = btPow(btScalar(1) - linear, step);
        m.keepAngular = btPow(btScalar(1) - angular, step);
        m.dampLinear = linear;
        m.dampAngular = angular;
        m.dampStep = step;
        m.dampKnown = true;
    }
    body.setLinearVelocity(body.getLinearVelocity() * m.keepLinear);
    body.setAngularVelocity(body.getAngularVelocity() * m.keepAngular);
}

// btRigidBody::predictIntegratedTransform: the origin moved along the velocity, the rotation
// turned by the spin (a quaternion made from the rotation, a sine, a cosine and two square roots,
// the same again while the rotation, the spin and the step stay).
void integrate(const btRigidBody& body, BodyMemo& m, btScalar step, btTransform& out) {
    const btTransform& from = body.getWorldTransform();
    const btVector3& spin = body.getAngularVelocity();
    if (m.turnKnown && m.turnStep == step && sameBits(m.turnSpin, spin) &&
        sameBits(m.turnFrom, from.getBasis())) {
        out.setOrigin(from.getOrigin() + body.getLinearVelocity() * step);
        out.setBasis(m.turnTo);
        return;
    }
    btTransformUtil::integrateTransform(from, body.getLinearVelocity(), spin, step, out);
    m.turnStep = step;
    m.turnSpin = spin;
    m.turnFrom = from.getBasis();
    m.turnTo = out.getBasis();
    m.turnKnown = true;
}

}  // namespace

// btAxisSweep3Internal::setAabb and updateHandle (a template of Bullet's headers, compiled here
// as theirs is) for the first axis alone.
void ShortcutSweep::setAabbAlongX(btBroadphaseProxy* proxy, const btVector3& low, const btVector3& high,
                                  btDispatcher* dispatcher) {
    Handle* handle = static_cast<Handle*>(proxy);
    handle->m_aabbMin = low;
    handle->m_aabbMax = high;
    // quantize, for x: each axis is worked out on its own.
    const auto quantizeX = [this](const btVector3& point, unsigned int isMax) -> unsigned int {
        const btScalar v = (point[0] - m_worldAabbMin[0]) * m_quantize[0];
        if (v <= 0) return isMax;
        if (v >= m_handleSentinel) return (m_handleSentinel & m_bpHandleMask) | isMax;
        return (static_cast<unsigned int>(v) & m_bpHandleMask) | isMax;
    };
    const unsigned int min = quantizeX(low, 0);
    const unsigned int max = quantizeX(high, 1);
    constexpr int axis = 0;
    const unsigned int emin = handle->m_minEdges[axis];
    const unsigned int emax = handle->m_maxEdges[axis];
    const int dmin = int(min) - int(m_pEdges[axis][emin].m_pos);
    const int dmax = int(max) - int(m_pEdges[axis][emax].m_pos);
    m_pEdges[axis][emin].m_pos = min;
    m_pEdges[axis][emax].m_pos = max;
    if (dmin < 0) sortMinDown(axis, emin, dispatcher, true);
    if (dmax > 0) sortMaxUp(axis, emax, dispatcher, true);
    if (dmin > 0) sortMinUp(axis, emin, dispatcher, true);
    if (dmax < 0) sortMaxDown(axis, emax, dispatcher, true);
    if (m_raycastAccelerator) m_raycastAccelerator->setAabb(handle->m_dbvtProxy, low, high, dispatcher);
}

bool libraryStepsAsCopied() {
    // A body turning and moving at awkward speeds, integrated by the library's
    // btRigidBody::predictIntegratedTransform and by the copy compiled here.
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, nullptr);
    btRigidBody body(info);
    for (int i = 0; i < 64; ++i) {
        const btScalar a = btScalar(0.37) * btScalar(i + 1);
        body.setWorldTransform(btTransform(btQuaternion(btVector3(btSin(a), btCos(a), a), a).normalized(),
                                           btVector3(a * btScalar(1.3), -a, btScalar(0.7) / a)));
        body.setLinearVelocity(btVector3(btCos(a) * 3, btSin(a * 2), a));
        body.setAngularVelocity(btVector3(btSin(a * 3), btScalar(0.3) + a, -btCos(a)));
        btTransform library, copy;
        body.predictIntegratedTransform(btScalar(0.02), library);
        btTransformUtil::integrateTransform(body.getWorldTransform(), body.getLinearVelocity(),
                                            body.getAngularVelocity(), btScalar(0.02), copy);
        if (!sameBits(library.getBasis(), copy.getBasis()) ||
            !sameBits(library.getOrigin(), copy.getOrigin()))
            return false;
    }
    return true;
}

// A box, sphere or capsule's bounds are its centre less and plus how far it reaches, which stays
// while it neither turns nor changes shape.
void ShortcutWorld::updateAabbs() {
    if (!shortcuts) {
        btDiscreteDynamicsWorld::updateAabbs();
        return;
    }
    const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
        if (o->getUserIndex() != OwnedByCollider) {
            updateSingleAabb(o);
            continue;
        }
        FollowerMemo& m = static_cast<ColliderEntry*>(o->getUserPointer())->memo;
        if (m.boundsStill) continue;
        const btTransform& pose = o->getWorldTransform();
        if (!m.reachKnown) {
            btVector3 low, high;
            o->getCollisionShape()->getAabb(btTransform(pose.getBasis()), low, high);
            m.reach = high;
            m.reachKnown = true;
        }
        const btVector3 low = (pose.getOrigin() - m.reach) - margin;
        const btVector3 high = (pose.getOrigin() + m.reach) + margin;
        if (!o->isStaticObject() && !((high - low).length2() < btScalar(1e12))) {
            m.boundsSent = false;
            updateSingleAabb(o);  // Bullet takes it out of the simulation and says so
            continue;
        }
        if (sweep && m.boundsSent && sameAlongYZ(low, m.sentLow) && sameAlongYZ(high, m.sentHigh))
            sweep->setAabbAlongX(o->getBroadphaseHandle(), low, high, m_dispatcher1);
        else
            m_broadphasePairCache->setAabb(o->getBroadphaseHandle(), low, high, m_dispatcher1);
        m.boundsSent = true;
        m.sentLow = low;
        m.sentHigh = high;
    }
}

// A moving body goes through Bullet's damping and its integration of the pose three times a
// step: damped and integrated for the contacts, integrated again for the predictive contacts,
// integrated once more after the solver. The runner keeps its rotation and its damping, so both
// are worked out again only when what they are made of changes. Predictive contacts are for
// bodies with a continuous-collision threshold, which none here have: for the others Bullet only
// throws its integration away.
void ShortcutWorld::predictUnconstraintMotion(btScalar step) {
    if (!shortcuts) {
        btDiscreteDynamicsWorld::predictUnconstraintMotion(step);
        return;
    }
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject()) continue;
        BodyEntry* e = ownedBody(body);
        if (!e) {
            body->applyDamping(step);
            body->predictIntegratedTransform(step, body->getInterpolationWorldTransform());
            continue;
        }
        damp(*body, e->memo, step);
        integrate(*body, e->memo, step, body->getInterpolationWorldTransform());
    }
}

void ShortcutWorld::createPredictiveContacts(btScalar step) {
    if (!shortcuts) {
        btDiscreteDynamicsWorld::createPredictiveContacts(step);
        return;
    }
    releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (continuous(*this, *body))
            createPredictiveContactsInternal(&body, 1, step);
        else
            body->setHitFraction(1.f);
    }
}

void ShortcutWorld::integrateTransforms(btScalar step) {
    if (!shortcuts || m_applySpeculativeContactRestitution) {
        btDiscreteDynamicsWorld::integrateTransforms(step);
        return;
    }
    btTransform predicted;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (continuous(*this, *body)) {
            integrateTransformsInternal(&body, 1, step);
            continue;
        }
        body->setHitFraction(1.f);
        if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
        if (BodyEntry* e = ownedBody(body))
            integrate(*body, e->memo, step, predicted);
        else
            body->predictIntegratedTransform(step, predicted);
        body->proceedToTransform(predicted);
    }
}

// The spin of a kinematic body that keeps its rotation is worked out of that rotation alone (a
// matrix inverse, a square root and an arc cosine), so a follower keeps the spin Bullet gave it
// last while its rotation stays, and only its velocity along the way is worked out again, as
// Bullet would.
void ShortcutWorld::saveKinematicState(btScalar step) {
    if (!shortcuts) {
        btDiscreteDynamicsWorld::saveKinematicState(step);
        return;
    }
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
        if (!body || body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) continue;
        if (body->getUserIndex() != OwnedByCollider || step == btScalar(0) || body->getMotionState()) {
            body->saveKinematicState(step);
            continue;
        }
        FollowerMemo& m = static_cast<ColliderEntry*>(body->getUserPointer())->memo;
        const btTransform& from = body->getInterpolationWorldTransform();
        const btTransform& to = body->getWorldTransform();
        const bool turned = !sameBits(from.getBasis(), to.getBasis());
        if (turned || !m.spinKnown || m.spinStep != step || !sameBits(to.getBasis(), m.spinBasis)) {
            body->saveKinematicState(step);
            m.spinKnown = !turned;
            m.spinBasis = to.getBasis();
            m.spin = body->getAngularVelocity();
            m.spinStep = step;
            continue;
        }
        const btVector3 velocity = (to.getOrigin() - from.getOrigin()) / step;
        body->setLinearVelocity(velocity);
        body->setAngularVelocity(m.spin);
        body->setInterpolationLinearVelocity(velocity);
        body->setInterpolationAngularVelocity(m.spin);
        body->setInterpolationWorldTransform(to);
    }
}

}  // namespace platform::physics_detail
