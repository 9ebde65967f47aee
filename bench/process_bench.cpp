// The whole program as a player's phone or a test harness starts it: one headless frame,
// start to exit, with the settings store opened in a data folder. Reports peak memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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

static void BM_HeadlessProcessOneFrame(benchmark::State& state) {
    const std::string program = programPath().string();
    const std::string dataDir = (std::filesystem::temp_directory_path() / "hoofbeat-bench-data").string();
    std::filesystem::create_directories(dataDir);
    std::string a0 = program, a1 = "--headless", a2 = "--frames", a3 = "1", a4 = "--data-dir", a5 = dataDir;
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), nullptr};
    long peakKb = 0;
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start hoofbeat");
            break;
        }
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("hoofbeat failed");
            break;
        }
        peakKb = std::max(peakKb, usage.ru_maxrss);
    }
    state.counters["peak_MB"] = peakKb / 1024.0;
}
BENCHMARK(BM_HeadlessProcessOneFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// A screenshot run of 1200 frames offscreen at 1280x720: peak memory of a rendered game, which
// must stay flat however long it runs.
static void BM_OffscreenPeakMemoryAt1200Frames(benchmark::State& state) {
    const std::string program = programPath().string();
    const std::string png =
        (std::filesystem::temp_directory_path() / ("hoofbeat-bench-" + std::to_string(getpid()) + ".png"))
            .string();
    std::string a0 = program, a1 = "--screenshot", a2 = png, a3 = "--frames", a4 = "1200";
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr};
    long peakKb = 0;
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start hoofbeat");
            break;
        }
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("hoofbeat --screenshot failed");
            break;
        }
        peakKb = std::max(peakKb, usage.ru_maxrss);
    }
    std::filesystem::remove(png);
    state.counters["peak_MB"] = peakKb / 1024.0;
}
BENCHMARK(BM_OffscreenPeakMemoryAt1200Frames)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
