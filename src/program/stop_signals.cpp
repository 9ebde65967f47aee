#include "program/stop_signals.hpp"

#include <csignal>

namespace hoofbeat {

namespace {

volatile std::sig_atomic_t caughtSignal = 0;
struct sigaction previousInt {
}, previousTerm{};

void note(int signal) { caughtSignal = signal; }

}  // namespace

StopSignals::StopSignals() {
    caughtSignal = 0;
    struct sigaction action {};
    action.sa_handler = note;
    sigemptyset(&action.sa_mask);
    // Every signal is noted alike: a runner such as timeout sends its signal twice (to the
    // program and to its group), and the second must not undo the first.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
}

int StopSignals::caught() { return caughtSignal; }

int StopSignals::status(int otherwise) { return caughtSignal ? 128 + caughtSignal : otherwise; }

void StopSignals::restoreDefaults() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

}  // namespace hoofbeat
