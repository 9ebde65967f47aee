// The contact rules: obstacles, crashes and the crash grace, the end of a run with what it saves
// and reports, the pickups, the power lamp and the new wave.
#include <gtest/gtest.h>

#include <limits>

#include <sqlite3.h>

#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "presentation/scroll.hpp"
#include "run/class_wide_state.hpp"
#include "runner/gpgs_ids.hpp"
#include "support/runner_world.hpp"
#include "track/mover.hpp"
#include "track/spawner.hpp"

namespace {

using hoofbeat::game;
using testing_support::RunnerWorld;

// Every test starts 1.2 s into a loaded scene. The reset in TearDown matters because values such
// as game::ended and game::allcoins are static and would carry over into the next test in the
// process.
class Contacts : public testing::Test {
protected:
    void SetUp() override {
        w.load();
        w.seconds(1.2);
    }
    void TearDown() override { hoofbeat::resetClassWideState(); }
    // A sign-in finishes in a later frame.
    void signIn() {
        w.services.signIn(nullptr);
        w.steps(1);
        // A fatal assertion in a helper leaves only the helper, so after a failed sign-in the
        // calling test still runs on.
        ASSERT_TRUE(w.services.isSignedIn());
    }
    RunnerWorld w;
};

TEST_F(Contacts, TwoLivesCrashGraceThenTheNextHitEndsTheRun) {
    platform::Object& first = w.take("barrel");
    w.touch(first);
    EXPECT_EQ(w.run().lives, 1);
    EXPECT_EQ(w.hearts(), 1);
    EXPECT_EQ(w.banner(), "CRASH !");
    EXPECT_TRUE(w.runner().ghostmode);
    // The runner is drawn partly transparent for as long as the crash grace lasts.
    EXPECT_FLOAT_EQ(w.runner().colour().a, 0.6f);
    EXPECT_FALSE(w.onTrack(first));

    platform::Object& during = w.take("cactus");
    w.touch(during);  // within the grace: no effect, it stays
    EXPECT_TRUE(w.onTrack(during));
    EXPECT_EQ(w.run().lives, 1);

    // Long enough for the grace to run out; a hit before that would be ignored like the cactus and
    // the run would not end.
    w.seconds(1.04);
    EXPECT_FALSE(w.runner().ghostmode);
    platform::Object& last = w.take("trunk");
    w.touch(last);
    EXPECT_TRUE(game::ended);
    EXPECT_TRUE(w.onTrack(last));  // the obstacle that ends a run stays
    EXPECT_EQ(w.hearts(), 0);
    EXPECT_TRUE(w.obj("Panel").activeSelf());
    EXPECT_TRUE(hoofbeat::scroll::ended);
    platform::Object& after = w.take("gold");
    w.touch(after);  // every contact is ignored now
    EXPECT_EQ(w.score(), 0);
}

TEST_F(Contacts, ThreeLivesTakeThreeHitsAndTheIconsStepDown) {
    // The third life and its icon are set separately, since writing the lives field does not by
    // itself show a heart.
    w.run().lives = 3;
    w.obj("heart3").setActive(true);
    std::vector<int> icons;
    for (int hit = 0; hit < 3; ++hit) {
        w.touch(w.take("barrel"));
        icons.push_back(w.hearts());
        // Waits out the grace after each hit, otherwise the next barrel would cost no life and the
        // icons would not step 2, 1, 0.
        w.seconds(1.04);
    }
    EXPECT_EQ(icons, (std::vector<int>{2, 1, 0}));
    EXPECT_TRUE(game::ended);
}

TEST_F(Contacts, TheFirePowerSmashesObstaclesAlsoWhileGhostly) {
    w.runner().FireChakra();
    // With both states on, the fire power takes precedence: the barrel is removed instead of being
    // passed through, and no life is lost.
    w.runner().ghostmode = true;
    platform::Object& barrel = w.take("barrel");
    w.touch(barrel);
    EXPECT_FALSE(w.onTrack(barrel));
    EXPECT_EQ(w.run().lives, 2);
    EXPECT_TRUE(w.fx("boomParticles").isPlaying());
}

// One finished run: the state before it, the score it ends with, and what the store and labels
// must hold afterwards.
struct EndCase {
    const char* name;
    bool signedIn;
    int topBefore, score, coinsBefore;
    int topAfter;
    const char* newTopText;
    std::vector<const char*> unlocked;  // keys at 1 afterwards
};

class EndOfRun : public Contacts, public testing::WithParamInterface<EndCase> {};

TEST_P(EndOfRun, BanksReportsAndSaves) {
    const EndCase& c = GetParam();
    if (c.signedIn) signIn();
    // The scene is already loaded, so the coin balance is set in the static that the run adds to;
    // changing only the stored key would come too late.
    w.store().set("Score", c.topBefore);
    game::allcoins = c.coinsBefore;
    w.setScore(c.score);
    // With one life left, a single barrel ends the run.
    w.run().lives = 1;
    w.touch(w.take("barrel"));
    ASSERT_TRUE(game::ended);
    EXPECT_EQ(w.label("score"), std::to_string(c.score));
    // The label shows the top score from before this run, even when the run has just beaten it.
    EXPECT_EQ(w.label("maxscore"), std::to_string(c.topBefore));
    EXPECT_TRUE(w.obj("newtopscore").activeSelf());
    EXPECT_EQ(w.label("newtopscore"), c.newTopText);
    EXPECT_EQ(w.store().get("Score"), c.topAfter);
    EXPECT_EQ(w.store().get("Coins"), c.coinsBefore + c.score);
    EXPECT_EQ(game::allcoins, c.coinsBefore + c.score);
    // The sum equals the number of expected keys only if no other key was set, so an extra unlock
    // fails here although the loop below checks just the listed ones.
    int keys = 0;
    for (int i = 1; i <= 23; ++i) keys += w.store().get("achv" + std::to_string(i));
    EXPECT_EQ(keys, static_cast<int>(c.unlocked.size()));
    for (const char* key : c.unlocked) EXPECT_EQ(w.store().get(key), 1) << key;
    w.seconds(0.1);  // completions arrive in a later frame
    // The score goes to the leaderboard whenever the player is signed in, also when it is no new
    // top score, as with 50 against 100.
    EXPECT_EQ(w.services.bestScore(hoofbeat::GPGSIds::leaderboard_topscore).has_value(), c.signedIn);
}

// A new top score skips the coin totals: 20000 + 50 coins unlock nothing, while 9990 + 50 = 10040
// without a new top unlock three rows. A score of 0 against a top of 0 is not a new top, so the
// empty run gets its achievement. Signed out, the same 10040 leave every key unset.
INSTANTIATE_TEST_SUITE_P(
    Runs, EndOfRun,
    testing::Values(EndCase{"newTopScoreEvaluatesNoCoinTotals", true, 10, 50, 20000, 50, "scene text", {}},
                    EndCase{"coinTotalsInOrder", true, 100, 50, 9990, 100, "", {"achv7", "achv8", "achv9"}},
                    EndCase{"emptyRun", true, 0, 0, 0, 0, "", {"achv20"}},
                    EndCase{"signedOutReportsNothing", false, 100, 50, 9990, 100, "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Contacts, EachAchievementIsReportedOncePerInstallation) {
    signIn();
    w.setScore(99);
    w.touch(w.take("gold"));
    EXPECT_EQ(w.store().get("achv1"), 1);
    // The count rises as soon as a report is made, so it can be compared at once; the unlock
    // itself is visible only after the later frames below.
    const int reports = w.services.reportsMade();
    w.touch(w.take("gold"));
    EXPECT_EQ(w.services.reportsMade(), reports);
    w.seconds(0.1);
    EXPECT_TRUE(w.services.unlocked(hoofbeat::GPGSIds::achievement_money_grows_on_spirit_trees));
}

TEST_F(Contacts, ScoreAchievementsComeOnlyWithCoins) {
    signIn();
    w.setScore(98);
    // A diamond adds 5, so 98 becomes 103 and passes 100 without an evaluation. The coin that
    // follows evaluates at 104 and reports the row.
    w.touch(w.take("diamond"));
    EXPECT_EQ(w.score(), 103);
    EXPECT_EQ(w.store().get("achv1"), 0);
    w.touch(w.take("gold"));
    EXPECT_EQ(w.store().get("achv1"), 1);
}

TEST_F(Contacts, TheCoinTotalSaturatesAtTheLargest32BitValue) {
    // Adding the run's 50 to a balance 10 below the limit would overflow a signed int; the total
    // must stop at the limit in memory and in the store alike.
    game::allcoins = std::numeric_limits<int>::max() - 10;
    w.setScore(50);
    w.run().lives = 1;
    w.touch(w.take("barrel"));
    EXPECT_EQ(game::allcoins, std::numeric_limits<int>::max());
    EXPECT_EQ(w.store().get("Coins"), std::numeric_limits<int>::max());
}

// A kill between two saves would keep the run's coins and drop its new top score.
TEST_F(Contacts, ARunsCoinsAndItsNewTopScoreAreSavedInOneTransaction) {
    int commits = 0;
    sqlite3* db = w.store().database().handle();
    // Installed after loading, so only commits caused by the end of the run are counted. The hook
    // returns 0 because any other value makes SQLite turn the commit into a rollback.
    sqlite3_commit_hook(
        db,
        [](void* count) {
            ++*static_cast<int*>(count);
            return 0;
        },
        &commits);
    w.setScore(40);
    w.run().lives = 1;
    w.touch(w.take("barrel"));
    // Removed before anything else can commit, since the hook holds a pointer to a local variable
    // of this test.
    sqlite3_commit_hook(db, nullptr, nullptr);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(w.store().get("Coins"), 40);
    EXPECT_EQ(w.store().get("Score"), 40);
    EXPECT_FALSE(w.store().hasUnsavedChanges());
}

TEST_F(Contacts, AScoreAndAWaveLengthAtTheLargestValueStayThere) {
    w.setScore(std::numeric_limits<int>::max() - 1);
    w.touch(w.take("diamond"));
    EXPECT_EQ(w.score(), std::numeric_limits<int>::max());
    // Waves grow by 30%: one more from near the top stops at the top instead of wrapping.
    w.run().levelsize = std::numeric_limits<int>::max() / 2;
    w.run().lamp2ready = true;
    w.touch(w.take("lamp2"));
    EXPECT_EQ(w.run().levelsize,
              std::numeric_limits<int>::max() / 2 + int(float(std::numeric_limits<int>::max() / 2) * 0.3f));
    // Taking the lamp clears the flag, so it is raised again each time. The length goes from about
    // 1.40 to 1.81 thousand million, and the third lamp would pass the limit of about 2.15, so
    // that one is capped.
    w.run().lamp2ready = true;
    w.touch(w.take("lamp2"));
    w.run().lamp2ready = true;
    w.touch(w.take("lamp2"));
    EXPECT_EQ(w.run().levelsize, std::numeric_limits<int>::max());
}

TEST_F(Contacts, CoinsAreWorthTwoDuringTheDarkPower) {
    // The doubling applies to coins alone: gold gives 2 instead of 1, while a diamond still gives
    // 5, hence 2 and then 7.
    w.runner().DarkChakra();
    w.touch(w.take("gold"));
    EXPECT_EQ(w.score(), 2);
    w.touch(w.take("diamond"));
    EXPECT_EQ(w.score(), 7);
}

struct DueCase {
    const char* name;
    const char* kind;
    int before;
    bool arrowMoves;
};

class WaveLampDue : public Contacts, public testing::WithParamInterface<DueCase> {};

// The first wave is 33 long. A coin takes 32 to exactly 33 and a diamond takes 30 to 35, so the
// lamp must come due on reaching or jumping over the threshold. The arrow icon moves only when a
// coin did it.
TEST_P(WaveLampDue, AtTheThreshold) {
    const platform::Vec3 arrow = w.obj("arrowicon").transform().localPosition;
    w.setScore(GetParam().before);
    w.touch(w.take(GetParam().kind));
    EXPECT_TRUE(w.run().lamp2ready);
    EXPECT_TRUE(w.obj("lamppickup").activeSelf());
    const platform::Vec3 now = w.obj("arrowicon").transform().localPosition;
    if (GetParam().arrowMoves)
        EXPECT_FLOAT_EQ(now.y, 6.5f);
    else
        EXPECT_EQ(now, arrow);
}

INSTANTIATE_TEST_SUITE_P(CoinAndDiamond, WaveLampDue,
                         testing::Values(DueCase{"coinAt32", "gold", 32, true},
                                         DueCase{"diamondAt30", "diamond", 30, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Score before and after touching one bad coin, under one kind of protection or none.
struct BadCase {
    const char* name;
    int before, after;
    int protection;  // 0 none, 1 ghost power, 2 crash grace, 3 fire power
};

class BadCoin : public Contacts, public testing::WithParamInterface<BadCase> {};

TEST_P(BadCoin, CostsTwoDownToZeroUnlessProtected) {
    const BadCase& c = GetParam();
    game::sfxON = true;
    if (c.protection == 1) w.runner().GhostChakra();
    if (c.protection == 2) w.runner().ghostmode = true;
    if (c.protection == 3) w.runner().FireChakra();
    // Cleared after the power has started, so that the count below holds only sounds made by the
    // contact.
    w.audio.clearOneShots();
    w.setScore(c.before);
    platform::Object& bad = w.take("badgold");
    w.touch(bad);
    EXPECT_FALSE(w.onTrack(bad));
    EXPECT_EQ(w.score(), c.after);
    // A protected runner still removes the bad coin, but loses no score and hears no penalty
    // sound.
    EXPECT_EQ(w.audio.oneShotCount(), c.protection ? 0u : 1u);
    game::sfxON = false;
}

// The cost of 2 stops at zero: 5 becomes 3, but 1 becomes 0 and not -1.
INSTANTIATE_TEST_SUITE_P(Penalty, BadCoin,
                         testing::Values(BadCase{"five", 5, 3, 0}, BadCase{"one", 1, 0, 0},
                                         BadCase{"zero", 0, 0, 0}, BadCase{"ghostPower", 5, 5, 1},
                                         BadCase{"crashGrace", 5, 5, 2}, BadCase{"firePower", 5, 5, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Contacts, HeartsAddALifeUpToFullLives) {
    w.run().lives = 1;
    w.touch(w.take("health"));
    EXPECT_EQ(w.banner(), "EXTRA LIFE!");
    EXPECT_EQ(w.run().lives, 2);
    EXPECT_EQ(w.hearts(), 2);
    // Two lives are full here, so the second heart changes only the banner.
    w.touch(w.take("health"));
    EXPECT_EQ(w.banner(), "MAX LIFE!");
    EXPECT_EQ(w.run().lives, 2);
}

TEST_F(Contacts, ThePumpkinShowsThreeIconsAndTheNextCrashOne) {
    w.run().lives = 1;
    w.touch(w.take("pumpkin"));
    EXPECT_EQ(w.banner(), "MAXXX LIFE!");
    EXPECT_EQ(w.run().lives, 2);
    // The icons run ahead of the lives: three are shown for two lives. The next crash sets them
    // from the lives again, so they drop from 3 to 1.
    EXPECT_EQ(w.hearts(), 3);
    w.touch(w.take("barrel"));
    EXPECT_EQ(w.hearts(), 1);
}

TEST_F(Contacts, ASecondLampReplacesTheStoredPowerAndItsImage) {
    // Fixes the random draw before the contact that uses it; 1 yields the dark power and, further
    // down, 4 yields the fire power.
    w.random().script({1});
    w.touch(w.take("lamp"));
    EXPECT_EQ(w.run().currentChakra, hoofbeat::Power::Dark);
    EXPECT_EQ(w.banner(), "X2 CHAKRA !");
    EXPECT_TRUE(w.obj("chakra2button").activeSelf());
    EXPECT_TRUE(w.obj("tap2").activeSelf());
    EXPECT_EQ(w.obj("chakra2button").get<platform::Image>()->sprite, w.run().chakraTex4);
    w.random().script({4});
    w.touch(w.take("lamp"));
    EXPECT_EQ(w.run().currentChakra, hoofbeat::Power::Fire);
    EXPECT_EQ(w.obj("chakra2button").get<platform::Image>()->sprite, w.run().chakraTex5);
    w.seconds(1);  // the appearance tween's end addresses the runner's object: the button stays
    EXPECT_TRUE(w.obj("chakra2button").activeSelf());
}

TEST_F(Contacts, TheWaveLampStartsTheNextWaveAndTheNextTheme) {
    // Fixes the starting theme, so the four lamps must step through the whole cycle and end on it
    // again.
    w.run().setbackgroundDuneDay();
    w.setScore(40);
    w.run().lamp2ready = true;
    std::vector<std::string> themes;
    for (int wave = 0; wave < 4; ++wave) {
        w.touch(w.take("lamp2"));
        themes.emplace_back(hoofbeat::text(w.run().backgroundname));
        if (wave == 0) {
            EXPECT_EQ(w.run().level, 2);
            EXPECT_EQ(w.banner(), "WAVE 2");
            // 30% of 33 is 9.9, cut to 9, so the second wave is 42 long.
            EXPECT_EQ(w.run().levelsize, 42);
            // The switch point is the score before the lamp's own point is added: 40 is stored,
            // then the score becomes 41.
            EXPECT_EQ(w.run().scoreSwitchAt, 40);
            EXPECT_EQ(w.score(), 41);
            EXPECT_FALSE(w.run().lamp2ready);
            EXPECT_FLOAT_EQ(hoofbeat::mover::movingspeed, 0.92f);
            EXPECT_FLOAT_EQ(w.obj("arrowicon").transform().localPosition.y, 1.25f);
            EXPECT_FALSE(w.fx("starrain").loop);
        }
    }
    EXPECT_EQ(themes, (std::vector<std::string>{"dunenight", "waterday", "dark", "duneday"}));
}

TEST_F(Contacts, OtherObjectsAndPausedContactsChangeNothing) {
    platform::Object& ufo = w.take("ufo");
    w.touch(ufo);
    EXPECT_TRUE(w.onTrack(ufo));
    // Pausing must block contacts as well: the coin gives no score and stays on the track for
    // later.
    game::paused = true;
    platform::Object& coin = w.take("gold");
    w.touch(coin);
    EXPECT_EQ(w.score(), 0);
    EXPECT_TRUE(w.onTrack(coin));
}

TEST_F(Contacts, TheRunnerTouchesThroughThePhysicsStep) {
    platform::Object& coin = w.take("gold");
    // With its mover off, the coin stays where it is placed on the runner. No touch is called
    // here, so the pickup has to come from the physics step finding the overlap.
    coin.get<hoofbeat::mover>()->setEnabled(false);
    coin.transform().setPosition(w.obj("horse").transform().position());
    w.steps(2);
    EXPECT_EQ(w.score(), 1);
    EXPECT_FALSE(w.onTrack(coin));
}

}  // namespace
