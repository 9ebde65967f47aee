// Bodies under gravity, forces, frozen axes, and colliders that follow their transforms.
#include <gtest/gtest.h>

#include <cmath>

#include "support/physics_world.hpp"

using namespace platform;
using testing_support::ContactLog;
using testing_support::PhysicsTestWorld;
using testing_support::TestWorld;

namespace {

// Runs small physics scenes and checks where bodies end up, how fast they move and which contacts
// they report. A test builds objects in a fresh world, sets up their components, advances it by
// whole 0.02 s steps and then reads back transforms, velocities and logs. The order matters:
// changes to a transform, velocity or force are made between steps and show their effect only
// after the next one. Parameterised suites feed one test body from a table of cases whose expected
// values are worked out by hand. One test leaves the physics world out, to show that nothing moves
// without it.
enum class Shape { Box, Sphere, Capsule, BoxOnChild };

// One shape and the height its body settles at. That height is 0.5 for the ground's top plus the
// reach of the shape below the body's origin: the box and sphere reach 0.5, giving 1.0, while the
// capsule reaches 1.0, giving 1.5.
struct LandingCase {
    const char* name;
    Shape shape;
    float restY;  // height of the body's object once resting on the ground's top at y = 0.5
};

class Landing : public ::testing::TestWithParam<LandingCase> {};

// The body falls once and must report a single begin on each side. A second begin would mean that
// it bounced clear of the ground or that the contact was lost while it rested.
TEST_P(Landing, BodyDroppedOnABoxLandsWithOneContactBeginOnEachSide) {
    PhysicsTestWorld w;
    std::vector<std::string> journal;
    Object& ground = w.box("ground", Vec3(0), Vec3(10, 1, 10));
    auto& groundLog = ground.add<ContactLog>(journal);

    Object& body = w.createObject("body");
    body.transform().localPosition = Vec3(0, 3, 0);
    auto& rb = body.add<Rigidbody>();
    rb.constraints = RigidbodyConstraints::FreezeRotation;  // lands upright, whatever its shape
    // The object that carries the collider. It differs from the body only for BoxOnChild, where
    // the box's centre is 0.5 below the body and its underside 1.0 below.
    Object* shapeHolder = &body;
    if (GetParam().shape == Shape::BoxOnChild) {
        shapeHolder = &w.createObject("body part", &body);
        shapeHolder->transform().localPosition = Vec3(0, -0.5f, 0);
    }
    switch (GetParam().shape) {
        case Shape::Box:
        case Shape::BoxOnChild:
            shapeHolder->add<BoxCollider>();
            break;
        case Shape::Sphere:
            shapeHolder->add<SphereCollider>();
            break;
        case Shape::Capsule:
            shapeHolder->add<CapsuleCollider>();
            break;
    }
    // The log sits on the body's object even when the collider is on the child, so contacts of a
    // child collider must reach the body above it.
    auto& bodyLog = body.add<ContactLog>(journal);

    w.steps(150);  // 3 s: falls 2.5 m in about 0.7 s, then rests

    EXPECT_NEAR(body.transform().position().y, GetParam().restY, 0.03f);
    EXPECT_NEAR(rb.velocity().y, 0.0f, 0.05f);
    // These two stop the test on failure, because the checks below read the last collision, which
    // means nothing if none came.
    ASSERT_EQ(groundLog.collisions, 1);
    ASSERT_EQ(bodyLog.collisions, 1);
    // The ground is told about the object holding the collider, so in the child case this is the
    // child and not the body.
    EXPECT_EQ(groundLog.last.object, shapeHolder);
    EXPECT_EQ(bodyLog.last.object, &ground);
    EXPECT_EQ(bodyLog.last.collider, ground.get<Collider>());
    // Normals point away from the other side; the contact is on the ground's top face.
    EXPECT_NEAR(bodyLog.last.normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(groundLog.last.normal.y, -1.0f, 1e-3f);
    EXPECT_NEAR(bodyLog.last.point.y, 0.5f, 0.05f);
    // It met the ground falling at about sqrt(2 g h) = 7 m/s.
    EXPECT_LT(bodyLog.last.relativeVelocity.y, -5.0f);
    // Each side sees the other's motion relative to itself, so the sign flips. The bound of 5 also
    // suits the shortest fall, 1.5 m, which ends at about 5.4 m/s.
    EXPECT_GT(groundLog.last.relativeVelocity.y, 5.0f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Landing,
                         ::testing::Values(LandingCase{"box", Shape::Box, 1.0f},
                                           LandingCase{"sphere", Shape::Sphere, 1.0f},
                                           LandingCase{"capsule", Shape::Capsule, 1.5f},
                                           LandingCase{"box_on_child", Shape::BoxOnChild, 1.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A push in one mode and the velocity change it must cause. Force gives push * 0.02 / mass,
// Impulse gives push / mass, and VelocityChange gives the push itself whatever the mass.
struct ForceCase {
    ForceMode mode;
    float push;
    float mass;
    bool gravity;
    float expectedChange;  // in vertical velocity over the one step
};

class Forces : public ::testing::TestWithParam<ForceCase> {};

// Compares velocities from before and after the pushed step, so speed gained earlier from gravity
// drops out and only that one step is measured.
TEST_P(Forces, OneStepChangesVelocityByTheMode) {
    const ForceCase& c = GetParam();
    PhysicsTestWorld w;
    Object& body = w.body("body", Vec3(0, 10, 0), c.mass);
    auto& rb = *body.get<Rigidbody>();
    rb.useGravity = c.gravity;
    // With gravity on, this step leaves the body already falling, which is why the speed before
    // the push is read and not taken as zero.
    w.steps(1);
    const float before = rb.velocity().y;
    rb.addForce(Vec3(0, c.push, 0), c.mode);
    w.steps(1);
    // The margin is relative for large changes and absolute for small ones: 0.04 for a change of
    // 40, but 0.001 for any change below 1.
    EXPECT_NEAR(rb.velocity().y - before, c.expectedChange,
                1e-3f * std::max(1.0f, std::abs(c.expectedChange)));
    // A force acts for one step only.
    const float after = rb.velocity().y;
    w.steps(1);
    EXPECT_NEAR(rb.velocity().y - after, c.gravity ? -9.81f * 0.02f : 0.0f, 1e-4f);
}

// The third case mixes both effects: 2000 * 0.02 / 50 = 0.8 up, less 9.81 * 0.02 = 0.196 from
// gravity, leaves about 0.604.
INSTANTIATE_TEST_SUITE_P(Modes, Forces,
                         ::testing::Values(ForceCase{ForceMode::Force, 2000, 1, false, 40.0f},
                                           ForceCase{ForceMode::Force, 2000, 4, false, 10.0f},
                                           ForceCase{ForceMode::Force, 2000, 50, true,
                                                     40.0f / 50 - 9.81f * 0.02f},
                                           ForceCase{ForceMode::Impulse, 10, 2, false, 5.0f},
                                           ForceCase{ForceMode::VelocityChange, 3, 7, false, 3.0f}));

// The forces are added before the body's first step, so they must be kept until that step and
// summed, not replaced by the latest one.
TEST(Forces, ForcesOfOneStepAddUpAndFrozenAxesIgnoreThem) {
    PhysicsTestWorld w;
    auto& rb = *w.body("body", Vec3(0, 10, 0), 2.0f).get<Rigidbody>();
    rb.useGravity = false;
    rb.constraints = RigidbodyConstraints::FreezePositionX;
    rb.addForce(Vec3(500, 1000, 0));
    rb.addForce(Vec3(500, 1000, 0));
    w.steps(1);
    EXPECT_NEAR(rb.velocity().y, 2000 * 0.02f / 2, 1e-3f);
    // Unfrozen, the sideways 1000 in total would give 1000 * 0.02 / 2 = 10 m/s. The comparison is
    // exact because a frozen axis may not pick up even a rounding error.
    EXPECT_EQ(rb.velocity().x, 0.0f);
}

// A set of constraint flags joined with | and what must then hold still. holdsX stands for both x
// and z, as the test checks the two together.
struct FreezeCase {
    const char* name;
    std::uint32_t constraints;
    bool holdsX;
    bool holdsRotation;
};

class Freezing : public ::testing::TestWithParam<FreezeCase> {};

// A box dropped on a slope slides and tips; frozen axes stay exactly where they were.
TEST_P(Freezing, FrozenAxesHoldUnderContact) {
    const FreezeCase& c = GetParam();
    PhysicsTestWorld w;
    Object& slope = w.box("slope", Vec3(0), Vec3(20, 1, 20));
    // Tilting about z makes the surface drop along x, so a free body slides in x and a held one is
    // pushed against its frozen axis for the whole run.
    slope.transform().setEulerAngles(Vec3(0, 0, 30));
    Object& body = w.body("body", Vec3(0.3f, 3, 0.2f));
    // Starting 10 degrees off about x makes the box meet the slope unevenly, so the contact tries
    // to turn it.
    body.transform().setEulerAngles(Vec3(10, 0, 0));
    const Quat startRot = body.transform().rotation();
    auto& rb = *body.get<Rigidbody>();
    rb.constraints = c.constraints;
    w.steps(100);
    const Vec3 p = body.transform().position();
    EXPECT_LT(p.y, 2.0f);  // it did come down onto the slope
    if (c.holdsX) {
        EXPECT_EQ(p.x, 0.3f);
        EXPECT_EQ(p.z, 0.2f);
        EXPECT_EQ(rb.velocity().x, 0.0f);
    } else {
        EXPECT_GT(std::abs(p.x - 0.3f), 0.2f);
    }
    // The angle between the start and end rotations. Normalising removes the small length error of
    // the product, which the angle calculation would otherwise take for a turn.
    const float turned = glm::angle(glm::normalize(glm::inverse(startRot) * body.transform().rotation()));
    if (c.holdsRotation)
        EXPECT_EQ(turned, 0.0f);
    else
        EXPECT_GT(turned, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Axes, Freezing,
                         ::testing::Values(FreezeCase{"free", RigidbodyConstraints::None, false, false},
                                           FreezeCase{"runner",
                                                      RigidbodyConstraints::FreezePositionX |
                                                          RigidbodyConstraints::FreezePositionZ |
                                                          RigidbodyConstraints::FreezeRotation,
                                                      true, true},
                                           FreezeCase{"rotation_only", RigidbodyConstraints::FreezeRotation,
                                                      false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// How far the ground's transform is moved before each step. At 0.02 s a step, 0.004 a frame is a
// speed of 0.2 m/s.
struct CarryCase {
    const char* name;
    Vec3 groundMovePerFrame;
};

class MovingGround : public ::testing::TestWithParam<CarryCase> {};

// The ground is moved only through its transform, yet the body on it must follow without sinking
// in, lifting off or reporting a new contact.
TEST_P(MovingGround, BoxMovedByTransformUnderARestingBodyKeepsItResting) {
    PhysicsTestWorld w;
    std::vector<std::string> journal;
    // Long in z so that sliding 0.1 a frame for 100 frames, 10 m in all, still leaves ground under
    // the body, which is held in place along z.
    Object& ground = w.box("ground", Vec3(0), Vec3(4, 1, 40));
    Object& body = w.body("body", Vec3(0, 1.0f, 0));
    auto& rb = *body.get<Rigidbody>();
    rb.constraints = RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ |
                     RigidbodyConstraints::FreezeRotation;
    auto& log = body.add<ContactLog>(journal);
    w.steps(25);  // settle
    ASSERT_EQ(log.collisions, 1);
    for (int i = 0; i < 100; ++i) {
        ground.transform().localPosition += GetParam().groundMovePerFrame;
        w.steps(1);
    }
    const float groundTop = ground.transform().position().y + 0.5f;
    EXPECT_NEAR(body.transform().position().y, groundTop + 0.5f, 0.03f);
    // The body must move at the ground's vertical speed, not just be set at the right height: 0.2
    // m/s rising, -0.2 sinking and 0 when the ground slides.
    EXPECT_NEAR(rb.velocity().y, GetParam().groundMovePerFrame.y / 0.02f, 0.1f);
    EXPECT_EQ(log.collisions, 1) << "the contact never broke";
}

INSTANTIATE_TEST_SUITE_P(Moves, MovingGround,
                         ::testing::Values(CarryCase{"sliding_along", Vec3(0, 0, -0.1f)},
                                           CarryCase{"rising", Vec3(0, 0.004f, 0)},
                                           CarryCase{"sinking", Vec3(0, -0.004f, 0)}),
                         [](const auto& info) { return std::string(info.param.name); });

// Freezing rotation stops contacts from turning the body, but a rotation written to the transform
// must still be taken over.
TEST(Bodies, RotationSetBetweenStepsIsHonoured) {
    PhysicsTestWorld w;
    w.box("ground", Vec3(0), Vec3(10, 1, 10));
    Object& body = w.body("body", Vec3(0, 1.0f, 0));
    body.get<Rigidbody>()->constraints = RigidbodyConstraints::FreezePositionX |
                                         RigidbodyConstraints::FreezePositionZ |
                                         RigidbodyConstraints::FreezeRotation;
    w.steps(10);
    // Tilted by 15 degrees, the box reaches about 0.61 below its centre instead of 0.5, so it now
    // cuts into the ground. The contact may lift it but must not turn it back.
    body.transform().setEulerAngles(Vec3(-15, 0, 0));
    const Quat turned = body.transform().rotation();
    w.steps(5);
    EXPECT_LT(glm::angle(glm::inverse(turned) * body.transform().rotation()), 1e-4f);
    body.transform().setEulerAngles(Vec3(0));
    w.steps(5);
    EXPECT_LT(glm::angle(body.transform().rotation()), 1e-4f);
}

// Switching between kinematic and dynamic, also before the body's first step, from either side.
TEST(Bodies, KinematicCanBeSwitchedAtAnyTime) {
    for (bool kinematicFirst : {true, false}) {
        SCOPED_TRACE(kinematicFirst ? "kinematic from the start" : "made kinematic before its first step");
        PhysicsTestWorld w;
        Object& body = w.body("body", Vec3(0, 5, 0));
        auto& rb = *body.get<Rigidbody>();
        // Either kinematic before it joins the physics world, or a dynamic body that has joined
        // (a frame too short for a physics step) made kinematic before it ever stepped.
        if (!kinematicFirst) w.step(1, testing_support::stepLength / 10);
        rb.isKinematic = true;
        w.steps(5);
        EXPECT_NEAR(body.transform().position().y, 5.0f, 1e-5f) << "a kinematic body stays put";
        rb.isKinematic = false;
        // Ten steps are 0.2 s, a fall of about 0.2 m, enough to pass below 4.9.
        w.steps(10);
        EXPECT_LT(body.transform().position().y, 4.9f) << "dynamic again: it falls";
        // The body is falling at this moment, and the speed it has gained must not carry it on
        // once it is kinematic.
        rb.isKinematic = true;
        const float y = body.transform().position().y;
        w.steps(5);
        EXPECT_NEAR(body.transform().position().y, y, 1e-5f);
    }
}

TEST(Bodies, PositionSetBetweenStepsMovesTheBody) {
    PhysicsTestWorld w;
    Object& body = w.body("body", Vec3(0, 5, 0));
    w.steps(10);
    body.transform().localPosition = Vec3(3, 20, 0);
    w.steps(1);
    EXPECT_NEAR(body.transform().position().x, 3.0f, 1e-5f);
    // The bound is loose on purpose: one step of falling takes only a few centimetres off 20,
    // while a body still at its old place would be near 5.
    EXPECT_GT(body.transform().position().y, 19.0f);
}

TEST(Bodies, FollowingColliderTakesItsObjectsScaleAndParent) {
    PhysicsTestWorld w;
    Object& track = w.createObject("track");
    track.transform().localScale = Vec3(4, 1, 4);
    // The tile is one unit wide but its parent's scale stretches it to x from -2 to 2, which puts
    // it under the body at 1.5.
    w.box("tile", Vec3(0), Vec3(1), false, &track);
    Object& body = w.body("body", Vec3(1.5f, 2, 0));  // over the scaled tile, off a unit one
    w.steps(50);
    EXPECT_NEAR(body.transform().position().y, 1.0f, 0.03f);
    // The parent moves; the tile goes with it and the body falls off the far edge.
    track.transform().localPosition = Vec3(6, 0, 0);
    // The tile now covers x from 4 to 8 and the body ends at 2, so a body already at rest has to
    // notice that its support is gone.
    w.steps(50);
    EXPECT_LT(body.transform().position().y, 0.0f);
}

TEST(Bodies, WithoutAPhysicsWorldNothingMoves) {
    TestWorld w;
    Object& o = w.createObject("body");
    o.transform().localPosition = Vec3(0, 5, 0);
    auto& rb = o.add<Rigidbody>();
    auto& c = o.add<BoxCollider>();
    rb.addForce(Vec3(0, 100, 0));
    w.step(10, 0.02f);
    EXPECT_EQ(o.transform().position(), Vec3(0, 5, 0));
    EXPECT_FALSE(rb.inPhysicsWorld());
    EXPECT_FALSE(c.inPhysicsWorld());
    // The link from collider to body comes from the components on the object, so it works without
    // a physics world.
    EXPECT_EQ(c.attachedRigidbody(), &rb);
}

TEST(Bodies, GravityCanBeChanged) {
    PhysicsTestWorld w;
    w.physics.setGravity(Vec3(0, -20, 0));
    auto& rb = *w.body("body", Vec3(0, 50, 0)).get<Rigidbody>();
    w.steps(10);
    // Ten steps of 0.02 s make 0.2 s, so the speed is -4. The first step has to count too, or it
    // would be -3.6.
    EXPECT_NEAR(rb.velocity().y, -20 * 0.2f, 1e-3f);
}

}  // namespace

namespace {

// With a mass of 2 and a limit of 5, the cut case would reach 4 + 3 = 7 and is held at 5. The push
// from a fall adds 10, more than the limit, but ends at -8 + 10 = 2 and stays whole.
struct RiseCase {
    const char* name;
    float push;         // force along y over one step
    float startSpeed;   // set before the push
    float expectSpeed;  // after the step
};

class FastestRise : public ::testing::TestWithParam<RiseCase> {};

TEST_P(FastestRise, CutsOnlyPushesThatWouldPassIt) {
    PhysicsTestWorld w;
    Object& body = w.createObject("body");
    auto& rb = body.add<Rigidbody>();
    rb.mass = 2.0f;
    rb.useGravity = false;
    // Limits what an upward push can reach, not the speed itself: a speed of 7 set directly stays
    // at 7, and a downward push still takes its full 3 off it.
    rb.maxRiseSpeed = 5.0f;
    body.add<BoxCollider>();
    w.steps(1);
    rb.setVelocity({0, GetParam().startSpeed, 0});
    rb.addForce({0, GetParam().push, 0});
    w.steps(1);
    EXPECT_NEAR(rb.velocity().y, GetParam().expectSpeed, 1e-3f);
}

// One step is 0.02 s: a push of 100 on 2 kg adds 1 a second.
INSTANTIATE_TEST_SUITE_P(Pushes, FastestRise,
                         testing::Values(RiseCase{"under", 300, 0, 3}, RiseCase{"cut", 300, 4, 5},
                                         RiseCase{"from_a_fall", 1000, -8, 2},
                                         RiseCase{"set_speed_kept", 0, 7, 7},
                                         RiseCase{"downward_push_kept", -300, 7, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
