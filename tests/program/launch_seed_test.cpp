// Each windowed launch is a new run: its seed comes from the system's entropy unless one is given;
// headless runs and screenshots keep seed 1 so that they repeat.
#include <gtest/gtest.h>

#include <set>

#include "program/modes.hpp"

namespace {

using hoofbeat::launchSeed;
using hoofbeat::ProgramOptions;

ProgramOptions given(std::uint64_t seed) {
    ProgramOptions o;
    o.seed = seed;
    o.seedGiven = true;
    return o;
}

TEST(LaunchSeed, HeadlessRunsKeepSeedOneUnlessGivenAnother) {
    EXPECT_EQ(launchSeed(ProgramOptions{}, false), 1u);
    EXPECT_EQ(launchSeed(given(42), false), 42u);
}

TEST(LaunchSeed, AGivenSeedHoldsInAWindowToo) {
    EXPECT_EQ(launchSeed(given(1), true), 1u);
    EXPECT_EQ(launchSeed(given(987654321), true), 987654321u);
}

TEST(LaunchSeed, WindowedLaunchesDrawANewSeedEachTime) {
    std::set<std::uint64_t> seeds;
    for (int i = 0; i < 8; ++i) seeds.insert(launchSeed(ProgramOptions{}, true));
    EXPECT_EQ(seeds.size(), 8u);
    EXPECT_EQ(seeds.count(1), 0u);
}

}  // namespace
