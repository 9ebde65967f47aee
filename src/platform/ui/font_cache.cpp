#include "platform/ui/font_cache.hpp"

// The packer's rectangle type, complete, to hold the glyph boxes between packing and rendering;
// only its was_packed flag is read here (the last of its six ints, whichever packer the library
// was built with).
#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/app/log.hpp"
#include "platform/app/resources.hpp"
#include "platform/ui/font_check.hpp"

namespace platform {

namespace {
// Where a machine keeps the font when the game's assets do not carry it (tests, a bare build).
constexpr const char* systemFontFolder = "/usr/share/fonts/truetype/dejavu";
constexpr const char* systemFontName = "DejaVuSans-Bold";
constexpr const char* fontResource = "fonts/DejaVuSans-Bold";

// The code points baked: printable ASCII and Latin-1, enough for every text the game shows.
struct Range {
    int first, count;
};
constexpr Range ranges[] = {{32, 95}, {160, 96}};
}  // namespace

struct FontCache::FontInfo {
    stbtt_fontinfo font;
};

FontCache::FontCache(Resources& resources, Log& log) : resources_(resources), log_(log) {}
FontCache::~FontCache() = default;

bool FontCache::loaded() {
    if (!tried_) load();
    return info_ != nullptr;
}

void FontCache::load() {
    tried_ = true;
    std::vector<std::uint8_t> bytes;
    std::filesystem::path from;
    if (auto read = resources_.load(fontResource, {".ttf"}, &from)) bytes = std::move(*read);
#if !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
    // The system's copy, read the same way, where a system keeps one.
    if (bytes.empty()) {
        Resources system(systemFontFolder, log_);
        if (auto read = system.load(systemFontName, {".ttf"}, &from)) bytes = std::move(*read);
    }
#endif
    if (bytes.empty()) {
        log_.error(std::string("the UI font is missing (") + fontResource + ".ttf in the assets, or " +
                   systemFontFolder + "/" + systemFontName + ".ttf): texts are not drawn");
        return;
    }
    // The glyph reader trusts every offset in the file: a damaged font crashed the first text.
    // Of its outlines only those of the baked characters are ever read, and only they are checked
    // (all of them took milliseconds, the first text's whole cost).
    auto info = std::make_unique<FontInfo>();
    bool readable = true;
    const std::string damage = checkTrueType(bytes, [&] {
        std::vector<std::uint32_t> used;
        const int offset = stbtt_GetFontOffsetForIndex(bytes.data(), 0);
        readable = offset >= 0 && stbtt_InitFont(&info->font, bytes.data(), offset);
        if (!readable) return used;
        for (const Range& r : ranges)
            for (int cp = r.first; cp < r.first + r.count; ++cp)
                used.push_back(std::uint32_t(stbtt_FindGlyphIndex(&info->font, cp)));
        return used;
    });
    if (!damage.empty()) {
        log_.error("the UI font " + from.string() + " " + damage + ": texts are not drawn");
        return;
    }
    if (!readable) {
        log_.error("the UI font " + from.string() + " is not a readable TrueType file: texts are not drawn");
        return;
    }
    // The reader keeps pointers into the bytes: they move into the cache's own vector, whose
    // buffer stays where it was.
    ttf_ = std::move(bytes);
    info->font.data = ttf_.data();
    // Kerning from the plain pair table the check covers; the positioning table's many offsets
    // it does not follow (the font's pair table holds the same Latin pairs).
    info->font.gpos = 0;
    info_ = std::move(info);
}

const GlyphMetrics* FontCache::metrics(int pixelSize) {
    if (!loaded()) return nullptr;
    pixelSize = std::clamp(pixelSize, minPixelSize, maxPixelSize);
    if (auto it = metrics_.find(pixelSize); it != metrics_.end()) return it->second.get();
    auto m = std::make_unique<GlyphMetrics>();
    const stbtt_fontinfo* font = &info_->font;
    m->pixelSize = pixelSize;
    m->font = font;
    // As the packer scales a range of STBTT_POINT_SIZE(pixelSize), and places each glyph's box
    // (one sample a pixel, no sub-pixel shift): its whole-pixel bitmap box.
    m->scale = stbtt_ScaleForMappingEmToPixels(font, float(pixelSize));
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(font, &ascent, &descent, &lineGap);
    m->ascent = ascent * m->scale;
    m->descent = descent * m->scale;
    m->lineGap = lineGap * m->scale;
    for (const Range& r : ranges)
        for (int cp = r.first; cp < r.first + r.count; ++cp) {
            const int glyph = stbtt_FindGlyphIndex(font, cp);
            int advance = 0, lsb = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetGlyphHMetrics(font, glyph, &advance, &lsb);
            stbtt_GetGlyphBitmapBox(font, glyph, m->scale, m->scale, &x0, &y0, &x1, &y1);
            m->glyphs[std::uint32_t(cp)] =
                GlyphBox{float(x0), float(y0), float(x1), float(y1), m->scale * float(advance)};
        }
    return (metrics_[pixelSize] = std::move(m)).get();
}

const GlyphAtlas* FontCache::atlas(int pixelSize) {
    if (!loaded()) return nullptr;
    pixelSize = std::clamp(pixelSize, minPixelSize, maxPixelSize);
    if (auto it = atlases_.find(pixelSize); it != atlases_.end()) {
        it->second->lastUse = frame_;
        return it->second.get();
    }

    int glyphCount = 0;
    for (const Range& r : ranges) glyphCount += r.count;
    // The smallest power-of-two rectangle, square or twice as wide as tall, that the glyphs
    // pack into: the packer is tried alone first (it is cheap), and the glyphs rendered once.
    // A square from an estimate of the glyph area left most of the big sizes' atlases empty.
    std::vector<stbtt_packedchar> packed(glyphCount);
    stbtt_pack_range packRanges[std::size(ranges)];
    int at = 0;
    for (std::size_t i = 0; i < std::size(ranges); ++i) {
        packRanges[i] = {};
        packRanges[i].font_size = STBTT_POINT_SIZE(float(pixelSize));
        packRanges[i].first_unicode_codepoint_in_range = ranges[i].first;
        packRanges[i].num_chars = ranges[i].count;
        packRanges[i].chardata_for_range = packed.data() + at;
        at += ranges[i].count;
    }
    static_assert(sizeof(stbrp_rect) == 6 * sizeof(int));
    std::vector<stbrp_rect> rects(glyphCount);
    std::vector<std::uint8_t> coverage;
    int width = 64, height = 64;
    for (;;) {
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, nullptr, width, height, 0, 1, nullptr)) return nullptr;
        const int n = stbtt_PackFontRangesGatherRects(&pc, &info_->font, packRanges, int(std::size(ranges)),
                                                      rects.data());
        stbtt_PackFontRangesPackRects(&pc, rects.data(), n);
        const bool fits = std::all_of(rects.begin(), rects.begin() + n,
                                      [](const stbrp_rect& r) { return r.was_packed != 0; });
        if (fits) {
            coverage.assign(std::size_t(width) * height, 0);
            pc.pixels = coverage.data();
            const int ok = stbtt_PackFontRangesRenderIntoRects(&pc, &info_->font, packRanges,
                                                               int(std::size(ranges)), rects.data());
            stbtt_PackEnd(&pc);
            if (ok) break;
        } else {
            stbtt_PackEnd(&pc);
        }
        if (height >= 8192) {
            log_.error("the UI font does not fit an atlas at " + std::to_string(pixelSize) + " pixels");
            return nullptr;
        }
        if (width == height)
            width *= 2;
        else
            height *= 2;
    }

    auto atlas = std::make_unique<GlyphAtlas>();
    atlas->pixelSize = pixelSize;
    atlas->serial = ++baked_;
    at = 0;
    for (const Range& r : ranges) {
        for (int i = 0; i < r.count; ++i, ++at) {
            const stbtt_packedchar& p = packed[at];
            atlas->glyphs[std::uint32_t(r.first + i)] = BakedGlyph{float(p.x0) / width,
                                                                   float(p.y0) / height,
                                                                   float(p.x1) / width,
                                                                   float(p.y1) / height,
                                                                   p.xoff,
                                                                   p.yoff,
                                                                   p.xoff2,
                                                                   p.yoff2,
                                                                   p.xadvance};
        }
    }

    // Coverage alone: the renderer draws it as white tinted with the text's colour.
    atlas->texture =
        Texture::coverage("font atlas " + std::to_string(pixelSize), width, height, std::move(coverage));
    atlas->texture->repeat = false;
    atlas->texture->pixelated = false;
    GlyphAtlas* out = atlas.get();
    out->lastUse = frame_;
    atlases_[pixelSize] = std::move(atlas);

    // Atlases no label asked for in this frame are kept up to the budget; past it the oldest go
    // (a label drawn at that size again bakes it anew; the renderer frees a dropped atlas's
    // texture). What this frame draws never counts, so a big screen's own sizes are never
    // baked over and over.
    const auto pixelsKept = [this] {
        std::size_t total = 0;
        for (const auto& [_, a] : atlases_)
            if (a->lastUse < frame_) total += std::size_t(a->texture->width()) * a->texture->height();
        return total;
    };
    while (pixelsKept() > pixelBudget) {
        auto oldest = atlases_.end();
        for (auto it = atlases_.begin(); it != atlases_.end(); ++it)
            if (it->second->lastUse < frame_ &&
                (oldest == atlases_.end() || it->second->lastUse < oldest->second->lastUse))
                oldest = it;
        if (oldest == atlases_.end()) break;
        atlases_.erase(oldest);
    }
    return out;
}

namespace {
template <class Glyphs>
const typename Glyphs::mapped_type* glyphOr(const Glyphs& glyphs, std::uint32_t codepoint) {
    if (auto it = glyphs.find(codepoint); it != glyphs.end()) return &it->second;
    if (auto it = glyphs.find('?'); it != glyphs.end()) return &it->second;
    return nullptr;
}
}  // namespace

const BakedGlyph* GlyphAtlas::glyph(std::uint32_t codepoint) const { return glyphOr(glyphs, codepoint); }
const GlyphBox* GlyphMetrics::glyph(std::uint32_t codepoint) const { return glyphOr(glyphs, codepoint); }

float GlyphMetrics::kerning(std::uint32_t a, std::uint32_t b) const {
    if (!font) return 0;
    const std::uint64_t pair = (std::uint64_t(a) << 32) | b;
    if (auto it = kerningPairs.find(pair); it != kerningPairs.end()) return it->second;
    const float k =
        stbtt_GetCodepointKernAdvance(static_cast<const stbtt_fontinfo*>(font), int(a), int(b)) * scale;
    kerningPairs.emplace(pair, k);
    return k;
}

std::vector<std::uint32_t> decodeUtf8(std::string_view text) {
    std::vector<std::uint32_t> out;
    decodeUtf8(text, out);
    return out;
}

void decodeUtf8(std::string_view text, std::vector<std::uint32_t>& out) {
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + extra >= text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        std::uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool bad = false;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (bad) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
}

}  // namespace platform
