#include "platform/render/window_loop.hpp"

#include <SDL2/SDL.h>

#include <charconv>
#include <exception>
#include <utility>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "platform/core/world.hpp"
#include "platform/render/link_opener.hpp"
#include "platform/render/renderer.hpp"

namespace platform {

#if defined(__EMSCRIPTEN__)
namespace {

// The page's side (web/page-pre.js): after each frame it writes changed settings back to
// IndexedDB and keeps the screen awake or not; a quit shows a line instead of closing. It is told
// too whether game time runs (a run not paused) and how long the frame's work took, in ms.
// Whether a write-back of the settings to the page's storage failed since the last frame.
EM_JS(int, pageAfterFrame, (int keepAwake, double storeWrites, double timeScale, double workMs), {
    if (!Module['hoofbeatAfterFrame']) return 0;
    return Module['hoofbeatAfterFrame'](keepAwake, storeWrites, timeScale, workMs) ? 1 : 0;
});
EM_JS(void, pageQuit, (), {
    if (Module['hoofbeatQuit']) Module['hoofbeatQuit']();
});

struct PageLoop {
    World* world = nullptr;
    std::function<void(double)> frame;
    double last = 0;  // when the last frame began, in seconds
};

void pageFrame(void* arg) {
    auto& loop = *static_cast<PageLoop*>(arg);
    const double now = emscripten_get_now() / 1000.0;
    const double dt = now - loop.last;
    loop.last = now;
    World& world = *loop.world;
    const double workStart = emscripten_get_now();
    loop.frame(dt);
    // A page cannot close itself, and leaving the browser's frame callback would freeze it: the
    // page says it may be closed, and play goes on. Saves are the game's, as at a desktop quit.
    if (world.app().quitRequested()) {
        world.app().withdrawQuit();
        pageQuit();
    }
    // A save that never reaches the browser's storage is lost at the next reload: the player is
    // told as of a save that failed, and the page tries again.
    if (pageAfterFrame(world.app().keepScreenAwake() ? 1 : 0,
                       static_cast<double>(world.store().database().writes()), world.time().timeScale(),
                       emscripten_get_now() - workStart))
        world.store().noteCopyFailed("the browser's storage refused them (trying again)");
}

}  // namespace
#endif

bool installDisplay(World& world, const WindowConfig& config, std::string* error) {
    try {
        Window& window = Window::install(world, config);
        Renderer::install(world, window);
        // A window on a desktop opens links (the rate-us page); screenshots open nothing.
        if (!config.offscreen) world.app().setLinkOpener(openLinkWithSdl);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

std::optional<std::pair<int, int>> parseWindowSize(std::string_view text) {
    // Whole numbers only, each read without overflow: "WxH" and nothing around it.
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    const auto number = [](std::string_view digits) -> std::optional<int> {
        int value = 0;
        if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
        return value;
    };
    const auto w = number(text.substr(0, x)), h = number(text.substr(x + 1));
    if (!w || !h || *w < 1 || *h < 1 || *w > largestFrameSide || *h > largestFrameSide) return std::nullopt;
    return std::pair{*w, *h};
}

std::string frameSizeProblem(int width, int height, int glLargestSide) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (static_cast<long long>(width) * height > mostFramePixels)
        return size + " is more than the " + std::to_string(mostFramePixels) +
               " pixels (7680x4320) a window or screenshot may have";
    if (glLargestSide > 0 && (width > glLargestSide || height > glLargestSide))
        return size + " is larger than this OpenGL draws (at most " + std::to_string(glLargestSide) +
               " pixels a side)";
    return {};
}

void runPageLoop(World& world, std::function<void(double)> frame) {
#if defined(__EMSCRIPTEN__)
    static PageLoop loop;
    loop.world = &world;
    loop.frame = std::move(frame);
    loop.last = emscripten_get_now() / 1000.0;
    emscripten_set_main_loop_arg(pageFrame, &loop, 0, 1);
#else
    (void)world;
    (void)frame;
#endif
}

bool renderScreenshot(World& world, std::uint64_t frames, const std::filesystem::path& png,
                      std::string* error, float fixedFrameLength) {
    auto* renderer = world.service<Renderer>();
    if (!renderer) {
        if (error) *error = "there is no renderer to take a screenshot with";
        return false;
    }
    for (std::uint64_t i = 0; i < frames && !world.app().quitRequested(); ++i) world.frame(fixedFrameLength);
    return renderer->captureFrame().writePng(png, error);
}

}  // namespace platform
