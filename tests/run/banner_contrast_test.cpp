// The banner reads on every sky: its text, in each message colour at the banner's own alpha, is
// drawn over a dark plate as wide as the text, and against that plate laid over the brightest and
// the darkest sky any theme shows (white and black) it keeps its contrast.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "common/colours.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/screen_canvas.hpp"
#include "platform/ui/text.hpp"
#include "run/game.hpp"
#include "support/main_scene_world.hpp"
#include "support/test_world.hpp"

namespace {

using platform::Colour;
using platform::Vec3;

float linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float luminance(Vec3 c) { return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b); }
float contrast(Vec3 a, Vec3 b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
// What blending draws: `top` at `alpha` over `under`.
Vec3 over(Vec3 top, float alpha, Vec3 under) { return top * alpha + under * (1 - alpha); }

struct Message {
    const char* text;
    Colour colour;
    float least;  // the contrast it keeps at the least
};

class BannerContrast : public testing::TestWithParam<Message> {};

TEST_P(BannerContrast, ReadsOnTheBrightestAndTheDarkestSky) {
    testing_support::TestWorld w;
    hoofbeat::game* g = testing_support::loadMainScene(w);
    ASSERT_NE(g, nullptr);
    g->PushMessage(GetParam().text, GetParam().colour);
    w.step(30);  // faded in and popped out to full size
    const auto* text = g->messagebox->get<platform::Text>();
    platform::Object* plateObject = w.find("messageplate");
    ASSERT_NE(plateObject, nullptr);
    const auto* plate = plateObject->get<platform::Image>();
    ASSERT_TRUE(plate->enabled());
    const float textAlpha = text->colour.a * text->canvasAlpha();
    const float plateAlpha = plate->colour.a * plate->canvasAlpha();
    EXPECT_NEAR(textAlpha, 0.8f, 1e-3f);

    // The plate lies behind the whole text, with room around it.
    auto& canvas = *w.service<platform::ScreenCanvas>();
    const auto fit = canvas.textFit(*g->messagebox);
    ASSERT_TRUE(fit.has_value());
    platform::Vec2 c[4];
    ASSERT_TRUE(canvas.screenCorners(*plateObject, c));
    EXPECT_LE(c[0].x, fit->textLeast.x - 8);
    EXPECT_GE(c[2].x, fit->textGreatest.x + 8);
    EXPECT_LE(c[0].y, fit->textLeast.y);
    EXPECT_GE(c[2].y, fit->textGreatest.y);

    for (const Vec3 sky : {Vec3(1, 1, 1), Vec3(0, 0, 0), Vec3(0.55f, 0.75f, 0.95f), Vec3(0.1f, 0.1f, 0.3f)}) {
        const Vec3 behind = over(Vec3(plate->colour.r, plate->colour.g, plate->colour.b), plateAlpha, sky);
        const Colour& col = text->colour;
        const Vec3 letters = over(Vec3(col.r, col.g, col.b), textAlpha, behind);
        EXPECT_GE(contrast(letters, behind), GetParam().least)
            << GetParam().text << " on a sky of " << sky.r << "," << sky.g << "," << sky.b;
    }
}

// White and yellow (waves, lives, powers) keep 4.5:1. The danger red at the banner's alpha of 0.8
// reaches at most 3.8:1 even on black, so it is held to 3.5:1, above the 3:1 that letters this
// large need.
INSTANTIATE_TEST_SUITE_P(EveryMessageColour, BannerContrast,
                         testing::Values(Message{"WAVE 3", hoofbeat::colours::white, 4.5f},
                                         Message{"MAXXX LIFE!", hoofbeat::colours::yellow, 4.5f},
                                         Message{"GOD CHAKRA !", hoofbeat::colours::yellow, 4.5f},
                                         Message{"CRASH !", hoofbeat::colours::dangerRed, 3.5f}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(BannerPlate, GoesWithTheBanner) {
    testing_support::TestWorld w;
    hoofbeat::game* g = testing_support::loadMainScene(w);
    ASSERT_NE(g, nullptr);
    const auto* plate = w.find("messageplate")->get<platform::Image>();
    w.step(2);
    EXPECT_FALSE(plate->enabled());
    g->PushMessage("WAVE 2", hoofbeat::colours::white);
    w.step(60);  // fading out
    EXPECT_TRUE(plate->enabled());
    EXPECT_LT(plate->canvasAlpha(), 0.9f);
    w.step(60);
    EXPECT_FALSE(g->messagebox->activeSelf());
    EXPECT_FALSE(plate->enabled());
}

}  // namespace
