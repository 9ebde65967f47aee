// The benchmark program's own main: the usual console output, then one table with each aim of
// the game's performance beside the figure that answers it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

struct Figure {
    double realMs = 0, cpuMs = 0;
    std::map<std::string, double> counters;
};

// A counter of the figure, -1 (not measured) when the benchmark did not report it.
double counter(const Figure& f, const char* name) {
    const auto it = f.counters.find(name);
    return it == f.counters.end() ? -1 : it->second;
}

class AimsReporter : public benchmark::ConsoleReporter {
public:
    AimsReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const double toMs = 1e3 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            Figure& f = figures_[r.run_name.function_name];
            f.realMs = r.GetAdjustedRealTime() * toMs;
            f.cpuMs = r.GetAdjustedCPUTime() * toMs;
            for (const auto& [name, c] : r.counters) f.counters[name] = c.value;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        struct Aim {
            const char* what;
            const char* bench;
            std::function<double(const Figure&)> figure;
            const char* unit;
            double limit;
            bool atMost;
        };
        const Aim aims[] = {
            {"headless frame, 10-70 s of the fixed run (it ends within)", "BM_GameHeadlessPlayFrame",
             [](const Figure& f) { return f.cpuMs * 1e3; }, "us", 20, true},
            {"headless frame of live play, runner kept alive (first 10 min)", "BM_EndlessPlayThreeHours",
             [](const Figure& f) { return counter(f, "early_us"); }, "us", 20, true},
            {"a late wave costs what an early one does (last/first 10 min, 3 h)", "BM_EndlessPlayThreeHours",
             [](const Figure& f) { return counter(f, "ratio"); }, "x", 1.2, true},
            {"the same, the track alone (3 h in / 1 min in)", "BM_TrackFrameThreeHoursIn",
             [this](const Figure& f) {
                 const auto early = figures_.find("BM_TrackFrameAtSteadyState");
                 return early == figures_.end() || early->second.cpuMs <= 0 ? -1
                                                                            : f.cpuMs / early->second.cpuMs;
             },
             "x", 1.2, true},
            {"rendered game frames a second, 1280x720 offscreen", "BM_GameRenderedFrame",
             [](const Figure& f) { return f.realMs > 0 ? 1e3 / f.realMs : -1; }, "fps", 60, false},
            {"rendered frames of play a second, 1280x720 offscreen", "BM_GameRenderedPlayFrame",
             [](const Figure& f) { return f.realMs > 0 ? 1e3 / f.realMs : -1; }, "fps", 60, false},
            {"peak memory rendered, 1200 frames offscreen", "BM_OffscreenPeakMemoryAt1200Frames",
             [](const Figure& f) { return f.counters.count("peak_MB") ? f.counters.at("peak_MB") : -1; },
             "MB", 120, true},
            {"peak memory in a window, 600 frames at 1280x720", "BM_WindowFramesASecond",
             [](const Figure& f) { return counter(f, "peak_MB"); }, "MB", 120, true},
            {"peak memory headless", "BM_HeadlessProcessOneFrame",
             [](const Figure& f) { return f.counters.count("peak_MB") ? f.counters.at("peak_MB") : -1; },
             "MB", 60, true},
            {"peak memory headless, 3 h of play", "BM_EndlessPlayThreeHours",
             [](const Figure& f) { return counter(f, "peak_MB"); }, "MB", 60, true},
            {"headless memory growth, 10 min to 3 h of play", "BM_EndlessPlayThreeHours",
             [](const Figure& f) { return counter(f, "rss_growth_MB"); }, "MB", 1, true},
            {"cold start to the first frame, headless", "BM_HeadlessProcessOneFrame",
             [](const Figure& f) { return f.realMs; }, "ms", 250, true},
            {"a window: cold start to the first frame on screen", "BM_WindowFirstFrame",
             [](const Figure& f) { return counter(f, "first_frame_ms"); }, "ms", 250, true},
            {"a window: frames a second at 1280x720", "BM_WindowFramesASecond",
             [](const Figure& f) { return counter(f, "fps"); }, "fps", 60, false},
            {"a window: frames in the slowest second", "BM_WindowFramesASecond",
             [](const Figure& f) { return counter(f, "slowest_second"); }, "fps", 55, false},
            {"ahead of the engine peer: its live frame / ours", "BM_AheadOfTheEnginePeer",
             [](const Figure& f) { return counter(f, "ratio"); }, "x", 5, false},
        };
        std::printf("\n%-64s %12s %10s  %s\n", "aim", "figure", "limit", "verdict");
        for (const Aim& a : aims) {
            const auto it = figures_.find(a.bench);
            const double v = it == figures_.end() ? -1 : a.figure(it->second);
            if (v < 0) {
                std::printf("%-64s %12s %7.1f %-3s  not measured\n", a.what, "-", a.limit, a.unit);
                continue;
            }
            const bool met = a.atMost ? v <= a.limit : v >= a.limit;
            std::printf("%-64s %9.2f %-3s %6s%.1f %-3s  %s\n", a.what, v, a.unit,
                        a.atMost ? "<= " : ">= ", a.limit, a.unit, met ? "met" : "NOT met");
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, Figure> figures_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    AimsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
