/*
 * Gives a test world a hidden window with a renderer and reads its frames back. The display has to
 * be added before a capture, because the renderer is fetched from the world's services. When
 * either step cannot be done, the failure is recorded and an empty result returned, so the caller
 * must check it.
 */
#include "support/offscreen.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/render/window_loop.hpp"

namespace testing_support {

platform::Renderer* addOffscreenDisplay(platform::World& world, int width, int height) {
#if defined(__EMSCRIPTEN__)
    // Under node there is no browser to draw in: the test is skipped (the page's own test in
    // headless Chromium draws instead).
    GTEST_MESSAGE_("no display under node: the page's browser test covers drawing",
                   ::testing::TestPartResult::kSkip);
    return nullptr;
#endif
    platform::WindowConfig config;
    config.width = width;
    config.height = height;
    config.offscreen = true;
    // Frames need not wait for a screen's refresh.
    config.vsync = false;
    std::string error;
    if (!platform::installDisplay(world, config, &error)) {
        ADD_FAILURE() << "no offscreen display: " << error;
        return nullptr;
    }
    return world.service<platform::Renderer>();
}

platform::FrameImage captureFrame(platform::World& world) {
    auto* renderer = world.service<platform::Renderer>();
    if (!renderer) {
        ADD_FAILURE() << "captureFrame needs addOffscreenDisplay first";
        return {};
    }
    return renderer->captureFrame();
}

bool closeColour(platform::Colour a, platform::Colour b, float tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

}  // namespace testing_support
