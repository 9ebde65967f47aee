// Landing on the ground or a tile, the runner's fade-in and the end freeze.
#include <gtest/gtest.h>

#include "support/runner_world.hpp"

namespace {

using testing_support::RunnerWorld;

// One row holds the floor to build, the sound switch and what the landing must then do. Floor 0
// raises dust with sound on or off, while floor 1 gives neither dust nor thud even with sound on,
// so the two are checked apart from each other.
struct LandingCase {
    const char* name;
    int floor;
    bool sfx;
    bool effects;  // dust and landing burst
    int thuds;
};

class Landing : public testing::TestWithParam<LandingCase> {};

TEST_P(Landing, ResetsTheJumpAndTurnsBack) {
    const LandingCase& c = GetParam();
    RunnerWorld w(c.floor);
    w.load();
    w.seconds(0.2);
    hoofbeat::game::sfxON = c.sfx;
    const float yawBefore = w.yaw();
    w.run().chakraBtn();
    w.seconds(0.2);
    w.run().chakraBtn();  // a double jump adds no turn
    // Two presses have been made, yet the yaw is down by 15 degrees and not 30, so just one of
    // them turned the runner.
    EXPECT_NEAR(w.yaw(), yawBefore - 15.0f, 0.01f);
    EXPECT_FALSE(w.fx("dust1").isPlaying());
    EXPECT_TRUE(w.animator().jumping);
    // The burst is stopped and the sound records are emptied here, so anything playing or counted
    // after the landing comes from the landing and not from the load or the jumps.
    w.fx("landingParticle").stop();
    w.audio.clearOneShots();

    ASSERT_TRUE(w.landed());
    EXPECT_FALSE(w.run().doublejump);
    EXPECT_FALSE(w.run().triplejump);
    EXPECT_FALSE(w.animator().jumping);
    EXPECT_NEAR(w.yaw(), yawBefore, 0.01f);
    EXPECT_EQ(w.runner().landings, 1);
    EXPECT_EQ(w.fx("dust1").isPlaying(), c.effects);
    EXPECT_EQ(w.fx("landingParticle").isPlaying(), c.effects);
    // This is an assertion and not an expectation because back() below must not be called on an
    // empty list.
    ASSERT_EQ(w.audio.oneShotCount(), static_cast<std::uint64_t>(c.thuds));
    if (c.thuds) {
        const platform::OneShotRecord& thud = w.audio.oneShots().back();
        EXPECT_EQ(thud.clip, "thud");
        EXPECT_FLOAT_EQ(thud.volume, 0.8f);
        // At the runner itself, not at its sound target.
        EXPECT_NEAR(thud.position.z, w.obj("horse").transform().position().z, 1e-4f);
    }
    // The switch is a static of the game and outlives this world, so it is put back for the tests
    // that follow.
    hoofbeat::game::sfxON = false;
}

INSTANTIATE_TEST_SUITE_P(Tiles, Landing,
                         testing::Values(LandingCase{"floor0", 0, true, true, 1},
                                         LandingCase{"floor0Silent", 0, false, true, 0},
                                         LandingCase{"floor1", 1, true, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Runner, StartsInvisibleAndFadesInAfterOneSecond) {
    RunnerWorld w;
    w.load();
    EXPECT_EQ(w.runner().state, hoofbeat::RunnerState::Running);
    EXPECT_FLOAT_EQ(w.runner().colour().a, 0.0f);
    // The checks at 0.9 s and 1.1 s stand on either side of the one-second mark, so neither
    // depends on the exact frame of the change.
    w.seconds(0.9);
    EXPECT_FLOAT_EQ(w.runner().colour().a, 0.0f);
    w.seconds(0.2);
    EXPECT_FLOAT_EQ(w.runner().colour().a, 1.0f);
}

TEST(Runner, FreezesTimeAndVanishesFifthOfASecondAfterTheEnd) {
    RunnerWorld w;
    w.load();
    // By 1.2 s the runner has faded in, so an alpha of 0 later on can come only from the end.
    w.seconds(1.2);
    hoofbeat::game::ended = true;
    w.seconds(0.18);
    EXPECT_FLOAT_EQ(w.time().timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(w.runner().colour().a, 1.0f);
    // The total is now 0.22 s after the end, against 0.18 s at the checks above, with the 0.2 s
    // mark between them.
    w.seconds(0.04);
    EXPECT_FLOAT_EQ(w.time().timeScale(), 0.0f);
    EXPECT_FLOAT_EQ(w.runner().colour().a, 0.0f);
    const double frozenAt = w.time().time();
    w.steps(300);
    // The comparison is exact because at time scale 0 the 300 steps must add nothing at all to the
    // game time.
    EXPECT_EQ(w.time().time(), frozenAt);
    EXPECT_FLOAT_EQ(w.runner().colour().a, 0.0f);
    hoofbeat::game::ended = false;
}

}  // namespace
