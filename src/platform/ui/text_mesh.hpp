// Private to the screen canvas: a text label's glyph quads, laid out in its rectangle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/screen_draw.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/text.hpp"

namespace platform {

class FontCache;
struct GlyphAtlas;

// A label's glyphs as last laid out, kept by the label: each glyph's box against its line's
// start, in canvas units. Laying out decodes, splits and measures the text and may try several
// sizes, so it is redone only when what it was made from changes (the text, its size, spacing
// or alignment, the rectangle, the canvas scale). It is laid out from the font's measures alone:
// the atlas is baked only when the label is drawn, and its places read again when it is baked anew.
struct TextLayout {
    struct Glyph {
        Vec2 lineStart;               // the pen's start of the glyph's line: left end, baseline
        float x0, x1, yTop, yBottom;  // the box against lineStart (y down from the baseline)
        std::uint32_t codepoint;
        Vec2 uv0, uv1;  // its place in the atlas, read when the label first draws from it
    };
    std::vector<Glyph> glyphs;
    // What it was made from.
    bool made = false;
    std::string text;
    float fontSize = 0, minFontSize = 0, lineSpacing = 0, pixelsPerUnit = 0;
    TextAnchor alignment = TextAnchor::UpperLeft;
    Rect rect;
    int pixelSize = 0;           // the atlas size asked for
    std::uint64_t uvSerial = 0;  // the atlas the glyphs' places were read from, 0 for none yet
    // Times the label was laid out, for tests and benchmarks.
    std::uint64_t layouts = 0;
    float unit = 0;  // canvas units per atlas pixel

    // An outlined label's look at full opacity as one picture (outline copies, then the text),
    // made when it first draws faded, so that fading shows the picture fading as a whole
    // instead of the dark copies showing through the faded text. Its corners in canvas units
    // against the layout's origin, and the colours it was made with.
    TexturePtr picture;
    Vec2 pictureMin{0.0f}, pictureMax{0.0f};
    Colour pictureText, pictureOutline;
    Vec2 pictureOffset{0.0f};

    // Scratch of the last layout, kept for the next one.
    struct Line {
        std::size_t begin = 0, end = 0;  // into lineText
        float width = 0;                 // atlas pixels
    };
    std::vector<std::uint32_t> codepoints, lineText;
    std::vector<Line> lines;
};

// Appends the label's glyphs (outline copies first) in window pixels; an outlined label drawn
// faded goes as one quad of its full-opacity picture at the faded alpha. pixelsPerUnit is the
// canvas scale: glyphs are baked at fontSize * pixelsPerUnit so that at rest one atlas pixel is
// one window pixel.
void appendText(const Text& text, const ElementLayout& layout, float pixelsPerUnit, float alpha,
                FontCache& fonts, ScreenDrawList& out);

// The box (least and greatest corner, window pixels) of the glyphs appendText draws for the
// label at full opacity, outline copies included, whatever its colours and fade: from the font's
// measures, so that measuring bakes no atlas and makes no picture. False without a font or glyph.
bool measureText(const Text& text, const ElementLayout& layout, float pixelsPerUnit, FontCache& fonts,
                 Vec2& least, Vec2& greatest);

}  // namespace platform
