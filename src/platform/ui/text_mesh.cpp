#include "platform/ui/text_mesh.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/font_cache.hpp"

namespace platform {

namespace {

int column(TextAnchor a) { return int(a) % 3; }
int row(TextAnchor a) { return int(a) / 3; }

// Splits the decoded text at '\n' (dropping '\r') and measures each line.
void splitLines(TextLayout& l, const GlyphMetrics& atlas) {
    l.lineText.clear();
    l.lines.assign(1, {});
    for (std::uint32_t cp : l.codepoints) {
        if (cp == '\n') {
            l.lines.back().end = l.lineText.size();
            l.lines.push_back({l.lineText.size(), l.lineText.size(), 0.0f});
            continue;
        }
        if (cp == '\r') continue;
        l.lineText.push_back(cp);
    }
    l.lines.back().end = l.lineText.size();
    for (TextLayout::Line& line : l.lines) {
        for (std::size_t i = line.begin; i < line.end; ++i) {
            if (const GlyphBox* g = atlas.glyph(l.lineText[i])) line.width += g->advance;
            if (i + 1 < line.end) line.width += atlas.kerning(l.lineText[i], l.lineText[i + 1]);
        }
    }
}

bool madeFrom(const TextLayout& l, const Text& text, const Rect& rect, float pixelsPerUnit) {
    return l.made && l.text == text.text && l.fontSize == text.fontSize &&
           l.minFontSize == text.minFontSize && l.lineSpacing == text.lineSpacing &&
           l.alignment == text.alignment && l.rect == rect && l.pixelsPerUnit == pixelsPerUnit;
}

// Lays the label out anew into l from the font's measures (nothing baked); false without a font.
bool layOut(TextLayout& l, const Text& text, const Rect& r, float pixelsPerUnit, FontCache& fonts) {
    l.made = false;
    ++l.layouts;
    l.glyphs.clear();
    l.uvSerial = 0;
    const int wanted = int(std::lround(text.fontSize * pixelsPerUnit));
    const GlyphMetrics* atlas = fonts.metrics(wanted);
    if (!atlas) return false;
    int asked = wanted;

    decodeUtf8(text.text, l.codepoints);
    splitLines(l, *atlas);
    // Atlas pixels to canvas units; at rest an atlas pixel covers one window pixel. Sizes past
    // the atlases' range (a big label on a very tall screen) scale the nearest atlas instead.
    float unit = 1.0f / pixelsPerUnit;
    if (wanted > 0 && atlas->pixelSize != wanted) unit *= float(wanted) / float(atlas->pixelSize);

    if (text.minFontSize > 0 && text.minFontSize < text.fontSize) {
        const auto widest = [&l] {
            float w = 0;
            for (const TextLayout::Line& line : l.lines) w = std::max(w, line.width);
            return w;
        };
        if (r.width > 0 && widest() > 0 && widest() * unit > r.width) {
            // Widths grow nearly in proportion to the size, so start from the proportional size
            // (whole pixels, as atlases are baked) and step down while the glyphs' rounding still
            // leaves it too wide.
            const int least =
                std::max(FontCache::minPixelSize, int(std::ceil(text.minFontSize * pixelsPerUnit)));
            int size = int(std::floor(text.fontSize * pixelsPerUnit * r.width / (widest() * unit)));
            for (size = std::clamp(size, least, std::max(least, wanted));; --size) {
                const GlyphMetrics* smaller = fonts.metrics(size);
                if (!smaller) break;
                atlas = smaller;
                asked = size;
                unit = float(size) / (pixelsPerUnit * float(atlas->pixelSize));  // past 256: scaled
                splitLines(l, *atlas);
                if (widest() * unit <= r.width || size <= least) break;
            }
        }
    }

    const float lineHeight = (atlas->ascent - atlas->descent + atlas->lineGap) * text.lineSpacing;
    const float blockHeight = lineHeight * float(l.lines.size() - 1) + (atlas->ascent - atlas->descent);

    // The first baseline, in canvas units (y up).
    float top = r.y + r.height;
    if (row(text.alignment) == 1) top = r.y + r.height * 0.5f + blockHeight * unit * 0.5f;
    if (row(text.alignment) == 2) top = r.y + blockHeight * unit;
    float baseline = top - atlas->ascent * unit;

    for (const TextLayout::Line& line : l.lines) {
        float penX = r.x;
        if (column(text.alignment) == 1) penX = r.x + (r.width - line.width * unit) * 0.5f;
        if (column(text.alignment) == 2) penX = r.x + r.width - line.width * unit;
        float pen = 0;  // atlas pixels along the line
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const GlyphBox* g = atlas->glyph(l.lineText[i]);
            if (!g) continue;
            if (g->x1 > g->x0 && g->y1 > g->y0)
                l.glyphs.push_back({Vec2(penX, baseline), (pen + g->x0) * unit, (pen + g->x1) * unit,
                                    g->y0 * unit, g->y1 * unit, l.lineText[i], Vec2(0.0f), Vec2(0.0f)});
            pen += g->advance;
            if (i + 1 < line.end) pen += atlas->kerning(l.lineText[i], l.lineText[i + 1]);
        }
        baseline -= lineHeight * unit;
    }

    l.made = true;
    l.unit = unit;
    l.picture = nullptr;
    l.text = text.text;
    l.fontSize = text.fontSize;
    l.minFontSize = text.minFontSize;
    l.lineSpacing = text.lineSpacing;
    l.alignment = text.alignment;
    l.rect = r;
    l.pixelsPerUnit = pixelsPerUnit;
    l.pixelSize = asked;
    return true;
}

// The label's layout for this rectangle and scale, laid out again only when it is stale; false
// without a font.
bool currentLayout(const Text& text, const Rect& r, float pixelsPerUnit, FontCache& fonts) {
    TextLayout& l = text.layoutCache();
    return madeFrom(l, text, r, pixelsPerUnit) || layOut(l, text, r, pixelsPerUnit, fonts);
}

// The atlas the label draws from, its glyphs' places in it read again when it was baked anew.
// Asking marks the atlas as drawn in this frame, so the cache keeps it.
const GlyphAtlas* drawnAtlas(TextLayout& l, FontCache& fonts) {
    const GlyphAtlas* atlas = fonts.atlas(l.pixelSize);
    if (!atlas || atlas->serial == l.uvSerial) return atlas;
    for (TextLayout::Glyph& g : l.glyphs)
        if (const BakedGlyph* b = atlas->glyph(g.codepoint)) {
            g.uv0 = {b->u0, b->v0};
            g.uv1 = {b->u1, b->v1};
        }
    l.uvSerial = atlas->serial;
    return atlas;
}

// A glyph's corners in window pixels, drawn at `offset` canvas units from its place (an outline's
// copy): its box in atlas pixels (y down from the baseline) to canvas units (y up), then through
// the element's placement. Unscaled, unturned labels put each glyph on whole window pixels so that
// it stays sharp.
void glyphCorners(const TextLayout::Glyph& g, Vec2 offset, const Mat4& m, bool axisAligned, Vec2 (&out)[4]) {
    const Vec2 origin(g.lineStart.x + offset.x, g.lineStart.y + offset.y);
    const float gx0 = origin.x + g.x0, gx1 = origin.x + g.x1;
    const float gyTop = origin.y - g.yTop, gyBottom = origin.y - g.yBottom;
    const Vec2 local[4] = {{gx0, gyTop}, {gx1, gyTop}, {gx1, gyBottom}, {gx0, gyBottom}};
    for (int k = 0; k < 4; ++k) out[k] = Vec2(m * Vec4(local[k], 0.0f, 1.0f));
    if (axisAligned) {
        const Vec2 snap = glm::round(out[0]) - out[0];
        for (Vec2& c : out) c += snap;
    }
}

bool axisAlignedAt(const Mat4& m, float pixelsPerUnit) {
    return std::abs(m[0][1]) < 1e-5f && std::abs(m[1][0]) < 1e-5f &&
           std::abs(m[0][0] - pixelsPerUnit) < 1e-4f && std::abs(m[1][1] + pixelsPerUnit) < 1e-4f;
}

// The outline's copies, drawn under the text, as offsets in canvas units.
int outlineOffsets(const Text& text, Vec2 (&out)[4]) {
    if (!text.outline) return 0;
    const Vec2 d = text.outlineDistance;
    out[0] = {d.x, d.y};
    out[1] = {d.x, -d.y};
    out[2] = {-d.x, d.y};
    out[3] = {-d.x, -d.y};
    return 4;
}

// The label at full opacity, outline copies under the text, composed into one picture at the
// atlas's resolution (each glyph placed on the nearest atlas pixel).
void makePicture(TextLayout& l, const Text& text, const GlyphAtlas& atlas) {
    const Texture& tex = *atlas.texture;
    const std::vector<std::uint8_t>& cover = tex.pixels();
    const int aw = tex.width(), ah = tex.height();
    const float unit = l.unit > 0 ? l.unit : 1.0f;
    const Vec2 d = text.outlineDistance;
    const Vec2 offsets[5] = {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}, {0, 0}};
    const Colour outline{text.outlineColour.r, text.outlineColour.g, text.outlineColour.b,
                         text.outlineColour.a};
    const Colour body{text.colour.r, text.colour.g, text.colour.b, 1.0f};

    // The picture's bounds in canvas units: every glyph box of every copy.
    Vec2 lo(INFINITY), hi(-INFINITY);
    for (const TextLayout::Glyph& g : l.glyphs)
        for (const Vec2& o : offsets) {
            lo = glm::min(lo, Vec2(g.lineStart.x + o.x + g.x0, g.lineStart.y + o.y - g.yBottom));
            hi = glm::max(hi, Vec2(g.lineStart.x + o.x + g.x1, g.lineStart.y + o.y - g.yTop));
        }
    l.picture = nullptr;
    // The coverage is the last byte of each pixel, a coverage texture's only one.
    const int channels = tex.channels();
    if (!(lo.x < hi.x && lo.y < hi.y) || cover.size() < std::size_t(aw) * ah * channels) return;
    const int pw = int(std::ceil((hi.x - lo.x) / unit)) + 2, ph = int(std::ceil((hi.y - lo.y) / unit)) + 2;
    std::vector<float> premul(std::size_t(pw) * ph * 4, 0.0f);
    for (int pass = 0; pass < 5; ++pass) {
        const Colour& c = pass < 4 ? outline : body;
        const Vec2 o = offsets[pass];
        for (const TextLayout::Glyph& g : l.glyphs) {
            // The glyph's atlas cell and where its top left lands in the picture (y down).
            const int u0 = int(std::lround(g.uv0.x * aw)), v0 = int(std::lround(g.uv0.y * ah));
            const int u1 = int(std::lround(g.uv1.x * aw)), v1 = int(std::lround(g.uv1.y * ah));
            const int px = 1 + int(std::lround((g.lineStart.x + o.x + g.x0 - lo.x) / unit));
            const int py = 1 + int(std::lround((hi.y - (g.lineStart.y + o.y - g.yTop)) / unit));
            for (int y = v0; y < v1; ++y)
                for (int x = u0; x < u1; ++x) {
                    const int tx = px + x - u0, ty = py + y - v0;
                    if (tx < 0 || ty < 0 || tx >= pw || ty >= ph || x < 0 || y < 0 || x >= aw || y >= ah)
                        continue;
                    const float a = cover[(std::size_t(y) * aw + x) * channels + channels - 1] / 255.0f * c.a;
                    if (a <= 0) continue;
                    float* dst = &premul[(std::size_t(ty) * pw + tx) * 4];
                    dst[0] = dst[0] * (1 - a) + c.r * a;
                    dst[1] = dst[1] * (1 - a) + c.g * a;
                    dst[2] = dst[2] * (1 - a) + c.b * a;
                    dst[3] = dst[3] * (1 - a) + a;
                }
        }
    }
    std::vector<std::uint8_t> rgba(std::size_t(pw) * ph * 4, 0);
    for (std::size_t i = 0; i < std::size_t(pw) * ph; ++i) {
        const float a = premul[i * 4 + 3];
        if (a <= 0) continue;
        for (int k = 0; k < 3; ++k)
            rgba[i * 4 + k] = std::uint8_t(std::lround(std::clamp(premul[i * 4 + k] / a, 0.0f, 1.0f) * 255));
        rgba[i * 4 + 3] = std::uint8_t(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
    }
    l.picture = std::make_shared<Texture>("faded label", pw, ph, std::move(rgba));
    l.picture->repeat = false;
    l.pictureMin = {lo.x - unit, hi.y + unit - float(ph) * unit};
    l.pictureMax = {lo.x - unit + float(pw) * unit, hi.y + unit};
    l.pictureText = text.colour;
    l.pictureOutline = text.outlineColour;
    l.pictureOffset = text.outlineDistance;
}

bool pictureCurrent(const TextLayout& l, const Text& text) {
    const auto rgbSame = [](Colour a, Colour b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    return l.picture && rgbSame(l.pictureText, text.colour) &&
           rgbSame(l.pictureOutline, text.outlineColour) && l.pictureOutline.a == text.outlineColour.a &&
           l.pictureOffset == text.outlineDistance;
}

}  // namespace

void appendText(const Text& text, const ElementLayout& layout, float pixelsPerUnit, float alpha,
                FontCache& fonts, ScreenDrawList& out) {
    if (text.text.empty() || pixelsPerUnit <= 0) return;
    if (!currentLayout(text, layout.rect, pixelsPerUnit, fonts)) return;
    const GlyphAtlas* atlas = drawnAtlas(text.layoutCache(), fonts);
    if (!atlas) return;
    const TextLayout& l = text.layoutCache();

    const Mat4& m = layout.toPixels;
    const bool axisAligned = axisAlignedAt(m, pixelsPerUnit);

    // Fading with an outline: the whole label's picture at the drawn alpha.
    const float drawn = text.colour.a * alpha;
    if (text.outline && drawn < 1.0f) {
        if (drawn <= 0) return;
        TextLayout& editable = text.layoutCache();
        if (!pictureCurrent(editable, text)) makePicture(editable, text, *atlas);
        if (!editable.picture) return;
        ScreenQuad q;
        const Vec2 local[4] = {{l.pictureMin.x, l.pictureMax.y},
                               {l.pictureMax.x, l.pictureMax.y},
                               {l.pictureMax.x, l.pictureMin.y},
                               {l.pictureMin.x, l.pictureMin.y}};
        for (int k = 0; k < 4; ++k) q.corners[k] = Vec2(m * Vec4(local[k], 0.0f, 1.0f));
        if (axisAligned) {
            const Vec2 snap = glm::round(q.corners[0]) - q.corners[0];
            for (Vec2& c : q.corners) c += snap;
        }
        q.texture = editable.picture;
        q.colour = {1, 1, 1, drawn};
        out.add(std::move(q));
        return;
    }

    struct Pass {
        Vec2 offset;
        Colour colour;
    };
    Pass passes[5];
    int passCount = 0;
    const Colour body{text.colour.r, text.colour.g, text.colour.b, text.colour.a * alpha};
    Vec2 copies[4];
    const int copyCount = outlineOffsets(text, copies);
    const Colour oc{text.outlineColour.r, text.outlineColour.g, text.outlineColour.b,
                    text.outlineColour.a * body.a};
    for (int i = 0; i < copyCount; ++i) passes[passCount++] = {copies[i], oc};
    passes[passCount++] = {Vec2(0.0f), body};

    for (int p = 0; p < passCount; ++p) {
        const Pass& pass = passes[p];
        if (pass.colour.a <= 0) continue;
        for (const TextLayout::Glyph& g : l.glyphs) {
            ScreenQuad q;
            glyphCorners(g, pass.offset, m, axisAligned, q.corners);
            q.uv[0] = {g.uv0.x, g.uv0.y};
            q.uv[1] = {g.uv1.x, g.uv0.y};
            q.uv[2] = {g.uv1.x, g.uv1.y};
            q.uv[3] = {g.uv0.x, g.uv1.y};
            q.texture = atlas->texture;
            q.colour = pass.colour;
            q.alphaMask = true;
            out.add(std::move(q));
        }
    }
}

bool measureText(const Text& text, const ElementLayout& layout, float pixelsPerUnit, FontCache& fonts,
                 Vec2& least, Vec2& greatest) {
    if (text.text.empty() || pixelsPerUnit <= 0) return false;
    if (!currentLayout(text, layout.rect, pixelsPerUnit, fonts)) return false;
    const TextLayout& l = text.layoutCache();
    if (l.glyphs.empty()) return false;
    const Mat4& m = layout.toPixels;
    const bool axisAligned = axisAlignedAt(m, pixelsPerUnit);
    // The outline's copies, then the text itself.
    Vec2 copies[4], offsets[5];
    const int copyCount = outlineOffsets(text, copies);
    std::copy(copies, copies + copyCount, offsets);
    offsets[copyCount] = Vec2(0.0f);
    const int count = copyCount + 1;
    least = Vec2(INFINITY);
    greatest = Vec2(-INFINITY);
    for (int p = 0; p < count; ++p)
        for (const TextLayout::Glyph& g : l.glyphs) {
            Vec2 corners[4];
            glyphCorners(g, offsets[p], m, axisAligned, corners);
            for (const Vec2& c : corners) {
                least = glm::min(least, c);
                greatest = glm::max(greatest, c);
            }
        }
    return true;
}

}  // namespace platform
