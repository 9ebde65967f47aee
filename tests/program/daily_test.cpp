// The daily run: the same track for every player on a day, whatever their data folder holds and
// whatever they played before; its best run kept; the ghost of a run beside the player's that
// changes nothing of the run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/daily.hpp"
#include "common/settings_keys.hpp"
#include "menu/daily_run.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/screen_canvas.hpp"
#include "platform/ui/text.hpp"
#include "program/ghost_path.hpp"
#include "program/modes.hpp"
#include "program/recording.hpp"
#include "program/session.hpp"
#include "program/tapper.hpp"
#include "program/world_services.hpp"
#include "run/class_wide_state.hpp"
#include "run/game.hpp"
#include "runner/daily_ghost.hpp"
#include "scene/main_scene.hpp"
#include "support/main_scene_world.hpp"
#include "support/test_world.hpp"
#include "track/spawner.hpp"

namespace {

using hoofbeat::ProgramOptions;
using testing_support::tempPath;

constexpr int day = 20270104;

bool pressLabel(platform::World& w, const std::string& words) {
    const std::optional<platform::Vec2> centre = testing_support::labelCentre(w, words);
    if (centre) w.service<platform::Input>()->injectPointerPress(*centre);
    return centre.has_value();
}

// What is on the track at one moment: each object taken from the pool, by name and place.
struct Seen {
    std::string name;
    float x, y;
    bool operator==(const Seen&) const = default;
};

// A player on this data folder (its settings), who first plays `before` seconds of an
// ordinary run's intro, presses DAILY RUN, and then taps every 0.6 s: the track it meets, frame
// by frame from the daily run's load.
std::vector<std::vector<Seen>> dailyTrack(const std::vector<std::pair<std::string, int>>& settings,
                                          double before, std::uint64_t launchSeed) {
    hoofbeat::resetClassWideState();
    platform::WorldConfig config;
    config.seed = launchSeed;
    config.echoLog = false;
    platform::World w(config);
    w.app().setToday(day);
    EXPECT_TRUE(hoofbeat::addWorldServices(w, false));
    hoofbeat::registerMainScene(w);
    w.loadScene("main");
    hoofbeat::restoreSettings(w, settings);
    for (int i = 0; i < int(before * 60); ++i) w.frame(1.0f / 60);
    EXPECT_TRUE(pressLabel(w, "DAILY RUN"));
    const std::uint64_t loads = w.scenesLoaded();
    while (w.scenesLoaded() == loads) w.frame(1.0f / 60);
    EXPECT_EQ(hoofbeat::dailyDayOf(w), day);
    std::vector<std::vector<Seen>> track;
    for (int i = 0; i < 60 * 25; ++i) {
        // Taps counted from the daily run's load: the same taps at the same moments of the run.
        if (i >= 30 && i % 36 == 0) w.service<platform::Input>()->pressKey("joystick button 0");
        w.frame(1.0f / 60);
        std::vector<Seen> now;
        for (const platform::Object* o : hoofbeat::spawner::usedList()) {
            const auto p = o->transform().position();
            now.push_back({o->name(), p.x, p.y});
        }
        track.push_back(std::move(now));
    }
    return track;
}

TEST(Daily, TwoDataFoldersPlayingTheDaysRunMeetTheSameTrack) {
    // One player with coins, a top score, the music off and the ghost off, who idled in an
    // ordinary run first; another on a fresh installation who pressed DAILY RUN at once.
    const auto seasoned =
        dailyTrack({{"Coins", 750}, {"Score", 99}, {"Music", 0}, {"GhostOff", 1}}, 2.5, 12345);
    const auto fresh = dailyTrack({}, 0.2, 1);
    ASSERT_EQ(seasoned.size(), fresh.size());
    std::size_t objects = 0;
    for (std::size_t f = 0; f < fresh.size(); ++f) {
        ASSERT_EQ(seasoned[f], fresh[f]) << "frame " << f << " of the daily run";
        objects += fresh[f].size();
    }
    EXPECT_GT(objects, 100u) << "the track should have come";
    // Another day's track is another.
    EXPECT_NE(hoofbeat::dailySeed(day), hoofbeat::dailySeed(day + 1));
}

std::string headlessLine(ProgramOptions opt) {
    std::string line;
    EXPECT_EQ(hoofbeat::runHeadless(opt, &line), 0);
    return hoofbeat::withoutWallTime(line);
}

TEST(Daily, TheGhostChangesNothingOfTheRun) {
    // The day's run played by the bot, recorded: the ghost to race.
    const auto best = tempPath("best.rec");
    ProgramOptions first;
    first.daily = day;
    first.bot = true;
    first.seconds = 30;
    first.record = best.string();
    headlessLine(first);

    // The same day's run, played the same way, with the ghost beside it and without.
    ProgramOptions alone;
    alone.daily = day;
    alone.bot = true;
    alone.seconds = 40;
    const std::string without = headlessLine(alone);
    EXPECT_EQ(hoofbeat::DailyGhost::path, nullptr);
    ProgramOptions raced = alone;
    raced.daily.reset();
    raced.ghost = best.string();
    const std::string with = headlessLine(raced);
    ASSERT_NE(hoofbeat::DailyGhost::path, nullptr) << "the ghost should have raced";
    EXPECT_EQ(hoofbeat::DailyGhost::path->seed, hoofbeat::dailySeed(day));
    EXPECT_GT(hoofbeat::DailyGhost::path->poses.size(), 1000u);
    EXPECT_EQ(with, without);
    std::filesystem::remove(best);
}

TEST(Daily, TheGhostFollowsItsPathAndFadesWhereItsRunEnded) {
    hoofbeat::GhostPath path;
    path.poses = {{0, {0, 1, 0}}, {1, {0, 3, 0}}, {2, {0, 1, 0}}};
    struct Case {
        double t;
        float y;
    };
    for (const Case c : {Case{-1, 1}, Case{0, 1}, Case{0.5, 2}, Case{1, 3}, Case{1.75, 1.5f}, Case{9, 1}})
        EXPECT_FLOAT_EQ(hoofbeat::DailyGhost::poseAt(path, c.t).y, c.y) << c.t;
}

TEST(Daily, TheEndPanelSaysWhereTheRunStands) {
    struct Case {
        int score;
        bool hadBest;
        int best;
        const char* says;
    };
    for (const Case c :
         {Case{12, false, 0, "TODAY'S FIRST DAILY RUN: 12 TO BEAT"},
          Case{50, true, 42, "NEW DAILY BEST! 50 (WAS 42)"}, Case{42, true, 42, "DAILY BEST EQUALLED: 42"},
          Case{30, true, 42, "DAILY BEST 42: 12 SHORT"}})
        EXPECT_EQ(hoofbeat::DailyRun::standingText(c.score, c.hadBest, c.best), c.says);
}

TEST(Daily, TheDaysBestRunIsKeptAndOnlyABetterOneReplacesIt) {
    const auto dir = testing_support::freshTempDir("daily-data");
    const auto play = [&](double seconds) {
        ProgramOptions opt;
        opt.daily = day;
        opt.tapEvery = 0.55;
        opt.seconds = seconds;
        opt.dataDir = dir.string();
        return headlessLine(opt);
    };
    play(3);
    platform::Log log;
    {
        platform::SettingsStore store(log);
        store.open(dir / "settings.db");
        EXPECT_FALSE(hoofbeat::dailyBest(store, day)) << "a run that has not ended is not kept";
        // A kept best, as if an earlier run had made it.
        EXPECT_TRUE(hoofbeat::keepDailyBest(store, {day, 1, "not a recording"}));
        // Too large a recording is refused, and the best kept stays.
        EXPECT_FALSE(
            hoofbeat::keepDailyBest(store, {day, 5, std::string(hoofbeat::largestKeptRun + 1, 'x')}));
        const auto kept = hoofbeat::dailyBest(store, day);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->score, 1);
        EXPECT_FALSE(hoofbeat::dailyBest(store, day + 1)) << "another day has no best";
    }
    // A run that plays to its end with more than 1 point replaces it, with its recording.
    const std::string line = play(150);
    ASSERT_NE(line.find("\"ended\":true"), std::string::npos) << line;
    platform::SettingsStore store(log);
    store.open(dir / "settings.db");
    const auto kept = hoofbeat::dailyBest(store, day);
    ASSERT_TRUE(kept);
    EXPECT_GT(kept->score, 1);
    std::string why;
    const auto recording = hoofbeat::parseRecording(kept->recording, &why);
    ASSERT_TRUE(recording) << why;
    EXPECT_EQ(recording->header.seed, hoofbeat::dailySeed(day));
    EXPECT_EQ(recording->header.day, day);
    std::filesystem::remove_all(dir);
}

}  // namespace
