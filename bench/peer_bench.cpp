// Our live frame beside the engine peer's: bench/peer/ is a small version of our track in a
// general-purpose engine (floor tiles, coins, pickups and blockers spawned ahead, moved towards
// the runner each frame, overlaps with a kinematic runner, recycling behind it). Both run headless
// with frames of 1/60 s: 600 frames, then a minute of frames (or ten) timed around the loop. They
// run in turns, ours then the peer's, three times, and the medians are compared. The peer needs
// godot3-server (scripts/install-bench-deps.sh); without it only our side is measured and the
// ratio is not.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics_world.hpp"
#include "program/game_services.hpp"
#include "run/game.hpp"
#include "scene/main_scene.hpp"
#include "track/spawner.hpp"

extern char** environ;

namespace {

constexpr int warmFrames = 600;
constexpr int rounds = 3;
// Ten minutes of frames take the peer about a second here.
constexpr std::chrono::seconds peerDeadline{60};

using Clock = std::chrono::steady_clock;

struct Side {
    double frameUs = -1;     // mean wall time of a timed frame
    double onTrackMean = 0;  // pooled objects on the track, mean over the timed frames
    double onTrackMax = 0;
    double physicsMean = 0;  // colliders and bodies in the physics world (ours)
    double takes = 0, coins = 0, hits = 0;
    double lampDueShare = 0, wave = 1;  // ours: the share of frames waiting on the wave lamp
    // At the end: objects active in the scene and components on them (ours), nodes (the peer's).
    double objects = 0, components = 0;
    double wholeMs = 0;  // the whole run: ours from building the world, the peer's process
};

// Our whole game headless in play, taps every 0.45 s from 1 s as the README's fixed run; the
// runner's lives are topped up before each frame so that the run never ends (a hit still costs
// what it does: the burst, the message, the see-through spell).
Side ourFrames(std::uint64_t seed, int timedFrames) {
    Side s;
    const auto begin = Clock::now();
    platform::WorldConfig config;
    config.echoLog = false;
    config.seed = seed;
    platform::World world(config);
    std::string error;
    if (!hoofbeat::addGameServices(world, false, {}, &error)) return s;
    hoofbeat::registerMainScene(world);
    world.loadScene("main");
    world.frame(1.0f / 60);
    platform::Object* maingame = world.find("maingame");
    auto* run = maingame ? maingame->get<hoofbeat::game>() : nullptr;
    auto* input = world.service<platform::Input>();
    auto* physics = world.service<platform::PhysicsWorld>();
    if (!run || !input || !physics) return s;
    double nextTap = 1.0;
    auto frame = [&] {
        if (world.time().time() + 1e-9 >= nextTap) {
            input->pressKey("joystick button 0");
            nextTap += 0.45;
        }
        run->lives = std::max(run->lives, 2);
        world.frame(1.0f / 60);
    };
    for (int i = 1; i < warmFrames; ++i) frame();
    const std::uint64_t takes0 = hoofbeat::spawner::takes;
    double onTrack = 0, inPhysics = 0;
    Clock::duration timed{};
    for (int i = 0; i < timedFrames; ++i) {
        const auto t = Clock::now();
        frame();
        timed += Clock::now() - t;
        // Counted outside the timed span, which is the frame alone.
        const double used = double(hoofbeat::spawner::usedList().size());
        onTrack += used;
        s.onTrackMax = std::max(s.onTrackMax, used);
        inPhysics += double(physics->colliderCount() + physics->bodyCount());
        s.lampDueShare += run->lamp2ready ? 1.0 / timedFrames : 0;
    }
    if (hoofbeat::game::ended) return s;  // the run ended: these were not frames of play
    s.frameUs = std::chrono::duration<double, std::micro>(timed).count() / timedFrames;
    s.onTrackMean = onTrack / timedFrames;
    s.physicsMean = inPhysics / timedFrames;
    s.takes = double(hoofbeat::spawner::takes - takes0);
    s.wave = run->level;
    for (const auto& o : world.objects()) {
        if (!o->activeInHierarchy()) continue;
        s.objects += 1;
        s.components += double(o->components().size());
    }
    s.wholeMs = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    return s;
}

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

// One run of the peer: its own line of key=value figures, and the process's wall time from the
// spawn to its exit. frameUs stays -1 when it fails; `why` then says how.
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
    std::vector<std::string> args{engine,
                                  "--path",
                                  peerDir(),
                                  "--fixed-fps",
                                  "60",
                                  "--audio-driver",
                                  "Dummy",
                                  "--",
                                  "warm=" + std::to_string(warmFrames),
                                  "frames=" + std::to_string(timedFrames),
                                  "seed=" + std::to_string(seed)};
    std::vector<std::string> env{std::string("HOME=") + home, std::string("XDG_DATA_HOME=") + home + "/data",
                                 std::string("XDG_CONFIG_HOME=") + home + "/config",
                                 std::string("XDG_CACHE_HOME=") + home + "/cache", "LANG=en_US.UTF-8"};
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        const std::string key = v.substr(0, v.find('='));
        if (key != "HOME" && key != "LANG" && key.rfind("XDG_", 0) != 0 && key.rfind("LC_", 0) != 0)
            env.push_back(v);
    }
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        why = "no pipe";
        return s;
    }
    const std::string errPath = std::string(home) + "/stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const auto start = Clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    bool late = false;
    if (spawned == 0) {
        // A script error leaves the engine's loop running with nothing to end it: past the
        // deadline the run is given up.
        const auto deadline = start + peerDeadline;
        char buf[4096];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd p{fds[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, int(left.count())) == 0) {
                late = true;
                kill(pid, SIGKILL);
                break;
            }
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, std::size_t(n));
        }
    }
    close(fds[0]);
    int status = 0;
    if (spawned == 0) waitpid(pid, &status, 0);
    const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // Its first script error, if any, to say why a run failed.
    std::string scriptError;
    {
        std::ifstream err(errPath);
        for (std::string l; std::getline(err, l);)
            if (l.rfind("SCRIPT ERROR", 0) == 0) {
                scriptError = ": " + l.substr(0, 160);
                break;
            }
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    if (late) {
        why = "the peer did not finish within " + std::to_string(peerDeadline.count()) + " s" + scriptError;
        return s;
    }
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        why = "the peer did not run to its end" + scriptError;
        return s;
    }
    const auto line = out.find("peer frames=");
    if (line == std::string::npos) {
        why = "the peer printed no figures" + scriptError;
        return s;
    }
    std::map<std::string, double> f;
    std::stringstream words(out.substr(line, out.find('\n', line) - line));
    for (std::string w; words >> w;)
        if (const auto eq = w.find('='); eq != std::string::npos)
            f[w.substr(0, eq)] = std::atof(w.c_str() + eq + 1);
    if (f["frames"] != timedFrames || f["frame_us"] <= 0) {
        why = "the peer's figures are not of the frames asked for";
        return s;
    }
    s.frameUs = f["frame_us"];
    s.onTrackMean = f["on_track_mean"];
    s.onTrackMax = f["on_track_max"];
    s.takes = f["takes"];
    s.coins = f["coins"];
    s.hits = f["hits"];
    s.objects = f["nodes"];
    s.wholeMs = wallMs;
    return s;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

namespace {

void aheadOfThePeer(benchmark::State& state, int timedFrames) {
    const std::string engine = peerEngine();
    std::vector<Side> ours, peers;
    std::string why = engine.empty() ? "godot3-server not installed: the peer is not measured" : "";
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            const std::uint64_t seed = 7 + std::uint64_t(r);
            ours.push_back(ourFrames(seed, timedFrames));
            if (ours.back().frameUs < 0) {
                state.SkipWithError("our run ended or did not start");
                return;
            }
            if (!engine.empty() && why.empty()) {
                peers.push_back(peerFrames(engine, seed, timedFrames, why));
                if (!why.empty()) peers.clear();
            }
        }
    }
    auto med = [](const std::vector<Side>& v, double Side::*field) {
        std::vector<double> x;
        for (const Side& s : v) x.push_back(s.*field);
        return median(x);
    };
    state.counters["ours_us"] = med(ours, &Side::frameUs);
    state.counters["ours_on_track"] = med(ours, &Side::onTrackMean);
    state.counters["ours_in_physics"] = med(ours, &Side::physicsMean);
    state.counters["ours_run_ms"] = med(ours, &Side::wholeMs);
    state.counters["ours_takes"] = med(ours, &Side::takes);
    state.counters["ours_lamp_due"] = med(ours, &Side::lampDueShare);
    state.counters["ours_wave"] = med(ours, &Side::wave);
    state.counters["ours_objects"] = med(ours, &Side::objects);
    state.counters["ours_components"] = med(ours, &Side::components);
    if (!peers.empty()) {
        state.counters["peer_us"] = med(peers, &Side::frameUs);
        state.counters["peer_on_track"] = med(peers, &Side::onTrackMean);
        state.counters["peer_process_ms"] = med(peers, &Side::wholeMs);
        state.counters["peer_takes"] = med(peers, &Side::takes);
        state.counters["peer_nodes"] = med(peers, &Side::objects);
        // Each round's ratio, then their median: the two sides of a round ran one after the other.
        std::vector<double> ratios;
        for (std::size_t i = 0; i < peers.size(); ++i) ratios.push_back(peers[i].frameUs / ours[i].frameUs);
        state.counters["ratio"] = median(ratios);
    } else {
        state.SetLabel(why);
    }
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
