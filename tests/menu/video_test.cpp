// The rewarded video's coin bonus and the occasional video on restart.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/ui/text.hpp"
#include "run/game.hpp"
#include "runner/gpgs_ids.hpp"
#include "support/menu_world.hpp"

namespace {

using hoofbeat::game;
using platform::LogLevel;
using platform::ShowResult;
using testing_support::MenuWorld;

// The state at the end of a run: the run's score banked into the coins, the end panel up and
// game time stopped.
void endRun(MenuWorld& w, int runScore, int coinsAfterBanking) {
    // Loading comes first because the score display and the panel set below belong to the loaded
    // scene.
    w.load();
    w.scoreDisplay().currentscore = runScore;
    // This total already includes the run's score: a run of 25 with 125 here means 100 coins
    // before the run.
    game::allcoins = coinsAfterBanking;
    // The stored coins match the running total and are saved, so a later check for unsaved changes
    // speaks only of what the bonus wrote.
    w.store().set("Coins", coinsAfterBanking);
    w.store().save();
    game::ended = true;
    w.obj("Panel").setActive(true);
    w.time().setTimeScale(0);
}

// Follows the whole path from the button through the video to the payment. With 25 earned and 125
// banked, the bonus adds the 25 again for 150 coins, and the shown score doubles to 50.
TEST(CoinBonus, AVideoWatchedToTheEndPaysTheRunsCoinsASecondTime) {
    MenuWorld w(testing_support::startSignedIn());
    endRun(w, 25, 125);
    w.click("doublecoinsButton");
    EXPECT_TRUE(w.ads().showing());
    EXPECT_EQ(w.ads().placementShowing(), "rewardedVideo");
    EXPECT_TRUE(w.log().contains(LogLevel::Info, "watchAd"));
    EXPECT_TRUE(w.log().contains(LogLevel::Info, "Ready"));
    // Nothing is paid while the video plays, even with game time stopped.
    w.run(2.5);
    EXPECT_EQ(game::allcoins, 125);
    // Together with the 2.5 seconds above this makes 3.1, enough for the video to end and its
    // result to be delivered.
    w.run(0.6);
    EXPECT_FALSE(w.ads().showing());
    EXPECT_EQ(game::allcoins, 150);
    EXPECT_EQ(w.store().get("Coins"), 150);
    EXPECT_FALSE(w.store().hasUnsavedChanges());
    EXPECT_EQ(w.scoreDisplay().currentscore, 50);
    EXPECT_EQ(w.text("score"), "50");
    EXPECT_EQ(w.obj("score").get<platform::Text>()->colour,
              (platform::Colour{106 / 255.0f, 216 / 255.0f, 147 / 255.0f, 1}));
    EXPECT_FALSE(w.shown("doublecoinsButton"));
    EXPECT_TRUE(w.shown("bonusCoinsScore"));
    EXPECT_EQ(w.text("bonusCoinsScore"), "150");
    EXPECT_TRUE(w.log().contains(LogLevel::Info, "HandleShowResult"));
    EXPECT_TRUE(w.log().contains(LogLevel::Info, "Video completed. User rewarded credits."));
    EXPECT_EQ(w.store().get("achv22"), 1);
    // The stored mark is checked straight after payment, but the client is given two more frames
    // before its unlock is checked.
    w.step(2);
    EXPECT_TRUE(w.client().unlocked(hoofbeat::GPGSIds::achievement_coin_doubler));
}

TEST(CoinBonus, ARunOfZeroStillHidesTheButtonAndReportsTheAchievement) {
    MenuWorld w(testing_support::startSignedIn());
    endRun(w, 0, 40);
    // Calling the payment directly leaves the video out, so the test depends on the bonus alone.
    // Adding 0 leaves 40 coins, yet the button and the achievement must still change.
    w.menu().doCoinMagic();
    EXPECT_EQ(game::allcoins, 40);
    EXPECT_EQ(w.text("score"), "0");
    EXPECT_FALSE(w.shown("doublecoinsButton"));
    EXPECT_EQ(w.store().get("achv22"), 1);
}

TEST(CoinBonus, SignedOutTheBonusIsPaidButNotReported) {
    MenuWorld w(testing_support::signInEnds(platform::SignInOutcome::Failure));
    endRun(w, 10, 10);
    w.menu().doCoinMagic();
    EXPECT_EQ(game::allcoins, 20);
    EXPECT_EQ(w.store().get("achv22"), 0);
}

// One way for a video to end without payment, with the log line that tells it apart from the
// others.
struct UnpaidCase {
    const char* name;
    // What the ad service is set to report if nobody interrupts the video.
    ShowResult outcome;
    bool skipPressed;
    LogLevel level;
    const char* line;
};

class UnpaidVideos : public ::testing::TestWithParam<UnpaidCase> {};

TEST_P(UnpaidVideos, PayNothingAndKeepTheButton) {
    const UnpaidCase& c = GetParam();
    MenuWorld w(testing_support::videosEnd(c.outcome));
    endRun(w, 25, 125);
    w.click("doublecoinsButton");
    if (c.skipPressed) {
        // The skip control is pressed only while a video is up, so the test stops here if none
        // started.
        ASSERT_TRUE(w.ads().showing());
        w.run(1.0);
        w.click("skip");
    }
    // Long enough for an uninterrupted video to finish, so a late payment would be caught too.
    w.run(4.0);
    EXPECT_FALSE(w.ads().showing());
    EXPECT_EQ(game::allcoins, 125);
    EXPECT_EQ(w.scoreDisplay().currentscore, 25);
    EXPECT_TRUE(w.shown("doublecoinsButton"));
    EXPECT_FALSE(w.shown("bonusCoinsScore"));
    EXPECT_TRUE(w.log().contains(c.level, c.line));
}

// SkipPressed is set up with Finished, so only the press itself can turn the result into a skip
// and withhold the coins.
INSTANTIATE_TEST_SUITE_P(Outcomes, UnpaidVideos,
                         ::testing::Values(UnpaidCase{"Failed", ShowResult::Failed, false, LogLevel::Error,
                                                      "Video failed to show."},
                                           UnpaidCase{"Skipped", ShowResult::Skipped, false,
                                                      LogLevel::Warning, "Video was skipped."},
                                           UnpaidCase{"SkipPressed", ShowResult::Finished, true,
                                                      LogLevel::Warning, "Video was skipped."}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CoinBonus, NoVideoReadyLogsNotReadyAndNothingElse) {
    MenuWorld w(testing_support::withoutAds());
    endRun(w, 25, 125);
    w.click("doublecoinsButton");
    w.run(4.0);
    EXPECT_TRUE(w.log().contains(LogLevel::Info, "NOT Ready"));
    EXPECT_EQ(w.ads().videosShown(), 0);
    EXPECT_EQ(game::allcoins, 125);
    EXPECT_TRUE(w.shown("doublecoinsButton"));
}

// Both calls come before any frame runs. One video and 150 coins show that the second call neither
// queued another video nor paid again.
TEST(CoinBonus, ASecondPressWhileTheVideoPlaysShowsNoSecondVideo) {
    MenuWorld w;
    endRun(w, 25, 125);
    w.menu().watchAd();
    w.menu().watchAd();
    w.run(4.0);
    EXPECT_EQ(w.ads().videosShown(), 1);
    EXPECT_EQ(game::allcoins, 150);
}

// Sums past the largest 32-bit value stop there instead of wrapping to a negative balance.
TEST(CoinBonus, TheCoinsAndTheDoubledScoreSaturate) {
    // Both sums overflow: the score is 1073741833, whose double is 19 past INT_MAX, and the coins
    // have room for only 5 more.
    MenuWorld w;
    endRun(w, INT_MAX / 2 + 10, INT_MAX - 5);
    w.menu().doCoinMagic();
    EXPECT_EQ(game::allcoins, INT_MAX);
    EXPECT_EQ(w.store().get("Coins"), INT_MAX);
    EXPECT_EQ(w.scoreDisplay().currentscore, INT_MAX);
    EXPECT_EQ(w.text("bonusCoinsScore"), std::to_string(INT_MAX));
}

TEST(CoinBonus, AReloadDuringTheVideoPaysNothingInTheNewScene) {
    MenuWorld w;
    endRun(w, 25, 125);
    w.menu().watchAd();
    // One frame passes with the video under way, so the load interrupts it partway.
    w.step(1);
    w.menu().LoadLevel1Button();
    w.run(4.0);
    EXPECT_EQ(game::allcoins, 125);
    // This asks for the button's own active flag, so the answer does not depend on whether its
    // parents are active in the new scene.
    EXPECT_TRUE(w.obj("doublecoinsButton").activeSelf());
}

struct RestartCase {
    const char* name;
    // The number the scripted random source hands to the restart.
    double draw;
    bool supported;
    bool videoShown;
};

class Restarts : public ::testing::TestWithParam<RestartCase> {};

// One restart in three shows a video first, when one is ready; otherwise the scene loads at once.
TEST_P(Restarts, ShowAVideoOnlyOnADrawOfOneWithAVideoReady) {
    const RestartCase& c = GetParam();
    MenuWorld w(c.supported ? testing_support::MenuWorldConfig{} : testing_support::withoutAds());
    endRun(w, 5, 5);
    // Counted after endRun, so its own scene load stays out of the comparison.
    const auto loads = w.scenesLoaded();
    // The draw is scripted before the click, because the click is what uses it.
    w.random().script({c.draw});
    w.click("restartbutton");
    // Game time stays stopped behind a video and resumes at once without one, even before the next
    // frame.
    EXPECT_EQ(w.time().timeScale(), c.videoShown ? 0.0f : 1.0f);
    EXPECT_EQ(w.ads().showing(), c.videoShown);
    w.step(1);
    EXPECT_EQ(w.scenesLoaded(), loads + (c.videoShown ? 0 : 1));
    if (!c.videoShown) return;
    // With the frame already stepped, this outlasts the video, whose end must trigger exactly one
    // load.
    w.run(3.2);
    EXPECT_EQ(w.scenesLoaded(), loads + 1);
    EXPECT_EQ(w.time().timeScale(), 1.0f);
}

// The last case repeats the winning draw with no ads, showing that the draw alone is not enough.
INSTANTIATE_TEST_SUITE_P(Draws, Restarts,
                         ::testing::Values(RestartCase{"One", 1, true, true},
                                           RestartCase{"Two", 2, true, false},
                                           RestartCase{"Three", 3, true, false},
                                           RestartCase{"OneNoVideo", 1, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class RestartVideoOutcomes : public ::testing::TestWithParam<ShowResult> {};

// Unlike the coin bonus, a restart must go ahead even when the video fails or is skipped, or the
// player would be left at the end panel.
TEST_P(RestartVideoOutcomes, EveryOutcomeReloads) {
    MenuWorld w(testing_support::videosEnd(GetParam()));
    endRun(w, 5, 5);
    const auto loads = w.scenesLoaded();
    // A draw of 1 selects the video branch, so each outcome really passes through the result
    // handler.
    w.random().script({1});
    w.menu().watchAd2();
    w.run(3.5);
    EXPECT_EQ(w.scenesLoaded(), loads + 1);
    EXPECT_TRUE(w.log().contains(LogLevel::Info, "watchAd2"));
    EXPECT_TRUE(w.log().contains(LogLevel::Info, "HandleShowResult"));
}

INSTANTIATE_TEST_SUITE_P(All, RestartVideoOutcomes,
                         ::testing::Values(ShowResult::Failed, ShowResult::Skipped, ShowResult::Finished));

}  // namespace
