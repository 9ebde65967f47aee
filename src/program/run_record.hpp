// One simulated run as the simulation keeps it: the headless JSON line's figures and what the
// bot saw happen (waves, hits, powers, the track's pace). Workers send it to the simulation as
// one JSON line, which is also what the simulation prints for the run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "program/json_line.hpp"

namespace hoofbeat {

struct RunRecord {
    std::uint64_t seed = 0;
    // The headless JSON line of the run (its keys, then the simulation's own after them).
    std::string line;
    bool failed = false;  // the worker died: `failure` says how
    std::string failure;

    int score = 0;
    int wave = 1;
    bool ended = false;
    int jumps = 0;
    int taps = 0;
    double playSeconds = 0;           // game time from the first tap to the end (or the cap)
    std::vector<double> waveSeconds;  // when waves 2, 3, ... were reached, in play time

    struct Hit {
        std::string kind;
        int wave = 1;
        double time = 0;
        bool ended = false;
        bool unavoidable = false;
    };
    std::vector<Hit> hits;
    std::string endBy;  // the obstacle that ended the run, "" when it did not end

    struct Power {
        std::string kind;
        double time = 0;
        double seconds = 0;  // how long it was on
        int gain = 0;        // points scored while it was on
        int met = 0;         // obstacles smashed or passed through
    };
    std::vector<Power> powers;

    // Every 10 s of play: the track's speed factor and the spawn interval.
    std::vector<double> speed;
    std::vector<double> spawnInterval;
};

// The JSON line of a run: `base` (the headless line's document) with the simulation's keys added
// after its own.
std::string runRecordLine(const RunRecord& record, const Json& base);
// The record back from such a line; nullopt when it is not one.
std::optional<RunRecord> parseRunRecordLine(const std::string& line);

}  // namespace hoofbeat
