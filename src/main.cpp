// The hoofbeat program: play in a window, run headless for tests and simulation, or take a
// screenshot without a display.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "assets/manifest.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/render/window_loop.hpp"
#include "platform/services/ad_service.hpp"
#include "platform/services/game_services.hpp"
#include "program/game_services.hpp"
#include "program/report.hpp"
#include "scene/main_scene.hpp"

namespace {

namespace fs = std::filesystem;

struct Options {
    bool headless = false;
    std::optional<std::uint64_t> frames;
    std::optional<double> seconds;
    std::uint64_t seed = 1;
    std::string dataDir;
    std::string screenshot;
    std::optional<std::pair<int, int>> size;
    std::optional<double> tapEvery;
    platform::GameServicesConfig services;
    platform::AdServiceConfig ads;
};

constexpr float headlessFrameLength = 1.0f / 60.0f;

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

int runHeadless(const Options& opt) {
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
    hoofbeat::addGameServices(world, false, {}, nullptr, opt.services, opt.ads);
    hoofbeat::registerMainScene(world);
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

    hoofbeat::RunFigures figures;
    figures.frames = world.time().frameCount();
    figures.seconds = world.time().unscaledTime();
    figures.seed = opt.seed;
    figures.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("%s\n", hoofbeat::headlessReport(world, figures).c_str());
    return 0;
}

// A world with a display (and the game's other services), then the scene "main".
std::unique_ptr<platform::World> makeDisplayWorld(const Options& opt, const platform::WindowConfig& window,
                                                  const fs::path& storePath) {
    platform::WorldConfig config;
    config.seed = opt.seed;
    config.headless = false;
    config.storePath = storePath;
    auto world = std::make_unique<platform::World>(config);
    std::string error;
    if (!hoofbeat::addGameServices(*world, true, window, &error, opt.services, opt.ads)) {
        fail(error);
        return nullptr;
    }
    hoofbeat::registerMainScene(*world);
    world->loadScene("main");
    return world;
}

int runWindow(const Options& opt) {
    auto store = prepareDataDir(opt.dataDir.empty() ? defaultDataDir() : fs::path(opt.dataDir));
    if (!store) return 2;
    platform::WindowConfig window;
    if (opt.size) std::tie(window.width, window.height) = *opt.size;
    auto world = makeDisplayWorld(opt, window, *store);
    if (!world) return 1;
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
int runScreenshot(const Options& opt) {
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

}  // namespace

// A number option's check: finite and within [least, most]; NaN and infinities are refused (the
// library's own number checks let them through).
CLI::Validator finiteIn(double least, double most) {
    return CLI::Validator(
        [least, most](std::string& text) -> std::string {
            double value = 0;
            if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value) || value < least ||
                value > most)
                return "wants a number from " + CLI::detail::to_string(least) + " to " +
                       CLI::detail::to_string(most) + ", not " + text;
            return {};
        },
        "NUMBER in [" + CLI::detail::to_string(least) + ", " + CLI::detail::to_string(most) + "]");
}

int main(int argc, char** argv) {
    CLI::App cli{"Hoofbeat: a horse, a floating track, and as many waves as you can last."};
    Options opt;
    cli.set_version_flag("--version", std::string("hoofbeat ") + HOOFBEAT_VERSION);
    cli.add_flag("--headless", opt.headless,
                 "Run without a window or sound and print one JSON line of figures");
    auto* framesOpt =
        cli.add_option("--frames", opt.frames,
                       "Headless: frames to run (default 600); screenshot: frames before it (default 60)")
            ->check(finiteIn(0, 1e8));
    cli.add_option("--seconds", opt.seconds, "Headless: seconds of game time to run, at 60 frames a second")
        ->check(finiteIn(0, 1e6))
        ->excludes(framesOpt);
    cli.add_option("--tap-every", opt.tapEvery,
                   "Tap (controller button 0) every S seconds of game time from the first")
        ->check(CLI::PositiveNumber & finiteIn(0, 1e6));
    cli.add_flag("--signed-in", opt.services.startSignedIn,
                 "Start signed in to the game services (default: out)");
    std::string outcomeText = "success";
    cli.add_option("--sign-in-outcome", outcomeText,
                   "How game-services sign-ins end: success (default), failure or cancelled")
        ->check(CLI::IsMember({"success", "failure", "cancelled"}));
    std::string adOutcomeText = "finished";
    cli.add_option("--ad-outcome", adOutcomeText,
                   "How test videos end when left to run: finished (default), skipped or failed")
        ->check(CLI::IsMember({"finished", "skipped", "failed"}));
    cli.add_option("--ad-seconds", opt.ads.videoSeconds, "Length of a test video in real seconds (default 3)")
        ->check(finiteIn(0, 3600));
    bool noAds = false;
    cli.add_flag("--no-ads", noAds, "Run as on a device without ad support");
    cli.add_option("--seed", opt.seed, "Seed of the game's random draws (default 1)");
    cli.add_option("--screenshot", opt.screenshot,
                   "Render without a display and write the last frame as a PNG")
        ->excludes(cli.get_option("--headless"));
    std::string sizeText;
    cli.add_option("--size", sizeText, "Window or screenshot size in pixels, WxH (default 1280x720)");
    cli.add_option("--data-dir", opt.dataDir,
                   "Folder of the saved settings (default $XDG_DATA_HOME/hoofbeat)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        cli.exit(e);
        std::cerr
            << "usage: hoofbeat [--headless [--frames N | --seconds S] | --screenshot FILE.png [--frames N]]"
               " [--tap-every S] [--size WxH] [--seed N] [--data-dir DIR]"
               " [--signed-in] [--sign-in-outcome success|failure|cancelled]"
               " [--ad-outcome finished|skipped|failed] [--ad-seconds S] [--no-ads]\n";
        return 2;
    }

    opt.services.signInOutcome = *platform::parseSignInOutcome(outcomeText);
    opt.ads.outcome = *platform::parseShowResult(adOutcomeText);
    opt.ads.supported = !noAds;
    if (!sizeText.empty()) {
        opt.size = platform::parseWindowSize(sizeText);
        if (!opt.size) {
            fail("--size wants WxH, e.g. 1280x720, not \"" + sizeText + "\"");
            return 2;
        }
    }
    // A missing file is named at start rather than found missing in the middle of a run.
    const fs::path assetsDir = platform::Resources::defaultRoot();
    if (const std::string missing = hoofbeat::assets::firstMissing(assetsDir); !missing.empty()) {
        fail("missing asset " + (assetsDir / missing).string() + " (rebuild, or set HOOFBEAT_ASSETS)");
        return 1;
    }

    if (!opt.screenshot.empty()) {
        if (opt.seconds) {
            fail("--screenshot takes --frames, not --seconds");
            return 2;
        }
        return runScreenshot(opt);
    }
    if (opt.headless) return runHeadless(opt);
    if (opt.frames || opt.seconds || opt.tapEvery) {
        fail("--frames, --seconds and --tap-every need --headless or --screenshot");
        return 2;
    }
    return runWindow(opt);
}
