/*
 * Turns a date into the seed of that day's run, recognises the loaded run as the daily one, and
 * keeps the best such run in the settings database. Days pass through as whole numbers, with 0 for
 * no day. A run carries no daily mark: its seed is compared with the one computed afresh from the
 * app's today(). The table holds at most one run, which keepDailyBest replaces whole and dailyBest
 * finds only under its own day.
 */
#include "common/daily.hpp"

#include <charconv>
#include <chrono>
#include <cstdio>

#include "platform/app/log.hpp"
#include "platform/core/world.hpp"
#include "platform/store/settings_store.hpp"

namespace hoofbeat {

// Each mixing step can be undone, so two different days never share a seed. The cast through 32
// bits keeps a negative day's sign bits out of the upper half.
std::uint64_t dailySeed(int day) {
    // splitmix64 of the date with a mark of the daily run's own, so that no day's seed is the
    // small number a player gives with --seed.
    std::uint64_t z = 0x6461696c79000000ULL ^ static_cast<std::uint64_t>(static_cast<std::uint32_t>(day));
    z += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

int parseDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return 0;
    // Gives -1 at the first character that is not a digit, a sign or space included; the range
    // checks below then reject it.
    const auto number = [&](std::size_t at, std::size_t length) {
        int v = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    const int y = number(0, 4), m = number(5, 2), d = number(8, 2);
    if (y < 2000 || m < 1 || m > 12 || d < 1) return 0;
    const std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(unsigned(m)),
                                           std::chrono::day(unsigned(d))};
    // Catches days the month lacks: "2027-02-29" passes the checks above, but 2027 is no leap
    // year, so the result is 0.
    if (!date.ok()) return 0;
    return y * 10000 + m * 100 + d;
}

std::string dateText(int day) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", day / 10000 % 10000, day / 100 % 100, day % 100);
    return buf;
}

int utcToday() {
    const auto days = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    const std::chrono::year_month_day date{days};
    return int(date.year()) * 10000 + int(unsigned(date.month())) * 100 + int(unsigned(date.day()));
}

}  // namespace hoofbeat

namespace hoofbeat {

int dailyDayOf(platform::World& world) {
    const int today = world.app().today();
    if (today == 0) return 0;
    if (world.runSeed() == dailySeed(today)) return today;
    return 0;
}

std::optional<std::uint64_t> restartSeed(platform::World& world) {
    if (const int day = dailyDayOf(world)) return dailySeed(day);
    return std::nullopt;
}

namespace {
constexpr const char* createTable =
    "CREATE TABLE IF NOT EXISTS daily_best (day INTEGER NOT NULL, score INTEGER NOT NULL, recording TEXT NOT "
    "NULL)";
}  // namespace

std::optional<DailyBest> dailyBest(platform::SettingsStore& store, int day, bool withRecording) {
    platform::Database& db = store.database();
    if (!db.isOpen() || day == 0) return std::nullopt;
    // The short query still selects an empty third column, so the reads below serve both forms.
    platform::Statement rows =
        db.prepare(withRecording ? "SELECT day, score, recording FROM daily_best WHERE day = ?1 LIMIT 1"
                                 : "SELECT day, score, '' FROM daily_best WHERE day = ?1 LIMIT 1");
    if (!rows.ok()) return std::nullopt;  // no table yet: nothing kept
    rows.bind(1, std::int64_t(day));
    if (!rows.step()) return std::nullopt;
    DailyBest best;
    best.day = static_cast<int>(rows.columnInt(0));
    best.score = static_cast<int>(rows.columnInt(1));
    best.recording = rows.columnText(2);
    return best;
}

// Replaces the kept run without comparing scores, so the caller decides whether this one is
// better.
bool keepDailyBest(platform::SettingsStore& store, const DailyBest& best) {
    platform::Database& db = store.database();
    if (!db.isOpen()) return false;
    if (best.recording.size() > largestKeptRun) {
        store.log().info("the daily run was not kept: its recording is larger than " +
                         std::to_string(largestKeptRun / 1024) + " KB");
        return false;
    }
    // BEGIN IMMEDIATE takes the write lock before anything is deleted, so a locked file is refused
    // here with the old run intact.
    if (!db.exec(createTable) || !db.exec("BEGIN IMMEDIATE")) {
        store.log().error("the daily run was not kept: " + db.error());
        return false;
    }
    platform::Statement drop = db.prepare("DELETE FROM daily_best");
    platform::Statement add =
        db.prepare("INSERT INTO daily_best (day, score, recording) VALUES (?1, ?2, ?3)");
    // The chain stops at the first failure, and the rollback below then brings back the deleted
    // row.
    const bool ok =
        drop.ok() && drop.run() && add.ok() &&
        add.bind(1, std::int64_t(best.day)).bind(2, std::int64_t(best.score)).bind(3, best.recording).run() &&
        db.exec("COMMIT");
    if (!ok) {
        store.log().error("the daily run was not kept: " + db.error());
        db.exec("ROLLBACK");
    }
    return ok;
}

}  // namespace hoofbeat
