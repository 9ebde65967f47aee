// The program in a window at 1280x720, as a player starts it: the time from starting it to its
// first frame on screen, and the frames a second it keeps up. Needs a display: the one in
// DISPLAY, or else a virtual one (Xvfb) started for the run; skipped when there is neither.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::filesystem::path programPath() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "hoofbeat";
}

// Starts argv[0] with its descriptor `into` (standard error unless told) in a pipe and its output
// to /dev/null; -1 when it cannot. Forked rather than spawned: a spawned child shares this
// process's memory until it runs the program, and the kernel starts the child's peak memory
// from this process's peak (which has rendered by now); a forked one's starts from the little
// this process holds in copied pages.
pid_t spawnReading(std::vector<std::string> args, const std::vector<std::string>& env, int* errFd,
                   int into = 2) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envCopy(env);
    for (char** e = environ; *e; ++e) envCopy.emplace_back(*e);
    for (std::string& e : envCopy) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Only calls that are safe between fork and exec.
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) dup2(devNull, 1);
        dup2(fds[1], into);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    *errFd = fds[0];
    return pid;
}

// A display for the run: DISPLAY when set, else a virtual one this process starts and ends.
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
            int fd = -1;
            // -displayfd: the server picks a free display and writes its number once it listens.
            server = spawnReading(
                {xvfb, "-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"}, {}, &fd, 3);
            if (server < 0) return;
            std::string number;
            char c;
            while (read(fd, &c, 1) == 1 && c != '\n') number += c;
            close(fd);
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

// Runs the program in the window and collects its standard error; false when it fails. Its peak
// resident memory goes in *peakMb when asked for.
bool runInWindow(const Display& display, const std::vector<std::string>& args, std::string* err,
                 double* wallMs, double* peakMb = nullptr) {
    std::vector<std::string> argv{programPath().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    int fd = -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = spawnReading(argv, {"DISPLAY=" + display.name}, &fd);
    if (pid < 0) return false;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
        err->append(buf, std::size_t(n));
        // The moment the line arrives, seen from here: the program's start included.
        if (wallMs && *wallMs < 0 && err->find("first frame on screen") != std::string::npos)
            *wallMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    close(fd);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (peakMb) *peakMb = double(usage.ru_maxrss) / 1024.0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double figureAfter(const std::string& text, const char* before) {
    const auto at = text.find(before);
    return at == std::string::npos ? -1 : std::atof(text.c_str() + at + std::strlen(before));
}

// The data folder the window runs of this process share.
std::string windowDataDir() {
    return (std::filesystem::temp_directory_path() / ("hoofbeat-bench-window-" + std::to_string(getpid())))
        .string();
}

// Each iteration a fresh start to the first frame; the figure is the mean, seen from outside.
void BM_WindowFirstFrame(benchmark::State& state) {
    Display display;
    if (display.name.empty()) {
        state.SkipWithError("no display and no Xvfb");
        return;
    }
    const std::string dataDir = windowDataDir();
    double outside = 0, inside = 0;
    int runs = 0;
    for (auto _ : state) {
        std::string err;
        double wall = -1;
        if (!runInWindow(display, {"--frames", "1", "--size", "1280x720", "--data-dir", dataDir}, &err,
                         &wall) ||
            wall < 0) {
            state.SkipWithError("hoofbeat in a window failed or showed no frame");
            break;
        }
        outside += wall;
        inside += figureAfter(err, "first frame on screen ");
        ++runs;
    }
    std::filesystem::remove_all(dataDir);
    if (runs) {
        state.counters["first_frame_ms"] = outside / runs;
        state.counters["own_figure_ms"] = inside / runs;
    }
}
BENCHMARK(BM_WindowFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Ten seconds of the menu with the horse running behind it, in the window: frames a second and
// peak memory.
void BM_WindowFramesASecond(benchmark::State& state) {
    Display display;
    if (display.name.empty()) {
        state.SkipWithError("no display and no Xvfb");
        return;
    }
    const std::string dataDir = windowDataDir();
    for (auto _ : state) {
        std::string err;
        double peak = -1;
        if (!runInWindow(display, {"--frames", "600", "--size", "1280x720", "--data-dir", dataDir}, &err,
                         nullptr, &peak)) {
            state.SkipWithError("hoofbeat in a window failed");
            break;
        }
        const auto at = err.find(" frames a second on screen");
        const auto lineStart = at == std::string::npos ? at : err.rfind("info: ", at);
        if (lineStart == std::string::npos) {
            state.SkipWithError("hoofbeat in a window said nothing of its frames");
            break;
        }
        state.counters["fps"] = std::atof(err.c_str() + lineStart + 6);
        state.counters["slowest_second"] = figureAfter(err, "on screen, ");
        state.counters["peak_MB"] = peak;
    }
    std::filesystem::remove_all(dataDir);
}
BENCHMARK(BM_WindowFramesASecond)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
