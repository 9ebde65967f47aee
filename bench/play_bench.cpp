// The program as it runs, each figure from whole processes started here (bench/pinned.hpp):
// the live frame of a bot's recording played back, the bot's own cost beside the game's, the
// balancing simulation, a headless start, and the window: the time from the spawn to its first
// frame on screen, and the bot's play at a phone's size and at 1280x720 (frames a second, the
// slowest second, the share of a frame left spare, peak memory).
//
// These run before the benchmarks that load the whole game into this program (the files run in
// name order): a forked child's peak memory starts from what this program holds at the fork,
// which each row reports as bench_rss_MB.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_counters.hpp"
#include "pinned.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int botSeed = 7;
constexpr int botSeconds = 300;

double ownRssMB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return -1;
}

fs::path scratch(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("hoofbeat-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir / name;
}

// The bot's run of 300 s on seed 7, recorded once for every row that replays it.
const std::string& botRecording() {
    static const std::string file = [] {
        const std::string f = scratch("bot.rec").string();
        const bench::RunResult r =
            bench::runProcess({bench::gameProgram().string(), "--headless", "--bot", "--seconds",
                               std::to_string(botSeconds), "--seed", std::to_string(botSeed), "--record", f});
        return r.ok ? f : std::string();
    }();
    return file;
}

std::vector<std::string> benchPlay(std::vector<std::string> args) {
    args.insert(args.begin(), (bench::benchDir() / "hoofbeat_benchplay").string());
    return args;
}

}  // namespace

// The game's own frame in live play (a run started and not yet ended or paused): the bot's
// recording played back, so the bot's planning is not counted. CPU time, five runs on one core.
static void BM_LiveFrameOfABotReplay(benchmark::State& state) {
    const std::string rec = botRecording();
    if (rec.empty()) {
        state.SkipWithError("the bot's run could not be recorded");
        return;
    }
    std::vector<double> cpu, wall, all;
    double liveFrames = 0, wave = 0;
    for (auto _ : state)
        for (int i = 0; i < 5; ++i) {
            const bench::RunResult r = bench::runProcess(benchPlay({"replay", rec}));
            if (!r.ok) {
                state.SkipWithError("the replay failed");
                return;
            }
            cpu.push_back(bench::jsonField(r.out, "live_cpu_us"));
            wall.push_back(bench::jsonField(r.out, "live_wall_us"));
            all.push_back(bench::jsonField(r.out, "frame_cpu_us"));
            liveFrames = bench::jsonField(r.out, "live_frames");
            wave = bench::jsonField(r.out, "top_wave");
        }
    bench::setSpread(state, "live_us", bench::spreadOf(cpu));
    state.counters["live_wall_us"] = bench::spreadOf(wall).median;
    state.counters["every_frame_us"] = bench::spreadOf(all).median;
    state.counters["live_frames"] = liveFrames;
    state.counters["top_wave"] = wave;
    state.counters["core"] = bench::measuringCore();
}
BENCHMARK(BM_LiveFrameOfABotReplay)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The bot headless for 300 s: the CPU time of its looking and planning a frame against the game's
// own in the same frames. Three runs on one core.
static void BM_BotCostAgainstTheGame(benchmark::State& state) {
    std::vector<double> ratio, botUs, gameUs;
    for (auto _ : state)
        for (int i = 0; i < 3; ++i) {
            const bench::RunResult r =
                bench::runProcess(benchPlay({"bot", std::to_string(botSeed), std::to_string(botSeconds)}));
            if (!r.ok) {
                state.SkipWithError("the bot's run failed");
                return;
            }
            ratio.push_back(bench::jsonField(r.out, "ratio"));
            botUs.push_back(bench::jsonField(r.out, "bot_us"));
            gameUs.push_back(bench::jsonField(r.out, "game_us"));
        }
    bench::setSpread(state, "ratio", bench::spreadOf(ratio));
    bench::setSpread(state, "bot_us", bench::spreadOf(botUs));
    state.counters["game_us"] = bench::spreadOf(gameUs).median;
}
BENCHMARK(BM_BotCostAgainstTheGame)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The balancing report of 1000 bot runs of 300 s over 4 worker processes, on this program's cores:
// its wall time from the spawn, and its CPU time over 4 (what it takes on 4 free cores).
static void BM_SimulateAThousandRuns(benchmark::State& state) {
    bench::RunOptions o;
    o.pinnedToOneCore = false;
    o.deadlineSeconds = 1800;
    const std::string report = scratch("report.html").string();
    for (auto _ : state) {
        const bench::RunResult r =
            bench::runProcess({bench::gameProgram().string(), "--simulate", "1000", "--jobs", "4",
                               "--seconds", std::to_string(botSeconds), "--report", report},
                              o);
        if (!r.ok) {
            state.SkipWithError("the simulation failed");
            return;
        }
        state.counters["wall_s"] = r.wallMs / 1e3;
        state.counters["cpu_over_4_s"] = r.cpuMs / 4e3;
        state.counters["cores"] = bench::allowedCoreCount();
    }
}
BENCHMARK(BM_SimulateAThousandRuns)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// A headless run of one frame with its store in a data folder, from the spawn to its exit (so its
// first frame and its tidying up after), twenty times on one core.
static void BM_HeadlessSpawnToExit(benchmark::State& state) {
    const std::string dataDir = scratch("headless-data").string();
    std::vector<double> wall, cpu;
    double peak = 0;
    state.counters["bench_rss_MB"] = ownRssMB();
    for (auto _ : state)
        for (int i = 0; i < 20; ++i) {
            const bench::RunResult r = bench::runProcess(
                {bench::gameProgram().string(), "--headless", "--frames", "1", "--data-dir", dataDir});
            if (!r.ok) {
                state.SkipWithError("hoofbeat --headless failed");
                return;
            }
            wall.push_back(r.wallMs);
            cpu.push_back(r.cpuMs);
            peak = std::max(peak, r.peakMB);
        }
    bench::setSpread(state, "wall_ms", bench::spreadOf(wall));
    state.counters["cpu_ms"] = bench::spreadOf(cpu).median;
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_HeadlessSpawnToExit)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

namespace {

// A display for the window's runs: DISPLAY when set, else a virtual one (Xvfb) this program starts
// and ends, large enough for a phone's 2340x1080.
struct Display {
    std::string name;
    pid_t server = -1;

    Display() {
        if (const char* d = std::getenv("DISPLAY"); d && *d) {
            name = d;
            return;
        }
        for (const char* xvfb : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"}) {
            if (access(xvfb, X_OK) != 0) continue;
            int fds[2];
            if (pipe(fds) != 0) return;
            server = fork();
            if (server == 0) {
                dup2(fds[1], 3);
                const int devNull = open("/dev/null", O_WRONLY);
                if (devNull >= 0) {
                    dup2(devNull, 1);
                    dup2(devNull, 2);
                }
                // -displayfd: the server picks a free display and writes its number once it listens.
                execl(xvfb, xvfb, "-displayfd", "3", "-screen", "0", "2560x1440x24", "-nolisten", "tcp",
                      static_cast<char*>(nullptr));
                _exit(127);
            }
            close(fds[1]);
            std::string number;
            char c;
            while (server > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
            close(fds[0]);
            if (!number.empty()) name = ":" + number;
            return;
        }
    }
    ~Display() {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }
};

double figureAfter(const std::string& text, const char* before) {
    const auto at = text.find(before);
    return at == std::string::npos ? -1 : std::atof(text.c_str() + at + std::strlen(before));
}

bench::RunOptions windowOptions(const Display& display) {
    bench::RunOptions o;
    // The software renderer draws with threads: the window gets all of this program's cores.
    o.pinnedToOneCore = false;
    o.env = {"DISPLAY=" + display.name};
    o.deadlineSeconds = 300;
    return o;
}

}  // namespace

// Each run a fresh start of the program in a window (its files in the page cache): from the spawn
// to its first frame on screen, as seen from here when it says so. Seven runs.
static void BM_WindowFirstFrame(benchmark::State& state) {
    Display display;
    if (display.name.empty()) {
        state.SkipWithError("no display and no Xvfb");
        return;
    }
    const std::string dataDir = scratch("window-data").string();
    bench::RunOptions o = windowOptions(display);
    o.mark = "first frame on screen";
    std::vector<double> outside, inside;
    state.counters["bench_rss_MB"] = ownRssMB();
    for (auto _ : state)
        for (int i = 0; i < 7; ++i) {
            const bench::RunResult r = bench::runProcess(
                {bench::gameProgram().string(), "--frames", "1", "--size", "1280x720", "--data-dir", dataDir},
                o);
            if (!r.ok || r.markMs < 0) {
                state.SkipWithError("hoofbeat in a window failed or showed no frame");
                return;
            }
            outside.push_back(r.markMs);
            inside.push_back(figureAfter(r.err, "first frame on screen "));
        }
    bench::setSpread(state, "first_frame_ms", bench::spreadOf(outside));
    state.counters["own_figure_ms"] = bench::spreadOf(inside).median;
}
BENCHMARK(BM_WindowFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

namespace {

// The bot playing in a window of this size for 30 s of frames (after the menu, in play): frames
// a second, the slowest second, a frame's busy time, peak memory. Three runs.
void botInAWindow(benchmark::State& state, const char* size) {
    Display display;
    if (display.name.empty()) {
        state.SkipWithError("no display and no Xvfb");
        return;
    }
    const std::string dataDir = scratch(std::string("window-bot-") + size).string();
    std::vector<double> fps, slowest, busy, busy95, peak;
    state.counters["bench_rss_MB"] = ownRssMB();
    for (auto _ : state)
        for (int i = 0; i < 3; ++i) {
            fs::remove_all(dataDir);
            const bench::RunResult r = bench::runProcess(
                {bench::gameProgram().string(), "--bot", "--seed", std::to_string(botSeed + i), "--frames",
                 "1800", "--size", size, "--data-dir", dataDir},
                windowOptions(display));
            const auto at = r.err.find(" frames a second on screen");
            const auto lineStart = at == std::string::npos ? at : r.err.rfind("info: ", at);
            if (!r.ok || lineStart == std::string::npos) {
                state.SkipWithError("hoofbeat in a window failed or said nothing of its frames");
                return;
            }
            fps.push_back(std::atof(r.err.c_str() + lineStart + 6));
            slowest.push_back(figureAfter(r.err, "on screen, "));
            busy.push_back(figureAfter(r.err, "a frame busy "));
            busy95.push_back(figureAfter(r.err, "(median), "));
            peak.push_back(r.peakMB);
        }
    bench::setSpread(state, "fps", bench::spreadOf(fps));
    bench::setSpread(state, "slowest_second", bench::spreadOf(slowest));
    bench::setSpread(state, "busy_ms", bench::spreadOf(busy));
    state.counters["busy95_ms"] = bench::spreadOf(busy95).median;
    std::vector<double> spare;
    for (double b : busy) spare.push_back(100.0 * (1.0 - b * 60.0 / 1000.0));
    bench::setSpread(state, "spare_percent", bench::spreadOf(spare));
    bench::setSpread(state, "peak_MB", bench::spreadOf(peak));
}

}  // namespace

static void BM_WindowBotPlayAt2340x1080(benchmark::State& state) { botInAWindow(state, "2340x1080"); }
BENCHMARK(BM_WindowBotPlayAt2340x1080)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

static void BM_WindowBotPlayAt1280x720(benchmark::State& state) { botInAWindow(state, "1280x720"); }
BENCHMARK(BM_WindowBotPlayAt1280x720)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

namespace {

std::string webBuild() {
    if (const char* d = std::getenv("HOOFBEAT_WEB_BUILD"); d && *d) return d;
    return HOOFBEAT_WEB_BUILD_DIR;
}

}  // namespace

// The browser build's program under node against this one, replaying the same hour of the bot's
// play headless on this program's cores (the engine compiles the WebAssembly on threads of its
// own, as a browser does): each one's wall time from its own count, in turns, three times. Needs
// `make web` (build/web/hoofbeat_node.js, or HOOFBEAT_WEB_BUILD) and node; else not measured.
static void BM_WebAssemblyAgainstNative(benchmark::State& state) {
    const fs::path node = webBuild() + "/hoofbeat_node.js";
    if (!fs::exists(node) || access("/usr/bin/node", X_OK) != 0) {
        state.SkipWithError("no browser build (make web) or no node: not measured");
        return;
    }
    const std::string rec = scratch("bot-hour.rec").string();
    if (!bench::runProcess({bench::gameProgram().string(), "--headless", "--bot", "--seconds", "3600",
                            "--seed", std::to_string(botSeed), "--record", rec})
             .ok) {
        state.SkipWithError("the bot's hour could not be recorded");
        return;
    }
    bench::RunOptions o;
    o.pinnedToOneCore = false;
    bench::RunOptions web = o;
    web.env = {"HOOFBEAT_ASSETS=" + webBuild() + "/assets"};
    std::vector<double> ratio, wasm, native;
    for (auto _ : state)
        for (int i = 0; i < 3; ++i) {
            const bench::RunResult n =
                bench::runProcess({bench::gameProgram().string(), "--headless", "--replay", rec}, o);
            const bench::RunResult w = bench::runProcess(
                {"/usr/bin/node", "--no-experimental-fetch", node.string(), "--headless", "--replay", rec},
                web);
            if (!n.ok || !w.ok) {
                state.SkipWithError("a replay failed");
                return;
            }
            native.push_back(bench::jsonField(n.out, "wall_seconds"));
            wasm.push_back(bench::jsonField(w.out, "wall_seconds"));
            ratio.push_back(wasm.back() / native.back());
        }
    bench::setSpread(state, "ratio", bench::spreadOf(ratio));
    state.counters["wasm_s"] = bench::spreadOf(wasm).median;
    state.counters["native_s"] = bench::spreadOf(native).median;
}
BENCHMARK(BM_WebAssemblyAgainstNative)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
