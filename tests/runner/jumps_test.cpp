// The tap button: the first tap starts the match and jumps; taps in the air jump again once, a
// third time only with the boost, never a fourth; nothing at all while paused or after the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/text.hpp"
#include "scene/runner_scene.hpp"
#include "scene/track_scene.hpp"
#include "support/runner_world.hpp"

namespace {

using testing_support::RunnerWorld;
namespace layout = hoofbeat::runner_layout;
namespace track = hoofbeat::track_layout;

// The push a tap gave, read back from the body: the velocity change over the next step, less
// gravity's share, times the mass over the step.
float pushOfTap(RunnerWorld& w) {
    // The first jump starts from rest; the others add to the velocity the runner has.
    const float before = w.runner().state == hoofbeat::RunnerState::Running ? 0.0f : w.body().velocity().y;
    w.run().chakraBtn();
    w.steps(1);
    const float after = w.body().velocity().y;
    return (after - before - layout::gravity.y * RunnerWorld::step) * layout::mass / RunnerWorld::step;
}

struct JumpCase {
    bool boost;
    std::vector<float> pushes;  // of four taps, each at the top of the jump before
    bool doublejump, triplejump;
    int jumps;
};

class JumpTable : public testing::TestWithParam<JumpCase> {};

TEST_P(JumpTable, PushesAndStates) {
    const JumpCase& c = GetParam();
    RunnerWorld w;
    w.load();
    w.seconds(0.2);  // settled on the ground
    w.run().triplejumpallowed = c.boost;
    for (std::size_t i = 0; i < c.pushes.size(); ++i) {
        EXPECT_NEAR(pushOfTap(w), c.pushes[i], 2.0f) << "tap " << i + 1;
        EXPECT_EQ(w.runner().state, hoofbeat::RunnerState::Jumping);
        // At the top the runner is still: the push is not cut by its fastest rise.
        for (int n = 0; n < 100 && w.body().velocity().y > 0; ++n) w.steps(1);
    }
    EXPECT_TRUE(w.run().matchStarted);
    EXPECT_EQ(w.run().doublejump, c.doublejump);
    EXPECT_EQ(w.run().triplejump, c.triplejump);
    EXPECT_EQ(w.runner().jumps, c.jumps);
}

INSTANTIATE_TEST_SUITE_P(Taps, JumpTable,
                         testing::Values(JumpCase{false, {2000, 2300, 0, 0}, true, false, 2},
                                         JumpCase{true, {2000, 2300, 1900, 0}, true, true, 3}));

TEST(Jumps, FirstJumpClearsTheTallestBlockerAndStaysUnderTheFloatingLayerInAboutASecond) {
    RunnerWorld w;
    w.load();
    w.seconds(0.2);
    const float ground = w.obj("horse").transform().position().y;
    w.run().chakraBtn();
    float top = ground;
    int frames = 0;
    do {
        w.steps(1);
        ++frames;
        top = std::max(top, w.obj("horse").transform().position().y);
    } while (w.runner().state != hoofbeat::RunnerState::Running && frames < 200);
    const float feet = top - layout::standY;
    EXPECT_GT(feet, 2.6f + 1.0f);  // the cactus stands 2.6 tall
    // The lowest of the floating layer: a tile's underside, 1 below its origin.
    EXPECT_LT(feet + layout::bodySize.y, track::floorSpawnerY - 1.0f - 0.2f);
    EXPECT_NEAR(frames * RunnerWorld::step, 1.0f, 0.1f);
    EXPECT_EQ(w.runner().landings, 1);
}

TEST(Jumps, SecondJumpAtTheTopReachesTheWaveLampsTilesAndTheThreeLowestRows) {
    RunnerWorld w;
    w.load();
    w.seconds(0.2);
    w.run().chakraBtn();
    w.steps(1);
    while (w.body().velocity().y > 0) w.steps(1);
    w.run().chakraBtn();
    float top = 0;
    for (int i = 0; i < 100; ++i) {
        w.steps(1);
        top = std::max(top, w.obj("horse").transform().position().y - layout::standY);
    }
    // Tiles' tops lie 0.5 below their origins, from the floor spawner's height up by 0 to 4, and
    // the wave lamp's tiles' origins at most at 9; the two highest rows are reached from a lower
    // tile.
    EXPECT_GT(top, std::max(9.0f, track::floorSpawnerY + 2) - 0.5f + 0.3f);
}

// The second push adds to whatever speed the runner has: the sooner the second tap, the higher
// the double jump, up to both pushes at once when the two taps come before one physics step.
// Expected peaks from the pushes alone (each over one 0.02 s step), the mass and gravity.
struct SecondTap {
    int frame;  // physics steps after the first tap; 0: in the same frame
};

class SecondTapPeaks : public testing::TestWithParam<SecondTap> {};

TEST_P(SecondTapPeaks, AddToTheSpeedTheRunnerHas) {
    const int k = GetParam().frame;
    RunnerWorld w;
    w.load();
    w.seconds(0.2);
    const float ground = w.obj("horse").transform().position().y;
    w.run().chakraBtn();
    if (k == 0) w.run().chakraBtn();
    float top = ground;
    for (int i = 1; i < 300; ++i) {
        w.steps(1);
        top = std::max(top, w.obj("horse").transform().position().y);
        if (i == k) {
            const float before = w.body().velocity().y;
            w.run().chakraBtn();
            w.steps(1);
            ++i;
            top = std::max(top, w.obj("horse").transform().position().y);
            // Exactly the second push on top of the speed it had, less a step of gravity.
            EXPECT_NEAR(w.body().velocity().y - before,
                        2300 * RunnerWorld::step / layout::mass + layout::gravity.y * RunnerWorld::step,
                        0.01f);
        }
    }
    const float g = -layout::gravity.y, v1 = 2000 * RunnerWorld::step / layout::mass,
                v2 = 2300 * RunnerWorld::step / layout::mass;
    const float t = float(k) * RunnerWorld::step;
    const float at = v1 * t - g * t * t / 2, v = v1 - g * t + v2;
    EXPECT_NEAR(top - ground, at + v * v / (2 * g), 0.5f) << "second tap " << k << " steps after the first";
}

INSTANTIATE_TEST_SUITE_P(Jumps, SecondTapPeaks,
                         testing::Values(SecondTap{0}, SecondTap{3}, SecondTap{10}, SecondTap{20},
                                         SecondTap{30}),
                         [](const auto& info) { return "after" + std::to_string(info.param.frame); });

TEST(Jumps, AQuickDoubleTapThrowsHigherThanOneAtTheTop) {
    const auto peak = [](int k) {
        RunnerWorld w;
        w.load();
        w.seconds(0.2);
        const float ground = w.obj("horse").transform().position().y;
        w.run().chakraBtn();
        float top = ground;
        for (int i = 1; i < 300; ++i) {
            if (i == k) w.run().chakraBtn();
            w.steps(1);
            top = std::max(top, w.obj("horse").transform().position().y);
        }
        return top - ground;
    };
    EXPECT_GT(peak(3), peak(25) + 8.0f);
}

TEST(Jumps, FirstTapStartsTheMatchAndResetsTheScoreDisplay) {
    RunnerWorld w;
    w.load();
    w.run().chakraBtn();
    EXPECT_TRUE(w.run().matchStarted);
    EXPECT_FALSE(w.obj("tapicon").activeSelf());
    EXPECT_TRUE(w.obj("chakrabutton").activeSelf());
    EXPECT_TRUE(w.obj("chakrabuttonClone").activeSelf());
    EXPECT_TRUE(w.obj("intromsg3").activeSelf());
    EXPECT_EQ(w.obj("currentscore").get<platform::Text>()->text, "0");
    EXPECT_EQ(w.obj("scoreshadow").get<platform::Text>()->text, "0");
}

TEST(Jumps, ATapDuringAPopAddsNoNewPop) {
    RunnerWorld w;
    w.load();
    w.seconds(0.2);  // settled on the ground
    w.run().chakraBtn();
    EXPECT_EQ(w.tweens().count(w.obj("chakrabutton")), 1);
    EXPECT_EQ(w.tweens().count(w.obj("chakrabuttonClone")), 1);
    w.seconds(0.1);
    w.run().chakraBtn();  // second jump, within the pop
    EXPECT_EQ(w.tweens().count(w.obj("chakrabutton")), 1);
    w.seconds(0.3);
    EXPECT_EQ(w.tweens().count(w.obj("chakrabutton")), 0);
    w.run().chakraBtn();  // a tap with no jump left still pops
    EXPECT_EQ(w.tweens().count(w.obj("chakrabutton")), 1);
    EXPECT_EQ(w.runner().jumps, 2);
}

TEST(Jumps, ControllerButtonZeroTaps) {
    RunnerWorld w;
    w.load();
    w.input.pressKey("joystick button 0");
    w.steps(1);
    EXPECT_TRUE(w.run().matchStarted);
    EXPECT_EQ(w.runner().state, hoofbeat::RunnerState::Jumping);
}

struct Refusal {
    const char* name;
    bool paused, ended;
};

class RefusedTaps : public testing::TestWithParam<Refusal> {};

TEST_P(RefusedTaps, DoNothing) {
    RunnerWorld w;
    w.load();
    hoofbeat::game::paused = GetParam().paused;
    hoofbeat::game::ended = GetParam().ended;
    w.run().currentChakra = hoofbeat::Power::Dark;
    w.run().chakraBtn();
    w.run().chakra2Btn();
    EXPECT_FALSE(w.run().matchStarted);
    EXPECT_EQ(w.runner().state, hoofbeat::RunnerState::Running);
    EXPECT_EQ(w.tweens().count(w.obj("chakrabutton")), 0);
    EXPECT_EQ(w.run().currentChakra, hoofbeat::Power::Dark);
    EXPECT_FALSE(w.run().multiplier);
    EXPECT_EQ(w.audio.oneShotCount(), 0u);
    hoofbeat::game::paused = false;
    hoofbeat::game::ended = false;
}

INSTANTIATE_TEST_SUITE_P(WhilePausedOrEnded, RefusedTaps,
                         testing::Values(Refusal{"paused", true, false}, Refusal{"ended", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PowerButton, FiresTheStoredPowerOnceAndHidesItself) {
    RunnerWorld w;
    w.load();
    hoofbeat::game::sfxON = true;
    w.run().currentChakra = hoofbeat::Power::Ghost;
    w.obj("chakra2button").setActive(true);
    w.obj("tap2").setActive(true);
    w.run().chakra2Btn();
    EXPECT_TRUE(w.runner().ghostmode);
    EXPECT_EQ(w.run().currentChakra, hoofbeat::Power::None);
    EXPECT_FALSE(w.obj("chakra2button").activeSelf());
    EXPECT_FALSE(w.obj("tap2").activeSelf());
    ASSERT_EQ(w.audio.oneShots().size(), 1u);
    EXPECT_EQ(w.audio.oneShots().back().clip, "sweep");
    EXPECT_FLOAT_EQ(w.audio.oneShots().back().volume, 0.3f);
    w.run().chakra2Btn();  // empty slot
    EXPECT_EQ(w.audio.oneShotCount(), 1u);
    hoofbeat::game::sfxON = false;
}

}  // namespace

// The game asks whether the tap went down this frame; a hitch that queues several taps must
// still give each its jump, a frame apart, where a jump is left.
TEST(Jumps, TapsQueuedInOneSlowFrameEachJumpInTheFramesAfter) {
    struct Case {
        int taps;
        int jumps;
    };
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{3, 2}}) {
        SCOPED_TRACE(testing::Message() << c.taps << " taps");
        RunnerWorld w;
        w.load();
        w.seconds(0.2);
        for (int i = 0; i < c.taps; ++i) w.input.pressKey("joystick button 0");
        w.TestWorld::step(1, 0.1f);
        w.steps(3);
        EXPECT_EQ(w.runner().jumps, c.jumps);
        EXPECT_EQ(w.input.keyDownsCarried("joystick button 0"), 0);
    }
}
