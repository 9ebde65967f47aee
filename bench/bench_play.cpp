// The benchmarks' player: one measured piece of play in a process of its own, so that each run
// starts as a player's does (its own class-wide state, its own memory) and its CPU time is its
// own. hoofbeat_bench starts it pinned to one core and reads back one JSON line.
//
//   hoofbeat_benchplay peerwork SEED WARM FRAMES   the engine peer's work: taps every 0.45 s from
//                                                  1 s, lives topped up so the run never ends;
//                                                  FRAMES frames timed after WARM
//   hoofbeat_benchplay replay FILE                 a recording played back; only its frames of
//                                                  live play are timed (a run started, not ended,
//                                                  not paused)
//   hoofbeat_benchplay bot SEED SECONDS            the autoplayer headless: the CPU time of its
//                                                  looking and planning against the game's own
//
// A benchmark's own program, built beside hoofbeat_bench: nothing a player can start reaches
// the lives top-up.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/object.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "program/bot.hpp"
#include "program/json_line.hpp"
#include "program/recording.hpp"
#include "program/session.hpp"
#include "program/world_services.hpp"
#include "run/game.hpp"
#include "scene/main_scene.hpp"
#include "track/spawner.hpp"

namespace {

constexpr std::uint32_t frameUnits = 1000;  // 1/60 s, the headless frame

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double wallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::unique_ptr<platform::World> gameWorld(std::uint64_t seed) {
    platform::WorldConfig config;
    config.echoLog = false;
    config.seed = seed;
    auto world = std::make_unique<platform::World>(config);
    std::string error;
    if (!hoofbeat::addWorldServices(*world, false, {}, &error)) {
        std::fprintf(stderr, "hoofbeat_benchplay: %s\n", error.c_str());
        return nullptr;
    }
    hoofbeat::registerMainScene(*world);
    world->loadScene("main");
    return world;
}

hoofbeat::game* runOf(platform::World& world) {
    platform::Object* o = world.find("maingame");
    return o ? o->get<hoofbeat::game>() : nullptr;
}

// The run controller of the scene loaded now: a restart loads the scene again, and the last
// one's controller goes with it.
struct RunWatch {
    hoofbeat::game* run = nullptr;
    std::uint64_t scene = 0;
    hoofbeat::game* of(platform::World& world) {
        if (!run || world.scenesLoaded() != scene) {
            scene = world.scenesLoaded();
            run = runOf(world);
        }
        return run;
    }
};

bool live(const hoofbeat::game* run) {
    return run && run->matchStarted && !hoofbeat::game::ended && !hoofbeat::game::paused;
}

int peerWork(std::uint64_t seed, int warm, int frames) {
    auto world = gameWorld(seed);
    if (!world) return 1;
    double nextTap = 1.0;
    RunWatch watch;
    hoofbeat::game* run = nullptr;
    auto* input = world->service<platform::Input>();
    auto frame = [&] {
        if (input && world->time().time() + 1e-9 >= nextTap) {
            input->pressKey("joystick button 0");
            nextTap += 0.45;
        }
        if (run) run->lives = std::max(run->lives, 2);
        world->frame(1.0f / 60);
        run = watch.of(*world);
    };
    for (int i = 0; i < warm; ++i) frame();
    const std::uint64_t takes0 = hoofbeat::spawner::takes;
    double onTrack = 0;
    const double cpu0 = cpuSeconds(), wall0 = wallSeconds();
    for (int i = 0; i < frames; ++i) {
        frame();
        onTrack += double(hoofbeat::spawner::usedList().size());
    }
    const double cpu = cpuSeconds() - cpu0, wall = wallSeconds() - wall0;
    hoofbeat::Json line = hoofbeat::Json::object();
    line["frames"] = frames;
    line["cpu_us"] = cpu * 1e6 / frames;
    line["wall_us"] = wall * 1e6 / frames;
    line["on_track_mean"] = onTrack / frames;
    line["takes"] = hoofbeat::spawner::takes - takes0;
    line["wave"] = run ? run->level : 0;
    line["ended"] = hoofbeat::game::ended;
    std::printf("%s\n", hoofbeat::jsonLine(line).c_str());
    return hoofbeat::game::ended ? 1 : 0;
}

int replay(const std::string& file) {
    std::string why;
    const auto recording = hoofbeat::readRecording(file, &why);
    if (!recording) {
        std::fprintf(stderr, "hoofbeat_benchplay: cannot replay %s: %s\n", file.c_str(), why.c_str());
        return 2;
    }
    auto world = gameWorld(recording->header.seed);
    if (!world) return 1;
    hoofbeat::Session session(*world);
    hoofbeat::restoreSettings(*world, recording->header.settings);
    session.replay(*recording);
    RunWatch watch;
    hoofbeat::game* run = nullptr;
    // The clock is read only where play starts or stops being live, never inside a stretch.
    double liveCpu = 0, liveWall = 0, cpuAt = 0, wallAt = 0;
    long liveFrames = 0;
    bool wasLive = false;
    int topWave = 1;
    const std::uint64_t frames = session.recordedFrames();
    const double cpuStart = cpuSeconds();
    for (std::uint64_t i = 0; i < frames; ++i) {
        const bool now = live(run);
        if (now != wasLive) {
            const double c = cpuSeconds(), w = wallSeconds();
            if (now) {
                cpuAt = c;
                wallAt = w;
            } else {
                liveCpu += c - cpuAt;
                liveWall += w - wallAt;
            }
            wasLive = now;
        }
        liveFrames += now;
        session.runFrame(session.nextFrameUnits(frameUnits));
        run = watch.of(*world);
        if (run) topWave = std::max(topWave, run->level);
    }
    if (wasLive) {
        liveCpu += cpuSeconds() - cpuAt;
        liveWall += wallSeconds() - wallAt;
    }
    const double allCpu = cpuSeconds() - cpuStart;
    hoofbeat::Json line = hoofbeat::Json::object();
    line["frames"] = frames;
    line["live_frames"] = liveFrames;
    line["live_cpu_us"] = liveFrames ? liveCpu * 1e6 / double(liveFrames) : -1;
    line["live_wall_us"] = liveFrames ? liveWall * 1e6 / double(liveFrames) : -1;
    line["frame_cpu_us"] = frames ? allCpu * 1e6 / double(frames) : -1;
    line["top_wave"] = topWave;
    std::printf("%s\n", hoofbeat::jsonLine(line).c_str());
    return liveFrames > 0 ? 0 : 1;
}

int bot(std::uint64_t seed, double seconds) {
    auto world = gameWorld(seed);
    if (!world) return 1;
    hoofbeat::Session session(*world);
    hoofbeat::Bot::Config config;
    config.seed = seed;
    hoofbeat::Bot autoplayer(config);
    // Reading the clock costs a system call; each side of the split is charged one read a frame,
    // which is taken off again.
    const double clockCost = [] {
        const double c0 = cpuSeconds();
        for (int i = 0; i < 1000; ++i) cpuSeconds();
        return (cpuSeconds() - c0) / 1001;
    }();
    double botCpu = 0;
    session.addPlayer([&](platform::World& w) {
        const double c = cpuSeconds();
        autoplayer(w);
        botCpu += cpuSeconds() - c;
    });
    session.watchInputs([&](const platform::Input::Event& e) { autoplayer.watch(e); });
    const long frames = std::lround(seconds * 60);
    const double cpu0 = cpuSeconds();
    for (long i = 0; i < frames; ++i) session.runFrame(frameUnits);
    const double all = cpuSeconds() - cpu0;
    botCpu = std::max(0.0, botCpu - clockCost * double(frames));
    const double gameCpu = all - botCpu - 2 * clockCost * double(frames);
    hoofbeat::Json line = hoofbeat::Json::object();
    line["frames"] = frames;
    line["bot_us"] = botCpu * 1e6 / double(frames);
    line["game_us"] = gameCpu * 1e6 / double(frames);
    line["ratio"] = gameCpu > 0 ? botCpu / gameCpu : -1;
    line["runs"] = autoplayer.runsStarted();
    line["taps"] = autoplayer.taps();
    std::printf("%s\n", hoofbeat::jsonLine(line).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "peerwork" && argc == 5)
        return peerWork(std::strtoull(argv[2], nullptr, 10), std::atoi(argv[3]), std::atoi(argv[4]));
    if (mode == "replay" && argc == 3) return replay(argv[2]);
    if (mode == "bot" && argc == 4)
        return bot(std::strtoull(argv[2], nullptr, 10), std::strtod(argv[3], nullptr));
    std::fprintf(stderr,
                 "usage: hoofbeat_benchplay peerwork SEED WARM FRAMES | replay FILE | bot SEED SECONDS\n");
    return 2;
}
