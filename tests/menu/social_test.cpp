// Game-services sign-in from the menu, the sign-in control, and the leaderboard and achievements
// buttons.
#include <gtest/gtest.h>

#include "runner/gpgs_ids.hpp"
#include "support/menu_world.hpp"

namespace {

using platform::SignInOutcome;
using testing_support::MenuWorld;
using testing_support::signInEnds;

testing_support::MenuWorldConfig signedIn() { return testing_support::startSignedIn(); }

// The wish has to be saved before the load, because the menu takes the state of its sign-in toggle
// from the store as the scene loads. A test passes 1 to start with the wish on, 0 with it off.
void loadWithSocial(MenuWorld& w, int social) {
    w.store().set("Social", social);
    w.store().save();
    w.load();
}

TEST(Social, AlreadySignedInTheSetUpStartsNothing) {
    MenuWorld w(signedIn());
    loadWithSocial(w, 1);
    // The wish is on but the account is signed in already, so the load leaves the client
    // untouched.
    EXPECT_FALSE(w.client().configured());
    EXPECT_FALSE(w.client().active());
    EXPECT_TRUE(w.toggleOn("logintoggle"));
}

class SignInEndings : public ::testing::TestWithParam<SignInOutcome> {};

// Whatever the outcome, the wish stays on so that the next load tries again; it is not saved.
TEST_P(SignInEndings, LeaveTheWishOnWithoutSaving) {
    MenuWorld w(signInEnds(GetParam()));
    loadWithSocial(w, 0);
    w.click("loginbutton");      // on: saved 1, sign-in starts
    w.store().set("Social", 0);  // so that the callback's write shows
    // Saving clears the unsaved mark too, so the 1 and the mark found after the two steps can only
    // come from the callback.
    w.store().save();
    w.step(2);
    EXPECT_EQ(w.store().get("Social"), 1);
    EXPECT_TRUE(w.store().hasUnsavedChanges());
    EXPECT_TRUE(w.toggleOn("logintoggle"));
    // The wish ends up on in all three cases; only success signs the player in.
    EXPECT_EQ(w.client().isSignedIn(), GetParam() == SignInOutcome::Success);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, SignInEndings,
                         ::testing::Values(SignInOutcome::Success, SignInOutcome::Failure,
                                           SignInOutcome::Cancelled));

TEST(Social, APressWhileOnSwitchesOffAndSignsNobodyOut) {
    MenuWorld w(signedIn());
    loadWithSocial(w, 1);
    w.click("loginbutton");
    EXPECT_FALSE(w.toggleOn("logintoggle"));
    EXPECT_EQ(w.store().get("Social"), 0);
    // Unlike the callback's write, a press on the control is saved at once.
    EXPECT_FALSE(w.store().hasUnsavedChanges());
    EXPECT_FALSE(w.client().configured());
    EXPECT_TRUE(w.client().isSignedIn());
    // The next load starts no sign-in.
    w.client().signOut();
    // The account was signed out just before, so a sign-in found after these steps could only have
    // been started by the load.
    w.load();
    w.step(3);
    EXPECT_FALSE(w.client().isSignedIn());
    EXPECT_FALSE(w.toggleOn("logintoggle"));
}

TEST(Social, APressWhileOffSwitchesOnSavesAndSignsIn) {
    MenuWorld w;
    loadWithSocial(w, 0);
    // Idle frames first: with the wish off the load must not have started a sign-in, or the press
    // below would prove nothing.
    w.step(3);
    ASSERT_FALSE(w.client().isSignedIn());
    w.click("loginbutton");
    EXPECT_TRUE(w.toggleOn("logintoggle"));
    EXPECT_EQ(w.store().get("Social"), 1);
    EXPECT_FALSE(w.store().hasUnsavedChanges());
    w.step(2);
    EXPECT_TRUE(w.client().isSignedIn());
}

TEST(Social, TheLeaderboardSignsInFirstAndOpensOnTheNextPress) {
    MenuWorld w;
    loadWithSocial(w, 0);
    // Signed out, this press only starts the sign-in, whose callback turns the wish on without
    // saving it.
    w.menu().showLeaderboards();
    EXPECT_EQ(w.client().leaderboardScreensShown(), 0);
    w.step(2);
    ASSERT_TRUE(w.client().isSignedIn());
    EXPECT_EQ(w.store().get("Social"), 1);
    EXPECT_TRUE(w.store().hasUnsavedChanges());
    EXPECT_TRUE(w.toggleOn("logintoggle"));

    // Signed in now, so the screen is counted within the call, with no step needed.
    w.menu().showLeaderboards();
    EXPECT_EQ(w.client().leaderboardScreensShown(), 1);
    EXPECT_EQ(w.client().lastLeaderboardShown(), hoofbeat::GPGSIds::leaderboard_topscore);
}

TEST(Social, TheAchievementsButtonWorksTheSameWay) {
    MenuWorld w;
    loadWithSocial(w, 0);
    w.menu().showAchievements();
    EXPECT_EQ(w.client().achievementsScreensShown(), 0);
    w.step(2);
    w.menu().showAchievements();
    EXPECT_EQ(w.client().achievementsScreensShown(), 1);
}

TEST(Social, ASignInThatFailsOpensNoScreen) {
    MenuWorld w(signInEnds(SignInOutcome::Failure));
    loadWithSocial(w, 0);
    // Both buttons are pressed in each round and the two steps let the attempt end, so a failure
    // must neither open the screen late nor let a later press through.
    for (int i = 0; i < 3; ++i) {
        w.menu().showLeaderboards();
        w.menu().showAchievements();
        w.step(2);
    }
    EXPECT_EQ(w.client().leaderboardScreensShown(), 0);
    EXPECT_EQ(w.client().achievementsScreensShown(), 0);
}

}  // namespace
