/*
 * Runs replays through two layers of processes. verify keeps a job and writes it as a frame to a
 * socket; the zygote's loop queues it, forks a worker, gathers the verdict from that worker's pipe
 * and writes it back as a frame; the reader thread matches it by job number and runs the callback.
 * A job stays in the map until its answer arrives, which is what lets a new zygote take over the
 * old one's work. The reader waits for answers outside the mutex, so a long replay does not hold
 * up verify.
 */
#include "server/verifier.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

extern char** environ;

namespace hoofbeat::server {

namespace {

using Clock = std::chrono::steady_clock;

// The largest frame either way: a decompressed recording is capped well below it.
constexpr std::uint32_t largestFrame = 64u << 20;
// A worker's verdict is a few hundred bytes; more is a worker gone wrong.
constexpr std::size_t largestVerdict = 1u << 20;

// Loops because send may take only part of the data. MSG_NOSIGNAL makes a closed peer an error
// here instead of a SIGPIPE that would end the process.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The same down a pipe (send is for sockets only).
bool writePipe(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // A worker inherits the zygote's ignored SIGPIPE, so a closed read end makes this fail
        // rather than kill.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// End of file before `size` bytes counts as failure, so a frame cut short is never handed on.
bool readAll(int fd, char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// One frame: the job's number, the length, the bytes.
bool writeFrame(int fd, std::uint64_t job, const std::string& text) {
    // Eight bytes of job number and four of length, in the machine's own byte order since both
    // ends run on one host: a 300-byte text travels as 312 bytes.
    char head[12];
    const auto size = static_cast<std::uint32_t>(text.size());
    std::memcpy(head, &job, 8);
    std::memcpy(head + 8, &size, 4);
    return writeAll(fd, head, sizeof head) && writeAll(fd, text.data(), text.size());
}

bool readFrame(int fd, std::uint64_t& job, std::string& text) {
    char head[12];
    if (!readAll(fd, head, sizeof head)) return false;
    std::uint32_t size = 0;
    std::memcpy(&job, head, 8);
    std::memcpy(&size, head + 8, 4);
    // Tested before the resize, so a garbled length cannot ask for gigabytes. The stream is out of
    // step after this, and both readers give the connection up.
    if (size > largestFrame) return false;
    text.resize(size);
    return readAll(fd, text.data(), size);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// In a fresh worker: limits first, then the replay, then the verdict down the pipe.
[[noreturn]] void work(int out, const std::string& text, const VerifierConfig& config) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Past the budget in processor time the kernel stops it even if the zygote could not.
    const auto cpu = static_cast<rlim_t>(std::ceil(config.budgetSeconds)) + 1;
    // A budget of 10 seconds gives a soft limit of 11, where SIGXCPU arrives, and a hard one of
    // 12, where the kernel kills outright.
    rlimit limit{cpu, cpu + 1};
    ::setrlimit(RLIMIT_CPU, &limit);
    // A replay needs some tens of megabytes; the address-space cap stops a runaway allocation
    // (not under AddressSanitizer, which reserves terabytes of address space up front).
    if (!sanitized) {
        rlimit memory{rlim_t(2) << 30, rlim_t(2) << 30};
        ::setrlimit(RLIMIT_AS, &memory);
    }
    rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // The game's warnings about a replay that differs are the verdict's business, not the log's.
    if (int null = ::open("/dev/null", O_WRONLY); null >= 0) {
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    const std::string verdict = checkRecording(text, config.limits).toJson();
    const bool ok = writePipe(out, verdict.data(), verdict.size());
    // Leaves without running the exit handlers and static destructors inherited through the fork.
    // A status of 1 tells the zygote not to use what it read.
    std::_Exit(ok ? 0 : 1);
}

}  // namespace

// One thread does everything in turn: fill the free worker slots, poll until something is readable
// or a deadline nears, take one new job, collect output, then kill what overran.
int runVerifierZygote(int fd, const VerifierConfig& config) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::signal(SIGPIPE, SIG_IGN);
    struct Running {
        pid_t pid;
        int out;
        std::uint64_t job;
        Clock::time_point deadline;
        std::string verdict;
        // Set once the worker has been sent SIGKILL; the entry stays until its pipe closes and it
        // is reaped.
        bool overran = false;
    };
    std::deque<std::pair<std::uint64_t, std::string>> waiting;
    std::vector<Running> running;
    bool open = true;
    const auto budget =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(config.budgetSeconds));

    while (open || !waiting.empty() || !running.empty()) {
        // A configured count of 0 still runs one worker, or the queue would never empty.
        while (!waiting.empty() && running.size() < std::max(1u, config.workers)) {
            auto [job, text] = std::move(waiting.front());
            waiting.pop_front();
            int pipes[2];
            if (::pipe2(pipes, O_CLOEXEC) != 0) {
                writeFrame(fd, job, ReplayVerdict::refused("replay_failed", "no pipe for a worker").toJson());
                continue;
            }
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(pipes[0]);
                ::close(fd);
                for (const Running& r : running) ::close(r.out);
                work(pipes[1], text, config);
            }
            ::close(pipes[1]);
            if (pid < 0) {
                ::close(pipes[0]);
                writeFrame(fd, job,
                           ReplayVerdict::refused("replay_failed", "no worker could be started").toJson());
                continue;
            }
            // The deadline counts from the fork, so time spent in the queue costs a replay
            // nothing. The zygote has closed its write end by now, so later workers do not inherit
            // it and end of file comes when this worker is gone.
            running.push_back({pid, pipes[0], job, Clock::now() + budget, {}});
        }
        if (!open && running.empty()) break;

        // The socket comes first while it is open, then the workers in the order of `running`; the
        // index `at` below relies on this.
        std::vector<pollfd> polls;
        if (open) polls.push_back({fd, POLLIN, 0});
        for (const Running& r : running) polls.push_back({r.out, POLLIN, 0});
        int timeout = -1;
        const auto now = Clock::now();
        for (const Running& r : running)
            if (!r.overran) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(r.deadline - now).count();
                // The cast drops fractions, so one is added to avoid waking early and spinning:
                // 2.7 ms left becomes 2, then 3. A deadline already past gives 0, and poll returns
                // at once.
                timeout = timeout < 0 ? int(std::max<long long>(0, left + 1))
                                      : std::min(timeout, int(std::max<long long>(0, left + 1)));
            }
        const int n = ::poll(polls.data(), polls.size(), timeout);
        if (n < 0 && errno != EINTR) return 1;
        std::size_t at = 0;
        if (open) {
            if (polls[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                std::uint64_t job = 0;
                std::string text;
                if (readFrame(fd, job, text))
                    waiting.emplace_back(job, std::move(text));
                else
                    open = false;  // the server is gone or stopping: finish what runs, then leave
            }
            at = 1;
        }
        // `polls` still describes the list as it was before any erase, so `at` moves on even when
        // `i` steps back. With workers A and B at 1 and 2, erasing A returns `i` to 0 while `at`
        // goes to 2, which is B.
        for (std::size_t i = 0; i < running.size(); ++i, ++at) {
            Running& r = running[i];
            if (!(polls[at].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            const ssize_t got = ::read(r.out, buf, sizeof buf);
            if (got > 0 && r.verdict.size() < largestVerdict) {
                r.verdict.append(buf, static_cast<std::size_t>(got));
                continue;
            }
            // Past the cap the output is read and dropped, so that the worker does not block on a
            // full pipe.
            if (got > 0) continue;
            if (got < 0 && errno == EINTR) continue;
            // The worker is done (or dead): its verdict, or why there is none.
            int status = 0;
            while (::waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {
            }
            ::close(r.out);
            std::string answer;
            // Comes before the signal test, since the zygote's own SIGKILL would otherwise be
            // reported as a crash.
            if (r.overran)
                answer =
                    ReplayVerdict::refused("replay_failed", "the replay ran past its time budget").toJson();
            else if (WIFSIGNALED(status))
                answer =
                    ReplayVerdict::refused("replay_failed", WTERMSIG(status) == SIGXCPU
                                                                ? "the replay ran past its time budget"
                                                                : "the replay crashed (signal " +
                                                                      std::to_string(WTERMSIG(status)) + ")")
                        .toJson();
            else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || r.verdict.empty())
                answer = ReplayVerdict::refused("replay_failed", "the replay's worker failed").toJson();
            else
                answer = ReplayVerdict::fromJson(r.verdict).toJson();
            if (open && !writeFrame(fd, r.job, answer)) open = false;
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
            --i;
        }
        const auto later = Clock::now();
        for (Running& r : running)
            if (!r.overran && later >= r.deadline) {
                ::kill(r.pid, SIGKILL);
                // Not erased here: the kill closes the pipe, and a later pass reads end of file,
                // reaps the worker and answers the job.
                r.overran = true;
            }
        if (!open) {
            // No one is left to answer: stop the workers at once.
            for (Running& r : running)
                if (!r.overran) {
                    ::kill(r.pid, SIGKILL);
                    r.overran = true;
                }
            waiting.clear();
        }
    }
    return 0;
}

Verifier::~Verifier() { stop(); }

// To be called once: assigning over a reader thread that is still joinable would terminate the
// program.
bool Verifier::start(const VerifierConfig& config, std::string* error) {
    config_ = config;
    std::lock_guard lock(mutex_);
    if (!spawn(error)) return false;
    reader_ = std::thread([this] { readLoop(); });
    return true;
}

// The caller holds the mutex. fd_ and pid_ change only on success.
bool Verifier::spawn(std::string* error) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        if (error) *error = std::string("cannot make the replay workers' socket: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate at descriptor 3 lacks close-on-exec, so it is the end of the pair the new
    // program keeps.
    posix_spawn_file_actions_adddup2(&actions, pair[1], 3);
    const std::string workers = std::to_string(config_.workers);
    const std::string budget = std::to_string(config_.budgetSeconds);
    const std::string frames = std::to_string(config_.limits.maxFrames);
    std::vector<std::string> args = {
        config_.program, "--verifier-zygote", "--workers", workers, "--replay-budget",
        budget,          "--max-frames",      frames};
    std::vector<char*> argv;
    // These pointers lead into the strings of `args`, which must stay unchanged until posix_spawn
    // returns.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The server blocks its stop signals in every thread to take them in one; the zygote starts
    // with none blocked.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, config_.program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(pair[1]);
    // posix_spawn returns its error number instead of setting errno. The zygote's end is closed
    // here either way, or the reader would never see end of file when the zygote dies.
    if (rc != 0) {
        ::close(pair[0]);
        if (error) *error = "cannot start the replay workers (" + config_.program + "): " + std::strerror(rc);
        return false;
    }
    fd_ = pair[0];
    pid_ = pid;
    return true;
}

bool Verifier::send(std::uint64_t job, const std::string& text) {
    return fd_ >= 0 && writeFrame(fd_, job, text);
}

void Verifier::verify(std::uint64_t job, std::string text, Done done) {
    std::lock_guard lock(mutex_);
    // After stop a job is dropped and its callback never runs.
    if (stopping_) return;
    send(job, text);  // a failed write is retried when the reader starts the zygote again
    // Stored under the same lock as the send, so even an instant answer finds its entry. Reusing a
    // pending job number replaces the earlier text and callback.
    jobs_[job] = {std::move(text), std::move(done)};
}

void Verifier::readLoop() {
    for (;;) {
        std::uint64_t job = 0;
        std::string answer;
        int fd = 0;
        {
            std::lock_guard lock(mutex_);
            // The copy stays valid outside the lock because only this thread closes the
            // descriptor.
            fd = fd_;
        }
        if (readFrame(fd, job, answer)) {
            Done done;
            {
                std::lock_guard lock(mutex_);
                auto it = jobs_.find(job);
                if (it == jobs_.end()) continue;
                done = std::move(it->second.done);
                jobs_.erase(it);
            }
            // Called with the mutex released, so the callback may call verify; further answers
            // wait until it returns.
            if (done) done(ReplayVerdict::fromJson(answer));
            continue;
        }
        std::lock_guard lock(mutex_);
        ::close(fd_);
        fd_ = -1;
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
            }
            pid_ = -1;
        }
        if (stopping_) return;
        // The zygote died (it runs no game code, so something outside killed it): start another
        // and hand it every replay still unanswered.
        std::string why;
        while (!spawn(&why)) {
            std::fprintf(stderr, "hoofbeat-server: %s; trying again\n", why.c_str());
            // Released by hand while sleeping so that verify and stop can get in, and taken again
            // before any way out, as the guard will unlock it. Meanwhile fd_ is -1 and verify only
            // stores its jobs.
            mutex_.unlock();
            std::this_thread::sleep_for(std::chrono::seconds(1));
            mutex_.lock();
            if (stopping_) return;
        }
        // A failed send needs no handling: the next read fails too and brings the loop back here.
        for (const auto& [id, j] : jobs_) send(id, j.text);
    }
}

void Verifier::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
        // Shutdown wakes the blocked reader but leaves the descriptor number taken until the
        // reader closes it.
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    }
    // Joined outside the lock, which the reader needs to clean up. A callback must not call stop,
    // as the reader would then join itself.
    if (reader_.joinable()) reader_.join();
}

}  // namespace hoofbeat::server
