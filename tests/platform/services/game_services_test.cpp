/*
 * Drives the GameServices client through sign-in, progress reports, score reports and screen
 * requests, stepping a world frame by frame because completions run in a later frame, not inside
 * the call. A completion's result is therefore checked only after step(), while kept progress and
 * scores can be read straight after the report. ServicesWorld ties a world and client to a store
 * file, and its reopen() plays the part of a restart on that same file. Journal records which
 * completion ran, with what answer and in which frame, so order and timing can be compared as
 * plain strings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/store/database.hpp"
#include "support/services_world.hpp"
#include "support/test_world.hpp"

using namespace platform;
using testing_support::ServicesWorld;
using testing_support::TestWorld;

namespace {

// Collects completions as "name:flag@frame".
struct Journal {
    std::vector<std::string> lines;
    // Must be set before a noted completion runs, because the frame number is read through it.
    TestWorld* world = nullptr;
    // The returned closure holds this Journal's address, so the Journal must stay in place until
    // the completion has run. The frame is read when the completion runs, not when note() is
    // called: a success in frame 5 gives "signin:1@5".
    GameServices::Done note(std::string name) {
        return [this, name](bool ok) {
            lines.push_back(name + ":" + (ok ? "1" : "0") + "@" + std::to_string(world->time().frameCount()));
        };
    }
};

GameServicesConfig signedIn() { return {.startSignedIn = true}; }

}  // namespace

TEST(GameServices, CompletionsComeInALaterFrameInCallOrder) {
    ServicesWorld s(signedIn());
    Journal j;
    j.world = &s.world();
    s.world().step();
    GameServices& c = s.client();
    c.signIn(j.note("signin"));
    c.reportProgress("a", 100.0, j.note("progress"));
    c.reportScore("board", 12, j.note("score"));
    // Lower than the 100 already reported, yet still answered with true; a lower value is accepted
    // without replacing the higher one.
    c.reportProgress("a", 50.0, j.note("refused-later"));
    // Signing out here shows that a report's answer is settled when it is made: the reports above
    // still complete with 1 although they complete after the sign-out, and only the one below gets
    // 0.
    c.signOut();
    c.reportScore("board", 13, j.note("signedout"));
    EXPECT_TRUE(j.lines.empty());  // nothing inside the calls

    // A call made inside a completion is answered one frame later again.
    c.signIn([&](bool) { c.reportScore("board", 1, j.note("nested")); });
    // Taken before the step, so the first batch is due in frame + 1 and the nested report in frame
    // + 2.
    const auto frame = s.world().time().frameCount();
    s.world().step();
    const std::string at = "@" + std::to_string(frame + 1);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"signin:1" + at, "progress:1" + at, "score:1" + at,
                                                 "refused-later:1" + at, "signedout:0" + at}));
    s.world().step();
    // Five lines from the first batch plus the nested one. The second sign-in writes no line of
    // its own.
    ASSERT_EQ(j.lines.size(), 6u);
    EXPECT_EQ(j.lines.back(), "nested:1@" + std::to_string(frame + 2));
}

TEST(GameServices, SignInOutcomes) {
    struct Case {
        bool startSignedIn;
        SignInOutcome outcome;
        bool success;
    };
    const Case cases[] = {
        {false, SignInOutcome::Success, true},
        {false, SignInOutcome::Failure, false},
        {false, SignInOutcome::Cancelled, false},
        // Already signed in: a sign-in just confirms it.
        {true, SignInOutcome::Failure, true},
        {true, SignInOutcome::Cancelled, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(toString(k.outcome)) + (k.startSignedIn ? " signed in" : " signed out"));
        ServicesWorld s({.startSignedIn = k.startSignedIn, .signInOutcome = k.outcome});
        int calls = 0;
        // Starts as the opposite of the expected answer, so a completion that never runs fails the
        // check below.
        bool result = !k.success;
        s.client().signIn([&](bool ok) {
            ++calls;
            result = ok;
            // The state is the new one by the time the completion runs.
            EXPECT_EQ(s.client().isSignedIn(), ok);
        });
        EXPECT_EQ(s.client().isSignedIn(), k.startSignedIn);  // still pending
        // One frame would be enough for the answer; the extra two would expose a completion that
        // runs twice.
        s.world().step(3);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(result, k.success);
        EXPECT_EQ(s.client().isSignedIn(), k.success);
    }
}

TEST(GameServices, OutcomeNamesRoundTrip) {
    for (SignInOutcome o : {SignInOutcome::Success, SignInOutcome::Failure, SignInOutcome::Cancelled})
        EXPECT_EQ(parseSignInOutcome(toString(o)), o);
    // Parsing is case-sensitive, so the enumerator's own spelling is not a valid name.
    EXPECT_EQ(parseSignInOutcome("Success"), std::nullopt);
    EXPECT_EQ(parseSignInOutcome(""), std::nullopt);
}

TEST(GameServices, ACompletionForAnUnloadedSceneIsDroppedButTheSignInEnds) {
    ServicesWorld s;
    TestWorld& w = s.world();
    Component* owner = nullptr;
    // Runs on each load of the scene, so owner is overwritten by the reload. The posted call reads
    // owner by reference at the top of the frame, while it still points to the first scene's
    // component.
    w.registerScene("a", [&](World& world) { owner = &world.createObject("menu").add<Component>(); });
    w.loadScene("a");
    w.step();
    int calls = 0;
    // The sign-in starts at the top of the frame that then unloads the scene, so its owned
    // completion is still waiting when the owner goes.
    w.post([&] { s.client().signIn([&](bool) { ++calls; }, owner); });
    // Loading the same scene again unloads the current one, and the component that owns the
    // completion goes with it.
    w.loadScene("a");
    w.step(3);
    EXPECT_EQ(calls, 0);
    // The owner governs only the completion; the sign-in itself still takes effect.
    EXPECT_TRUE(s.client().isSignedIn());
}

TEST(GameServices, ReportsAreRefusedWhileSignedOut) {
    ServicesWorld s;
    std::vector<bool> results;
    auto note = [&](bool ok) { results.push_back(ok); };
    s.client().reportProgress("a", 100.0, note);
    s.client().reportScore("board", 5, note);
    s.world().step();
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
    // An id with no kept progress reads as 0.0, while a board with no score reads as nullopt, so a
    // real score of 0 stays distinguishable.
    EXPECT_EQ(s.client().progress("a"), 0.0);
    EXPECT_EQ(s.client().bestScore("board"), std::nullopt);
    EXPECT_EQ(s.client().reportsMade(), 0);
}

TEST(GameServices, ProgressOnlyRisesAndScoresKeepTheBest) {
    ServicesWorld s(signedIn());
    GameServices& c = s.client();
    struct Step {
        double percent;
        bool accepted;
        double kept;
    };
    // 40 is kept, 25 and -5 are accepted but leave it at 40, NaN is refused, 99.99 raises it, and
    // 250 is accepted but kept as 100.
    const Step steps[] = {{40.0, true, 40.0},          {25.0, true, 40.0},   {-5.0, true, 40.0},
                          {std::nan(""), false, 40.0}, {99.99, true, 99.99}, {250.0, true, 100.0}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.percent);
        bool result = !st.accepted;
        c.reportProgress("hoofbeat.achievement.x", st.percent, [&](bool ok) { result = ok; });
        s.world().step();
        EXPECT_EQ(result, st.accepted);
        EXPECT_NEAR(c.progress("hoofbeat.achievement.x"), st.kept, 1e-9);
    }
    EXPECT_TRUE(c.unlocked("hoofbeat.achievement.x"));
    EXPECT_FALSE(c.unlocked("hoofbeat.achievement.y"));

    const std::int64_t big = std::int64_t{1} << 40;  // past 32 bits
    // The best score sits third of four, so keeping the first or the last one would fail.
    // Truncated to 32 bits, big would become 0 and lose to 10.
    for (std::int64_t score : {std::int64_t{10}, std::int64_t{3}, big, std::int64_t{7}})
        c.reportScore("board", score, nullptr);
    EXPECT_EQ(c.bestScore("board"), big);
    EXPECT_EQ(c.bestScore("other"), std::nullopt);

    bool emptyId = true;
    c.reportProgress("", 100.0, [&](bool ok) { emptyId = ok; });
    // Completions run in call order, so the first one overwrites the initial true and this one can
    // only turn it back on. The flag ends false only if neither report was accepted.
    c.reportScore("", 1, [&](bool ok) { emptyId = emptyId || ok; });
    s.world().step();
    EXPECT_FALSE(emptyId);
}

TEST(GameServices, TheProfileSurvivesARestartAndTheSignInIsChosenAnew) {
    ServicesWorld s(signedIn());
    s.client().reportProgress("hoofbeat.achievement.x", 100.0, nullptr);
    s.client().reportProgress("hoofbeat.achievement.y", 30.0, nullptr);
    s.client().reportScore("board", 321, nullptr);
    s.reopen();  // no save of the settings: the profile is written with each report
    // Signed in before the restart but not after it: the state comes from the configuration given
    // to reopen(), not from the file.
    EXPECT_FALSE(s.client().isSignedIn());
    EXPECT_TRUE(s.client().unlocked("hoofbeat.achievement.x"));
    EXPECT_NEAR(s.client().progress("hoofbeat.achievement.y"), 30.0, 1e-9);
    EXPECT_EQ(s.client().bestScore("board"), 321);
    EXPECT_TRUE(s.client().profileKept());
}

TEST(GameServices, ADamagedProfileTableIsMovedAsideAndTheSettingsStay) {
    ServicesWorld s;
    s.world().store().set("Coins", 77);
    s.world().store().save();
    // Closes the world's hold on the file before a second connection changes its tables.
    s.close();
    {
        // Another shape under the profile's name: no progress column, no key to update by.
        Database db;
        ASSERT_TRUE(db.open(s.storeFile().string()));
        ASSERT_TRUE(db.exec("DROP TABLE profile_achievements"));
        ASSERT_TRUE(db.exec("CREATE TABLE profile_achievements (name TEXT, note TEXT)"));
        ASSERT_TRUE(db.exec("INSERT INTO profile_achievements VALUES ('old', 'kept')"));
    }
    // Starting the client is what detects the wrong table shape, renames the table with a numbered
    // suffix and makes a fresh one.
    s.reopen(signedIn());
    TestWorld& w = s.world();
    EXPECT_EQ(w.store().get("Coins"), 77);
    EXPECT_TRUE(w.log().contains(LogLevel::Warning, "profile_achievements_damaged_1"));
    ASSERT_TRUE(s.client().profileKept());
    bool ok = false;
    s.client().reportProgress("hoofbeat.achievement.x", 100.0, [&](bool r) { ok = r; });
    w.step();
    EXPECT_TRUE(ok);
    EXPECT_TRUE(s.client().unlocked("hoofbeat.achievement.x"));
    {
        // The old row must still be readable under the new name, as the table is renamed and not
        // dropped. The block ends the statement before the save and reopen() below.
        Statement old = w.store().database().prepare("SELECT note FROM profile_achievements_damaged_1");
        ASSERT_TRUE(old.step());
        EXPECT_EQ(old.columnText(0), "kept");
    }
    // The settings keep working, and the next start finds a good profile.
    w.store().set("Coins", 78);
    EXPECT_TRUE(w.store().save());
    s.reopen();
    EXPECT_EQ(s.world().store().get("Coins"), 78);
    EXPECT_TRUE(s.client().unlocked("hoofbeat.achievement.x"));
    // The repair happens once; a second start that warned again would mean the fresh table was
    // also judged damaged.
    EXPECT_FALSE(s.world().log().contains(LogLevel::Warning, "damaged"));
}

TEST(GameServices, WithoutADatabaseReportsAreRefusedAndNothingBreaks) {
    TestWorld w;
    // Closed before install() so that the client starts with no database. It is configured as
    // signed in, which leaves the missing database as the only reason for a refusal.
    w.store().database().close();
    GameServices& c = GameServices::install(w, signedIn());
    EXPECT_FALSE(c.profileKept());
    bool ok = true;
    c.reportProgress("a", 100.0, [&](bool r) { ok = r; });
    w.step();
    EXPECT_FALSE(ok);
    EXPECT_EQ(c.progress("a"), 0.0);
}

TEST(GameServices, ScreensAreAskedForOnlyWhileSignedIn) {
    ServicesWorld s;
    GameServices& c = s.client();
    c.showLeaderboard("hoofbeat.leaderboard.topscore");
    c.showAchievements();
    EXPECT_EQ(c.leaderboardScreensShown(), 0);
    EXPECT_EQ(c.achievementsScreensShown(), 0);
    c.signIn(nullptr);
    s.world().step();
    c.showLeaderboard("hoofbeat.leaderboard.topscore");
    c.showAchievements();
    // One and not two: requests made while signed out are dropped, not held back until the
    // sign-in.
    EXPECT_EQ(c.leaderboardScreensShown(), 1);
    EXPECT_EQ(c.lastLeaderboardShown(), "hoofbeat.leaderboard.topscore");
    EXPECT_EQ(c.achievementsScreensShown(), 1);
    EXPECT_TRUE(s.world().log().contains(LogLevel::Debug, "leaderboard screen asked for"));
}

TEST(GameServices, ConfigureActivateAndDebugLogging) {
    ServicesWorld s;
    GameServices& c = s.client();
    EXPECT_FALSE(c.configured() || c.active() || c.debugLogging());
    c.configure(ClientConfiguration{});
    c.setDebugLogging(true);
    c.activate();
    EXPECT_TRUE(c.configured() && c.active() && c.debugLogging());
    // A sign-in without a completion still runs to its end and is logged.
    c.signIn(nullptr);
    s.world().step();
    EXPECT_TRUE(s.world().log().contains(LogLevel::Debug, "game services: sign-in ended: success"));
}
