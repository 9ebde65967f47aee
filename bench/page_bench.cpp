// The page on a phone (844x390 at ratio 2, touch) in headless Chromium, with the processor slowed
// by CDP as a mid-range (4x) and a low-end (6x) phone's would be: the frames a second of a run,
// and the program's work per frame (median and 95th percentile, ms). Each row runs the page test's
// frame-rate pass (web/test/run.sh with PAGE_TEST_ONLY=frame-rate) on build/web; skipped when the
// browser build or chromium is not there (make web, scripts/install-cross-deps.sh).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "pinned.hpp"

namespace {

const std::filesystem::path source = HOOFBEAT_SOURCE_DIR;

// The number after `"key":` in the line, or -1.
double field(const std::string& line, const std::string& key) {
    const auto at = line.find("\"" + key + "\":");
    if (at == std::string::npos) return -1;
    return std::strtod(line.c_str() + at + key.size() + 3, nullptr);
}

void pageFrameRate(benchmark::State& state, int slowdown) {
    const auto site = source / "build" / "web";
    if (!std::filesystem::exists(site / "build.js") || !std::filesystem::exists("/usr/bin/chromium")) {
        state.SkipWithError("no browser build (make web) or no chromium");
        return;
    }
    for (auto _ : state) {
        bench::RunOptions o;
        o.pinnedToOneCore = false;  // the browser is many processes
        o.env = {"PAGE_TEST_ONLY=frame-rate", "PAGE_TEST_RATES=" + std::to_string(slowdown)};
        o.deadlineSeconds = 300;
        const bench::RunResult r =
            bench::runProcess({(source / "web/test/run.sh").string(), site.string()}, o);
        const auto at = r.out.find("frame-rate: ");
        if (!r.ok || at == std::string::npos) {
            state.SkipWithError(("the page's frame-rate pass failed: " + r.err.substr(0, 300)).c_str());
            return;
        }
        const std::string line = r.out.substr(at);
        state.counters["frames_per_s"] = field(line, "fps");
        state.counters["work_ms_median"] = field(line, "median");
        state.counters["work_ms_p95"] = field(line, "p95");
    }
}

}  // namespace

BENCHMARK_CAPTURE(pageFrameRate, phone_cpu_slowed_4x, 4)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(pageFrameRate, phone_cpu_slowed_6x, 6)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
