// The page on a phone (844x390 at ratio 2, touch) in headless Chromium, with the processor slowed
// by CDP as a mid-range (4x) and a low-end (6x) phone's would be: the frames a second of a run,
// and the program's work per frame (median and 95th percentile, ms). Each row runs the page test's
// frame-rate pass (web/test/run.sh with PAGE_TEST_ONLY=frame-rate) on build/web; skipped when the
// browser build or chromium is not there (make web, scripts/install-cross-deps.sh).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "pinned.hpp"
#include "program/json_line.hpp"

namespace {

const std::filesystem::path source = HOOFBEAT_SOURCE_DIR;

// The page test's figures for one slowdown ({"4":{"fps":...,"median":...,"p95":...}}), or
// nothing when the line holds none.
hoofbeat::Json figuresOf(const std::string& line, int slowdown) {
    const auto rates = hoofbeat::parseJsonLine(line);
    if (!rates || !rates->is_object()) return hoofbeat::Json::object();
    const auto it = rates->find(std::to_string(slowdown));
    return it != rates->end() && it->is_object() ? *it : hoofbeat::Json::object();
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
        const std::size_t from = at + std::string("frame-rate: ").size();
        const hoofbeat::Json figures = figuresOf(r.out.substr(from, r.out.find('\n', from) - from), slowdown);
        state.counters["frames_per_s"] = hoofbeat::numberAt(figures, "fps", -1);
        state.counters["work_ms_median"] = hoofbeat::numberAt(figures, "median", -1);
        state.counters["work_ms_p95"] = hoofbeat::numberAt(figures, "p95", -1);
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
