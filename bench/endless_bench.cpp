// Three hours of endless play, in a program of its own (hoofbeat_endless, beside this one) so
// that its memory is its own: a late wave must cost what an early one does, and the resident
// memory must stay where ten minutes of play left it.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "program/json_line.hpp"

extern char** environ;

namespace {

// The number under `key` in a JSON line, or -1.
double field(const hoofbeat::Json& line, const char* key) { return hoofbeat::numberAt(line, key, -1); }

// Runs the program with one argument and returns its first line of output, empty on failure.
std::string firstLine(const std::string& program, const std::string& arg) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string a0 = program, a1 = arg;
    char* argv[] = {a0.data(), a1.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    if (spawned == 0) {
        char buffer[4096];
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
    }
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return text.substr(0, text.find('\n'));
}

}  // namespace

static void BM_EndlessPlayThreeHours(benchmark::State& state) {
    const std::string program =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "hoofbeat_endless").string();
    std::string json;
    for (auto _ : state) json = firstLine(program, "3");
    const auto line = hoofbeat::parseJsonLine(json);
    if (!line || hoofbeat::flagAt(*line, "ended", true)) {
        state.SkipWithError(!line ? "hoofbeat_endless failed" : "the run ended: the runner died");
        return;
    }
    for (const char* key : {"early_us", "late_us", "ratio", "peak_MB", "rss_early_MB", "rss_late_MB", "wave",
                            "in_use", "kept_alive"})
        state.counters[key] = field(*line, key);
    // Memory given back is no growth.
    state.counters["rss_growth_MB"] =
        std::max(0.0, field(*line, "rss_late_MB") - field(*line, "rss_early_MB"));
}
BENCHMARK(BM_EndlessPlayThreeHours)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
