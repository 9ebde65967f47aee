/*
 * Feeds scores, coin totals, waves and boosts to the achievement evaluators and checks what gets
 * reported. An evaluator returns how many reports it made in that call. The outcome shows in the
 * achvN keys of the store, which remember across restarts what was reported, and in the game
 * services client, whose results arrive in a later frame. Since a key that is already set
 * suppresses its report, the table-driven tests build a new ServicesWorld for each case.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "runner/achievements.hpp"
#include "runner/gpgs_ids.hpp"
#include "support/services_world.hpp"

using namespace hoofbeat;
using platform::GameServicesConfig;
using platform::LogLevel;
using testing_support::ServicesWorld;

namespace {

// Begins already signed in, so a test can evaluate at once instead of stepping a frame for a
// sign-in to finish.
GameServicesConfig signedIn() {
    return {.startSignedIn = true, .signInOutcome = platform::SignInOutcome::Success};
}

// The keys that hold 1, in number order.
std::vector<int> keysAtOne(platform::World& w) {
    // Only an exact 1 is listed; a key holding another value, such as 5, is left out although the
    // evaluators treat it as reported.
    std::vector<int> out;
    for (int n = 1; n <= 23; ++n)
        if (w.store().get("achv" + std::to_string(n)) == 1) out.push_back(n);
    return out;
}

// The achievement numbers in the order the client received their reports, read back from its
// debug lines once the completions have been delivered.
std::vector<int> reportOrder(ServicesWorld& s) {
    // Needs debug logging switched on before the evaluation, otherwise there are no progress lines
    // to read. The log is the outer loop, so the result follows arrival order and not table order;
    // dropping the four letters of "achv20" leaves 20.
    s.world().step();
    std::vector<int> out;
    for (const auto& line : s.world().log().lines())
        for (const AchievementRow& row : achievementRows())
            if (line.text == "game services: progress " + std::string(row.id) + " succeeded")
                out.push_back(std::stoi(std::string(row.key.substr(4))));
    return out;
}

// The arguments lie past the highest thresholds, and the run score of 0 adds the empty-run row to
// the coin rows. That makes 6 score, 9 end-of-run and 5 wave reports plus 3 single ones, 23 in
// total.
void everyGroupWithItsTriggersHolding(platform::World& w) {
    evaluateScoreAchievements(w, 20000);
    evaluateEndOfRunAchievements(w, 2000000, 0);
    evaluateWaveAchievements(w, 200);
    evaluatePumpkinAchievement(w);
    evaluateCoinDoublerAchievement(w);
    evaluateAllBoostsAchievement(w, true, 6.0f, 1);
}

}  // namespace

TEST(Achievements, TheTableHas23RowsWithDistinctIds) {
    const auto rows = achievementRows();
    ASSERT_EQ(rows.size(), 23u);
    std::set<std::string> ids;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].key, "achv" + std::to_string(i + 1));
        ids.insert(rows[i].id);
    }
    // The leaderboard's id joins the same set, so 24 distinct entries also prove that no
    // achievement shares it.
    ids.insert(GPGSIds::leaderboard_topscore);
    EXPECT_EQ(ids.size(), 24u);
    EXPECT_EQ(std::string(rows[19].id), GPGSIds::achievement_starving_artist);
}

TEST(Achievements, SignedOutNothingIsReportedAndNoKeyChanges) {
    ServicesWorld s;
    everyGroupWithItsTriggersHolding(s.world());
    for (const AchievementRow& row : achievementRows()) EXPECT_FALSE(s.world().store().hasKey(row.key));
    EXPECT_EQ(s.client().reportsMade(), 0);

    // Signed in later, the next evaluation of a group whose trigger still holds reports it.
    s.client().signIn(nullptr);
    // The sign-in completes in a later frame; without this step the evaluation would still count
    // as signed out. A score of 150 then passes only the threshold at 100.
    s.world().step();
    EXPECT_EQ(evaluateScoreAchievements(s.world(), 150), 1);
    EXPECT_EQ(keysAtOne(s.world()), std::vector<int>{1});
}

TEST(Achievements, AWorldWithoutTheClientCountsAsSignedOut) {
    testing_support::TestWorld w;
    EXPECT_EQ(evaluatePumpkinAchievement(w), 0);
    EXPECT_FALSE(w.store().hasKey("achv21"));
}

TEST(Achievements, ScoreThresholds) {
    struct Case {
        int score;
        std::vector<int> unlocked;
    };
    // Pairs such as 99 and 100 pin each tested threshold as inclusive, and a high score unlocks
    // every lower row in the same call.
    const Case cases[] = {
        {0, {}},
        {99, {}},
        {100, {1}},
        {299, {1}},
        {300, {1, 2}},
        {500, {1, 2, 3}},
        {799, {1, 2, 3}},
        {800, {1, 2, 3, 4}},
        {1000, {1, 2, 3, 4, 5}},
        {9999, {1, 2, 3, 4, 5}},
        {10000, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.score);
        ServicesWorld s(signedIn());
        EXPECT_EQ(evaluateScoreAchievements(s.world(), k.score), static_cast<int>(k.unlocked.size()));
        EXPECT_EQ(keysAtOne(s.world()), k.unlocked);
        for (int n : k.unlocked) EXPECT_TRUE(s.client().unlocked(achievementRows()[n - 1].id));
    }
}

TEST(Achievements, EndOfRunGroupInOrderWithTheEmptyRunLast) {
    struct Case {
        int coins;
        int score;
        std::vector<int> order;
    };
    // Row 20 depends on the score being 0, not on coins, and is reported after the coin rows:
    // 19999 coins with score 0 give 7, 8, 9, 20. One coin short of 1000000 leaves out row 14.
    const Case cases[] = {
        {999, 5, {}},
        {15000, 5, {7, 8, 9}},
        {19999, 0, {7, 8, 9, 20}},
        {0, 0, {20}},
        {1000000, 0, {7, 8, 9, 10, 11, 12, 13, 14, 20}},
        {999999, 1, {7, 8, 9, 10, 11, 12, 13}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.coins) + " coins, score " + std::to_string(k.score));
        ServicesWorld s(signedIn());
        s.client().setDebugLogging(true);
        EXPECT_EQ(evaluateEndOfRunAchievements(s.world(), k.coins, k.score),
                  static_cast<int>(k.order.size()));
        EXPECT_EQ(reportOrder(s), k.order);
    }
}

TEST(Achievements, WaveThresholds) {
    struct Case {
        int wave;
        std::vector<int> unlocked;
    };
    const Case cases[] = {
        {1, {}}, {4, {}}, {5, {15}}, {10, {15, 16}}, {49, {15, 16, 17}}, {100, {15, 16, 17, 18, 19}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.wave);
        ServicesWorld s(signedIn());
        evaluateWaveAchievements(s.world(), k.wave);
        EXPECT_EQ(keysAtOne(s.world()), k.unlocked);
    }
}

TEST(Achievements, SingleRows) {
    ServicesWorld s(signedIn());
    platform::World& w = s.world();
    EXPECT_EQ(evaluatePumpkinAchievement(w), 1);
    EXPECT_EQ(evaluateCoinDoublerAchievement(w), 1);
    struct Boosts {
        bool triple;
        float extraTime;
        int extraHeart;
    };
    // One boost missing: nothing.
    for (const Boosts& b : {Boosts{false, 6.0f, 1}, Boosts{true, 0.0f, 1}, Boosts{true, 6.0f, 0}})
        EXPECT_EQ(evaluateAllBoostsAchievement(w, b.triple, b.extraTime, b.extraHeart), 0);
    EXPECT_EQ(keysAtOne(w), (std::vector<int>{21, 22}));
    EXPECT_EQ(evaluateAllBoostsAchievement(w, true, 6.0f, 1), 1);
    EXPECT_EQ(keysAtOne(w), (std::vector<int>{21, 22, 23}));
}

TEST(Achievements, EachIsReportedOncePerInstallationAcrossRestarts) {
    ServicesWorld s(signedIn());
    everyGroupWithItsTriggersHolding(s.world());
    EXPECT_EQ(s.client().reportsMade(), 23);
    EXPECT_EQ(achievementsUnlocked(s.world()), 23);
    // Saving at each key is what lets the reopened world below find all 23 without a closing save.
    EXPECT_FALSE(s.world().store().hasUnsavedChanges());  // each key saved as it was set

    // A restart (nothing saved at the end, as after a crash) keeps every key and reports none again.
    s.reopen(signedIn());
    EXPECT_EQ(achievementsUnlocked(s.world()), 23);
    everyGroupWithItsTriggersHolding(s.world());
    // The reopened client counts from zero, so this covers only the reports made after the
    // restart.
    EXPECT_EQ(s.client().reportsMade(), 0);
}

TEST(Achievements, AKeyAlreadyAtOneIsNotReportedEvenIfTheServiceNeverHadIt) {
    ServicesWorld s(signedIn());
    s.world().store().set("achv1", 1);
    s.world().store().set("achv2", 5);  // any value but 0 counts as reported
    // A score of 500 meets rows 1, 2 and 3, but the first two keys are not 0, so the single report
    // is row 3. The 5 in achv2 is left as it was.
    EXPECT_EQ(evaluateScoreAchievements(s.world(), 500), 1);
    EXPECT_FALSE(s.client().unlocked(GPGSIds::achievement_money_grows_on_spirit_trees));
    EXPECT_TRUE(s.client().unlocked(GPGSIds::achievement_young_blood));
    EXPECT_EQ(s.world().store().get("achv2"), 5);
}

TEST(Achievements, AFailedReportIsNotRetried) {
    ServicesWorld s(signedIn());
    s.world().store().database().exec("DROP TABLE profile_achievements");  // every report now fails
    s.client().setDebugLogging(true);
    // The return value counts reports sent, not reports that succeeded, and the key is set without
    // waiting for the outcome. That is why the second call below returns 0.
    EXPECT_EQ(evaluatePumpkinAchievement(s.world()), 1);
    s.world().step();
    EXPECT_TRUE(
        s.world().log().contains(LogLevel::Debug, "progress hoofbeat.achievement.pumpkin_pie failed"));
    EXPECT_EQ(s.world().store().get("achv21"), 1);
    EXPECT_EQ(evaluatePumpkinAchievement(s.world()), 0);
}
