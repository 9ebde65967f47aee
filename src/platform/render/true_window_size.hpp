// The window's size as the window system has it, where SDL can be asked for the window system's
// own handle (X11): after a fullscreen change that a window manager does not carry out, SDL's idea
// of the size is wrong until the next resize.
#pragma once

#include <optional>

#include "platform/core/math.hpp"

struct SDL_Window;

namespace platform {

// The window's inside in pixels as the window system reports it; nothing where it cannot be asked.
std::optional<Vec2> trueWindowSize(SDL_Window* window);

}  // namespace platform
