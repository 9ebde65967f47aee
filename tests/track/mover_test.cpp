// Movers carry track objects; gates hand them back to the pool; the height follower follows.
#include <gtest/gtest.h>

#include "support/track_world.hpp"
#include "track/deleter.hpp"
#include "track/stay_on_y.hpp"

using namespace testing_support;
using hoofbeat::game;
using hoofbeat::mover;
using platform::Object;
using platform::Vec3;

namespace {

struct StepCase {
    const char* name;
    Vec3 axe;
    bool homing;
    float yaw;      // degrees about y of the object: the step is along its own x
    float targetY;  // the target's height; the object starts at 5
    Vec3 expected;  // world displacement after one 0.02 s frame
};

class MoverStep : public ::testing::TestWithParam<StepCase> {};

// Runs one mover for a single 0.02 s frame and compares its displacement. The flags and the speed
// are static, so they are set here rather than trusted from an earlier test.
TEST_P(MoverStep, MovesOneFrame) {
    const StepCase& c = GetParam();
    TestWorld w;
    game::paused = false;
    game::ended = false;
    mover::movingspeed = 0.85f;
    Object& target = w.createObject("target");
    target.transform().localPosition = {0, c.targetY, 0};
    Object& o = w.createObject("o");
    o.transform().localPosition = {0, 5, 0};
    o.transform().setLocalEulerAngles({0, c.yaw, 0});
    auto& m = o.add<mover>();
    m.axe = c.axe;
    m.homeinmode = c.homing;
    m.target = &target;
    // A different speed must not matter to a homing mover.
    if (c.homing) mover::movingspeed = 1.3f;
    w.step(1, 0.02f);
    const Vec3 d = o.transform().position() - Vec3(0, 5, 0);
    EXPECT_NEAR(d.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(d.y, c.expected.y, 1e-5f);
    EXPECT_NEAR(d.z, c.expected.z, 1e-5f);
    // The homing rows leave the shared speed at 1.3, so it is put back for later tests.
    mover::movingspeed = 0.85f;
}

// In the first row -0.187 is 1.1 times -10 x 0.85 x 0.02, and the 5s in y and z leave no trace.
// Turned 90 degrees about y, the object's own x points along world -z, so the same step comes out
// as +0.187 in z. The homing rows climb or sink by a flat 0.005 towards the target, whatever the
// distance, and by nothing when level.
INSTANTIATE_TEST_SUITE_P(
    Mover, MoverStep,
    ::testing::Values(StepCase{"AlongOwnXOnly", {-10, 5, 5}, false, 0, 5, {-0.187f, 0, 0}},
                      StepCase{"AlongOwnXWhenTurned", {-10, 5, 5}, false, 90, 5, {0, 0, 0.187f}},
                      StepCase{"HomingDown", {-10, 0, 0}, true, 0, 1, {-0.26f, -0.005f, 0}},
                      StepCase{"HomingUp", {-10, 0, 0}, true, 0, 9, {-0.26f, 0.005f, 0}},
                      StepCase{"HomingLevel", {-10, 0, 0}, true, 0, 5, {-0.26f, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each flag alone must stop both a plain mover and a homing one.
TEST(Mover, StandsStillWhilePausedOrEnded) {
    for (auto [paused, ended] : {std::pair{true, false}, std::pair{false, true}}) {
        TestWorld w;
        Object& o = w.createObject("o");
        auto& m = o.add<mover>();
        m.axe = {-10, 0, 0};
        Object& homer = w.createObject("homer");
        auto& h = homer.add<mover>();
        h.axe = {-10, 0, 0};
        h.homeinmode = true;
        h.target = &o;
        // Three above its target, the homing mover would sink to 2.95 in ten frames if its nudge
        // still ran.
        homer.transform().localPosition.y = 3;
        game::paused = paused;
        game::ended = ended;
        w.step(10, 0.02f);
        // Cleared before the next pass, because static flags outlive this world.
        game::paused = game::ended = false;
        EXPECT_EQ(o.transform().position(), Vec3(0));
        EXPECT_EQ(homer.transform().position(), Vec3(0, 3, 0));
    }
}

// The step along x scales with frame time and so stops, while the height nudge is a fixed amount
// per frame: four frames take y from 1 to 0.98.
TEST(Mover, HomingNudgeGoesOnWhileTimeStandsStill) {
    TestWorld w;
    Object& target = w.createObject("target");
    Object& o = w.createObject("o");
    o.transform().localPosition = {0, 1, 0};
    auto& m = o.add<mover>();
    m.axe = {-10, 0, 0};
    m.homeinmode = true;
    m.target = &target;
    w.time().setTimeScale(0);
    w.step(4, 0.02f);
    w.time().setTimeScale(1);
    EXPECT_NEAR(o.transform().position().x, 0, 1e-6f);
    EXPECT_NEAR(o.transform().position().y, 1 - 4 * 0.005f, 1e-5f);
}

// The gates in real physics: objects are placed into the gate's volume and one step runs.
struct GateCase {
    const char* name;
    // The tag to take from the pool and to look for among the objects in use.
    const char* kind;
    bool deleteFloor;
    bool returned;
};

class Gate : public ::testing::TestWithParam<GateCase> {};

// Takes an object from the pool, sets it inside a gate, runs one physics step and checks whether
// it went back.
TEST_P(Gate, ReturnsWhatItShould) {
    const GateCase& c = GetParam();
    TrackWorld w;
    Object& gate = w.box("deleter", {hoofbeat::track_layout::nearGateX, 6, 0}, {2, 20, 12}, true);
    auto& d = gate.add<hoofbeat::deleter>();
    d.spawner = &w.groundSpawner->object();
    d.deleteFloor = c.deleteFloor;
    // The first two draws set the tile's height and width; the third makes a coin row of one and
    // is used only by the gold case.
    w.random().script({0, 0.5, 1});
    // A floor spawner lays a tile under the item: the tile for the floor cases.
    const bool tile = std::string(c.kind) == "floor";
    // A tile is not asked for by name: it comes along with the barrel laid on it.
    w.floorSpawner->GetFromPool(tile ? "barrel" : c.kind);
    Object* o = nullptr;
    for (Object* u : w.usedList())
        if (!o && u->tag() == c.kind) o = u;
    ASSERT_NE(o, nullptr);
    // Riders are detached so that the tile enters the gate alone. The loop runs over a copy
    // because setParent changes the list of children.
    if (tile)
        for (Object* rider : std::vector(o->children().begin(), o->children().end()))
            rider->setParent(nullptr);
    // Travels by itself into the gate, its mover off as a floor spawner leaves it.
    o->setParent(nullptr);
    o->transform().localPosition = {hoofbeat::track_layout::nearGateX, 5, 0};
    w.steps(1);
    EXPECT_EQ(o->activeSelf(), !c.returned);
    // A returned object must be in the free list exactly once, and one let through must not be
    // there at all.
    EXPECT_EQ(std::count(w.freeList().begin(), w.freeList().end(), o), c.returned ? 1 : 0);
    // A return also undoes what the floor spawner did: the mover is switched on again, and the
    // object hangs under the gate's own spawner, though the other one took it.
    if (c.returned) {
        EXPECT_TRUE(o->get<mover>()->enabled());
        EXPECT_EQ(o->parent(), &w.groundSpawner->object());
    }
    EXPECT_EQ(w.poolFault(), "");
}

// The barrel row shows that deleteFloor adds tiles to what a gate returns and does not limit it to
// them.
INSTANTIATE_TEST_SUITE_P(Mover, Gate,
                         ::testing::Values(GateCase{"CoinReturned", "gold", false, true},
                                           GateCase{"BarrelReturnedByTheFloorGateToo", "barrel", true, true},
                                           GateCase{"FloorPassesTheNearGate", "floor", false, false},
                                           GateCase{"FloorReturnedByTheFarGate", "floor", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both volumes overlap the gate: one has a parent that is no pool object, the other has no parent
// at all.
TEST(Mover, GateIgnoresTheGroundPlaneAndParentlessVolumes) {
    TrackWorld w;
    Object& gate = w.box("deleter", {0, 0, 0}, {2, 2, 2}, true);
    auto& d = gate.add<hoofbeat::deleter>();
    d.spawner = &w.groundSpawner->object();
    d.deleteFloor = true;
    Object& holder = w.createObject("holder");
    w.box("groundPlane", {0, 0, 0}, {40, 1, 4}, false, &holder);
    w.box("loose", {0, 0, 0}, {1, 1, 1}, true);
    w.steps(2);
    // Nothing is taken in this test, so the free list must still hold the full 58.
    EXPECT_EQ(w.freeList().size(), 58u);
    EXPECT_TRUE(holder.activeSelf());
    EXPECT_EQ(w.poolFault(), "");
}

// Both gates touch the coin in the same physics step, so the second return has to find it already
// handed back and do nothing.
TEST(Mover, GateAndRunnerInOneStepReturnACoinOnce) {
    TrackWorld w;
    Object& gate = w.box("deleter", {0, 0, 0}, {2, 2, 2}, true);
    auto& d = gate.add<hoofbeat::deleter>();
    d.spawner = &w.groundSpawner->object();
    // A second gate at the same place stands in for the runner's own return in the same step.
    Object& gate2 = w.box("deleter2", {0, 0, 0}, {2, 2, 2}, true);
    gate2.add<hoofbeat::deleter>().spawner = &w.floorSpawner->object();
    // A row length of 1 gives a single coin, which is why the first entry in use is the one to
    // follow.
    w.random().script({1});
    w.groundSpawner->GetFromPool("gold");
    Object* coin = w.usedList()[0];
    coin->setParent(nullptr);
    coin->transform().localPosition = {0, 0, 0};
    w.steps(1);
    EXPECT_EQ(std::count(w.freeList().begin(), w.freeList().end(), coin), 1);
    EXPECT_EQ(w.poolFault(), "");
}

// The target differs from the follower in all three coordinates, so copying x or z would show: (1,
// 0, 4) must become (1, 3.5, 4).
TEST(Mover, StayOnYFollowsTheTargetsHeightOnly) {
    TestWorld w;
    Object& target = w.createObject("target");
    target.transform().localPosition = {7, 3.5f, -2};
    Object& o = w.createObject("o");
    o.transform().localPosition = {1, 0, 4};
    o.add<hoofbeat::stayonY>().target = &target;
    w.step(1);
    EXPECT_EQ(o.transform().position(), Vec3(1, 3.5f, 4));
}

}  // namespace
