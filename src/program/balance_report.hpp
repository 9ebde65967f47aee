// The balancing report: one self-contained HTML page (well-formed XML too) of SVG charts drawn
// here, no scripts and nothing fetched, that a designer reads without this program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "program/run_record.hpp"

namespace hoofbeat {

struct ReportSettings {
    std::string version;
    std::string date;  // when the simulation ran, UTC
    std::uint64_t firstSeed = 1;
    std::uint64_t runs = 0;
    unsigned jobs = 1;
    double seconds = 0;  // each run's cap in play time
    double wallSeconds = 0;
};

// The figures the page holds, one SVG each, by the id each carries in data-figure.
inline constexpr const char* reportFigures[] = {"scores",           "waves",  "wave-times",       "endings",
                                                "coins-per-minute", "powers", "jumps-per-minute", "speed-up",
                                                "unavoidable-hits"};

std::string balanceReport(const std::vector<RunRecord>& runs, const ReportSettings& settings);

}  // namespace hoofbeat
