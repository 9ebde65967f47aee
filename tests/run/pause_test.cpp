// Pause, the in-game menu and the controller buttons.
#include <gtest/gtest.h>

#include <string>

#include "support/run_world.hpp"
#include "track/mover.hpp"

namespace {

using hoofbeat::game;
using platform::PlatformIdentity;
using testing_support::RunWorld;

// The speed and interval are compared exactly, not as near floats: no tick may touch them during
// the pause, so not even a rounding difference is allowed.
TEST(Pause, NothingIsScheduledWhilePausedAndSpawningGoesOnAfter) {
    RunWorld w;
    w.load();
    w.controller().matchStarted = true;
    w.run(2.5);
    // At 2.5 s one speed-up tick has passed (they come every 1.5 s), so the speed is 0.855 and the
    // interval 0.99. Since both differ from their starting values 0.85 and 1, a pause that reset
    // them would show up below as well.
    const int passes = w.spawnPasses();
    const float speed = hoofbeat::mover::movingspeed;
    const float interval = w.controller().spawnInterval();

    w.controller().ShowInGameMenu();
    EXPECT_TRUE(game::paused);
    EXPECT_EQ(w.time().timeScale(), 0.0f);
    EXPECT_TRUE(w.shown("inGamePanel"));
    w.run(30.0);
    EXPECT_EQ(w.spawnPasses(), passes);
    EXPECT_EQ(hoofbeat::mover::movingspeed, speed);
    EXPECT_EQ(w.controller().spawnInterval(), interval);

    w.controller().HideInGameMenu();
    EXPECT_FALSE(game::paused);
    EXPECT_EQ(w.time().timeScale(), 1.0f);
    EXPECT_FALSE(w.shown("inGamePanel"));
    // One interval covers the longest wait that can be left over, and the two extra frames cover
    // the frame in which a wait starts. Exactly one more pass is expected: the 30 s spent paused,
    // worth about 30 passes, must not be made up for in a burst.
    w.run(interval + 2 * testing_support::frameLength);
    EXPECT_EQ(w.spawnPasses(), passes + 1);
}

TEST(Pause, TheInGameMenuIsRefusedAfterTheEnd) {
    RunWorld w;
    w.load();
    w.controller().matchStarted = true;
    // Set after load(), because loading the scene clears this static flag.
    game::ended = true;
    w.controller().ShowInGameMenu();
    EXPECT_FALSE(game::paused);
    EXPECT_EQ(w.time().timeScale(), 1.0f);
    EXPECT_FALSE(w.shown("inGamePanel"));

    // Hiding it does not look at the end: it resumes whatever paused the game.
    w.controller().pause();
    w.controller().HideInGameMenu();
    EXPECT_FALSE(game::paused);
    EXPECT_EQ(w.time().timeScale(), 1.0f);
}

// Only the first row meets all three conditions for opening the menu; each of the others breaks
// exactly one of them, so a failing row names the condition at fault.
struct MenuButtonCase {
    PlatformIdentity platform;
    bool matchStarted;
    bool ended;
    bool opens;
};

class MenuButton : public ::testing::TestWithParam<MenuButtonCase> {};

// Controller button 7 (P or Enter on a keyboard) toggles the in-game menu, off phones only,
// after the first tap and before the end.
TEST_P(MenuButton, TogglesTheInGameMenu) {
    const MenuButtonCase& c = GetParam();
    RunWorld w;
    // The platform is chosen before the load, so the scene is already set up under it.
    w.app().setPlatform(c.platform);
    w.load();
    w.controller().matchStarted = c.matchStarted;
    game::ended = c.ended;

    w.input().pressKey("joystick button 7");
    w.step(1);
    EXPECT_EQ(game::paused, c.opens);
    EXPECT_EQ(w.shown("inGamePanel"), c.opens);
    if (!c.opens) return;

    // The menu is open and the time scale is 0 here, so the second press also shows that the
    // button is still read while game time stands still.
    w.step(3);
    w.input().pressKey("joystick button 7");
    w.step(1);
    EXPECT_FALSE(game::paused);
    EXPECT_FALSE(w.shown("inGamePanel"));
    EXPECT_EQ(w.time().timeScale(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuButton,
                         ::testing::Values(MenuButtonCase{PlatformIdentity::Desktop, true, false, true},
                                           MenuButtonCase{PlatformIdentity::Desktop, false, false, false},
                                           MenuButtonCase{PlatformIdentity::Desktop, true, true, false},
                                           MenuButtonCase{PlatformIdentity::Android, true, false, false},
                                           MenuButtonCase{PlatformIdentity::IPhone, true, false, false}),
                         [](const auto& info) {
                             const MenuButtonCase& c = info.param;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique. The third row, for example, becomes
                             // "desktop_started_ended".
                             const char* where = c.platform == PlatformIdentity::Desktop   ? "desktop"
                                                 : c.platform == PlatformIdentity::Android ? "android"
                                                                                           : "iphone";
                             return std::string(where) + (c.matchStarted ? "_started" : "_intro") +
                                    (c.ended ? "_ended" : "");
                         });

TEST(Pause, TheMenuButtonAfterTheEndStopsThatFramesTick) {
    RunWorld w;
    w.load();
    w.controller().matchStarted = true;
    game::ended = true;
    w.input().pressKey("joystick button 7");
    w.step(1);
    // The run has started, so this frame would normally start the "Spawn" routine. The press opens
    // no menu after the end, yet it still makes the tick return before it schedules anything.
    EXPECT_FALSE(w.controller().hasRoutine("Spawn"));
    // Without the button the tick goes on scheduling after the end (time stands still then).
    w.step(1);
    EXPECT_TRUE(w.controller().hasRoutine("Spawn"));
}

}  // namespace
