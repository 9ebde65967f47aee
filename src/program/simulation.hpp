// The balancing simulation: bot runs from fresh installations spread over worker processes, a
// progress bar on stderr, one JSON line per run on stdout, then the report.
#pragma once

#include <cstdint>
#include <string>

#include "program/run_record.hpp"

namespace hoofbeat {

struct SimulationOptions {
    std::uint64_t runs = 0;
    std::uint64_t firstSeed = 1;
    unsigned jobs = 0;     // worker processes; 0: one per core
    double seconds = 300;  // each run is cut off after this much play
    std::string report;    // the HTML page
};

// One bot run from a fresh installation (a store in memory, no boosts, signed out), headless,
// from the scene's load until the run ends or `seconds` of play have passed.
RunRecord simulateRun(std::uint64_t seed, double seconds);

// The whole simulation; the exit status (2 when the report cannot be written).
int runSimulation(const SimulationOptions& options);

}  // namespace hoofbeat
