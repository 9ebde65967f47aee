// The rotating land's one cycle: turn one way, turn back, hold level, stop.
#include <gtest/gtest.h>

#include "support/test_world.hpp"
#include "track/landrotate.hpp"

using namespace testing_support;
using hoofbeat::landrotate;
using platform::Object;

namespace {

// The signed turn about z in degrees (the land turns about z only).
float zAngle(const Object& o) {
    const platform::Quat q = o.transform().rotation();
    return glm::degrees(2.0f * std::atan2(q.z, q.w));
}

bool isIdentity(const Object& o) { return o.transform().rotation() == platform::Quat(1, 0, 0, 0); }

struct Land {
    TestWorld w;
    Object& land = w.createObject("land");
    landrotate& r = land.add<landrotate>();
    Land() {
        r.speed = 30;
        r.axe = {1, 0, 0};  // the scene's axis is overridden at set-up
        w.step(1, 0.02f);
    }
};

TEST(LandRotate, StandsStillUntilPlayed) {
    Land l;
    l.w.step(300, 0.02f);
    EXPECT_TRUE(isIdentity(l.land));
    EXPECT_EQ(l.r.axe, platform::Vec3(0, 0, 1));
    EXPECT_EQ(l.r.pattern, 1);
    EXPECT_FALSE(l.r.running());
}

TEST(LandRotate, RunsOneCycleAndCanRunItAgain) {
    Land l;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        l.r.play();
        // One way at 0.6 degrees a step for about two seconds.
        l.w.step(1, 0.02f);
        EXPECT_NEAR(zAngle(l.land), -0.6f, 1e-3f);
        l.w.step(49, 0.02f);
        EXPECT_NEAR(zAngle(l.land), -30.0f, 0.05f);
        ASSERT_TRUE(l.w.stepUntil([&] { return l.r.pattern == 2; }, 200));
        // One wait of 2 s is 100 steps, give or take the frame a deadline falls in.
        const float turned = zAngle(l.land);
        EXPECT_NEAR(turned, -60.0f, 1.3f);
        // Back again at the same rate.
        l.w.step(1, 0.02f);
        EXPECT_NEAR(zAngle(l.land) - turned, 0.6f, 1e-3f);
        ASSERT_TRUE(l.w.stepUntil([&] { return l.r.pattern == 3; }, 200));
        EXPECT_NEAR(zAngle(l.land), 0.0f, 2.0f);
        // Held level, exactly, for the third wait.
        for (int i = 0; i < 50; ++i) {
            l.w.step(1, 0.02f);
            if (l.r.pattern == 3) {
                EXPECT_TRUE(isIdentity(l.land));
            }
        }
        ASSERT_TRUE(l.w.stepUntil([&] { return !l.r.running(); }, 200));
        EXPECT_EQ(l.r.pattern, 1);
        EXPECT_TRUE(isIdentity(l.land));
        l.w.step(100, 0.02f);
        EXPECT_TRUE(isIdentity(l.land));
    }
}

TEST(LandRotate, PatternWaitStandsStillWhileTimeDoes) {
    Land l;
    l.r.play();
    l.w.step(10, 0.02f);
    l.w.time().setTimeScale(0);
    const float before = zAngle(l.land);
    l.w.step(500, 0.02f);
    EXPECT_EQ(l.r.pattern, 1);
    EXPECT_FLOAT_EQ(zAngle(l.land), before);
    l.w.time().setTimeScale(1);
}

}  // namespace
