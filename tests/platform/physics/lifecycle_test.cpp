// Joining and leaving the physics world: inactive objects, disabled components, scene loads.
#include <gtest/gtest.h>

#include "support/physics_world.hpp"

using namespace platform;
using testing_support::ContactLog;
using testing_support::PhysicsTestWorld;

namespace {

// Checks what happens when objects, colliders and bodies join or leave the simulation while a
// world is running. The tests switch things off and on through activation, the enabled flag, a
// late physics service or a scene load, and step the world between changes. What is away must
// neither move nor report contacts, and what returns must start from its current transform with no
// memory of old overlaps. Journals shared by the contact logs of a test show which callbacks came
// and in what order.
TEST(Lifecycle, InactiveGroundIsFallenThrough) {
    PhysicsTestWorld w;
    std::vector<std::string> journal;
    Object& ground = w.box("ground", Vec3(0), Vec3(10, 1, 10));
    ground.add<ContactLog>(journal);
    ground.setActive(false);
    Object& body = w.body("body", Vec3(0, 3, 0));
    body.add<ContactLog>(journal);
    w.steps(60);
    // Sixty steps are 1.2 s, a free fall of about 7 m from 3. On an active ground the body would
    // have stopped at 1.0.
    EXPECT_LT(body.transform().position().y, -2.0f);
    EXPECT_TRUE(journal.empty());
}

struct AwayCase {
    const char* name;
    bool wholeObject;  // deactivate the object, or only disable its collider
};

class Away : public ::testing::TestWithParam<AwayCase> {};

// Runs the same story for both ways of leaving, since each must take the collider out of the
// simulation and make it forget what it touched.
TEST_P(Away, InactiveTriggerIsSilentAndAnOverlapOnReturnIsANewEnter) {
    PhysicsTestWorld w;
    std::vector<std::string> journal;
    Object& body = w.body("body", Vec3(0));
    body.get<Rigidbody>()->useGravity = false;
    body.add<ContactLog>(journal);
    Object& zone = w.box("zone", Vec3(0, 0, 20), Vec3(2), true);
    zone.add<ContactLog>(journal);
    auto setAway = [&](bool away) {
        if (GetParam().wholeObject)
            zone.setActive(!away);
        else
            zone.get<Collider>()->setEnabled(!away);
    };
    // Lets the zone join the simulation far from the body first, so that what follows is a real
    // departure and not a late start.
    w.steps(2);
    setAway(true);
    zone.transform().localPosition = Vec3(0);  // moved onto the body while away
    w.steps(5);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(zone.get<Collider>()->inPhysicsWorld());

    setAway(false);
    w.steps(5);
    EXPECT_EQ(journal, (std::vector<std::string>{"body trigger:zone", "zone trigger:body"}));
    // The zone leaves and returns without moving. One step away is enough to end the overlap, so
    // the return adds an enter on each side and the journal grows from 2 to 4.
    setAway(true);
    w.steps(1);
    setAway(false);
    w.steps(1);
    EXPECT_EQ(journal.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Ways, Away,
                         ::testing::Values(AwayCase{"object_inactive", true},
                                           AwayCase{"collider_disabled", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Lifecycle, InactiveBodyStopsAndResumesFromItsTransform) {
    PhysicsTestWorld w;
    Object& body = w.body("body", Vec3(0, 10, 0));
    auto& rb = *body.get<Rigidbody>();
    w.steps(10);
    body.setActive(false);
    // Checked before any further step: deactivating takes the body out at once.
    EXPECT_FALSE(rb.inPhysicsWorld());
    body.transform().localPosition = Vec3(5, 30, 0);
    w.steps(10);
    // An exact match, as a body that is away must not touch the transform, not even to write back
    // the same place with rounding.
    EXPECT_EQ(body.transform().position(), Vec3(5, 30, 0));
    body.setActive(true);
    w.steps(1);
    EXPECT_TRUE(rb.inPhysicsWorld());
    EXPECT_NEAR(body.transform().position().x, 5.0f, 1e-5f);
    EXPECT_LT(body.transform().position().y, 30.0f);
}

// Objects normally meet the physics world when they are created. Here the service comes later and
// has to pick up those that already exist.
TEST(Lifecycle, ServiceAddedAfterTheObjectsStillTakesThemIn) {
    testing_support::TestWorld w;
    Object& ground = w.createObject("ground");
    ground.add<BoxCollider>().size = Vec3(10, 1, 10);
    Object& body = w.createObject("body");
    body.transform().localPosition = Vec3(0, 3, 0);
    body.add<BoxCollider>();
    body.add<Rigidbody>();
    w.step(1, 0.02f);  // creation hooks run without a physics world
    auto& physics = w.addService(std::make_unique<PhysicsWorld>());
    w.step(100, 0.02f);
    // Two colliders but one body, because the ground has no Rigidbody.
    EXPECT_EQ(physics.colliderCount(), 2u);
    EXPECT_EQ(physics.bodyCount(), 1u);
    EXPECT_NEAR(body.transform().position().y, 1.0f, 0.03f);
}

TEST(Lifecycle, RemovingTheBodyLeavesItsColliderFollowingTheTransform) {
    PhysicsTestWorld w;
    std::vector<std::string> journal;
    Object& body = w.body("body", Vec3(0, 3, 0));
    auto& rb = *body.get<Rigidbody>();
    w.steps(5);
    EXPECT_EQ(body.get<Collider>()->attachedRigidbody(), &rb);
    // The component is only disabled and stays on the object, so the reference remains valid and
    // can be used to enable it again below.
    rb.setEnabled(false);
    const Vec3 held = body.transform().position();
    w.steps(20);
    EXPECT_EQ(body.transform().position(), held);
    // A disabled body no longer counts as the collider's body, even though it is still on the same
    // object.
    EXPECT_EQ(body.get<Collider>()->attachedRigidbody(), nullptr);
    // Still a solid collider: a body dropped on it lands.
    Object& other = w.body("other", held + Vec3(0, 2, 0));
    other.add<ContactLog>(journal);
    w.steps(60);
    EXPECT_EQ(journal, (std::vector<std::string>{"other enter:body"}));
    rb.setEnabled(true);
    w.steps(60);
    EXPECT_LT(body.transform().position().y, held.y - 1.0f);  // falls again, taking nothing with it
}

// The lift is moved by its transform to exactly where it was put, whatever rests on it, while the
// rider is carried along.
TEST(Lifecycle, KinematicBodyPushesButIsNotPushed) {
    PhysicsTestWorld w;
    Object& lift = w.body("lift", Vec3(0));
    auto& liftBody = *lift.get<Rigidbody>();
    liftBody.isKinematic = true;
    lift.transform().localScale = Vec3(4, 1, 4);
    Object& rider = w.body("rider", Vec3(0, 1.0f, 0));
    rider.get<Rigidbody>()->constraints = RigidbodyConstraints::FreezeRotation;
    w.steps(10);
    for (int i = 0; i < 50; ++i) {
        lift.transform().localPosition.y += 0.01f;
        w.steps(1);
    }
    EXPECT_NEAR(lift.transform().position().y, 0.5f, 1e-5f);
    // The lift rises 50 * 0.01 = 0.5, so its top is at 1.0 and the rider's centre half a unit
    // above that.
    EXPECT_NEAR(rider.transform().position().y, 1.5f, 0.03f);
}

TEST(Lifecycle, SceneReloadStartsAFreshSimulation) {
    PhysicsTestWorld w;
    std::vector<std::string> journal;
    // The journal lives outside the scene and is captured by reference, so it keeps its entries
    // when a load replaces the objects.
    w.registerScene("drop", [&](World& world) {
        Object& ground = world.createObject("ground");
        ground.add<BoxCollider>().size = Vec3(10, 1, 10);
        Object& body = world.createObject("body");
        body.transform().localPosition = Vec3(0, 3, 0);
        body.add<BoxCollider>();
        body.add<Rigidbody>();
        body.add<ContactLog>(journal);
    });
    for (int round = 1; round <= 3; ++round) {
        w.loadScene("drop");
        w.steps(80);
        EXPECT_EQ(w.physics.colliderCount(), 2u);
        EXPECT_EQ(w.physics.bodyCount(), 1u);
        // One landing per round: a repeated contact would add entries, and a contact remembered
        // from the previous scene would leave one out.
        EXPECT_EQ(journal.size(), static_cast<std::size_t>(round));
        EXPECT_NEAR(w.find("body")->transform().position().y, 1.0f, 0.03f);
    }
}

}  // namespace
