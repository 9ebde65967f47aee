// The program's ways to run the game: in a window, headless (one JSON line of figures at the
// end) and as a screenshot rendered without a display. Each returns the process's exit status.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/render/window_place.hpp"
#include "program/data_folder.hpp"
#include "program/options.hpp"
#include "program/recording.hpp"

namespace platform {
class World;
}

namespace hoofbeat {

// The exit status of a window asked for where there is no display to show it on.
inline constexpr int noDisplayStatus = 3;

// Plays in a window until the player quits (or --frames have run); the settings live in the data
// folder. A recorded or replayed session prints its JSON line at the end, and gives it in *line.
// `eachFrame` runs after each frame (of the menu's run and of a run watched from the board).
int runWindow(const ProgramOptions& options, std::string* line = nullptr,
              const std::function<void(platform::World&)>& eachFrame = {});
// How watching a run of the board in the window ended.
enum class WatchEnd { Ended, Back, Quit, Failed };
// Plays a board's recording back in a window of its own (at `place`, or where a window fits),
// at its recorded pace, in a world that keeps nothing, until it ends, the player goes back
// (the back key, Escape, or a press anywhere) or quits. `eachFrame` runs after each frame.
WatchEnd watchInWindow(const ProgramOptions& options, const Recording& recording,
                       std::optional<platform::ScreenRect> place = std::nullopt,
                       const std::function<void(platform::World&)>& eachFrame = {});

// Runs fixed frames without a window or sound and prints the JSON line (also given in *line).
int runHeadless(const ProgramOptions& options, std::string* line = nullptr);
// Renders fixed frames offscreen and writes the last one as a PNG.
int runScreenshot(const ProgramOptions& options);

// The seed a launch plays with: the one given with --seed; else 1 for headless runs and
// screenshots, so they repeat, and one drawn from the system's entropy and the clock in a
// window, so that each launch opens a new run.
std::uint64_t launchSeed(const ProgramOptions& options, bool windowed);

// The settings file inside the data folder, which is created when missing and locked for this
// process; nullopt (with the reason on stderr) when it cannot be, or another instance holds it.
std::optional<std::filesystem::path> prepareDataDir(const std::filesystem::path& dir, DataFolderLock& lock);
// One line on stderr, "hoofbeat: " and the words.
void fail(const std::string& line);

}  // namespace hoofbeat
