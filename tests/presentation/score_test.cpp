// The score display: the top score before the first tap, colours and pops on every change, the
// flood mask's climb towards the wave threshold.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/ui/text.hpp"
#include "support/run_world.hpp"

namespace {

using hoofbeat::score;
using platform::Object;
using testing_support::RunWorld;

class ScoreDisplay : public ::testing::Test {
protected:
    void SetUp() override {}
    void start(std::optional<int> topScore = std::nullopt) {
        if (topScore) {
            w.store().set("Score", *topScore);
            w.store().save();
        }
        w.load();
    }
    platform::Text& label() { return *w.obj("currentscore").get<platform::Text>(); }
    platform::Text& shadow() { return *w.obj("scoreshadow").get<platform::Text>(); }
    float maskHeight() { return w.obj("scorefloodmask").transform().localPosition.y; }
    // Sets the score and shows it; then lets any pop run out.
    void show(int value, bool settle = true) {
        w.scoreDisplay().currentscore = value;
        w.step(1);
        if (settle) w.run(0.3);
    }

    RunWorld w;
};

TEST_F(ScoreDisplay, ShowsTheTopScoreBeforeTheFirstTap) {
    start(250);
    w.run(2.0);
    EXPECT_EQ(label().text, "250");
    EXPECT_EQ(shadow().text, "250");
    EXPECT_EQ(label().colour, hoofbeat::colours::yellow);
    EXPECT_EQ(w.scoreDisplay().currentscore, 0);
}

TEST_F(ScoreDisplay, AFreshInstallationShowsZero) {
    start();
    EXPECT_EQ(label().text, "0");
    EXPECT_EQ(shadow().text, "0");
}

TEST_F(ScoreDisplay, RisesPopInTheScoreColourAndDropsTurnRed) {
    start();
    w.scoreDisplay().SetColor(platform::colours::white);
    show(10);

    show(11, false);
    EXPECT_EQ(label().text, "11");
    EXPECT_EQ(shadow().text, "11");
    EXPECT_EQ(label().colour, platform::colours::white);
    EXPECT_EQ(w.tweens().count(w.obj("currentscore")), 1);
    EXPECT_EQ(w.tweens().count(w.obj("scoreshadow")), 1);
    EXPECT_FLOAT_EQ(w.obj("currentscore").transform().localScale.x, 1.1f);
    w.run(0.25);
    EXPECT_EQ(w.tweens().count(w.obj("currentscore")), 0) << "the pop lasts 0.2 s";
    EXPECT_FLOAT_EQ(w.obj("currentscore").transform().localScale.x, 1.0f);

    show(9);
    EXPECT_EQ(label().text, "9");
    EXPECT_EQ(label().colour, hoofbeat::colours::dangerRed);
    show(10);
    EXPECT_EQ(label().colour, platform::colours::white);
}

TEST_F(ScoreDisplay, AChangeDuringAPopUpdatesTheNumberButNotTheMask) {
    start();
    show(5, false);
    const float afterFirst = maskHeight();
    show(16, false);  // the first pop still runs
    EXPECT_EQ(label().text, "16");
    EXPECT_EQ(shadow().text, "16");
    EXPECT_EQ(maskHeight(), afterFirst);
    EXPECT_EQ(w.tweens().count(w.obj("currentscore")), 1) << "no second pop";
    w.run(0.3);
    show(16);  // no change, nothing happens
    EXPECT_EQ(maskHeight(), afterFirst);
    show(17);
    EXPECT_EQ(maskHeight(), static_cast<float>((17 * 85) / 33 - 73))
        << "the mask catches up with the next pop";
}

struct MaskCase {
    int score;
    int switchAt;
    int levelSize;
    float height;
};

class FloodMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(FloodMask, HeightFollowsTheWave) {
    const MaskCase& c = GetParam();
    RunWorld w;
    w.load();
    w.controller().scoreSwitchAt = c.switchAt;
    w.controller().levelsize = c.levelSize;
    auto& display = w.scoreDisplay();
    Object& mask = w.obj("scorefloodmask");
    mask.transform().localPosition.y = 99;         // the last place, kept above the threshold
    display.currentscore = c.score == 0 ? -1 : 0;  // so that the step to the score is a change
    w.step(1);
    w.run(0.3);
    mask.transform().localPosition.y = 99;
    display.currentscore = c.score;
    w.step(1);
    EXPECT_FLOAT_EQ(mask.transform().localPosition.y, c.height);
    EXPECT_FLOAT_EQ(mask.transform().localPosition.x, 5) << "only the height moves";
    EXPECT_FLOAT_EQ(mask.transform().localPosition.z, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, FloodMask,
                         ::testing::Values(MaskCase{0, 0, 33, -73}, MaskCase{16, 0, 33, -32},
                                           MaskCase{33, 0, 33, 12}, MaskCase{34, 0, 33, 99},
                                           // The second wave: begun at 40, 42 long.
                                           MaskCase{40, 40, 42, -73}, MaskCase{82, 40, 42, 12},
                                           // A bad coin at the start of a wave: below the start.
                                           MaskCase{38, 40, 42, -77},
                                           // Waves as long as 32 bits allow: the threshold is
                                           // past the range, not wrapped below the score.
                                           MaskCase{2147483647, 2147483000, 2147483647, -73}),
                         [](const auto& info) {
                             const MaskCase& c = info.param;
                             return "score" + std::to_string(c.score) + "_from" + std::to_string(c.switchAt) +
                                    "_size" + std::to_string(c.levelSize);
                         });

TEST(FloodMaskHeight, StaysInRangeForLongRuns) {
    // A score near the top of the 32-bit range must not overflow on the way.
    EXPECT_EQ(score::floodMaskHeight(2'000'000'000, 1'999'999'990, 33), (10 * 85) / 33 - 73);
}

}  // namespace
