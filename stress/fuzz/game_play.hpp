// The game played headless from a list of inputs, with the game's invariants checked after every
// frame. The list is either a recording (the text --record writes and --replay reads) or any
// bytes, read as a player's moves: taps, the power, the menu button, the back key, presses at any
// position or on any button shown, restarts, focus changes, window sizes, frame lengths from 1 ms
// to 0.5 s, and stretches where the autoplayer plays, so that runs get deep into the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace stress {

struct GamePlayResult {
    std::uint64_t frames = 0;
    std::uint64_t restarts = 0;  // scene loads after the first
    std::string failure;         // the first invariant that did not hold, or empty
};

// Frames one input plays at most.
inline constexpr std::uint64_t mostFramesPerInput = 3000;

// Plays the input in a fresh world. With `recordTo` set, the session is also written there as a
// recording that `hoofbeat --replay` plays back.
GamePlayResult playGameInput(const std::uint8_t* data, std::size_t size, const std::string& recordTo = {});

}  // namespace stress
