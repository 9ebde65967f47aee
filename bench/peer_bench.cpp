// Our live frame beside the engine peer's: bench/peer/ is a small version of our track in a
// general-purpose engine (floor tiles, coins, pickups and blockers spawned ahead, moved towards
// the runner each frame, overlaps with a kinematic runner, recycling behind it). Both run headless
// in processes of their own with frames of 1/60 s, pinned to the same core: 600 frames, then a
// minute of frames (or ten) whose CPU time each process counts itself (ours in
// hoofbeat_benchplay, the peer from the scheduler's count of its threads). They run in turns,
// ours then the peer's, five times; the figure is the median of the five rounds' ratios, with
// their spread. The peer needs godot3-server (scripts/install-bench-deps.sh); without it only our
// side is measured and the ratio is not.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_counters.hpp"
#include "pinned.hpp"

namespace {

constexpr int warmFrames = 600;
constexpr int rounds = 5;

struct Side {
    double cpuUs = -1;   // CPU time of a timed frame
    double wallUs = -1;  // its wall time
    double onTrackMean = 0, takes = 0, wave = 1;
};

std::string peerDir() {
    if (const char* d = std::getenv("HOOFBEAT_PEER_DIR"); d && *d) return d;
    return HOOFBEAT_PEER_DIR;
}

// The engine's headless runtime on PATH, or empty.
std::string peerEngine() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = dir + "/godot3-server";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

Side ourFrames(std::uint64_t seed, int timedFrames, std::string& why) {
    Side s;
    const bench::RunResult r =
        bench::runProcess({(bench::benchDir() / "hoofbeat_benchplay").string(), "peerwork",
                           std::to_string(seed), std::to_string(warmFrames), std::to_string(timedFrames)});
    if (!r.ok) {
        why = "our run ended or did not start: " + r.err.substr(0, 160);
        return s;
    }
    s.cpuUs = bench::jsonField(r.out, "cpu_us");
    s.wallUs = bench::jsonField(r.out, "wall_us");
    s.onTrackMean = bench::jsonField(r.out, "on_track_mean");
    s.takes = bench::jsonField(r.out, "takes");
    s.wave = bench::jsonField(r.out, "wave");
    return s;
}

// One run of the peer; cpuUs stays -1 when it fails, and `why` says how.
Side peerFrames(const std::string& engine, std::uint64_t seed, int timedFrames, std::string& why) {
    Side s;
    if (!std::filesystem::exists(std::filesystem::path(peerDir()) / "project.godot")) {
        why = "no peer project in " + peerDir();
        return s;
    }
    char home[] = "/tmp/hoofbeat-bench-peer-XXXXXX";
    if (!mkdtemp(home)) {
        why = "no temporary folder";
        return s;
    }
    // Its user folder (settings, logs) goes to a folder of its own, removed after.
    std::filesystem::create_directories(std::string(home) +
                                        "/data/godot/app_userdata/hoofbeat-track-peer/logs");
    bench::RunOptions o;
    o.env = {std::string("HOME=") + home, std::string("XDG_DATA_HOME=") + home + "/data",
             std::string("XDG_CONFIG_HOME=") + home + "/config",
             std::string("XDG_CACHE_HOME=") + home + "/cache", "LANG=en_US.UTF-8"};
    // A script error leaves the engine's loop running with nothing to end it.
    o.deadlineSeconds = 120;
    const bench::RunResult r =
        bench::runProcess({engine, "--path", peerDir(), "--fixed-fps", "60", "--audio-driver", "Dummy", "--",
                           "warm=" + std::to_string(warmFrames), "frames=" + std::to_string(timedFrames),
                           "seed=" + std::to_string(seed)},
                          o);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    std::string scriptError;
    if (const auto at = r.err.find("SCRIPT ERROR"); at != std::string::npos)
        scriptError = ": " + r.err.substr(at, std::min<std::size_t>(160, r.err.find('\n', at) - at));
    if (!r.ok) {
        why = "the peer did not run to its end" + scriptError;
        return s;
    }
    const auto line = r.out.find("peer frames=");
    if (line == std::string::npos) {
        why = "the peer printed no figures" + scriptError;
        return s;
    }
    std::map<std::string, double> f;
    std::stringstream words(r.out.substr(line, r.out.find('\n', line) - line));
    for (std::string w; words >> w;)
        if (const auto eq = w.find('='); eq != std::string::npos)
            f[w.substr(0, eq)] = std::atof(w.c_str() + eq + 1);
    if (f["frames"] != timedFrames || f["frame_cpu_us"] <= 0) {
        why = "the peer's figures are not of the frames asked for, or it has no CPU count";
        return s;
    }
    s.cpuUs = f["frame_cpu_us"];
    s.wallUs = f["frame_us"];
    s.onTrackMean = f["on_track_mean"];
    s.takes = f["takes"];
    return s;
}

void aheadOfThePeer(benchmark::State& state, int timedFrames) {
    const std::string engine = peerEngine();
    std::vector<Side> ours, peers;
    std::string why = engine.empty() ? "godot3-server not installed: the peer is not measured" : "";
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            const std::uint64_t seed = 7 + std::uint64_t(r);
            std::string ourWhy;
            ours.push_back(ourFrames(seed, timedFrames, ourWhy));
            if (ours.back().cpuUs < 0) {
                state.SkipWithError(ourWhy.c_str());
                return;
            }
            if (!engine.empty() && why.empty()) {
                peers.push_back(peerFrames(engine, seed, timedFrames, why));
                if (!why.empty()) peers.clear();
            }
        }
    }
    auto each = [](const std::vector<Side>& v, double Side::*field) {
        std::vector<double> x;
        for (const Side& s : v) x.push_back(s.*field);
        return x;
    };
    bench::setSpread(state, "ours_us", bench::spreadOf(each(ours, &Side::cpuUs)));
    state.counters["ours_wall_us"] = bench::spreadOf(each(ours, &Side::wallUs)).median;
    state.counters["ours_on_track"] = bench::spreadOf(each(ours, &Side::onTrackMean)).median;
    state.counters["ours_takes"] = bench::spreadOf(each(ours, &Side::takes)).median;
    state.counters["ours_wave"] = bench::spreadOf(each(ours, &Side::wave)).median;
    state.counters["core"] = bench::measuringCore();
    if (peers.empty()) {
        state.SetLabel(why);
        return;
    }
    bench::setSpread(state, "peer_us", bench::spreadOf(each(peers, &Side::cpuUs)));
    state.counters["peer_wall_us"] = bench::spreadOf(each(peers, &Side::wallUs)).median;
    state.counters["peer_on_track"] = bench::spreadOf(each(peers, &Side::onTrackMean)).median;
    state.counters["peer_takes"] = bench::spreadOf(each(peers, &Side::takes)).median;
    // Each round's ratio, then their median: the two sides of a round ran one after the other.
    std::vector<double> ratios, wallRatios;
    for (std::size_t i = 0; i < peers.size(); ++i) {
        ratios.push_back(peers[i].cpuUs / ours[i].cpuUs);
        wallRatios.push_back(peers[i].wallUs / ours[i].wallUs);
    }
    bench::setSpread(state, "ratio", bench::spreadOf(ratios));
    state.counters["wall_ratio"] = bench::spreadOf(wallRatios).median;
}

}  // namespace

// A minute of play after ten seconds: the aims table's figure.
static void BM_AheadOfTheEnginePeer(benchmark::State& state) { aheadOfThePeer(state, 60 * 60); }
BENCHMARK(BM_AheadOfTheEnginePeer)->Unit(benchmark::kMillisecond)->Iterations(1);

// Ten minutes of play after ten seconds: more on the track (ours in its later waves, where new
// kinds come), to see that the ratio holds as play goes on.
static void BM_AheadOfTheEnginePeerTenMinutes(benchmark::State& state) {
    aheadOfThePeer(state, 60 * 60 * 10);
}
BENCHMARK(BM_AheadOfTheEnginePeerTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(1);
