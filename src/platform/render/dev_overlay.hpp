// Private to the render backend: the developer overlay's text as plain screen quads (a tiny
// built-in vector font), so it needs no font file and no extra library.
#pragma once

#include <string_view>

#include "platform/render/screen_draw.hpp"

namespace platform {

// Appends a dark panel at the top left with the lines of text on it, scaled by `scale`.
void buildOverlayQuads(ScreenDrawList& out, std::string_view text, float scale);

}  // namespace platform
