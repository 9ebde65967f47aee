// The verdict on one submitted recording, worked out by replaying it headless with the game's own
// reader and session: whether it can be replayed here at all, and whether the replay ends with
// the result the recording claims. Runs inside a throwaway worker process (see verifier.hpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hoofbeat::server {

struct ReplayLimits {
    // The most frames a submitted recording may hold.
    std::uint64_t maxFrames = std::uint64_t(1) << 19;
};

struct ReplayVerdict {
    bool accepted = false;
    // A stable code when refused (see the README's list), with one line for people.
    std::string reason;
    std::string message;
    // What the replay found; set when the recording could be replayed.
    std::string result;                     // the replay's JSON line less wall_seconds
    std::int64_t score = 0;                 // the score the board takes: see boardScore
    bool ended = false;                     // the last run ended
    double recordedSeconds = 0;             // the sum of the recorded frame lengths
    int focusLosses = 0;                    // times the recording shows the window losing the focus
    std::vector<std::string> achievements;  // identifiers unlocked by the replay
    int dailyDay = 0;  // the day (20270104) when every run it holds is that day's daily run, else 0

    // As one JSON object, for the trip from a worker to the server, and back.
    std::string toJson() const;
    static ReplayVerdict fromJson(const std::string& text);
    static ReplayVerdict refused(std::string reason, std::string message);
};

// Replays `text` (a whole recording) and judges it. Never throws.
ReplayVerdict checkRecording(const std::string& text, const ReplayLimits& limits);

}  // namespace hoofbeat::server
