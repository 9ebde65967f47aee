// The benchmark program's own main: the usual console output, then one table with each aim of
// the game's performance beside the figure that answers it, the median of several runs with
// their spread (least-most) where the benchmark ran several.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Runs the registered benchmarks with the normal console output, then judges their figures against
// fixed limits. As results arrive, the reporter files the times and counters of each successful
// run under the benchmark's function name. Once the runs are over, finalizing walks a table of
// aims, looks up or computes each figure and prints a verdict. A figure of -1 means "not measured"
// all the way through, so lookups and calculations need no separate error path.
struct Figure {
    // Time per iteration in milliseconds, whatever unit the benchmark itself reports in.
    double realMs = 0, cpuMs = 0;
    std::map<std::string, double> counters;
};

// A counter of the figure, -1 (not measured) when the benchmark did not report it.
double counter(const Figure& f, const char* name) {
    // Looked up with find because operator[] would insert a zero, which would then be judged as a
    // real measurement.
    const auto it = f.counters.find(name);
    return it == f.counters.end() ? -1 : it->second;
}

class AimsReporter : public benchmark::ConsoleReporter {
public:
    // Colour codes are left out when standard output is not a terminal, so a redirected log stays
    // plain text.
    AimsReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // A failed run files nothing, so an aim whose benchmark has no successful run ends as
            // "not measured".
            if (r.error_occurred) continue;
            // The multiplier is the number of units in a second, so a benchmark in microseconds
            // gives 1e3 / 1e6 = 0.001, and 2500 us becomes 2.5 ms.
            const double toMs = 1e3 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            // The key is the bare function name, without arguments. Reports that share it share
            // one entry: later times replace earlier ones, while counters merge by name.
            Figure& f = figures_[r.run_name.function_name];
            f.realMs = r.GetAdjustedRealTime() * toMs;
            f.cpuMs = r.GetAdjustedCPUTime() * toMs;
            for (const auto& [name, c] : r.counters) f.counters[name] = c.value;
        }
    }

    // The library calls this after the last benchmark, which matters because an aim may combine
    // figures from two of them.
    void Finalize() override {
        ConsoleReporter::Finalize();
        // A row's figure is a counter of one benchmark (with its spread when the benchmark gave
        // one), or worked out from the figures.
        struct Aim {
            const char* what;
            const char* bench;
            // May be null only in a row that supplies its own calculation in the last field.
            const char* counter;
            const char* unit;
            double limit;
            // True when the limit is a ceiling, false when it is a floor.
            bool atMost;
            // Left empty in rows that read a counter; the printing loop tests this to choose how
            // to get the value.
            std::function<double(const Figure&)> figure = nullptr;
        };
        const Aim aims[] = {
            {"live frame, a bot's 300 s recording played back (CPU)", "BM_LiveFrameOfABotReplay", "live_us",
             "us", 2, true},
            {"ahead of the engine peer by CPU, a minute of play", "BM_AheadOfTheEnginePeer", "ratio", "x", 10,
             false},
            {"ahead of the engine peer by CPU, ten minutes of play", "BM_AheadOfTheEnginePeerTenMinutes",
             "ratio", "x", 10, false},
            {"live frame, runner kept alive, first 10 min of 3 h (CPU)", "BM_EndlessPlayThreeHours",
             "early_us", "us", 2, true},
            {"a late wave costs what an early one does (last/first 10 min, 3 h)", "BM_EndlessPlayThreeHours",
             "ratio", "x", 1.2, true},
            {"the same, the track alone (3 h in / 1 min in, waves passing)", "BM_TrackFrameThreeHoursIn",
             nullptr, "x", 1.2, true,
             [this](const Figure& f) {
                 // The baseline comes from a second benchmark, hence the captured this. If that
                 // one was filtered out, failed or took no measurable time, -1 avoids a division
                 // by zero and marks the row unmeasured.
                 const auto early = figures_.find("BM_TrackFrameAtSteadyState");
                 return early == figures_.end() || early->second.cpuMs <= 0 ? -1
                                                                            : f.cpuMs / early->second.cpuMs;
             }},
            {"the bot's CPU a frame / the game's own, --bot 300 s", "BM_BotCostAgainstTheGame", "ratio", "x",
             1, true},
            {"--simulate 1000 of 300 s, 4 workers: wall on these cores", "BM_SimulateAThousandRuns", "wall_s",
             "s", 60, true},
            {"--simulate 1000 of 300 s: CPU time / 4 (wall on 4 free cores)", "BM_SimulateAThousandRuns",
             "cpu_over_4_s", "s", 60, true},
            {"headless, spawn to exit of a one-frame run", "BM_HeadlessSpawnToExit", "wall_ms", "ms", 15,
             true},
            {"a window: spawn to the first frame on screen", "BM_WindowFirstFrame", "first_frame_ms", "ms",
             150, true},
            {"a window at 2340x1080, bot play: frames a second", "BM_WindowBotPlayAt2340x1080", "fps", "fps",
             60, false},
            {"a window at 2340x1080, bot play: frames in the slowest second", "BM_WindowBotPlayAt2340x1080",
             "slowest_second", "fps", 55, false},
            {"a window at 2340x1080, bot play: peak memory", "BM_WindowBotPlayAt2340x1080", "peak_MB", "MB",
             120, true},
            {"a window at 1280x720, bot play: frames a second", "BM_WindowBotPlayAt1280x720", "fps", "fps",
             60, false},
            {"a window at 1280x720, bot play: share of a frame spare (median)", "BM_WindowBotPlayAt1280x720",
             "spare_percent", "%", 100.0 / 3, false},
            {"WebAssembly under node / native, wall, an hour of bot play replayed",
             "BM_WebAssemblyAgainstNative", "ratio", "x", 2, true},
            {"peak memory headless, one frame", "BM_HeadlessSpawnToExit", "peak_MB", "MB", 60, true},
            {"peak memory headless, 3 h of play", "BM_EndlessPlayThreeHours", "peak_MB", "MB", 60, true},
            {"headless memory growth, 10 min to 3 h of play", "BM_EndlessPlayThreeHours", "rss_growth_MB",
             "MB", 1, true},
            {"peak memory rendered offscreen, 1200 frames of the menu", "BM_OffscreenPeakMemoryAt1200Frames",
             "peak_MB", "MB", 120, true},
            {"rendered frames a second, the menu, 1280x720 offscreen", "BM_GameRenderedFrame", nullptr, "fps",
             60, false, [](const Figure& f) { return f.realMs > 0 ? 1e3 / f.realMs : -1; }},
            {"rendered frames of play a second, 1280x720 offscreen", "BM_GameRenderedPlayFrame", nullptr,
             "fps", 60, false, [](const Figure& f) { return f.realMs > 0 ? 1e3 / f.realMs : -1; }},
        };
        std::printf("\n%-66s %28s %10s  %s\n", "aim", "figure (spread)", "limit", "verdict");
        for (const Aim& a : aims) {
            const auto it = figures_.find(a.bench);
            double v = -1, lo = -1, hi = -1;
            if (it != figures_.end()) {
                if (a.figure) {
                    v = a.figure(it->second);
                } else {
                    // A string, so that the suffixes for the least and the most can be appended,
                    // as in "ratio_lo" and "ratio_hi".
                    const std::string c = a.counter;
                    v = counter(it->second, c.c_str());
                    lo = counter(it->second, (c + "_lo").c_str());
                    hi = counter(it->second, (c + "_hi").c_str());
                }
            }
            // Catches an absent benchmark, an absent counter and a calculation that returned -1.
            // Zero passes as a real figure, such as no memory growth.
            if (v < 0) {
                std::printf("%-66s %28s %7.1f %-3s  not measured\n", a.what, "-", a.limit, a.unit);
                continue;
            }
            char figure[64];
            // The spread needs both ends; calculated rows leave them at -1 and print the value
            // alone.
            if (lo >= 0 && hi >= 0)
                std::snprintf(figure, sizeof figure, "%.2f (%.2f-%.2f) %s", v, lo, hi, a.unit);
            else
                std::snprintf(figure, sizeof figure, "%.2f %s", v, a.unit);
            // Reaching the limit exactly counts as met. The unrounded value is compared, so 1.204
            // against a ceiling of 1.2 prints as 1.20 and is still not met.
            const bool met = a.atMost ? v <= a.limit : v >= a.limit;
            std::printf("%-66s %28s %6s%.1f %-3s  %s\n", a.what, figure, a.atMost ? "<= " : ">= ", a.limit,
                        a.unit, met ? "met" : "NOT met");
        }
        std::fflush(stdout);
    }

private:
    // Filled while benchmarks run and read only when finalizing; a missing key means no run of
    // that name succeeded.
    std::map<std::string, Figure> figures_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows from argv, so whatever remains is a
    // mistake and stops the program before any long benchmark starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    AimsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The verdicts do not affect the exit status: an aim that is not met still ends in 0.
    return 0;
}
