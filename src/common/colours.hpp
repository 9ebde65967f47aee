// Colours named across the game: messages, the score display, the store, the screen's labels.
#pragma once

#include "platform/core/math.hpp"

namespace hoofbeat::colours {

inline constexpr platform::Colour white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr platform::Colour yellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
// Bad news: a crash banner, a falling score, a danger warning.
inline constexpr platform::Colour dangerRed{0.9f, 0.3f, 0.3f, 1.0f};

}  // namespace hoofbeat::colours
