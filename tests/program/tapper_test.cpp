// The headless tapper: a tap (controller button 0) every so many seconds of game time from the
// first second on, never more than one a frame.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/buttons.hpp"
#include "platform/input/input.hpp"
#include "program/tapper.hpp"
#include "support/test_world.hpp"

namespace {

struct TapCase {
    const char* name;
    double every;
    int frames;                // frames run at 1/60 s, the tapper called before each
    std::vector<int> pressed;  // the frames (from 0) that saw the tap
};

class Taps : public testing::TestWithParam<TapCase> {};

TEST_P(Taps, ComeOnTheirBeat) {
    const TapCase& c = GetParam();
    testing_support::TestWorld w;
    auto& input = w.addService(std::make_unique<platform::Input>(w));
    hoofbeat::Tapper tapper(c.every);
    std::vector<int> pressed;
    for (int frame = 0; frame < c.frames; ++frame) {
        tapper(w);
        w.step(1);
        if (input.getKeyDown(hoofbeat::buttons::tap)) pressed.push_back(frame);
    }
    EXPECT_EQ(pressed, c.pressed);
}

INSTANTIATE_TEST_SUITE_P(Cases, Taps,
                         testing::Values(TapCase{"NoneInTheFirstSecond", 0.45, 60, {}},
                                         TapCase{"HalfSeconds", 0.5, 181, {60, 90, 120, 150, 180}},
                                         TapCase{"TheFixedRunsBeat", 0.45, 150, {60, 87, 114, 141}},
                                         TapCase{
                                             "CloserThanAFrameComeOneAFrame", 0.001, 64, {60, 61, 62, 63}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
