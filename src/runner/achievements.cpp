/*
 * Turns a run's numbers into achievement reports. The evaluate functions pair row numbers with
 * conditions and hand them to one shared procedure, which skips rows already marked in the
 * settings store, reports those that hold and returns how many it reported. The marks it writes
 * are what achievementsUnlocked counts.
 */
#include "runner/achievements.hpp"

#include "platform/core/world.hpp"
#include "platform/services/game_services.hpp"
#include "runner/gpgs_ids.hpp"

namespace hoofbeat {

namespace {

// Position matters: a check finds its row by number, so 7 reads rows[6]. Inserting or moving a row
// would make checks report another achievement.
constexpr AchievementRow rows[] = {
    {"achv1", GPGSIds::achievement_money_grows_on_spirit_trees},
    {"achv2", GPGSIds::achievement_money_money_money},
    {"achv3", GPGSIds::achievement_young_blood},
    {"achv4", GPGSIds::achievement_youll_probably_get_fired_from_work},
    {"achv5", GPGSIds::achievement_dont_drive_while_playing_this_award},
    {"achv6", GPGSIds::achievement_mobile_master_race_award},
    {"achv7", GPGSIds::achievement_lepricon_gold},
    {"achv8", GPGSIds::achievement_you_deserve_a_snack},
    {"achv9", GPGSIds::achievement_gold_plate},
    {"achv10", GPGSIds::achievement_business_class_soul},
    {"achv11", GPGSIds::achievement_bank_man},
    {"achv12", GPGSIds::achievement_zorbax_level},
    {"achv13", GPGSIds::achievement_quimbly_pimpin},
    {"achv14", GPGSIds::achievement_scroodge_award},
    {"achv15", GPGSIds::achievement_wave_man},
    {"achv16", GPGSIds::achievement_spirit_runner},
    {"achv17", GPGSIds::achievement_wave_musician},
    {"achv18", GPGSIds::achievement_zombie_apocalypse_survivor},
    {"achv19", GPGSIds::achievement_buffer_overflow},
    {"achv20", GPGSIds::achievement_starving_artist},
    {"achv21", GPGSIds::achievement_pumpkin_pie},
    {"achv22", GPGSIds::achievement_coin_doubler},
    {"achv23", GPGSIds::achievement_one_punch_man},
};

// One row of a group: its number ("achvN") and whether its trigger holds now.
struct Check {
    int number;
    bool holds;
};

// The one procedure: signed out, nothing is looked at; otherwise each row in order is reported
// once, its key set as soon as the report is handed over (the result is not awaited).
template <std::size_t N>
int evaluate(platform::World& world, const Check (&group)[N]) {
    platform::GameServices* client = world.service<platform::GameServices>();
    // Nothing is marked while signed out, so a condition met then can still be reported by a later
    // call.
    if (!client || !client->isSignedIn()) return 0;
    platform::SettingsStore& store = world.store();
    int reported = 0;
    for (const Check& c : group) {
        const AchievementRow& row = rows[c.number - 1];
        // With a score of 500 and only achv1 marked, row 1 is skipped, 2 and 3 are reported, 4 to
        // 6 do not hold, and the result is 2.
        if (!c.holds || store.get(row.key) != 0) continue;
        client->reportProgress(row.id, 100.0, [](bool) {});
        store.set(row.key, 1);
        store.save();
        ++reported;
    }
    return reported;
}

}  // namespace

std::span<const AchievementRow> achievementRows() { return rows; }

int evaluateScoreAchievements(platform::World& world, int score) {
    const Check group[] = {{1, score >= 100}, {2, score >= 300},  {3, score >= 500},
                           {4, score >= 800}, {5, score >= 1000}, {6, score >= 10000}};
    return evaluate(world, group);
}

int evaluateEndOfRunAchievements(platform::World& world, int coins, int score) {
    // Coin thresholds accumulate: 12000 coins meet 7, 8 and 9 together. Row 20 depends on the
    // score alone and needs exactly 0.
    const Check group[] = {{7, coins >= 1000},    {8, coins >= 5000},     {9, coins >= 10000},
                           {10, coins >= 20000},  {11, coins >= 30000},   {12, coins >= 50000},
                           {13, coins >= 100000}, {14, coins >= 1000000}, {20, score == 0}};
    return evaluate(world, group);
}

int evaluateWaveAchievements(platform::World& world, int wave) {
    const Check group[] = {
        {15, wave >= 5}, {16, wave >= 10}, {17, wave >= 20}, {18, wave >= 50}, {19, wave >= 100}};
    return evaluate(world, group);
}

int evaluatePumpkinAchievement(platform::World& world) {
    // The call itself is the trigger, so call it only when the event has happened; once the row is
    // marked, repeats return 0.
    const Check row[] = {{21, true}};
    return evaluate(world, row);
}

int evaluateCoinDoublerAchievement(platform::World& world) {
    const Check row[] = {{22, true}};
    return evaluate(world, row);
}

int evaluateAllBoostsAchievement(platform::World& world, bool triplejumpallowed, float extraCharkatime,
                                 int extraHeart) {
    // All three boosts must be held at the same time.
    const Check row[] = {{23, triplejumpallowed && extraCharkatime > 0.0f && extraHeart > 0}};
    return evaluate(world, row);
}

int achievementsUnlocked(platform::World& world) {
    int n = 0;
    // Counts the exact value 1 that evaluate stores, and works signed out too.
    for (const AchievementRow& row : rows) n += world.store().get(row.key) == 1 ? 1 : 0;
    return n;
}

}  // namespace hoofbeat
