// The whole program rendering offscreen for a long run: its peak memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

// A spawned child's peak (ru_maxrss) starts from this program's own size at the spawn, which
// Linux carries across exec: these benchmarks run before the ones that render or load the whole
// game in this process (the files run in name order), so that they measure the child.
namespace {
std::filesystem::path programPath() {
    // The benchmark lives in build/<preset>/bench/; the program one folder up.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "hoofbeat";
}
}  // namespace

// Starts `program` with `args` (its output, and with quietErrors its errors, to /dev/null), waits
// for it and raises *peakKb to its peak resident size. False when it cannot start or fails.
static bool runMeasured(const std::string& program, std::vector<std::string> args, bool quietErrors,
                        long* peakKb) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (quietErrors) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    *peakKb = std::max(*peakKb, usage.ru_maxrss);
    return true;
}

// A screenshot run of 1200 frames offscreen at 1280x720: peak memory of a rendered game, which
// must stay flat however long it runs.
static void BM_OffscreenPeakMemoryAt1200Frames(benchmark::State& state) {
    const std::string program = programPath().string();
    const std::string png =
        (std::filesystem::temp_directory_path() / ("hoofbeat-bench-" + std::to_string(getpid()) + ".png"))
            .string();
    long peakKb = 0;
    for (auto _ : state) {
        if (!runMeasured(program, {"--screenshot", png, "--frames", "1200"}, true, &peakKb)) {
            state.SkipWithError("hoofbeat --screenshot failed");
            break;
        }
    }
    std::filesystem::remove(png);
    state.counters["peak_MB"] = peakKb / 1024.0;
}
BENCHMARK(BM_OffscreenPeakMemoryAt1200Frames)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
