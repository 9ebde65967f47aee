// Running a world with a display: the browser's frame loop and screenshots rendered offscreen at
// fixed frame lengths. The desktop window's loop, its pacing and its frame lengths are the
// program's (program/modes.cpp and its RealFrameClock).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/render/window.hpp"

namespace platform {

class World;

// Adds a Window and a Renderer to the world. False with the reason in *error when the display
// or its OpenGL context cannot be had. An offscreen config selects SDL's offscreen driver.
bool installDisplay(World& world, const WindowConfig& config, std::string* error = nullptr);

// The largest window or screenshot asked for: each side at most this, and at most this many
// pixels in all (7680x4320), so that a frame, its read-back and its PNG stay within a sane cost.
inline constexpr int largestFrameSide = 16384;
inline constexpr long long mostFramePixels = 7680LL * 4320LL;

// Width and height from "WxH" (e.g. "1280x720"), each 1 to 16384; nullopt otherwise.
std::optional<std::pair<int, int>> parseWindowSize(std::string_view text);
// Why a frame of this size is not drawn, or empty when it is: past mostFramePixels, or past the
// largest side this OpenGL draws (`glLargestSide`; 0 where there is no OpenGL, headless).
std::string frameSizeProblem(int width, int height, int glLargestSide);

// In the browser build: hands `frame` (given the real seconds since the last frame began, as they
// came: `frame` decides what length the world steps) to the browser's frame callback, with the
// page's own work after each frame (settings written back, the wake lock, a quit that shows a
// line instead of closing). Never returns; `world` and whatever `frame` refers to must outlive the
// page. Natively it is not used: the desktop loop paces itself.
void runPageLoop(World& world, std::function<void(double)> frame);

// Runs `frames` frames of fixedFrameLength each, then writes the last one drawn as a PNG.
// False with the reason in *error when the file cannot be written.
bool renderScreenshot(World& world, std::uint64_t frames, const std::filesystem::path& png,
                      std::string* error = nullptr, float fixedFrameLength = 1.0f / 60.0f);

}  // namespace platform
