// The window loop's frame lengths: the first frame is a headless one, a frame is never longer than
// a second (the rest of a stall is dropped, not caught up), and real lengths become whole units.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "program/recording.hpp"

namespace {

struct ClockCase {
    const char* name;
    std::vector<double> real;  // seconds since the previous frame, one per frame
    std::uint32_t lastUnits;   // what the last of them becomes
};

class FrameClock : public testing::TestWithParam<ClockCase> {};

TEST_P(FrameClock, GivesTheLengthTheLoopRuns) {
    hoofbeat::RealFrameClock clock;
    std::uint32_t units = 0;
    for (double seconds : GetParam().real) units = clock.next(seconds);
    EXPECT_EQ(units, GetParam().lastUnits);
}

constexpr std::uint32_t perSecond = hoofbeat::frameUnitsPerSecond;

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameClock,
    testing::Values(ClockCase{"FirstFrameIsHeadlessHoweverLong", {5.0}, hoofbeat::headlessFrameUnits},
                    ClockCase{"AShortFrameIsItsLength", {0.0, 0.05}, perSecond / 20},
                    ClockCase{"AFrameOfExactlyTheCap", {0.0, 0.1}, perSecond / 10},
                    // A stall keeps its length (the world steps play by a tenth at most and keeps
                    // the rest on the clock), up to the second a recording may hold.
                    ClockCase{"AStallKeepsItsLength", {0.0, 0.25}, perSecond / 4},
                    ClockCase{"ALongStallIsCappedAtASecond", {0.0, 30.0}, perSecond},
                    ClockCase{"AfterAStallNothingIsCaughtUp", {0.0, 30.0, 0.05}, perSecond / 20},
                    ClockCase{"ANegativeLengthCountsAsNone", {0.0, -1.0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
