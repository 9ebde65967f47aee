// The named controller buttons the game reads; the keyboard feeds the same names on the desktop.
#pragma once

#include <string_view>

#include "platform/input/input.hpp"

namespace hoofbeat::buttons {

inline constexpr std::string_view tap = "joystick button 0";    // Space or Up: jump, start
inline constexpr std::string_view power = "joystick button 1";  // E or Right Shift: fire the power
inline constexpr std::string_view menu = "joystick button 7";   // P or Enter: the in-game menu
inline constexpr std::string_view back = "escape";              // the back key: quit

// The same buttons as keys, for the questions asked every frame.
inline constexpr platform::Input::Key tapKey = platform::Input::key(tap);
inline constexpr platform::Input::Key powerKey = platform::Input::key(power);
inline constexpr platform::Input::Key menuKey = platform::Input::key(menu);
inline constexpr platform::Input::Key backKey = platform::Input::key(back);
static_assert(tapKey.valid() && powerKey.valid() && menuKey.valid() && backKey.valid());

}  // namespace hoofbeat::buttons
