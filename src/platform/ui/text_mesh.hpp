// Private to the screen canvas: a text label's glyph quads, laid out in its rectangle.
#pragma once

#include "platform/render/screen_draw.hpp"
#include "platform/ui/layout.hpp"

namespace platform {

class FontCache;
class Text;

// Appends the label's glyphs (outline copies first) in window pixels. pixelsPerUnit is the
// canvas scale: glyphs are baked at fontSize * pixelsPerUnit so that at rest one atlas pixel is
// one window pixel.
void appendText(const Text& text, const ElementLayout& layout, float pixelsPerUnit, float alpha,
                FontCache& fonts, ScreenDrawList& out);

}  // namespace platform
