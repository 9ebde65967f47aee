// The menu's set-up, the music and sound toggles, credits, rate-us, quit, the back key and the
// restart.
#include <gtest/gtest.h>

#include <string>

#include "platform/audio/audio_source.hpp"
#include "run/game.hpp"
#include "support/menu_world.hpp"

namespace {

using hoofbeat::game;
using testing_support::MenuWorld;

// Nothing is stored before load, so the three keys and their value 1 come from the menu's set-up.
// The client is configured and active straight after load, while the sign-in is checked only after
// two steps.
TEST(MenuSettings, FirstLaunchCreatesTheKeysSwitchesEverythingOnAndSignsIn) {
    MenuWorld w;
    w.load();
    for (const char* key : {"Music", "SFX", "Social"}) {
        EXPECT_TRUE(w.store().hasKey(key)) << key;
        EXPECT_EQ(w.store().get(key), 1) << key;
    }
    EXPECT_TRUE(game::musicON);
    EXPECT_TRUE(game::sfxON);
    EXPECT_TRUE(w.toggleOn("musictoggle"));
    EXPECT_TRUE(w.toggleOn("sfxtoggle"));
    EXPECT_TRUE(w.toggleOn("logintoggle"));
    EXPECT_TRUE(w.client().configured());
    EXPECT_TRUE(w.client().active());
    EXPECT_TRUE(w.client().debugLogging());
    w.step(2);
    EXPECT_TRUE(w.client().isSignedIn());
    // The ad service got the scene's game id and test mode.
    EXPECT_TRUE(w.ads().isInitialized());
    EXPECT_EQ(w.ads().gameId(), "test-game");
    EXPECT_EQ(w.menu().gameId, "test-game");
    EXPECT_TRUE(w.ads().testMode());
}

struct StoredCase {
    int value;
    bool on;
};

// Each case stores one value under all three keys before load, because set-up reads them then. The
// flags, the toggles and the sign-in must all agree with it.
class StoredSettings : public ::testing::TestWithParam<StoredCase> {};

// Only 1 counts as on, for each of the three keys.
TEST_P(StoredSettings, OnlyOneCountsAsOn) {
    MenuWorld w;
    for (const char* key : {"Music", "SFX", "Social"}) w.store().set(key, GetParam().value);
    w.store().save();
    w.load();
    EXPECT_EQ(game::musicON, GetParam().on);
    EXPECT_EQ(game::sfxON, GetParam().on);
    EXPECT_EQ(w.toggleOn("musictoggle"), GetParam().on);
    EXPECT_EQ(w.toggleOn("sfxtoggle"), GetParam().on);
    EXPECT_EQ(w.toggleOn("logintoggle"), GetParam().on);
    w.step(2);
    // The sign-in follows the stored Social value, so any value but 1 leaves the player signed
    // out.
    EXPECT_EQ(w.client().isSignedIn(), GetParam().on);
    // Set-up writes the states directly: nothing is written back to the store.
    EXPECT_EQ(w.store().get("Music"), GetParam().value);
}

// 2 and -1 are there to tell a test for exactly 1 from a test for non-zero or positive values.
INSTANTIATE_TEST_SUITE_P(Values, StoredSettings,
                         ::testing::Values(StoredCase{1, true}, StoredCase{0, false}, StoredCase{2, false},
                                           StoredCase{-1, false}));

TEST(MenuSettings, AnUnsupportedAdServiceIsNotInitialised) {
    MenuWorld w(testing_support::withoutAds());
    w.load();
    EXPECT_FALSE(w.ads().isInitialized());
    // An unsupported ad service is an expected case, so set-up passes over it without logging a
    // warning.
    EXPECT_EQ(w.log().count(platform::LogLevel::Warning), 0u);
}

TEST(MenuSettings, TheMusicToggleOffAndOnPausesAndStartsTheMusicAndSavesEachTime) {
    MenuWorld w;
    w.load();
    auto& music = *w.obj("Main Camera").get<platform::AudioSource>();
    // The music has to be playing first, so that the first click has something to pause.
    music.play();

    w.click("musictoggle");
    EXPECT_FALSE(game::musicON);
    EXPECT_TRUE(music.isPaused());
    EXPECT_EQ(w.store().get("Music"), 0);
    // The value alone would also read 0 after a set without a save; no unsaved changes shows that
    // the click did both.
    EXPECT_FALSE(w.store().hasUnsavedChanges());

    w.click("musictoggle");
    EXPECT_TRUE(game::musicON);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(w.store().get("Music"), 1);
    EXPECT_FALSE(w.store().hasUnsavedChanges());
}

TEST(MenuSettings, TheSoundToggleSetsTheFlagAndSavesIt) {
    MenuWorld w;
    w.load();
    w.click("sfxtoggle");
    EXPECT_FALSE(game::sfxON);
    EXPECT_EQ(w.store().get("SFX"), 0);
    EXPECT_FALSE(w.store().hasUnsavedChanges());
    w.click("sfxtoggle");
    EXPECT_TRUE(game::sfxON);
    EXPECT_EQ(w.store().get("SFX"), 1);
}

TEST(MenuSettings, CreditsRateUsAndQuit) {
    MenuWorld w;
    w.load();
    w.menu().openCreditPanel();
    EXPECT_TRUE(w.shown("creditPanel"));
    w.menu().closeCreditPanel();
    EXPECT_FALSE(w.shown("creditPanel"));

    w.menu().rateUs();
    EXPECT_EQ(w.app().lastLink(), "market://details?id=com.example.test");

    // Checked beforehand, so that the request seen below can only come from QuitMe.
    EXPECT_FALSE(w.app().quitRequested());
    w.menu().QuitMe();
    EXPECT_TRUE(w.app().quitRequested());
}

TEST(MenuSettings, TheBackKeyQuitsFromAnyScreen) {
    MenuWorld w;
    w.load();
    w.menu().openCreditPanel();
    // Credits and the pause menu are open together here, and the pause menu sets the time scale to
    // 0. The key must still be read in a step while game time stands still.
    w.controller().ShowInGameMenu();
    w.input().pressKey("escape");
    w.step(1);
    EXPECT_TRUE(w.app().quitRequested());
}

TEST(MenuSettings, RestartWhilePausedRestoresTheTimeScaleAndLoadsTheSceneAgain) {
    MenuWorld w;
    w.load();
    w.controller().ShowInGameMenu();
    ASSERT_EQ(w.time().timeScale(), 0.0f);
    // Counted before the restart, as the load made by the world's own set-up is already in the
    // number.
    const auto loads = w.scenesLoaded();
    w.menu().LoadLevel1Button();
    // The time scale is back at 1 as soon as the call returns, but the new scene is counted only
    // after the next step. Without the reset, the reloaded run would start frozen.
    EXPECT_EQ(w.time().timeScale(), 1.0f);
    w.step(1);
    EXPECT_EQ(w.scenesLoaded(), loads + 1);
    EXPECT_FALSE(game::paused);
}

// The intro menu's visibility is checked a step after each change. Closing the pause menu brings
// the intro back only because the run has not started; once matchStarted is true, it is hidden
// with no pause menu open.
TEST(MenuSettings, TheIntroMenuStepsAsideForTheRunAndThePauseMenu) {
    MenuWorld w;
    w.load();
    EXPECT_TRUE(w.shown("intromenu"));
    w.controller().ShowInGameMenu();
    w.step(1);
    EXPECT_FALSE(w.shown("intromenu"));
    w.controller().HideInGameMenu();
    w.step(1);
    EXPECT_TRUE(w.shown("intromenu"));
    w.controller().matchStarted = true;
    w.step(1);
    EXPECT_FALSE(w.shown("intromenu"));
}

}  // namespace
