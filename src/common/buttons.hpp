// The named controller buttons the game reads; the keyboard feeds the same names on the desktop.
#pragma once

#include <string_view>

namespace hoofbeat::buttons {

inline constexpr std::string_view tap = "joystick button 0";    // Space or Up: jump, start
inline constexpr std::string_view power = "joystick button 1";  // E or Right Shift: fire the power
inline constexpr std::string_view menu = "joystick button 7";   // P or Enter: the in-game menu
inline constexpr std::string_view back = "escape";              // the back key: quit

}  // namespace hoofbeat::buttons
