// Rendering in tests: an offscreen window (SDL's offscreen driver, no display needed) and a
// renderer added to a test world, and the drawn frame read back as pixels.
#pragma once

#include "platform/core/world.hpp"
#include "platform/render/frame_image.hpp"
#include "platform/render/renderer.hpp"

namespace testing_support {

// Adds an offscreen Window of this size and a Renderer to the world; nullptr (with a test
// failure saying why) when no OpenGL context can be had. Add it before the input service.
// Under node (the WebAssembly build's tests) it marks the test skipped and gives nullptr.
platform::Renderer* addOffscreenDisplay(platform::World& world, int width = 320, int height = 240);

// Draws the world as it stands (after the frames stepped so far) and returns the pixels.
platform::FrameImage captureFrame(platform::World& world);

// Whether two colours match within tolerance on each of r, g, b (alpha ignored).
bool closeColour(platform::Colour a, platform::Colour b, float tolerance = 0.08f);

}  // namespace testing_support
