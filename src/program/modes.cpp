#include "program/modes.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <tuple>

#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/render/window_loop.hpp"
#include "program/game_services.hpp"
#include "program/report.hpp"
#include "scene/main_scene.hpp"

namespace hoofbeat {

namespace fs = std::filesystem;

fs::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "hoofbeat";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local/share/hoofbeat";
    return fs::path(".hoofbeat");
}

void fail(const std::string& line) { std::fprintf(stderr, "hoofbeat: %s\n", line.c_str()); }

// The settings file inside the data folder, which is created when missing. Empty on failure.
std::optional<fs::path> prepareDataDir(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        fail("cannot create the data folder " + dir.string() + (ec ? ": " + ec.message() : ""));
        return std::nullopt;
    }
    return dir / "settings.db";
}

namespace {

// Plays crudely without a player: presses controller button 0 (the tap) every `every` seconds of
// game time from the first second on, through the input service's injection.
class Tapper {
public:
    explicit Tapper(std::optional<double> every) : every_(every.value_or(0.0)) {}
    // Call before each frame: a press reaches the frame that follows it.
    void beforeFrame(platform::World& world) {
        if (every_ <= 0) return;
        platform::Input* input = world.service<platform::Input>();
        if (!input || world.time().time() + 1e-9 < next_) return;
        input->pressKey("joystick button 0");
        next_ += every_;
    }

private:
    double every_;
    double next_ = 1.0;
};

// A world with a display (and the game's other services), then the scene "main".
std::unique_ptr<platform::World> makeDisplayWorld(const ProgramOptions& opt,
                                                  const platform::WindowConfig& window,
                                                  const fs::path& storePath) {
    platform::WorldConfig config;
    config.seed = opt.seed;
    config.headless = false;
    config.storePath = storePath;
    auto world = std::make_unique<platform::World>(config);
    std::string error;
    if (!addGameServices(*world, true, window, &error, opt.services, opt.ads)) {
        fail(error);
        return nullptr;
    }
    registerMainScene(*world);
    world->loadScene("main");
    return world;
}

}  // namespace

int runHeadless(const ProgramOptions& opt) {
    platform::WorldConfig config;
    config.seed = opt.seed;
    config.headless = true;
    // Simulations keep nothing of the player's unless pointed at a data folder.
    if (!opt.dataDir.empty()) {
        auto store = prepareDataDir(opt.dataDir);
        if (!store) return 2;
        config.storePath = *store;
    }
    platform::World world(config);
    if (world.storeOpenResult() == platform::SettingsStore::OpenResult::Failed) {
        fail("cannot use the settings in " + opt.dataDir +
             " (the reason is above); nothing there was changed");
        return 2;
    }
    addGameServices(world, false, {}, nullptr, opt.services, opt.ads);
    registerMainScene(world);
    world.loadScene("main");

    const auto wallStart = std::chrono::steady_clock::now();
    std::uint64_t frames = opt.frames.value_or(600);
    if (opt.seconds) frames = static_cast<std::uint64_t>(*opt.seconds / headlessFrameLength + 0.5);
    Tapper tapper(opt.tapEvery);
    for (std::uint64_t i = 0; i < frames && !world.app().quitRequested(); ++i) {
        tapper.beforeFrame(world);
        world.frame(headlessFrameLength);
    }
    world.store().save();

    RunFigures figures;
    figures.frames = world.time().frameCount();
    figures.seconds = world.time().unscaledTime();
    figures.seed = opt.seed;
    figures.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("%s\n", headlessReport(world, figures).c_str());
    return 0;
}

std::uint64_t launchSeed(const ProgramOptions& opt, bool windowed) {
    if (opt.seedGiven || !windowed) return opt.seed;
    std::random_device entropy;
    std::uint64_t seed = (std::uint64_t(entropy()) << 32) ^ entropy();
    seed ^= static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return seed;
}

int runWindow(const ProgramOptions& options) {
    ProgramOptions opt = options;
    opt.seed = launchSeed(options, true);
    auto store = prepareDataDir(opt.dataDir.empty() ? defaultDataDir() : fs::path(opt.dataDir));
    if (!store) return 2;
    platform::WindowConfig window;
    if (opt.size) std::tie(window.width, window.height) = *opt.size;
    auto world = makeDisplayWorld(opt, window, *store);
    if (!world) return 1;
    world->log().info("seed " + std::to_string(opt.seed) + " (--seed " + std::to_string(opt.seed) +
                      " plays this opening again)");
    if (world->storeOpenResult() == platform::SettingsStore::OpenResult::Failed) {
        fail("cannot use the settings in " + store->parent_path().string() +
             " (the reason is above); nothing there was changed");
        return 2;
    }
    platform::runWindowLoop(*world);
    world->store().save();
    return 0;
}

// Renders frames at the headless frame length without a display and writes the last one.
int runScreenshot(const ProgramOptions& opt) {
    platform::WindowConfig window;
    window.offscreen = true;
    window.vsync = false;
    if (opt.size) std::tie(window.width, window.height) = *opt.size;
    // Like a simulation, a screenshot keeps nothing of the player's unless pointed at a folder.
    fs::path storePath = ":memory:";
    if (!opt.dataDir.empty()) {
        auto store = prepareDataDir(opt.dataDir);
        if (!store) return 2;
        storePath = *store;
    }
    auto world = makeDisplayWorld(opt, window, storePath);
    if (!world) return 1;
    std::string error;
    std::uint64_t frames = opt.frames.value_or(60);
    // With taps, the frames before the last one are run here so that each can get its press.
    Tapper tapper(opt.tapEvery);
    for (; opt.tapEvery && frames > 1; --frames) {
        tapper.beforeFrame(*world);
        world->frame(headlessFrameLength);
    }
    if (!platform::renderScreenshot(*world, frames, opt.screenshot, &error, headlessFrameLength)) {
        fail(error);
        return 1;
    }
    return 0;
}

}  // namespace hoofbeat
