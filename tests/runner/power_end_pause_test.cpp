// A pause that comes in the very frame a power ends (the pause button or a focus loss is handled
// before that frame's routines run) keeps the game stopped behind the pause menu: the power's end
// leaves the time scale at 0, and resuming starts time again.
#include <gtest/gtest.h>

#include "platform/core/time.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/screen_canvas.hpp"
#include "run/game.hpp"
#include "runner/horse.hpp"
#include "support/main_scene_world.hpp"
#include "support/test_world.hpp"

namespace {

using hoofbeat::game;

enum class Pause { Button, FocusLoss };

class PowerEndingUnderAPause : public testing::TestWithParam<Pause> {};

TEST_P(PowerEndingUnderAPause, LeavesTimeStopped) {
    testing_support::TestWorld w;
    game* g = testing_support::loadMainScene(w);
    ASSERT_NE(g, nullptr);
    g->chakraBtn();  // the run starts
    w.step(2);
    auto& runner = *g->horse->get<hoofbeat::horse>();
    runner.CrownChakra();
    const double end = w.time().time() + runner.crownchakratime + g->extraCharkatime;
    // Up to the frame in which the power's end is due.
    while (w.time().time() + testing_support::frameLength < end - 1e-6) w.step(1);
    ASSERT_TRUE(runner.hasRoutine(hoofbeat::horse::resetThingsRoutine));
    if (GetParam() == Pause::Button)
        w.service<platform::ScreenCanvas>()->click(*g->pausebutton);
    else
        w.service<platform::Input>()->injectFocus(false);
    w.step(1);
    ASSERT_FALSE(runner.hasRoutine(hoofbeat::horse::resetThingsRoutine)) << "the power ended in this frame";
    EXPECT_FALSE(g->progressbar1->activeSelf());
    EXPECT_TRUE(game::paused);
    EXPECT_EQ(w.time().timeScale(), 0.0f);
    // Nothing moves behind the menu.
    const double now = w.time().time();
    const float height = g->horse->transform().position().y;
    w.step(60);
    EXPECT_EQ(w.time().time(), now);
    EXPECT_EQ(g->horse->transform().position().y, height);
    g->HideInGameMenu();
    EXPECT_FALSE(game::paused);
    EXPECT_EQ(w.time().timeScale(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(ButtonOrFocus, PowerEndingUnderAPause,
                         testing::Values(Pause::Button, Pause::FocusLoss), [](const auto& info) {
                             return info.param == Pause::Button ? "Button" : "FocusLoss";
                         });

}  // namespace
