// One run of the game's world frame by frame, whoever plays it: the player in a window, the
// tapper, the autoplayer, or a recording played back; and, when asked, a recorder writing down
// everything that reached the run from outside, so that a replay is the same run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "program/recording.hpp"

namespace platform {
class World;
}

namespace hoofbeat {

class Session {
public:
    // Something that plays: called before each frame, with the world, to press what it will.
    using Player = std::function<void(platform::World&)>;

    explicit Session(platform::World& world);
    ~Session();

    // Plays this recording back: before each of its frames, the inputs it holds reach the input
    // service and the screen size reaches the screen canvas. The recording must outlive the run.
    void replay(const Recording& recording);
    // Past the end of a replay the frames are idle, of the headless length.
    bool replaying() const { return replay_ != nullptr; }
    std::uint64_t recordedFrames() const;
    // Writes the run down as it goes; false (with the reason in *error) if the file cannot be made.
    bool record(const std::string& file, const RecordingHeader& header, std::string* error);
    void addPlayer(Player player);
    // Keeps each daily run's recording, from its scene load to its end, and the day's best in the
    // settings file (see dailyBest); `header` is what those recordings start from (the seed, day,
    // sign-in and settings are each run's own). `kept` hears of every new best, with its recording.
    void keepDailyRuns(const RecordingHeader& header, std::function<void(const std::string&)> kept = {});
    // Sends every run played while signed in to the game-services server, when the world's
    // client has one: each is written down in memory from its scene load, as the daily runs are,
    // and at its end goes to the client (which sends it, or keeps it until the server answers)
    // with a result line of its own, counted from its load. `header` as for keepDailyRuns.
    void submitRuns(const RecordingHeader& header);
    // The most a run sent to the server may take (the server's own limit as sent).
    static constexpr std::size_t largestSentRun = 2u << 20;
    // Every input event the run receives, as the input stage applies it (the autoplayer's watch
    // for a player who wants to take over).
    void watchInputs(std::function<void(const platform::Input::Event&)> watcher);

    // The length, in units, of the next frame of a replay, or `otherwise` past its end or when
    // not replaying.
    std::uint32_t nextFrameUnits(std::uint32_t otherwise) const;
    // Runs one frame of this length: the players, the replay's inputs, the frame, the recorder.
    void runFrame(std::uint32_t units);
    std::uint64_t framesRun() const { return framesRun_; }

    // The run's JSON line; with a recorder, also written to it with the end. Prints a warning
    // when a replay's line is not the line recorded.
    std::string finish(double wallSeconds);
    // Whether finish() found that the recording could not be written in full (a full disk): the
    // run then fails, as a screenshot that cannot be written does.
    bool recordingFailed() const { return recordingFailed_; }

private:
    void observe(const platform::Input::Event& event);
    // A scene load has begun a run from this seed.
    void runStarted(std::uint64_t seed);

    platform::World& world_;
    const Recording* replay_ = nullptr;
    std::size_t nextHappening_ = 0;
    std::optional<platform::Vec2> replaySize_;
    std::unique_ptr<RecordingWriter> recorder_;
    platform::Vec2 lastSize_{0.0f};
    std::vector<Player> players_;
    std::vector<std::function<void(const platform::Input::Event&)>> watchers_;
    std::uint64_t framesRun_ = 0;
    std::uint64_t seed_ = 1;
    bool recordingFailed_ = false;
    bool warnedRun_ = false;
    // The daily run under way, written down in memory until it ends.
    std::optional<RecordingHeader> keepHeader_;
    std::function<void(const std::string&)> kept_;
    std::unique_ptr<RecordingWriter> runWriter_;
    int runDay_ = 0;
    void endDailyRun();
    // The run under way written down for the server: its writer, seed, frames and their units.
    std::optional<RecordingHeader> submitHeader_;
    std::unique_ptr<RecordingWriter> sentWriter_;
    std::uint64_t sentSeed_ = 0;
    std::uint64_t sentFrames_ = 0;
    std::uint64_t sentUnits_ = 0;
    void endSentRun();
    std::size_t nextRun_ = 0;  // the replay's next run line to hold a run's start against
};

// The settings store's keys and values, for a recording's header.
std::vector<std::pair<std::string, int>> settingsOf(platform::World& world);
// Sets these keys in the world's store and saves it: a replay starts where its recording did.
void restoreSettings(platform::World& world, const std::vector<std::pair<std::string, int>>& settings);

}  // namespace hoofbeat
