/*
 * Checks named delayed callbacks that components start on themselves, driven by a test world
 * stepped frame by frame. A test starts routines from a component hook or directly on a component,
 * advances the world by frames or seconds, then reads what the callbacks recorded. Waits are
 * measured in game time, so the step length and the time scale decide the frame in which a
 * callback runs. Together the tests pin down when a wait ends, which start of a repeated name
 * survives, and how far a stop by name reaches.
 */
#include <gtest/gtest.h>

#include "support/test_world.hpp"

using namespace platform;
using testing_support::TestWorld;

namespace {
// Starts a routine of one name every frame; the routine works and stops all of its name.
class Repeater : public Component {
public:
    float wait = 1.0f;
    std::vector<double> workTimes;
    std::vector<std::uint64_t> workFrames;
    void update() override {
        // Asked every frame while one is already waiting: each later request has a later deadline,
        // so KeepEarliest leaves the first in place instead of pushing the work back forever.
        startRoutine("Spawn", wait, KeepEarliest, [this] {
            workTimes.push_back(world().time().time());
            workFrames.push_back(world().time().frameCount());
            stopRoutines("Spawn");
        });
    }
};
}  // namespace

TEST(Routines, RepeatedStartWorksOncePerWaitPlusAtMostAFrame) {
    TestWorld w;
    auto& r = w.createObject("r").add<Repeater>();
    w.run(10.0);
    // Gaps lie between 1 s and 1 + 1/60 s, so 10 s holds at least 9 runs (10 / 1.0167 is about
    // 9.8) and at most 10.
    ASSERT_GE(r.workTimes.size(), 9u);
    ASSERT_LE(r.workTimes.size(), 10u);
    for (std::size_t i = 1; i < r.workTimes.size(); ++i) {
        const double gap = r.workTimes[i] - r.workTimes[i - 1];
        EXPECT_GE(gap, 1.0 - 1e-6);
        EXPECT_LE(gap, 1.0 + 1.0 / 60 + 1e-6);
    }
    // Memory stays constant: one entry per component and name.
    EXPECT_EQ(w.routines().pending(), 1u);
}

TEST(Routines, NeverResumesInTheFrameThatStartedIt) {
    struct Once : Component {
        std::uint64_t startFrame = 0, ranFrame = 0;
        void start() override {
            startFrame = world().time().frameCount();
            // Even a zero wait is put off to the next frame rather than run inside this call.
            startRoutine("Now", 0.0f, KeepEarliest, [this] { ranFrame = world().time().frameCount(); });
        }
    };
    TestWorld w;
    auto& o = w.createObject("o").add<Once>();
    w.step(1);
    // Frames count from 1, so 0 can only mean the callback has not run yet.
    EXPECT_EQ(o.ranFrame, 0u);
    w.step(1);
    EXPECT_EQ(o.ranFrame, o.startFrame + 1);
}

TEST(Routines, StopByNameOnlyOnThatComponentAndStoppedNeverRun) {
    struct Holder : Component {};
    TestWorld w;
    auto& a = w.createObject("a").add<Holder>();
    auto& b = w.createObject("b").add<Holder>();
    int ranA = 0, ranB = 0, ranOther = 0;
    a.startRoutine("X", 0.1f, platform::Component::KeepEarliest, [&] { ++ranA; });
    a.startRoutine("Y", 0.1f, platform::Component::KeepEarliest, [&] { ++ranOther; });
    b.startRoutine("X", 0.1f, platform::Component::KeepEarliest, [&] { ++ranB; });
    a.stopRoutines("X");
    EXPECT_FALSE(a.hasRoutine("X"));
    EXPECT_TRUE(b.hasRoutine("X"));
    w.run(0.5);
    EXPECT_EQ(ranA, 0);
    EXPECT_EQ(ranB, 1);
    EXPECT_EQ(ranOther, 1);
}

TEST(Routines, TimeScaleZeroFreezesWaits) {
    struct Holder : Component {};
    TestWorld w;
    auto& h = w.createObject("h").add<Holder>();
    int ran = 0;
    h.startRoutine("Wait", 0.5f, platform::Component::KeepEarliest, [&] { ++ran; });
    w.run(0.25);
    w.time().setTimeScale(0);
    w.run(5.0);
    EXPECT_EQ(ran, 0);
    w.time().setTimeScale(1);
    // Game time waited is now 0.25 + 0.2 = 0.45 s, still short of 0.5; the 5 s at scale zero added
    // nothing. The next 0.1 s passes the deadline.
    w.run(0.2);
    EXPECT_EQ(ran, 0);
    w.run(0.1);
    EXPECT_EQ(ran, 1);
}

TEST(Routines, DueRoutinesRunByDeadlineThenStartOrderAndMayStopEachOther) {
    struct Holder : Component {};
    TestWorld w;
    auto& a = w.createObject("a").add<Holder>();
    auto& b = w.createObject("b").add<Holder>();
    std::vector<std::string> order;
    // Started first but due last, so the order seen must come from deadlines; the two equal 0.01 s
    // waits then fall back on start order, across different components.
    b.startRoutine("Late", 0.02f, platform::Component::KeepEarliest, [&] { order.push_back("b-late"); });
    a.startRoutine("Same1", 0.01f, platform::Component::KeepEarliest, [&] { order.push_back("a-same"); });
    b.startRoutine("Same2", 0.01f, platform::Component::KeepEarliest, [&] {
        order.push_back("b-same");
        b.stopRoutines("Late");  // due in the same frame, but stopped first
    });
    w.step(1, 0.05f);
    w.step(1, 0.05f);
    EXPECT_EQ(order, (std::vector<std::string>{"a-same", "b-same"}));
}

TEST(Routines, EarlierStartOfTheSameNameWins) {
    struct Holder : Component {};
    TestWorld w;
    auto& h = w.createObject("h").add<Holder>();
    std::vector<int> ran;
    h.startRoutine("R", 1.0f, platform::Component::KeepEarliest, [&] { ran.push_back(1); });
    h.startRoutine("R", 0.2f, platform::Component::KeepEarliest,
                   [&] { ran.push_back(2); });  // earlier deadline replaces
    h.startRoutine("R", 0.5f, platform::Component::KeepEarliest,
                   [&] { ran.push_back(3); });  // later: dropped
    // Runs past all three deadlines, so a replaced or dropped start that was still alive would
    // show up in the list.
    w.run(2.0);
    EXPECT_EQ(ran, (std::vector<int>{2}));
}

// Physics steps lag the frame: at 60 frames a second the first 0.02 s step runs in the second
// frame (game time 1/30) and begins at time 0. A 0.05 s wait it starts ends at 0.05, in the third
// frame; counted from the frame's time it would end two frames later.
TEST(Routines, AWaitStartedInAPhysicsStepCountsFromThatStep) {
    struct Stepper : Component {
        double stepBegan = -1;
        std::uint64_t startFrame = 0, ranFrame = 0;
        void fixedUpdate() override {
            // Only the first physics step starts the wait; later ones would overwrite the recorded
            // times.
            if (startFrame) return;
            stepBegan = world().time().fixedTime();
            startFrame = world().time().frameCount();
            startRoutine("Step", 0.05f, KeepEarliest, [this] { ranFrame = world().time().frameCount(); });
        }
    };
    TestWorld w;
    auto& s = w.createObject("s").add<Stepper>();
    w.step(6, 1.0f / 60);
    EXPECT_EQ(s.startFrame, 2u);
    EXPECT_NEAR(s.stepBegan, 0.0, 1e-6);
    EXPECT_EQ(s.ranFrame, 3u);
}
