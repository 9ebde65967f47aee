// Recordings: everything that reaches a run from outside the world (the seed, the options that
// change a run, the settings it started from, every frame's length, every input with its frame,
// the screen size) kept in a small line-based text file, so that a replay is the same run. The
// README describes the file; this header is its reader and writer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/input/input.hpp"
#include "platform/services/ad_service.hpp"
#include "platform/services/game_services.hpp"

namespace hoofbeat {

// The version of the file's layout: the first line says it. Format 2 added the day and each
// run's own seed and settings; files of format 1 are still read (as one launch of runs whose
// later seeds the game drew then from the first run's random source), any other is refused.
inline constexpr int recordingFormat = 2;
inline constexpr int oldestRecordingFormat = 1;

// Frame lengths are whole numbers of these units, so that every length replays bit for bit: the
// headless frame of 1/60 s is 1000 units, and a real frame is rounded to the unit it ends in.
inline constexpr std::uint32_t frameUnitsPerSecond = 60000;
inline constexpr std::uint32_t headlessFrameUnits = 1000;
// What a recording may hold, checked by every reader of one (a replay, the server's check of a
// submitted run): a few bytes of a file can claim any number, and a replay keeps every frame's
// length in memory and spends CPU on every frame and every second it claims.
//
// The longest frame a file may hold (1 s): a window's stall is written with its length up to this,
// and the world steps play by longestStepSeconds of it at most.
inline constexpr std::uint32_t longestFrameUnits = 60000;
// The longest step of play one frame makes: a longer frame (a stall, a hidden tab) keeps its
// whole length on the clock, and play never jumps.
inline constexpr float longestStepSeconds = 0.1f;
// The most frames a file may hold (77 hours at 60 frames a second, a day at 194).
inline constexpr std::uint64_t mostRecordedFrames = std::uint64_t(1) << 24;
// The most game time a file may hold, in units: a day of play.
inline constexpr std::uint64_t mostRecordedUnits = std::uint64_t(24) * 3600 * frameUnitsPerSecond;
// The largest file a reader takes (a day of play in a window is about 9 MB); no more than this
// is ever read, whatever the file claims to be.
inline constexpr std::uint64_t largestRecordingBytes = std::uint64_t(64) << 20;
// The frame length the world is given for a length in units.
float frameSeconds(std::uint32_t units);

// Real frame lengths in whole units: the time since the last frame, with what rounding leaves
// over carried into the next, so that game time keeps up with the clock. A length within half a
// millisecond of the display's beat (learnt from the frames) counts as the beat itself: the
// loop's wake-up jitter is not the game's, and steady frames keep a window's recording as small
// as a headless one. The first frame has the headless length; a frame is at most
// longestFrameUnits, the rest of a longer stall dropped.
class RealFrameClock {
public:
    std::uint32_t next(double realSeconds);

private:
    bool first_ = true;
    double carried_ = 0;
    double beat_ = 0;  // in units
    double beatUnits_ = 0;
    int offBeat_ = 0;
};

// One thing from outside the world that reaches a frame before it runs: an input event as the
// input stage applies it, the screen size that layout and presses use from then on, or the start
// of a run (a scene load in that frame) with what it started from.
struct Happening {
    enum class Kind { Input, Size, Run };
    std::uint64_t frame = 0;  // the frame it reaches, counted from 0
    Kind kind = Kind::Input;
    platform::Input::Event event{platform::Input::EventKind::Down, {}, {}};
    platform::Vec2 size{0.0f};
    // A run's start: its seed, whether the player was signed in, the settings it found.
    std::uint64_t runSeed = 0;
    bool signedIn = false;
    std::vector<std::pair<std::string, int>> settings;
};

// What a run needs besides its inputs.
struct RecordingHeader {
    std::string program;           // the version of the program that made it
    std::string mode;              // "window", "headless" or "screenshot"
    int format = recordingFormat;  // the format it was read in
    std::uint64_t seed = 1;        // the first run's seed
    // Today's date in UTC as the launch found it (20270104): the day of its daily run; 0 in
    // files of format 1.
    int day = 0;
    std::pair<int, int> window{1280, 720};  // the window (or screenshot) size asked for
    platform::GameServicesConfig services;
    platform::AdServiceConfig ads;
    // The settings store as the run found it: every key there was, with its value.
    std::vector<std::pair<std::string, int>> settings;
};

struct Recording {
    RecordingHeader header;
    std::vector<std::uint32_t> frames;  // each frame's length in units
    std::vector<Happening> happenings;  // in frame order
    std::string result;                 // the run's JSON line less wall_seconds, if it was written
};

// Reads a whole recording. nullopt, with one line saying why in *error, for a file that cannot
// be read, is not a regular file (a FIFO is refused, not waited on), is larger than
// largestRecordingBytes, is not a recording, comes from another format or program version, is
// damaged, holds more than the limits above or is cut short.
std::optional<Recording> readRecording(const std::filesystem::path& file, std::string* error);
// The same from text already read (of at most largestRecordingBytes).
std::optional<Recording> parseRecording(const std::string& text, std::string* error);

// How many runs a recording holds: one per scene load it recorded (format 2), at least one.
std::size_t runsIn(const Recording& recording);
// Run `index` (from 0) of a recording alone, from the frame of its scene load up to the next
// run's: its own seed, sign-in and settings as the header, so that it replays without the runs
// before it. The result line goes with the last run only. nullopt past the last run, or for a
// file of format 1, whose runs after the first cannot be cut out.
std::optional<Recording> runOf(const Recording& recording, std::size_t index);
// A recording written out again as text, as the writer writes it.
std::string recordingText(const Recording& recording);

// Writes a recording as the run goes: the header at once, then frames and happenings as they
// come (flushed now and then, so a long session holds little in memory), and the end when the
// run is over. A file without its end is refused as cut short.
class RecordingWriter {
public:
    // Opens (replaces) the file and writes the header; false with the reason in *error.
    bool open(const std::filesystem::path& file, const RecordingHeader& header, std::string* error);
    // Writes into memory instead, at most `limit` bytes: past it the writer stops and overflowed()
    // says so (what it holds is then refused as cut short).
    void openInMemory(const RecordingHeader& header, std::size_t limit);
    bool isOpen() const { return out_ != nullptr; }
    bool overflowed() const;
    // What an in-memory writer has written so far (all of it once finished).
    std::string text() const;
    // A happening before the frame about to be counted next.
    void happening(const Happening& h);
    // The length of the frame just run.
    void frame(std::uint32_t units);
    // Writes the run's JSON line (less wall_seconds) and the end; false when the file could not
    // be written in full.
    bool finish(const std::string& result);

private:
    void flushFrames();
    void key(const platform::Input::Event& e);
    void writeKeys();
    // Key events of one source waiting to share a line.
    struct KeyLine {
        bool open = false;
        platform::Input::EventKind kind = platform::Input::EventKind::Down;
        std::string source;
        std::vector<std::string> names;
        std::vector<std::string> ups;  // those of names released again in the same frame
    };
    void header(const RecordingHeader& h);
    std::unique_ptr<std::ofstream> file_;
    std::unique_ptr<std::ostringstream> memory_;
    std::size_t limit_ = 0;
    bool overflowed_ = false;
    std::ostream* out_ = nullptr;
    KeyLine keys_;
    std::vector<std::uint32_t> pending_;
    std::uint32_t last_ = 0;  // the length of the last frame written
    bool wroteFrame_ = false;
    std::uint64_t frames_ = 0;
};

// The JSON line without its wall_seconds key: what a replay must give again.
std::string withoutWallTime(const std::string& jsonLine);

// The keys of a JSON line that count from the launch rather than from the run: its frames and
// seconds, its first seed, the errors logged and the pool's moves since the pool was made. A run
// cut from a longer launch and replayed alone holds other values there (a replay's frame count
// is held against the recording's own instead).
inline constexpr const char* launchWideKeys[] = {"frames",     "seconds",      "seed",        "errors",
                                                 "pool_takes", "pool_returns", "wall_seconds"};
// What a replay of one run must give again: the line without the launch-wide keys. A line that
// is not a JSON object is given back as it stands.
std::string runResultOf(const std::string& jsonLine);

}  // namespace hoofbeat
