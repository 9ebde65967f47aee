// Where a desktop window opens: inside the usable area of a display (the screen less its panels
// and docks), at the game's width to height, with room left for the window manager's frame; or
// where the player last left it, while that place is still on a display and of a sensible size.
#pragma once

#include <optional>
#include <span>

namespace platform {

// A rectangle on the desktop in screen points; for a window, its inside (the frame around it is
// the window manager's).
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenRect&) const = default;
};

// What a window manager's frame is allowed around the inside: a title bar above, thin borders
// elsewhere. Generous for a thin frame, enough for the usual desktops.
inline constexpr int frameTop = 40;
inline constexpr int frameSide = 8;
inline constexpr int frameBottom = 8;

// A saved size outside these bounds is taken for damage, not a choice.
inline constexpr int leastWindowWidth = 160;
inline constexpr int leastWindowHeight = 90;
inline constexpr int largestWindowSide = 16384;

// The place to open at. `usable` lists each display's usable area, the first display first
// (empty: nothing is known, and the wanted size is opened centred, x and y then unset).
// Without a saved place (or with one that is a silly size, or off every display) the window
// takes the wanted size, shrunk to fit the first display with its frame and keeping its width
// to height, centred there. A saved place that lies on a display is kept, shrunk and moved in
// as needed to fit that display whole.
struct WindowOpening {
    std::optional<int> x, y;  // unset: centred by the system
    int width = 0;
    int height = 0;
    bool operator==(const WindowOpening&) const = default;
};
WindowOpening chooseWindowPlace(std::span<const ScreenRect> usable, int wantedWidth, int wantedHeight,
                                const std::optional<ScreenRect>& saved);

// Whether a saved size could be a window's at all (the displays aside).
bool sensibleWindowSize(int width, int height);

// Window managers differ in what a requested place means: some put the window's inside there,
// others its frame, which pushes the inside down by the title bar (and off a small screen's
// foot), and a place saved from the inside then creeps down at every launch. Once the window
// shows, `shown` is where its inside came to be: when it lies a frame's width and title bar
// from where it was asked for, the place to ask for instead, so that the inside lands there.
// None when it landed where asked or somewhere else altogether (the manager chose its own).
struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint&) const = default;
};
std::optional<ScreenPoint> placeForFrame(ScreenPoint asked, ScreenPoint shown);

}  // namespace platform
