// SIGINT and SIGTERM while a headless run or a simulation plays: noted rather than fatal, so that
// the run ends at the end of its frame and still says what it did (its JSON line, the runs that
// finished), with the status shells expect of a signal (130, 143). The loops look at it once a
// frame, so the run ends within a frame's time; SIGKILL is there for anything longer.
#pragma once

namespace hoofbeat {

class StopSignals {
public:
    // Catches both signals until destroyed, when the handlers before it come back.
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal caught since, or 0.
    static int caught();
    // 128 plus the signal caught, or `otherwise` when none was.
    static int status(int otherwise);
    // For a child process (a simulation's worker): the default handlers again, so that a signal
    // ends it; its parent decides what becomes of the run.
    static void restoreDefaults();
};

}  // namespace hoofbeat
