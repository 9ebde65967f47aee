// The message banner: one message alone, a second one while the first shows or fades, the pop
// and the alpha cap.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/text.hpp"
#include "support/run_world.hpp"

namespace {

using hoofbeat::game;
using testing_support::frameLength;
using testing_support::RunWorld;

struct Sample {
    double t;  // game time since the first message
    bool shown;
    std::string text;
    platform::Colour colour;
    float drawnAlpha;
};

class Banner : public ::testing::Test {
protected:
    void SetUp() override {
        w.load();
        w.step(5);
        t0 = w.time().time();
    }
    platform::Text& label() { return *w.obj("messagebox").get<platform::Text>(); }
    // Steps frames until `until` seconds after the first message, pushing B when its time comes.
    std::vector<Sample> play(double until, std::optional<double> secondAt = std::nullopt) {
        std::vector<Sample> out;
        bool pushed = false;
        while (w.time().time() - t0 < until - 1e-9) {
            w.step(1);
            const double t = w.time().time() - t0;
            if (secondAt && !pushed && t >= *secondAt - 1e-9) {
                w.controller().PushMessage("B", hoofbeat::colours::yellow);
                pushed = true;
            }
            out.push_back({t, w.shown("messagebox"), label().text, label().colour,
                           label().colour.a * label().canvasAlpha()});
        }
        return out;
    }
    // The first sample time after `from` at which the banner is hidden.
    static double hiddenAt(const std::vector<Sample>& s, double from = 0) {
        for (const Sample& x : s)
            if (x.t > from && !x.shown) return x.t;
        return -1;
    }

    RunWorld w;
    double t0 = 0;
};

TEST_F(Banner, OneMessageShowsForOnePointThreeSeconds) {
    w.controller().PushMessage("CRASH !", hoofbeat::colours::dangerRed);
    EXPECT_TRUE(w.shown("messagebox"));
    EXPECT_EQ(label().text, "CRASH !");
    EXPECT_EQ(label().colour, (platform::Colour{0.9f, 0.3f, 0.3f, 0.8f}));
    EXPECT_FLOAT_EQ(w.obj("messagebox").transform().localScale.x, 0.4f) << "it pops from 0.4";

    const std::vector<Sample> s = play(2.0);
    EXPECT_NEAR(hiddenAt(s), 1.3, frameLength + 1e-6);
    EXPECT_GE(hiddenAt(s), 1.3 - 1e-6);
    for (const Sample& x : s) {
        if (x.t > 0.3 + 1e-6 && x.t < 0.8 - 1e-6) {
            EXPECT_FLOAT_EQ(x.drawnAlpha, 0.8f) << "full at " << x.t;
        }
        if (x.t > 0.9 && x.shown) {
            EXPECT_LT(x.drawnAlpha, 0.8f) << "fading at " << x.t;
        }
    }
    EXPECT_EQ(label().colour, platform::colours::white);
    EXPECT_EQ(w.obj("messagebox").transform().localScale, platform::Vec3(1));
    EXPECT_FALSE(w.controller().hasRoutine(game::popMessageRoutine));
    EXPECT_FALSE(w.controller().hasRoutine(game::popMessage2Routine));
}

TEST_F(Banner, ASecondMessageHalfASecondLaterFollowsTheFirstsTiming) {
    w.controller().PushMessage("A", platform::colours::white);
    const std::vector<Sample> s = play(3.0, 0.5);
    for (const Sample& x : s)
        if (x.t >= 0.5 && x.shown) {
            EXPECT_EQ(x.text, "B");
            EXPECT_FLOAT_EQ(x.colour.b, hoofbeat::colours::yellow.b);
        }
    EXPECT_NEAR(hiddenAt(s), 1.3, frameLength + 1e-6);
    // B's own routines were dropped for A's earlier ones: nothing is left to run.
    EXPECT_FALSE(w.controller().hasRoutine(game::popMessageRoutine));
    EXPECT_FALSE(w.controller().hasRoutine(game::popMessage2Routine));
    for (const Sample& x : s)
        if (x.t > 1.3 + frameLength) {
            EXPECT_FALSE(x.shown);
        }
}

TEST_F(Banner, ASecondMessageWhileTheFirstFadesIsHiddenWithIt) {
    w.controller().PushMessage("A", platform::colours::white);
    const std::vector<Sample> s = play(1.7, 1.0);
    for (const Sample& x : s)
        if (x.t >= 1.0 && x.shown) {
            EXPECT_EQ(x.text, "B");
        }
    EXPECT_NEAR(hiddenAt(s, 1.0), 1.3, frameLength + 1e-6);
    // B's routines still run, 0.8 s and 1.3 s after B, on a banner already hidden.
    EXPECT_TRUE(w.controller().hasRoutine(game::popMessageRoutine));
    w.run(0.2);
    EXPECT_TRUE(w.controller().hasRoutine(game::popMessage2Routine));
    EXPECT_FALSE(w.shown("messagebox"));
    w.run(0.5);
    EXPECT_FALSE(w.controller().hasRoutine(game::popMessage2Routine));
    EXPECT_FALSE(w.shown("messagebox"));
}

// Stopping the first pop halfway left the banner at that scale, and the second message showed
// smaller than its own size for as long as it stayed.
TEST_F(Banner, ASecondMessageDuringTheFirstsPopEndsAtFullSize) {
    w.controller().PushMessage("A", platform::colours::white);
    const std::vector<Sample> s = play(0.9, 0.05);
    ASSERT_TRUE(w.shown("messagebox"));
    EXPECT_EQ(label().text, "B");
    const platform::Vec3 scale = w.obj("messagebox").transform().localScale;
    EXPECT_FLOAT_EQ(scale.x, 1.0f);
    EXPECT_FLOAT_EQ(scale.y, 1.0f);
    EXPECT_EQ(w.tweens().count(w.obj("messagebox")), 0);
}

TEST_F(Banner, AlphaNeverPassesEightTenths) {
    w.controller().PushMessage("WAVE 2", {1, 1, 1, 1});
    for (const Sample& x : play(2.5, 0.2)) EXPECT_LE(x.drawnAlpha, 0.8f + 1e-6f) << "at " << x.t;
}

TEST_F(Banner, WaitsStandStillWhilePaused) {
    w.controller().PushMessage("A", platform::colours::white);
    w.run(0.5);
    w.controller().pause();
    w.run(5.0);
    EXPECT_TRUE(w.shown("messagebox"));
    EXPECT_EQ(label().text, "A");
    w.controller().unpause();
    w.run(0.85);
    EXPECT_FALSE(w.shown("messagebox"));
}

}  // namespace
