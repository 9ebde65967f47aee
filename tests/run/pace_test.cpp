// The frame tick's pace: spawn passes once per spawn interval, speed-up ticks every 1.5 s, both
// with their limits, and nothing before the first tap.
#include <gtest/gtest.h>

#include <vector>

#include "presentation/scroll.hpp"
#include "support/run_world.hpp"
#include "track/mover.hpp"
#include "track/spawner.hpp"

namespace {

using hoofbeat::game;
using testing_support::RunWorld;

// Steps frames of dt until `seconds` of game time have passed; returns the game time of each
// frame in which a spawn pass happened.
std::vector<double> spawnPassTimes(RunWorld& w, double seconds, float dt = testing_support::frameLength) {
    std::vector<double> times;
    const double end = w.time().time() + seconds;
    int seen = w.spawnPasses();
    while (w.time().time() < end) {
        w.step(1, dt);
        if (w.spawnPasses() != seen) {
            EXPECT_EQ(w.spawnPasses(), seen + 1) << "one pass per frame at most";
            seen = w.spawnPasses();
            times.push_back(w.time().time());
        }
    }
    return times;
}

TEST(Pace, NothingIsScheduledBeforeTheFirstTap) {
    RunWorld w;
    w.load();
    w.run(20.0);
    EXPECT_EQ(w.spawnPasses(), 0);
    EXPECT_FALSE(w.controller().hasRoutine(game::spawnRoutine));
    EXPECT_FALSE(w.controller().hasRoutine(game::ticktockRoutine));
    EXPECT_FLOAT_EQ(hoofbeat::mover::movingspeed, 0.85f);
    EXPECT_FLOAT_EQ(w.controller().spawnInterval(), 1.0f);
}

TEST(Pace, SpawnPassesAreOneIntervalPlusAtMostAFrameApart) {
    RunWorld w;
    w.load();
    // Keep the interval at 1 s for the whole look: no speed-up tick within it.
    w.controller().matchStarted = true;
    const std::vector<double> times = spawnPassTimes(w, 1.45);
    ASSERT_EQ(times.size(), 1u);
    // The first start is in the first frame after the tap; its wait is the whole interval.
    EXPECT_NEAR(times[0], 1.0 + 2 * testing_support::frameLength, testing_support::frameLength + 1e-6);
    EXPECT_FLOAT_EQ(w.controller().spawnInterval(), 1.0f);

    // Both spawners are called on each pass.
    EXPECT_EQ(w.obj("spawner1").get<hoofbeat::spawner>()->counter,
              w.obj("spawner0").get<hoofbeat::spawner>()->counter);
}

TEST(Pace, ConsecutivePassesFollowTheShrinkingInterval) {
    RunWorld w;
    w.load();
    w.controller().matchStarted = true;
    std::vector<double> times = spawnPassTimes(w, 30.0);
    ASSERT_GT(times.size(), 20u);
    for (std::size_t i = 1; i < times.size(); ++i) {
        const double gap = times[i] - times[i - 1];
        // Never sooner than the shortest interval this stretch can reach, nor later than a full
        // second plus the frame in which the next wait starts.
        EXPECT_GE(gap, 0.8 - 1e-6) << "pass " << i;
        EXPECT_LE(gap, 1.0 + testing_support::frameLength + 1e-6) << "pass " << i;
    }
    // At interval 1 the first gap is at least a whole second: the start in the frame of a pass
    // never spawns.
    EXPECT_GE(times[1] - times[0], 1.0 - 1e-6);
}

TEST(Pace, SpeedUpTicksEveryOneAndAHalfSeconds) {
    RunWorld w;
    w.load();
    w.controller().matchStarted = true;
    w.run(1.45);
    EXPECT_FLOAT_EQ(hoofbeat::mover::movingspeed, 0.85f);
    w.run(0.1);
    EXPECT_FLOAT_EQ(hoofbeat::mover::movingspeed, 0.855f);
    EXPECT_FLOAT_EQ(hoofbeat::scroll::movingspeed, 0.855f);
    EXPECT_FLOAT_EQ(w.controller().spawnInterval(), 0.99f);
    w.run(1.5);
    EXPECT_FLOAT_EQ(hoofbeat::mover::movingspeed, 0.86f);
}

TEST(Pace, TheSpeedUpStopsAtItsLimits) {
    RunWorld w;
    w.load();
    w.controller().matchStarted = true;
    // Long frames keep the test short; the pace is by game time, not by frames.
    for (int i = 0; i < 3000; ++i) w.step(1, 0.1f);  // 300 s: well past both limits

    const float timer = w.controller().spawnInterval();
    EXPECT_LT(timer, 0.4f);
    EXPECT_NEAR(timer, 0.39f, 0.002f);
    EXPECT_GT(hoofbeat::mover::movingspeed, 1.3f);
    EXPECT_NEAR(hoofbeat::mover::movingspeed, 1.305f, 0.002f);
    EXPECT_FLOAT_EQ(hoofbeat::scroll::movingspeed, hoofbeat::mover::movingspeed);

    // Both stay there.
    for (int i = 0; i < 300; ++i) w.step(1, 0.1f);
    EXPECT_FLOAT_EQ(w.controller().spawnInterval(), timer);
    EXPECT_NEAR(hoofbeat::mover::movingspeed, 1.305f, 0.002f);
}

TEST(Pace, TheSpeedLimitAppliesFromTheNewWaveSpeedToo) {
    RunWorld w;
    w.load();
    w.controller().matchStarted = true;
    hoofbeat::mover::movingspeed = hoofbeat::scroll::movingspeed = 0.92f;
    for (int i = 0; i < 1500; ++i) w.step(1, 0.1f);
    EXPECT_GT(hoofbeat::mover::movingspeed, 1.3f);
    EXPECT_LT(hoofbeat::mover::movingspeed, 1.31f);
}

}  // namespace
