// Private to the screen canvas: the UI font's measures per pixel size, and its glyphs baked into
// one atlas per pixel size for drawing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/texture.hpp"

namespace platform {

class Resources;
class Log;

// Where one glyph sits against the pen (pixels, y down from the baseline) and how far it moves
// the pen: read from the font's outlines, nothing drawn.
struct GlyphBox {
    float x0, y0, x1, y1;
    float advance;
};

// A pixel size's measures: every glyph's box and advance, the line's measures and the kerning.
// All that laying text out or measuring it needs, without the pixels: cheap to make, small to
// keep, and the same boxes the atlas of that size bakes.
struct GlyphMetrics {
    int pixelSize = 0;
    float ascent = 0, descent = 0, lineGap = 0;  // pixels; descent is negative
    std::map<std::uint32_t, GlyphBox> glyphs;
    // The box for a code point; the box of '?' for those outside the baked ranges.
    const GlyphBox* glyph(std::uint32_t codepoint) const;
    // Pixels to add between a and b; looked up in the font once per pair, then remembered
    // (the font's lookup searches its tables).
    float kerning(std::uint32_t a, std::uint32_t b) const;
    const void* font = nullptr;  // stbtt_fontinfo, owned by the cache
    float scale = 1;             // font units to pixels
    mutable std::unordered_map<std::uint64_t, float> kerningPairs;
};

// One baked glyph: its rectangle in the atlas, and its box as the packer placed it (the same as
// the size's GlyphMetrics box).
struct BakedGlyph {
    float u0, v0, u1, v1;
    float x0, y0, x1, y1;
    float advance;
};

struct GlyphAtlas {
    int pixelSize = 0;
    TexturePtr texture;
    std::map<std::uint32_t, BakedGlyph> glyphs;
    // The glyph for a code point, '?' for those the atlas lacks.
    const BakedGlyph* glyph(std::uint32_t codepoint) const;
    std::uint64_t lastUse = 0;  // the cache's frame when it was last asked for
    // Different for every atlas the cache bakes, so that a layout whose places in the atlas came
    // from a dropped atlas knows to read them again when the size is baked anew.
    std::uint64_t serial = 0;
};

class FontCache {
public:
    FontCache(Resources& resources, Log& log);
    ~FontCache();

    // Whether the font was found and read.
    bool loaded();
    // The measures of this pixel size (clamped to 4..256), read on first use and kept; nullptr
    // without a font. Nothing is drawn: measuring text never bakes an atlas.
    const GlyphMetrics* metrics(int pixelSize);
    // The atlas for this pixel size (clamped to 4..256), baked on first use; nullptr without a font.
    // Good until the next frame begins: baking one may drop atlases no label asked for in this
    // frame, the oldest first, so that the sizes of a window dragged larger do not pile up.
    const GlyphAtlas* atlas(int pixelSize);
    // A new frame of drawing: atlases asked for before it may go once over the budget.
    void nextFrame() { ++frame_; }
    // Atlas pixels kept at most, beyond what the current frame uses: a screen uses a handful of
    // sizes, a window dragged from small to large passes through dozens. Packed tight, every
    // size the game's screens use at 1280x720 comes to about this (4 MB at a byte a pixel).
    static constexpr std::size_t pixelBudget = std::size_t(2048) * 2048;
    std::size_t atlasCount() const { return atlases_.size(); }

    static constexpr int minPixelSize = 4;
    static constexpr int maxPixelSize = 256;

private:
    void load();
    Resources& resources_;
    Log& log_;
    bool tried_ = false;
    std::vector<std::uint8_t> ttf_;
    struct FontInfo;
    std::unique_ptr<FontInfo> info_;
    std::map<int, std::unique_ptr<GlyphAtlas>> atlases_;
    std::map<int, std::unique_ptr<GlyphMetrics>> metrics_;
    std::uint64_t frame_ = 1;
    std::uint64_t baked_ = 0;
};

// Decodes UTF-8 into code points; a malformed byte becomes U+FFFD.
std::vector<std::uint32_t> decodeUtf8(std::string_view text);
// The same into `out`, which is cleared first (its room is kept).
void decodeUtf8(std::string_view text, std::vector<std::uint32_t>& out);

}  // namespace platform
