// Private to the screen canvas: the UI font's glyphs baked into one atlas per pixel size.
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

// One baked glyph: its rectangle in the atlas, where it sits against the pen (pixels, y down
// from the baseline) and how far it moves the pen.
struct BakedGlyph {
    float u0, v0, u1, v1;
    float x0, y0, x1, y1;
    float advance;
};

struct GlyphAtlas {
    int pixelSize = 0;
    TexturePtr texture;
    float ascent = 0, descent = 0, lineGap = 0;  // pixels; descent is negative
    std::map<std::uint32_t, BakedGlyph> glyphs;
    // The glyph for a code point, '?' for those the atlas lacks.
    const BakedGlyph* glyph(std::uint32_t codepoint) const;
    // Pixels to add between a and b; looked up in the font once per pair, then remembered
    // (the font's lookup searches its tables, and every label asks again every frame).
    float kerning(std::uint32_t a, std::uint32_t b) const;
    const void* font = nullptr;  // stbtt_fontinfo, owned by the cache
    float scale = 1;             // font units to pixels
    mutable std::unordered_map<std::uint64_t, float> kerningPairs;
    std::uint64_t lastUse = 0;  // the cache's frame when it was last asked for
    // Different for every atlas the cache bakes, so that a layout made with a dropped atlas
    // knows it is stale when the size is baked again.
    std::uint64_t serial = 0;
};

class FontCache {
public:
    FontCache(Resources& resources, Log& log);
    ~FontCache();

    // Whether the font was found and read.
    bool loaded();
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
    std::uint64_t frame_ = 1;
    std::uint64_t baked_ = 0;
};

// Decodes UTF-8 into code points; a malformed byte becomes U+FFFD.
std::vector<std::uint32_t> decodeUtf8(std::string_view text);
// The same into `out`, which is cleared first (its room is kept).
void decodeUtf8(std::string_view text, std::vector<std::uint32_t>& out);

}  // namespace platform
