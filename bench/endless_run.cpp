// Hours of the whole game headless, tapped every 0.45 s from the first second as the README's
// fixed run is, with a runner that cannot die: before each frame its lives are topped up to
// two, so that an obstacle costs a life and never the run. Prints one JSON line: the frame cost
// of the first and the last ten minutes of play, and the resident memory over the run.
//
//   hoofbeat_endless [HOURS [RUNS]]     (3 hours, 3 runs unless given)
//
// The runs are the same game, each in a fresh process of its own (the game's class-wide state is
// the process's, and so is the memory measured). A shared machine slows some seconds of some runs; each ten
// seconds of play counts at its fastest over the runs. A benchmark's own program, built beside hoofbeat_bench
// and run by it: nothing a player can start reaches the top-up.
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.hpp"
#include "program/json_line.hpp"
#include "program/tapper.hpp"
#include "program/world_services.hpp"
#include "run/game.hpp"
#include "scene/main_scene.hpp"
#include "track/spawner.hpp"

extern char** environ;

namespace {

constexpr float frameLength = 1.0f / 60.0f;
constexpr int sliceFrames = 60 * 10;  // ten seconds of play
constexpr int windowSlices = 60;      // ten minutes

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A line of /proc/self/status ("VmRSS", "VmHWM") in megabytes, or -1.
double statusMB(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) return std::strtod(line.c_str() + prefix.size(), nullptr) / 1024.0;
    return -1;
}

// What one run measured. Plain numbers, so that a run's process can hand it back whole.
struct Figures {
    double peakMB = -1, rssEarlyMB = -1, rssLateMB = -1, wallSeconds = 0;
    long keptAlive = 0, wave = -1, inUse = -1;
    bool ended = true;
};

// Plays one run of `slices` ten-second slices after the first second; each slice's cost a frame
// in microseconds of this thread's time goes into sliceUs.
Figures play(long slices, double* sliceUs) {
    Figures f;
    platform::WorldConfig config;
    config.seed = 7;
    config.echoLog = false;
    auto world = std::make_unique<platform::World>(config);
    std::string error;
    if (!hoofbeat::addWorldServices(*world, false, platform::WindowConfig{}, &error)) {
        std::fprintf(stderr, "hoofbeat_endless: %s\n", error.c_str());
        return f;
    }
    hoofbeat::registerMainScene(*world);
    world->loadScene("main");
    hoofbeat::Tapper tapper(0.45);

    hoofbeat::game* run = nullptr;
    auto frame = [&] {
        if (run && run->lives < 2) {
            run->lives = 2;
            ++f.keptAlive;
        }
        tapper(*world);
        world->frame(frameLength);
        if (!run)
            if (platform::Object* o = world->find("maingame")) run = o->get<hoofbeat::game>();
    };

    const auto wallStart = std::chrono::steady_clock::now();
    // The first tap comes at one second and starts the run: play is counted from there.
    for (int i = 0; i < 60; ++i) frame();
    for (long s = 0; s < slices; ++s) {
        const double start = threadCpuSeconds();
        for (int i = 0; i < sliceFrames; ++i) frame();
        sliceUs[s] = (threadCpuSeconds() - start) * 1e6 / sliceFrames;
        if (s + 1 == windowSlices) f.rssEarlyMB = statusMB("VmRSS");
    }
    f.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    f.peakMB = statusMB("VmHWM");
    f.rssLateMB = statusMB("VmRSS");
    f.ended = hoofbeat::game::ended;
    f.wave = run ? run->level : -1;
    f.inUse = static_cast<long>(hoofbeat::spawner::usedList().size());
    return f;
}

// Writes all of it to fd, false if it could not.
bool writeAll(int fd, const void* from, std::size_t size) {
    const auto* p = static_cast<const char*>(from);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

bool readAll(int fd, void* to, std::size_t size) {
    auto* p = static_cast<char*>(to);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

// Runs one run in a fresh process (this program again, with --run), so that its memory is
// measured from its own start, and reads back what it measured; false if it failed.
bool playApart(long slices, std::vector<double>& sliceUs, Figures& f) {
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string flag = "--run", count = std::to_string(slices);
    char* argv[] = {self.data(), flag.data(), count.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    sliceUs.assign(static_cast<std::size_t>(slices), 0.0);
    const bool ok = spawned == 0 && readAll(out[0], &f, sizeof f) &&
                    readAll(out[0], sliceUs.data(), sliceUs.size() * sizeof(double));
    close(out[0]);
    int status = 0;
    return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           ok;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--run") {
        const long slices = std::atol(argv[2]);
        std::vector<double> sliceUs(static_cast<std::size_t>(std::max(0L, slices)));
        const Figures f = play(slices, sliceUs.data());
        return writeAll(1, &f, sizeof f) && writeAll(1, sliceUs.data(), sliceUs.size() * sizeof(double)) ? 0
                                                                                                         : 1;
    }
    const double hours = argc > 1 ? std::strtod(argv[1], nullptr) : 3.0;
    const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);
    const long slices = std::max(2L * windowSlices, std::lround(hours * 3600 * 60 / sliceFrames));

    std::vector<double> fastest;
    Figures first;
    double peak = 0, wall = 0;
    bool agree = true;
    for (int r = 0; r < runs; ++r) {
        std::vector<double> sliceUs;
        Figures f;
        if (!playApart(slices, sliceUs, f)) {
            std::fprintf(stderr, "hoofbeat_endless: run %d failed\n", r + 1);
            return 1;
        }
        if (r == 0) {
            first = f;
            fastest = sliceUs;
        }
        for (std::size_t i = 0; i < fastest.size(); ++i) fastest[i] = std::min(fastest[i], sliceUs[i]);
        agree = agree && f.keptAlive == first.keptAlive && f.wave == first.wave && f.inUse == first.inUse &&
                f.ended == first.ended;
        peak = std::max(peak, f.peakMB);
        wall += f.wallSeconds;
    }
    const double early = median({fastest.begin(), fastest.begin() + windowSlices});
    const double late = median({fastest.end() - windowSlices, fastest.end()});
    hoofbeat::Json line = hoofbeat::Json::object();
    line["hours"] = double(slices) * sliceFrames / (3600.0 * 60);
    line["runs"] = runs;
    line["frames"] = 60 + slices * sliceFrames;
    line["early_us"] = early;
    line["late_us"] = late;
    line["ratio"] = early > 0 ? late / early : -1.0;
    line["peak_MB"] = peak;
    line["rss_early_MB"] = first.rssEarlyMB;
    line["rss_late_MB"] = first.rssLateMB;
    line["kept_alive"] = first.keptAlive;
    line["ended"] = first.ended;
    line["wave"] = first.wave;
    line["in_use"] = first.inUse;
    line["runs_agree"] = agree;
    line["wall_seconds"] = wall;
    std::printf("%s\n", hoofbeat::jsonLine(line).c_str());
    return agree ? 0 : 1;
}
