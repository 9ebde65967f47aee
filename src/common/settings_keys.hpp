// The keys of the settings kept between launches. Every value is an integer; an absent key reads 0.
#pragma once

#include <string>
#include <string_view>

namespace hoofbeat::settingskeys {

inline constexpr std::string_view Score = "Score";    // top score
inline constexpr std::string_view Coins = "Coins";    // coin balance, the saved game::allcoins
inline constexpr std::string_view Music = "Music";    // 1: music on
inline constexpr std::string_view SFX = "SFX";        // 1: sound effects on
inline constexpr std::string_view Social = "Social";  // 1: sign in to the game services at start

// Where the desktop window was when the program last closed (its inside's corner and size, in
// screen points), to open there again: the program's own, not the game's.
inline constexpr std::string_view WindowX = "WindowX";
inline constexpr std::string_view WindowY = "WindowY";
inline constexpr std::string_view WindowWidth = "WindowWidth";
inline constexpr std::string_view WindowHeight = "WindowHeight";

// 1: no ghost races beside the player in a daily run (absent or anything else: ghosts shown).
inline constexpr std::string_view GhostOff = "GhostOff";

inline constexpr int achievementCount = 23;
// "achv1" ... "achv23": 1 once that achievement has been reported.
inline std::string achievement(int number) { return "achv" + std::to_string(number); }

}  // namespace hoofbeat::settingskeys
