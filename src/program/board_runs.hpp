// Runs of the game-services server's boards played here: a row's recording watched in the window,
// or raced on the day's track as the ghost beside the player.
#pragma once

#include <optional>
#include <string>

#include "program/recording.hpp"

namespace platform {
class World;
}

namespace hoofbeat {

// A board's recording, read as a replay reads one; nullopt with the reason, in the player's
// words, in *why (and the reader's own in the log of `world`).
std::optional<Recording> boardRecording(platform::World& world, const std::string& text, std::string* why);
// The run of a recording on `day`'s track (the seed of that day's run), if it holds one.
std::optional<Recording> dailyRunOf(const Recording& recording, int day);
// Races a row's run of today's board: its ghost's path worked out now, before the run, and
// today's run loaded in `world` against it. False with the reason in *why when the recording
// holds no run on today's track, or ghosts are switched off.
bool raceBoardRun(platform::World& world, const std::string& text, std::string* why);

}  // namespace hoofbeat
