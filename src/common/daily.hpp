// The daily run: one track a day for every player, its seed drawn from the date in UTC alone.
// Dates are whole numbers, 20270104 for the 4th of January 2027.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class World;
class SettingsStore;
}  // namespace platform

namespace hoofbeat {

// The seed of a day's run: the same on every device, and unlike any other day's.
std::uint64_t dailySeed(int day);
// The date of "2027-01-04", or 0 when the text is not a real date from 2000 to 9999.
int parseDate(std::string_view text);
// "2027-01-04" of 20270104.
std::string dateText(int day);
// Today in UTC by the system's clock.
int utcToday();

// The day whose daily run the world's loaded run is (its seed is that day's), or 0 for any other
// run. Only today's and yesterday's are known: a launch that stays open past midnight keeps its day.
int dailyDayOf(platform::World& world);
// The seed a restart gives the next run: the day's again after a daily run (a player races the
// day's track again and again), none of its own (the launch's chain) after any other.
std::optional<std::uint64_t> restartSeed(platform::World& world);

// The best daily run kept on this installation: its day, score and recording. One only (a new
// day's first run replaces the day before's), in a table of its own in the settings file.
struct DailyBest {
    int day = 0;
    int score = 0;
    std::string recording;
};
// The most a kept run's recording may take (a window's run of an hour takes about 370 KB).
inline constexpr std::size_t largestKeptRun = 512 * 1024;
// The best kept for this day, if any; a table that cannot be read counts as none (with a warning).
std::optional<DailyBest> dailyBest(platform::SettingsStore& store, int day, bool withRecording = true);
// Keeps this run as the best, in one transaction; false (logged) when its recording is larger
// than largestKeptRun or the file refuses the write. The settings are not touched.
bool keepDailyBest(platform::SettingsStore& store, const DailyBest& best);

}  // namespace hoofbeat
