// Whole-process runs for the benchmarks: a program started from here, pinned to chosen cores,
// timed from its spawn, with its CPU time, its peak memory and what it printed; and the median
// of several runs with their spread.
//
// CPU figures come from one core: HOOFBEAT_BENCH_CORE, else the last core this program may run
// on (start `make bench` under `taskset -c 12-14` and the measured runs go to core 14). Every
// run of ours and of the peer that is weighed against another goes to that same core, in turns.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "program/json_line.hpp"

extern char** environ;

namespace bench {

// The cores this program may run on.
inline cpu_set_t allowedCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) CPU_SET(0, &set);
    return set;
}

// The one core that CPU figures are measured on.
inline int measuringCore() {
    if (const char* c = std::getenv("HOOFBEAT_BENCH_CORE"); c && *c) return std::atoi(c);
    const cpu_set_t set = allowedCores();
    for (int c = CPU_SETSIZE - 1; c >= 0; --c)
        if (CPU_ISSET(c, &set)) return c;
    return 0;
}

inline int allowedCoreCount() {
    const cpu_set_t set = allowedCores();
    return CPU_COUNT(&set);
}

// The build's programs: hoofbeat one folder up from the benchmark, the benchmark's own beside it.
inline std::filesystem::path benchDir() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}
inline std::filesystem::path gameProgram() { return benchDir().parent_path() / "hoofbeat"; }

struct RunResult {
    bool ok = false;     // started, and exited with status 0 within its deadline
    int status = -1;     // its exit status
    double wallMs = 0;   // from the spawn to its exit
    double markMs = -1;  // from the spawn to the first time `mark` appeared on its standard error
    double cpuMs = 0;    // user and system time, its own and its waited-for children's
    double peakMB = 0;   // peak resident memory
    std::string out, err;
};

struct RunOptions {
    bool pinnedToOneCore = true;   // else the whole of this program's cores
    std::vector<std::string> env;  // NAME=VALUE added to this program's environment
    std::string mark;              // a text on standard error whose arrival is timed
    double deadlineSeconds = 600;  // killed past this
};

// Starts args[0] and waits for it. Forked rather than spawned, so that the pinning happens before
// the program runs and the child's peak memory starts from the little this process holds.
inline RunResult runProcess(std::vector<std::string> args, const RunOptions& o = {}) {
    RunResult r;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0) return r;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return r;
    }
    std::vector<std::string> env(o.env);
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    cpu_set_t cores = allowedCores();
    if (o.pinnedToOneCore) {
        CPU_ZERO(&cores);
        CPU_SET(measuringCore(), &cores);
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // Only calls that are safe between fork and exec.
        sched_setaffinity(0, sizeof cores, &cores);
        dup2(out[1], 1);
        dup2(err[1], 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(out[0]);
        close(err[0]);
        return r;
    }
    const auto deadline = start + std::chrono::milliseconds(long(o.deadlineSeconds * 1000));
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    bool late = false;
    char buf[8192];
    while (open > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || poll(fds, 2, int(left)) == 0) {
            late = true;
            kill(pid, SIGKILL);
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
                continue;
            }
            (i == 0 ? r.out : r.err).append(buf, std::size_t(n));
            if (i == 1 && r.markMs < 0 && !o.mark.empty() && r.err.find(o.mark) != std::string::npos)
                r.markMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
    }
    for (const pollfd& p : fds)
        if (p.fd >= 0) close(p.fd);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    r.cpuMs = (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1e3 +
              (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) * 1e-3;
    r.peakMB = double(usage.ru_maxrss) / 1024.0;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.ok = !late && r.status == 0;
    return r;
}

// The number under `key` in the first JSON line of a program's output that has one, or -1.
inline double jsonField(const std::string& out, const char* key) {
    for (std::size_t from = 0; from < out.size();) {
        const std::size_t end = std::min(out.find('\n', from), out.size());
        if (const auto line = hoofbeat::parseJsonLine(std::string_view(out).substr(from, end - from)))
            if (const auto it = line->find(key); it != line->end() && it->is_number())
                return it->get<double>();
        from = end + 1;
    }
    return -1;
}

// The median of a set of runs with its spread (the least and the most).
struct Spread {
    double median = -1, least = -1, most = -1;
    int runs = 0;
};

inline Spread spreadOf(std::vector<double> v) {
    Spread s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    s.least = v.front();
    s.most = v.back();
    s.runs = int(n);
    return s;
}

}  // namespace bench
