// The 23 achievements (saved key, game-services id, trigger) and the one procedure that reports
// each of them once per installation: only while the player is signed in, a row whose trigger
// holds and whose key is 0 is reported at 100 % (the result is ignored), then its key is set to 1
// and the store saved. Signed out, nothing is looked at and no key changes. Every evaluation
// returns how many rows it reported.
#pragma once

#include <span>
#include <string_view>

namespace platform {
class World;
}

namespace hoofbeat {

struct AchievementRow {
    std::string_view key;  // "achv1" ... "achv23"
    const char* id;        // its GPGSIds constant
};

// All 23 rows in the table's order ("achv1" first).
std::span<const AchievementRow> achievementRows();

// The score group, achv1 to achv6 (score >= 100, 300, 500, 800, 1000, 10000): after every coin.
int evaluateScoreAchievements(platform::World& world, int score);
// The end-of-run group, achv7 to achv14 (coin total >= 1000 ... 1000000), then achv20 (a run's
// score of 0): at the end of a run without a new top score, with the coins already banked.
int evaluateEndOfRunAchievements(platform::World& world, int coins, int score);
// The wave group, achv15 to achv19 (wave >= 5, 10, 20, 50, 100): after every new wave.
int evaluateWaveAchievements(platform::World& world, int wave);
// achv21: after every full-life pumpkin.
int evaluatePumpkinAchievement(platform::World& world);
// achv22: after every coin bonus paid for a video.
int evaluateCoinDoublerAchievement(platform::World& world);
// achv23: after every store purchase; holds once all three run boosts are owned.
int evaluateAllBoostsAchievement(platform::World& world, bool triplejumpallowed, float extraCharkatime,
                                 int extraHeart);

// How many achievement keys hold 1 on this installation.
int achievementsUnlocked(platform::World& world);

}  // namespace hoofbeat
