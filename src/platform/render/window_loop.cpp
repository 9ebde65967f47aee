#include "platform/render/window_loop.hpp"

#include <SDL2/SDL.h>

#include <charconv>
#include <chrono>
#include <exception>
#include <thread>

#include "platform/core/world.hpp"
#include "platform/render/link_opener.hpp"
#include "platform/render/renderer.hpp"

namespace platform {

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
    if (!w || !h || *w < 1 || *h < 1 || *w > 16384 || *h > 16384) return std::nullopt;
    return std::pair{*w, *h};
}

void runWindowLoop(World& world) {
    using Clock = std::chrono::steady_clock;
    constexpr double longestFrame = 0.1;
    auto last = Clock::now();
    bool first = true;
    while (!world.app().quitRequested()) {
        const auto now = Clock::now();
        double dt = first ? 1.0 / 60.0 : std::chrono::duration<double>(now - last).count();
        first = false;
        last = now;
        if (dt > longestFrame) dt = longestFrame;
        world.frame(static_cast<float>(dt));
        // Vsync paces the swap to the display. A target below the display's rate (or a
        // driver without vsync) is met by sleeping off the rest of the frame.
        const int target = world.time().targetFrameRate();
        if (target > 0) {
            const auto frameEnd = now + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(1.0 / target));
            const auto left = frameEnd - Clock::now();
            if (left > std::chrono::milliseconds(1))
                std::this_thread::sleep_for(left - std::chrono::microseconds(500));
        }
    }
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
