// Private to the physics backend: Bullet's world with five passes of its step cut short where
// what they would work out is known already (followers that stand still or move without turning,
// bodies whose damping and turn stay). Each shortcut gives Bullet's own result to the bit; with
// `shortcuts` off every pass is Bullet's own, which a test holds the shortcuts against.
#pragma once

#include <btBulletDynamicsCommon.h>

namespace platform::physics_detail {

// Whether the linked Bullet library's own passes give the bits the copies below give in this
// build. Not where the library was compiled to fuse multiplies and adds into one rounding (as
// Debian's arm64 one is, unlike the game's own code): there the copies are what keeps a run the
// same as on other processors.
bool libraryStepsAsCopied();

// Bullet's sweep and prune over 32-bit edges, with a way to move a proxy along x alone.
class ShortcutSweep final : public bt32BitAxisSweep3 {
public:
    using bt32BitAxisSweep3::bt32BitAxisSweep3;

    // setAabb for a proxy whose new bounds are, along y and z, the same to the bit as the last
    // it was given: Bullet would quantize them to where their edges are and move none of them,
    // so only the x axis's edges are moved and sorted (with the same overlaps made and ended).
    void setAabbAlongX(btBroadphaseProxy* proxy, const btVector3& low, const btVector3& high,
                       btDispatcher* dispatcher);
};

class ShortcutWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // On unless set: whether the passes below take their shortcuts.
    bool shortcuts = true;
    // The world's broadphase, when it is the one above: a follower moving along x alone moves
    // only its x edges.
    ShortcutSweep* sweep = nullptr;

    // Every collider's bounds. A follower at the pose and with the shape of the last step keeps
    // them; one that moved without turning adds its centre to the reach it had, and one that
    // moved along x alone has only its x edges moved.
    void updateAabbs() override;

protected:
    // Damping and the pose's integration, for the contacts.
    void predictUnconstraintMotion(btScalar step) override;
    // Predictive contacts, only for bodies with a continuous-collision threshold.
    void createPredictiveContacts(btScalar step) override;
    // The pose's integration after the solver.
    void integrateTransforms(btScalar step) override;
    // Kinematic bodies' velocities from their last two poses.
    void saveKinematicState(btScalar step) override;
};

}  // namespace platform::physics_detail
