#include "program/modes.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

#include "common/daily.hpp"
#include "menu/social_screens.hpp"
#include "platform/core/later_loads.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/render/frame_image.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/window.hpp"
#include "platform/render/window_loop.hpp"
#include "platform/ui/text.hpp"
#include "program/board_runs.hpp"
#include "program/bot.hpp"
#include "program/ghost_path.hpp"
#include "program/report.hpp"
#include "program/screenshot_poses.hpp"
#include "program/services_setting.hpp"
#include "program/session.hpp"
#include "program/stop_signals.hpp"
#include "program/tapper.hpp"
#include "program/version.hpp"
#include "program/window_place_setting.hpp"
#include "program/world_services.hpp"
#include "run/class_wide_state.hpp"
#include "scene/main_scene.hpp"
#include "scene/scene_helpers.hpp"

namespace hoofbeat {

namespace fs = std::filesystem;

void fail(const std::string& line) { std::fprintf(stderr, "hoofbeat: %s\n", line.c_str()); }

std::optional<fs::path> prepareDataDir(const fs::path& dir, DataFolderLock& lock) {
    std::error_code ec;
    createPrivateFolders(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        fail("cannot create the data folder " + dir.string() + (ec ? ": " + ec.message() : ""));
        return std::nullopt;
    }
    // Two instances on one folder would each save over the other's coins.
    std::string why;
    if (lock.acquire(dir, &why) != DataFolderLock::Result::Held) {
        fail(why);
        return std::nullopt;
    }
    return dir / "settings.db";
}

std::uint64_t launchSeed(const ProgramOptions& opt, bool windowed) {
    if (opt.seedGiven || !windowed) return opt.seed;
    std::random_device entropy;
    std::uint64_t seed = (std::uint64_t(entropy()) << 32) ^ entropy();
    seed ^= static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return seed;
}

namespace {

using Clock = std::chrono::steady_clock;

// When the program's own code first ran (before main), for the time to the first frame.
const Clock::time_point programStart = Clock::now();

// Frames a second of a window's run, from the time each frame was on screen: on average, and in
// the slowest second (the fewest frames shown in any one second after the first frame).
struct FrameRate {
    std::vector<Clock::time_point> shown;
    // How long each frame kept the program busy, from its start to its picture shown (the wait
    // for the next one left out): what is left of a frame's time is spare.
    std::vector<float> busyMs;

    std::string summary() const {
        if (shown.size() < 2) return {};
        const double seconds = std::chrono::duration<double>(shown.back() - shown.front()).count();
        if (seconds <= 0) return {};
        std::size_t fewest = shown.size();
        bool wholeSecond = false;
        for (std::size_t first = 0, end = 0; first < shown.size(); ++first) {
            const auto until = shown[first] + std::chrono::seconds(1);
            if (until > shown.back()) break;
            while (end < shown.size() && shown[end] < until) ++end;
            fewest = std::min(fewest, end - first);
            wholeSecond = true;
        }
        char line[200];
        if (wholeSecond)
            std::snprintf(line, sizeof line, "%.1f frames a second on screen, %zu in the slowest second",
                          double(shown.size() - 1) / seconds, fewest);
        else
            std::snprintf(line, sizeof line, "%.1f frames a second on screen",
                          double(shown.size() - 1) / seconds);
        std::string text = line;
        if (!busyMs.empty()) {
            std::vector<float> sorted(busyMs);
            std::sort(sorted.begin(), sorted.end());
            std::snprintf(line, sizeof line, "; a frame busy %.2f ms (median), %.2f ms (95th percentile)",
                          double(sorted[sorted.size() / 2]), double(sorted[sorted.size() * 95 / 100]));
            text += line;
        }
        return text;
    }
};

enum class Display { None, Offscreen, Window };

// The run as the options and the recording (if any) ask for it: the world with its services and
// the scene "main" waiting to load, and the session that will play it. The store comes from the
// data folder when one is given or when a window plays for real; otherwise it is kept in memory.
struct Run {
    // Declared first, so held until the world (and its store) is gone.
    std::unique_ptr<DataFolderLock> lock = std::make_unique<DataFolderLock>();
    std::unique_ptr<platform::World> world;
    std::unique_ptr<Session> session;
    std::unique_ptr<Bot> bot;
    std::optional<Recording> recording;
    // A desktop window placed by the program, whose place is kept for the next launch.
    bool keepsPlace = false;
    int status = 0;  // non-zero: what to exit with, the reason already said
};

const char* modeName(Display display) {
    switch (display) {
        case Display::None:
            return "headless";
        case Display::Offscreen:
            return "screenshot";
        case Display::Window:
            return "window";
    }
    return "headless";
}

// The frames a headless run or a screenshot runs: --frames or --seconds, else the recording's
// length, else the default.
std::uint64_t framesToRun(const ProgramOptions& opt, const Run& run, std::uint64_t otherwise) {
    if (opt.frames) return *opt.frames;
    if (opt.seconds) return static_cast<std::uint64_t>(*opt.seconds / headlessFrameLength + 0.5);
    if (run.recording) return run.recording->frames.size();
    return otherwise;
}

// A run of a board watched in the window: its recording, and where the menu's window was.
struct Watched {
    const Recording* recording = nullptr;
    std::optional<platform::ScreenRect> place;
};

Run prepare(ProgramOptions opt, Display display, Watched watched = {}) {
    Run run;
    int today = utcToday();
    std::optional<Recording> ghost;
    DailyGhost::path = nullptr;
    if (watched.recording) {
        // Played back as a replay, in a world of its own that keeps nothing: the player's folder
        // is never touched by the settings it starts from.
        run.recording = *watched.recording;
        const RecordingHeader& h = run.recording->header;
        opt.seed = h.seed;
        today = h.day != 0 ? h.day : today;
        opt.services = h.services;
        opt.ads = h.ads;
        opt.dataDir.clear();
        opt.record.clear();
    } else if (!opt.replay.empty()) {
        std::string why;
        run.recording = readRecording(opt.replay, &why);
        if (!run.recording) {
            fail("cannot replay " + opt.replay + ": " + why);
            run.status = 2;
            return run;
        }
        const RecordingHeader& h = run.recording->header;
        opt.seed = h.seed;
        // The day it was played on: a daily run replays that day's track.
        today = h.day != 0 ? h.day : today;
        opt.services = h.services;
        opt.ads = h.ads;
        if (!opt.size) opt.size = h.window;
    } else if (opt.daily) {
        today = *opt.daily;
        opt.seed = dailySeed(today);
    } else if (!opt.ghost.empty()) {
        // Racing a recording: on its track, as it was on its day.
        std::string why;
        const auto file = readRecording(opt.ghost, &why);
        ghost = file ? runOf(*file, 0) : std::nullopt;
        if (!ghost) {
            fail("cannot race " + opt.ghost + ": " + (why.empty() ? "it holds no run" : why));
            run.status = 2;
            return run;
        }
        opt.seed = ghost->header.seed;
        if (ghost->header.day) today = ghost->header.day;
    } else {
        opt.seed = launchSeed(opt, display == Display::Window);
    }

    // A replay keeps nothing unless pointed at a data folder; nor do headless runs and
    // screenshots. Only play in a window uses the player's folder by default.
    fs::path storePath = ":memory:";
    const bool playerFolder = display == Display::Window && opt.replay.empty() && !watched.recording;
    if (!opt.dataDir.empty() || playerFolder) {
        std::optional<fs::path> dir = opt.dataDir.empty() ? defaultDataDir() : fs::path(opt.dataDir);
        if (!dir) {
            fail(
                "no folder for the settings: neither XDG_DATA_HOME nor HOME names one (give --data-dir DIR)");
            run.status = 2;
            return run;
        }
        auto store = prepareDataDir(*dir, *run.lock);
        if (!store) {
            run.status = 2;
            return run;
        }
        storePath = *store;
    }

    platform::WorldConfig config;
    config.seed = opt.seed;
    config.headless = display == Display::None;
    config.storePath = storePath;
    config.echoLevel = opt.logLevel;
    run.world = std::make_unique<platform::World>(config);
    platform::World& world = *run.world;
    world.app().setToday(today);
    if (world.storeOpenResult() == platform::SettingsStore::OpenResult::Failed) {
        fail("cannot use the settings in " + storePath.parent_path().string() +
             " (the reason is above); nothing there was changed");
        run.status = 2;
        return run;
    }
    // Only play in a window talks to a server (the one asked for, else the one remembered):
    // headless runs, screenshots and replays keep to the local profile and need no network. The
    // server's account decides who is signed in.
    opt.services.server =
        launchServer(world.store().database(), world.log(), opt.services.server, playerFolder);
    if (!opt.services.server.empty()) opt.services.startSignedIn = false;
    platform::WindowConfig window;
    if (opt.size) std::tie(window.width, window.height) = *opt.size;
    if (display == Display::Offscreen) {
        window.offscreen = true;
        window.vsync = false;
    }
#if !defined(__EMSCRIPTEN__)
    // Asked for a size (or replaying one), the window takes it; else it fits the desktop where
    // the player last left it. A page's canvas is the page's to size.
    if (display == Display::Window && !opt.size) {
        window.fitDisplay = true;
        window.place = watched.recording ? watched.place : savedWindowPlace(world.store());
        run.keepsPlace = !watched.recording;
    }
#endif
    // A size asked for (or replayed) past what a frame may cost is refused before anything is
    // opened at it, and one past what the driver draws once the driver says so. A window fitted
    // to the desktop, or a page's canvas, takes the size it is given.
    if (const std::string why = opt.size ? platform::frameSizeProblem(window.width, window.height, 0) : "";
        !why.empty()) {
        fail("cannot open a window or screenshot of " + why);
        run.status = 2;
        return run;
    }
    std::string error;
    if (!addWorldServices(world, display != Display::None, window, &error, opt.services, opt.ads)) {
        fail(error);
        run.status = 1;
        return run;
    }
    if (auto* renderer = world.service<platform::Renderer>(); renderer && opt.size) {
        const platform::Vec2 pixels = world.service<platform::Window>()->sizePixels();
        const std::string why = platform::frameSizeProblem(
            static_cast<int>(pixels.x), static_cast<int>(pixels.y), renderer->largestFrameSide());
        if (!why.empty()) {
            fail("cannot open a window or screenshot of " + why);
            run.status = 2;
            return run;
        }
    }
    // On screen, what the first frame does not show is read after it.
    if (display == Display::Window) world.addService(std::make_unique<platform::LaterLoads>());
    registerMainScene(world);
    world.loadScene("main");
    if (display == Display::Window && !run.recording)
        world.log().info("seed " + std::to_string(opt.seed) + " (--seed " + std::to_string(opt.seed) +
                         " plays this opening again)");

    run.session = std::make_unique<Session>(world);
    if (run.recording) {
        restoreSettings(world, run.recording->header.settings);
        run.session->replay(*run.recording);
        // A replay on screen shows the recorded inputs, not the keys pressed while it plays.
        if (display == Display::Window)
            if (auto* input = world.service<platform::Input>()) input->detachFromWindow();
    } else {
        if (opt.tapEvery) run.session->addPlayer(Tapper(*opt.tapEvery));
        if (opt.bot) {
            Bot::Config config;
            config.seed = opt.seed;
            config.yieldsToPlayer = display == Display::Window;
            run.bot = std::make_unique<Bot>(config);
            Bot* bot = run.bot.get();
            run.session->addPlayer([bot](platform::World& w) { (*bot)(w); });
            run.session->watchInputs([bot](const platform::Input::Event& e) { bot->watch(e); });
        }
    }
    RecordingHeader header;
    header.program = programVersion();
    header.mode = modeName(display);
    header.seed = opt.seed;
    header.day = today;
    header.window = {window.width, window.height};
    if (auto* opened = world.service<platform::Window>())
        header.window = {opened->config().width, opened->config().height};
    header.services = opt.services;
    header.ads = opt.ads;
    // The ghost: the run given with --ghost, else the day's best kept here. A new best races
    // the next daily runs (unless --ghost fixed the ghost).
    if (ghost) {
        DailyGhost::path = ghostPathOf(*ghost, &error);
        if (!DailyGhost::path) world.log().warning("no ghost races from " + opt.ghost + ": " + error);
    } else if (auto best = dailyBest(world.store(), today)) {
        if (auto recording = parseRecording(best->recording, &error))
            DailyGhost::path = ghostPathOf(*recording);
        else
            world.log().warning("the day's best run kept here cannot be raced: " + error);
    }
    if (!run.recording) {
        const bool fixedGhost = ghost.has_value();
        run.session->keepDailyRuns(header, [fixedGhost](const std::string& text) {
            if (fixedGhost) return;
            if (auto recording = parseRecording(text, nullptr)) DailyGhost::path = ghostPathOf(*recording);
        });
        // Each run played against a server goes to it at its end.
        run.session->submitRuns(header);
    }
    if (!opt.record.empty()) {
        const std::uint64_t frames = framesToRun(opt, run, 0);
        if (frames > mostRecordedFrames || frames > mostRecordedUnits / headlessFrameUnits) {
            fail("a recording holds at most " + std::to_string(mostRecordedFrames) + " frames and " +
                 std::to_string(mostRecordedUnits / frameUnitsPerSecond / 3600) +
                 " hours of game time: ask for fewer");
            run.status = 2;
            return run;
        }
        RecordingHeader h = header;
        h.settings = settingsOf(world);
        if (!run.session->record(opt.record, h, &error)) {
            fail(error);
            run.status = 2;
            return run;
        }
    }
    return run;
}

}  // namespace

int runHeadless(const ProgramOptions& opt, std::string* line) {
    // From the start: a signal while the run loads ends it before its first frame, with its line.
    StopSignals signals;
    Run run = prepare(opt, Display::None);
    if (run.status) return run.status;
    platform::World& world = *run.world;
    const auto wallStart = Clock::now();
    const std::uint64_t frames = framesToRun(opt, run, 600);
    for (std::uint64_t i = 0; i < frames && !world.app().quitRequested() && !StopSignals::caught(); ++i)
        run.session->runFrame(run.session->nextFrameUnits(headlessFrameUnits));
    // Nothing is saved at the end: the game saves each value as it sets it, and the one it
    // leaves unsaved (the sign-in wish a finished sign-in writes) waits for the next save of
    // another key, so a quit alone must not write it.
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    const std::string json = run.session->finish(wall);
    std::printf("%s\n", json.c_str());
    if (line) *line = json;
    return StopSignals::status(run.session->recordingFailed() ? 1 : 0);
}

namespace {

// Plays a run in its window until the player quits, its frames are done (`limited`), or
// `stop()` holds after a frame.
void playWindow(Run& run, bool limited, std::uint64_t frames, FrameRate& rate, bool& firstShown,
                const std::function<bool()>& stop) {
    platform::World& world = *run.world;
    Session& session = *run.session;
    // Each frame's length in units: the real time since the last one, or a replay's recorded
    // length (the session steps play by longestStepSeconds of it at most).
    RealFrameClock clock;
    const auto nextUnits = [&session, &clock](double realSeconds) {
        const std::uint32_t units = clock.next(realSeconds);
        return session.replaying() ? session.nextFrameUnits(units) : units;
    };
    auto last = Clock::now();
    // A replay keeps the recorded pace: each frame waits until the clock has caught up with it.
    double replayedSeconds = 0;
    const auto replayStart = Clock::now();
    while (!world.app().quitRequested() && (!limited || session.framesRun() < frames)) {
        const auto now = Clock::now();
        const std::uint32_t units = nextUnits(std::chrono::duration<double>(now - last).count());
        last = now;
        if (session.replaying()) {
            replayedSeconds += double(units) / frameUnitsPerSecond;
            const auto due = replayStart + std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(replayedSeconds));
            if (due > Clock::now()) std::this_thread::sleep_until(due);
        }
        const auto begun = Clock::now();
        session.runFrame(units);
        if (limited) {
            rate.shown.push_back(Clock::now());
            rate.busyMs.push_back(
                std::chrono::duration<float, std::milli>(rate.shown.back() - begun).count());
        }
        if (!firstShown) {
            firstShown = true;
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - programStart).count();
            world.log().info("first frame on screen " + std::to_string(std::lround(ms)) + " ms after start");
        }
        if (stop && stop()) return;
        // Vsync paces the swap to the display. A target below the display's rate (or a driver
        // without vsync) is met by sleeping off the rest of the frame.
        const int target = world.time().targetFrameRate();
        if (target > 0 && !session.replaying()) {
            const auto frameEnd = now + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(1.0 / target));
            const auto left = frameEnd - Clock::now();
            if (left > std::chrono::milliseconds(1))
                std::this_thread::sleep_for(left - std::chrono::microseconds(500));
        }
    }
}

// The window's place, kept for the next launch when the program placed it.
void keepPlace(Run& run) {
    if (run.keepsPlace)
        if (auto* window = run.world->service<platform::Window>())
            if (auto place = window->place()) keepWindowPlace(run.world->store(), *place);
}

}  // namespace

WatchEnd watchInWindow(const ProgramOptions& opt, const Recording& recording,
                       std::optional<platform::ScreenRect> place,
                       const std::function<void(platform::World&)>& eachFrame) {
    Run run = prepare(opt, Display::Window, Watched{&recording, place});
    if (run.status) return WatchEnd::Failed;
    platform::World& world = *run.world;
    platform::BackPressWatch back(world);
    FrameRate rate;
    bool shown = true;
    bool labelled = false;
    bool wentBack = false;
    const std::uint64_t frames = run.session->recordedFrames();
    playWindow(run, true, frames, rate, shown, [&] {
        // Over the run, once its scene is there: whose it is and how to leave it.
        if (!labelled)
            if (platform::Object* screen = world.find("screen")) {
                labelled = true;
                platform::Object& note = scene::label(
                    world, "watching", *screen, {{0.5f, 1}, {0, -160}, {1100, 40}},
                    "WATCHING A RUN FROM THE BOARD: BACK WITH ESC OR A TAP", 28, platform::colours::white);
                if (auto* t = note.get<platform::Text>()) {
                    t->outline = true;
                    t->minFontSize = 14;
                }
            }
        if (eachFrame) eachFrame(world);
        wentBack = back.pressed();
        return wentBack;
    });
    if (world.app().quitRequested()) return WatchEnd::Quit;
    return wentBack ? WatchEnd::Back : WatchEnd::Ended;
}

int runWindow(const ProgramOptions& opt, std::string* line,
              const std::function<void(platform::World&)>& eachFrame) {
    // Before anything is opened: without a display the window would play unseen.
    if (std::string why; !platform::displayReachable(&why)) {
        fail(why);
        return noDisplayStatus;
    }
    Run run = prepare(opt, Display::Window);
    if (run.status) return run.status;
    const auto wallStart = Clock::now();
    // A replay ends with its recording unless --frames asks for more (or fewer); play goes on
    // until the player quits, or for --frames.
    const std::uint64_t frames = opt.frames.value_or(run.session->recordedFrames());
    const bool limited = run.session->replaying() || opt.frames.has_value();

#if defined(__EMSCRIPTEN__)
    // Each frame's length in units: the real time since the last one, or a replay's recorded
    // length (the session steps play by longestStepSeconds of it at most).
    RealFrameClock clock;
    Session& pageSession = *run.session;
    const auto nextUnits = [&pageSession, &clock](double realSeconds) {
        const std::uint32_t units = clock.next(realSeconds);
        return pageSession.replaying() ? pageSession.nextFrameUnits(units) : units;
    };
    // A row of today's board races in the page too; watching one needs the desktop's window loop.
    if (!limited && opt.record.empty() && opt.replay.empty())
        SocialScreens::raceRun = [&world = *run.world](const std::string& text, std::string* why) {
            return raceBoardRun(world, text, why);
        };
    // A page must hand each frame to the browser's frame callback: a loop of its own here would
    // never give the page back, and it would freeze at its first frame.
    platform::runPageLoop(
        *run.world, [&pageSession, nextUnits](double seconds) { pageSession.runFrame(nextUnits(seconds)); });
#endif
    bool firstShown = false;
    // A run of a set length says how fast it drew (the benchmark of a window reads it).
    FrameRate rate;
    // A run of the board watched, or raced: only in play of one's own, never in a replay or a
    // recorded session, whose frames must stay their own.
    std::optional<Recording> toWatch;
    const bool boardRuns = !limited && opt.record.empty() && opt.replay.empty();
    const auto handBoardRuns = [&](platform::World& world) {
        if (!boardRuns) return;
        SocialScreens::watchRun = [&world, &toWatch](const std::string& text, std::string* why) {
            toWatch = boardRecording(world, text, why);
            return toWatch.has_value();
        };
        SocialScreens::raceRun = [&world](const std::string& text, std::string* why) {
            return raceBoardRun(world, text, why);
        };
    };
    handBoardRuns(*run.world);
    for (;;) {
        playWindow(run, limited, frames, rate, firstShown, [&] {
            if (eachFrame) eachFrame(*run.world);
            return toWatch.has_value();
        });
        if (!toWatch) break;
        // Watching: the menu's run ends as a quit would (its window's place kept), the board's
        // run plays in a window of its own at the same place, and the menu comes back after it.
        run.world->log().info("watching a run from the board; Escape or a tap goes back to the menu");
        std::optional<platform::ScreenRect> place;
        if (auto* window = run.world->service<platform::Window>()) place = window->place();
        keepPlace(run);
        SocialScreens::watchRun = nullptr;
        SocialScreens::raceRun = nullptr;
        run.session->finish(std::chrono::duration<double>(Clock::now() - wallStart).count());
        // The world (and its store) before the data folder's lock.
        run.bot.reset();
        run.session.reset();
        run.world.reset();
        run.lock.reset();
        resetClassWideState();
        const Recording watched = std::move(*toWatch);
        toWatch.reset();
        const WatchEnd end = watchInWindow(opt, watched, place, eachFrame);
        resetClassWideState();
        if (end == WatchEnd::Quit) return 0;
        ProgramOptions again = opt;
        again.seedGiven = false;
        run = prepare(again, Display::Window);
        if (run.status) return run.status;
        handBoardRuns(*run.world);
    }
    SocialScreens::watchRun = nullptr;
    SocialScreens::raceRun = nullptr;
    platform::World& world = *run.world;
    Session& session = *run.session;
    if (const std::string summary = rate.summary(); !summary.empty()) world.log().info(summary);
    // As headless: quitting saves nothing the game itself left unsaved; the window's place is
    // the program's, saved alone.
    keepPlace(run);
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    const std::string json = session.finish(wall);
    // Recorded and replayed sessions end with their line, to hold against each other.
    if (!opt.record.empty() || !opt.replay.empty()) std::printf("%s\n", json.c_str());
    if (line) *line = json;
    return session.recordingFailed() ? 1 : 0;
}

int runScreenshot(const ProgramOptions& opt) {
    Run run = prepare(opt, Display::Offscreen);
    if (run.status) return run.status;
    platform::World& world = *run.world;
    auto* renderer = world.service<platform::Renderer>();
    const auto wallStart = Clock::now();
    const std::uint64_t frames = framesToRun(opt, run, 60);
    // A pose is taken after the scene's first frames, so that every set-up has run.
    constexpr std::uint64_t poseFrame = 5;
    for (std::uint64_t i = 0; i < frames && !world.app().quitRequested(); ++i) {
        if (!opt.pose.empty() && i == std::min(poseFrame, frames - 1)) {
            std::string poseError;
            if (!poseForScreenshot(world, opt.pose, &poseError)) {
                fail(poseError);
                return 2;
            }
        }
        run.session->runFrame(run.session->nextFrameUnits(headlessFrameUnits));
    }
    if (!renderer) {
        fail("there is no renderer to take a screenshot with");
        return 1;
    }
    const platform::FrameImage frame = renderer->captureFrame();
    const bool recorded = !opt.record.empty() || !opt.replay.empty();
    // With the picture taken, the world and the driver's copies of it go before the encoding,
    // whose buffers would otherwise be the run's peak. A recorded run still ends its session.
    if (!recorded) {
        run.bot.reset();
        run.session.reset();
        run.world.reset();
    }
    std::string error;
    if (!frame.writePng(opt.screenshot, &error)) {
        fail(error);
        return 1;
    }
    if (recorded) {
        const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
        run.session->finish(wall);
        if (run.session->recordingFailed()) return 1;
    }
    return 0;
}

}  // namespace hoofbeat
