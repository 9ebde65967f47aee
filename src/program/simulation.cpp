/*
 * Plays many bot runs, one seed to a forked child process, and turns them into JSON lines on
 * stdout and one report. The parent keeps a pipe per child: the child plays its run, writes a
 * single line and exits, and the parent gathers the text until end of file, reaps the child and
 * parses the line. Results are stored by their offset from the first seed, so the order in which
 * workers finish does not change the output. Game state such as game::ended is static, and a
 * process per run keeps those states apart.
 */
#include "program/simulation.hpp"

#include <poll.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/core/world.hpp"
#include "program/balance_report.hpp"
#include "program/bot.hpp"
#include "program/recording.hpp"
#include "program/report.hpp"
#include "program/session.hpp"
#include "program/stop_signals.hpp"
#include "program/version.hpp"
#include "program/world_services.hpp"
#include "run/game.hpp"
#include "scene/main_scene.hpp"
#include "track/mover.hpp"

namespace hoofbeat {

namespace {

using Clock = std::chrono::steady_clock;

// Every this much play the track's pace is sampled.
constexpr double sampleEvery = 10.0;

game* runOf(platform::World& world) {
    platform::Object* o = world.find("maingame");
    return o ? o->get<game>() : nullptr;
}

// A pipe may take only part of the text at once, so this goes on from the first unwritten byte; an
// interrupted write is tried again.
bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", &tm);
    return buf;
}

// The progress bar: runs done, runs a second, time left; redrawn in place on a terminal, a line
// every tenth of the runs otherwise.
class Progress {
public:
    explicit Progress(std::uint64_t total)
        : total_(total), tty_(::isatty(STDERR_FILENO)), start_(Clock::now()) {}
    void update(std::uint64_t done, bool force = false) {
        const auto now = Clock::now();
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        // A terminal is redrawn at most every 100 ms. Elsewhere a line appears only when the whole
        // tenth changes: of 50 runs, 4 done gives tenth 0 and 5 done gives tenth 1.
        if (tty_) {
            if (!force && now - last_ < std::chrono::milliseconds(100)) return;
        } else if (!force && done * 10 / std::max<std::uint64_t>(total_, 1) == lastTenth_) {
            return;
        }
        last_ = now;
        lastTenth_ = done * 10 / std::max<std::uint64_t>(total_, 1);
        const double rate = elapsed > 0 ? double(done) / elapsed : 0;
        const double left = rate > 0 ? double(total_ - done) / rate : 0;
        constexpr int width = 30;
        // Rounds down: 7 of 20 runs give 30 * 7 / 20 = 10 marks and 20 dots. With no runs at all
        // the bar is full, which avoids dividing by zero.
        const int filled = total_ ? static_cast<int>(width * done / total_) : width;
        std::string bar(static_cast<std::size_t>(filled), '#');
        bar.resize(width, '.');
        // The trailing spaces cover what a longer line before this one left on the terminal, as
        // the carriage return erases nothing.
        std::fprintf(stderr, "%ssimulating [%s] %llu/%llu runs, %.1f runs/s, %.0f s left   %s",
                     tty_ ? "\r" : "", bar.c_str(), (unsigned long long)done, (unsigned long long)total_,
                     rate, left, tty_ ? "" : "\n");
        std::fflush(stderr);
    }
    void finish(std::uint64_t done) {
        update(done, true);
        if (tty_) std::fprintf(stderr, "\n");
    }

private:
    std::uint64_t total_;
    bool tty_;
    Clock::time_point start_;
    Clock::time_point last_{};
    // Starts at a value no real tenth has, so the first update counts as a change.
    std::uint64_t lastTenth_ = ~std::uint64_t(0);
};

// The parent's side of one child. The index is both the offset from the first seed and the place
// in the results; the text grows until the child closes its end of the pipe.
struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::uint64_t index = 0;
    std::string text;
};

}  // namespace

RunRecord simulateRun(std::uint64_t seed, double seconds) {
    platform::WorldConfig config;
    config.seed = seed;
    config.headless = true;
    config.echoLog = false;
    platform::World world(config);
    // Without a window no display is installed, the one step that can make this return false, so
    // the result is not looked at.
    addWorldServices(world, false);
    registerMainScene(world);
    world.loadScene("main");
    Session session(world);
    Bot::Config botConfig;
    botConfig.seed = seed;
    botConfig.restarts = false;
    Bot bot(botConfig);
    // The bot is captured by reference because its taps, hits and powers are read from this same
    // object after the loop; a copy inside the player would keep them to itself.
    session.addPlayer([&bot](platform::World& w) { bot(w); });

    RunRecord record;
    record.seed = seed;
    const auto wallStart = Clock::now();
    // A negative start means the match has not begun; play time counts from the first frame that
    // sees it started, leaving out the menu.
    double startedAt = -1, nextSample = 0;
    int wave = 1;
    // The menu takes a second or two before the bot's first tap; a run that never starts stops.
    const std::uint64_t frameLimit = static_cast<std::uint64_t>((seconds + 30) * 60);
    for (std::uint64_t i = 0; i < frameLimit; ++i) {
        session.runFrame(headlessFrameUnits);
        game* run = runOf(world);
        if (!run) continue;
        const double now = world.time().time();
        if (run->matchStarted && startedAt < 0) startedAt = now;
        if (startedAt < 0) continue;
        const double play = now - startedAt;
        // Entry 0 is when wave 2 was reached, entry 1 wave 3, and so on. A jump from 1 to 3 within
        // a frame adds two entries with the same time, so the positions still match the waves.
        for (; wave < run->level; ++wave) record.waveSeconds.push_back(play);
        // The small allowance lets a time that rounding left just under 10 count as 10. Moving on
        // by a fixed step, not from the current time, keeps the samples from drifting.
        if (play + 1e-9 >= nextSample) {
            record.speed.push_back(mover::movingspeed);
            record.spawnInterval.push_back(run->spawnInterval());
            nextSample += sampleEvery;
        }
        record.playSeconds = play;
        if (game::ended) {
            // One more frame: the bot sees the end (and what hit the runner) before it looks away.
            session.runFrame(headlessFrameUnits);
            break;
        }
        if (play >= seconds) break;
    }
    game* run = runOf(world);
    record.wave = run ? run->level : 1;
    record.ended = game::ended;
    record.taps = bot.taps();
    for (const Bot::Hit& h : bot.hits()) {
        record.hits.push_back({h.kind, h.wave, h.time, h.ended, h.unavoidable});
        if (h.ended) record.endBy = h.kind;
    }
    for (const Bot::PowerUse& p : bot.powers()) {
        RunRecord::Power power;
        power.kind = p.kind;
        power.time = p.time;
        // A negative score after marks a power whose end was not noted, so it is counted up to the
        // end of play: begun at 290 in a run of 300 seconds, it lasted 10.
        power.seconds = p.scoreAfter >= 0 ? p.seconds : std::max(0.0, record.playSeconds - p.time);
        power.met = p.obstaclesMet;
        record.powers.push_back(power);
    }
    const Json base =
        parseJsonLine(session.finish(std::chrono::duration<double>(Clock::now() - wallStart).count()))
            .value_or(Json::object());
    // Points won while each power was on come from the score at its start and end.
    const auto& uses = bot.powers();
    const int finalScore = static_cast<int>(numberAt(base, "score"));
    // Both lists are in the same order, so one index serves both. A score of 1200 before and 1500
    // after is a gain of 300.
    for (std::size_t i = 0; i < uses.size() && i < record.powers.size(); ++i)
        record.powers[i].gain =
            (uses[i].scoreAfter >= 0 ? uses[i].scoreAfter : finalScore) - uses[i].scoreBefore;
    record.score = finalScore;
    record.line = runRecordLine(record, base);
    // Reading the line back gives a direct caller the same values that the parent process gets
    // from a worker's line.
    if (auto parsed = parseRunRecordLine(record.line)) {
        parsed->line = record.line;
        return *parsed;
    }
    return record;
}

int runSimulation(const SimulationOptions& options) {
    const std::uint64_t total = options.runs;
    StopSignals signals;
    // One worker per core this process may run on (taskset and containers narrow it).
    unsigned cores = std::thread::hardware_concurrency();
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) cores = static_cast<unsigned>(CPU_COUNT(&set));
#endif
    // The core count may be reported as 0 when unknown; at least one worker is used all the same.
    const unsigned jobs = std::max(1u, options.jobs ? options.jobs : cores);
    std::vector<RunRecord> results(total);
    std::vector<bool> done(total, false);
    std::vector<Worker> workers;
    // Counts of runs started, runs settled (failed ones included) and lines printed; the last is
    // also the index of the first line still waited for.
    std::uint64_t next = 0, finished = 0, printed = 0;
    Progress progress(total);
    const auto wallStart = Clock::now();
    progress.update(0, true);

    const auto spawn = [&](std::uint64_t index) {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        // The child inherits a copy of the stdio buffers; emptied first, they cannot bring out the
        // same text twice.
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
        if (pid == 0) {
            StopSignals::restoreDefaults();
            ::close(fds[0]);
            // Read ends inherited from the parent would keep the other workers' pipes open for
            // reading even after the parent was gone.
            for (const Worker& w : workers) ::close(w.fd);
            const RunRecord r = simulateRun(options.firstSeed + index, options.seconds);
            const bool ok = writeAll(fds[1], r.line + "\n");
            ::close(fds[1]);
            // Leaves at once, without running the exit handlers or destructors copied from the
            // parent. Status 0 tells the parent that the whole line was written.
            std::_Exit(ok ? 0 : 1);
        }
        ::close(fds[1]);
        // The parent's copy of the write end is closed by now, so end of file comes when the child
        // closes its own, and later children do not inherit it.
        workers.push_back({pid, fds[0], index, {}});
        return true;
    };
    const auto settle = [&](Worker& w) {
        int status = 0;
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
        ::close(w.fd);
        RunRecord r;
        std::string line = w.text;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        // A run counts only with both a clean exit and a line that parses.
        auto parsed = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? parseRunRecordLine(line) : std::nullopt;
        if (parsed) {
            r = *parsed;
            r.line = line;
        } else {
            r.seed = options.firstSeed + w.index;
            r.failed = true;
            r.failure = WIFSIGNALED(status)
                            ? std::string("killed by signal ") + std::to_string(WTERMSIG(status))
                            : "exit status " + std::to_string(WEXITSTATUS(status));
            // A failed run gets a line too, so the printing in seed order is not held up behind
            // it.
            r.line = runRecordLine(r, Json::object({{"seed", r.seed}}));
            std::fprintf(stderr, "\nhoofbeat: the run of seed %llu failed (%s)\n", (unsigned long long)r.seed,
                         r.failure.c_str());
        }
        results[w.index] = std::move(r);
        done[w.index] = true;
        ++finished;
    };

    while (finished < total && !StopSignals::caught()) {
        while (workers.size() < jobs && next < total) {
            if (!spawn(next)) {
                if (workers.empty()) {
                    std::fprintf(stderr, "\nhoofbeat: cannot start a worker process: %s\n",
                                 std::strerror(errno));
                    return 1;
                }
                // With other workers still playing, a failed start is not fatal: the same index is
                // tried again on the next pass.
                break;
            }
            ++next;
        }
        std::vector<pollfd> fds;
        for (const Worker& w : workers) fds.push_back({w.fd, POLLIN, 0});
        // The timeout brings the loop round at least about every 200 ms, to refresh the progress
        // and notice a signal even when no worker writes.
        const int ready = ::poll(fds.data(), fds.size(), 200);
        if (ready < 0 && errno != EINTR) break;
        // Goes backwards because settling a worker erases it: the entries that shift down have
        // been handled, and those below still match their poll entries.
        for (std::size_t i = fds.size(); i-- > 0;) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Worker& w = workers[i];
            char buf[8192];
            const ssize_t n = ::read(w.fd, buf, sizeof buf);
            if (n > 0) {
                // A line may come in pieces, as one read takes at most 8192 bytes; it is parsed
                // only after end of file.
                w.text.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // A worker the signal reached too (a terminal's Ctrl-C reaches the whole group) is
            // one of those stopped below, not a failed run.
            if (StopSignals::caught()) continue;
            settle(w);
            workers.erase(workers.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // The lines go out in the order of the seeds, each as soon as those before it are in.
        while (printed < total && done[printed]) std::printf("%s\n", results[printed++].line.c_str());
        std::fflush(stdout);
        progress.update(finished);
    }
    // Stopped by a signal: the workers still playing stop too, and what finished is reported.
    if (StopSignals::caught()) {
        for (Worker& w : workers) {
            ::kill(w.pid, SIGTERM);
            while (::waitpid(w.pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            ::close(w.fd);
        }
        workers.clear();
        // Prints the finished runs beyond the first gap: if index 5 was cut off and 6 was done, 6
        // comes out here.
        for (std::uint64_t i = printed; i < total; ++i)
            if (done[i]) std::printf("%s\n", results[i].line.c_str());
        std::fflush(stdout);
        // Drops the blank records of unfinished runs so that they do not enter the report. From
        // here on a position no longer gives the seed.
        std::vector<RunRecord> kept;
        for (std::uint64_t i = 0; i < total; ++i)
            if (done[i]) kept.push_back(std::move(results[i]));
        results = std::move(kept);
        std::fprintf(stderr, "\nhoofbeat: stopped by signal %d after %llu of %llu runs\n",
                     StopSignals::caught(), (unsigned long long)finished, (unsigned long long)total);
    }
    progress.finish(finished);

    ReportSettings settings;
    settings.version = programVersion();
    settings.date = utcNow();
    settings.firstSeed = options.firstSeed;
    settings.runs = results.size();
    settings.jobs = jobs;
    settings.seconds = options.seconds;
    settings.wallSeconds = std::chrono::duration<double>(Clock::now() - wallStart).count();
    std::ofstream out(options.report, std::ios::binary | std::ios::trunc);
    out << balanceReport(results, settings);
    out.close();
    // Checked after closing, so that a failed open, a failed write and a failed last flush all
    // show here.
    if (!out) {
        std::fprintf(stderr, "hoofbeat: cannot write the report %s\n", options.report.c_str());
        return 2;
    }
    return StopSignals::status(0);
}

}  // namespace hoofbeat
