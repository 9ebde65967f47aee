// Replays submitted recordings in throwaway processes, so that a recording that makes the game
// misbehave (a crash, a hang, a runaway allocation) costs one worker and never the server. The
// server starts one helper process of its own program (the "zygote", single-threaded, running no
// game code itself); the zygote forks a fresh worker for each replay, from a clean state, with a
// time budget, and kills one that overruns it. The game's class-wide state is per process, so a
// worker replays one recording and exits.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "server/replay_check.hpp"

namespace hoofbeat::server {

struct VerifierConfig {
    unsigned workers = 1;       // replays at once
    double budgetSeconds = 10;  // wall time a replay may take before its worker is killed
    ReplayLimits limits;
    std::string program;  // this server's executable, started again as the zygote
};

class Verifier {
public:
    using Done = std::function<void(const ReplayVerdict&)>;

    Verifier() = default;
    ~Verifier();
    Verifier(const Verifier&) = delete;
    Verifier& operator=(const Verifier&) = delete;

    // Starts the zygote; false with the reason in *error.
    bool start(const VerifierConfig& config, std::string* error);
    // Replays `text` in a worker; `done` runs on the verifier's own thread with the verdict. A
    // zygote that dies is started again and is handed the replays it had not answered.
    void verify(std::uint64_t job, std::string text, Done done);
    void stop();

private:
    bool spawn(std::string* error);
    void readLoop();
    bool send(std::uint64_t job, const std::string& text);

    VerifierConfig config_;
    std::mutex mutex_;  // the socket's writes, the jobs and the process
    struct Job {
        std::string text;
        Done done;
    };
    std::map<std::uint64_t, Job> jobs_;
    int fd_ = -1;
    int pid_ = -1;
    bool stopping_ = false;
    std::thread reader_;
};

// The zygote's whole life: reads replays from `fd`, runs up to `config.workers` at once, writes
// each verdict back, and returns when `fd` closes.
int runVerifierZygote(int fd, const VerifierConfig& config);

}  // namespace hoofbeat::server
