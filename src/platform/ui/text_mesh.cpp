#include "platform/ui/text_mesh.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/font_cache.hpp"
#include "platform/ui/text.hpp"

namespace platform {

namespace {
struct Line {
    std::vector<std::uint32_t> codepoints;
    float width = 0;  // atlas pixels
};

std::vector<Line> splitLines(const std::vector<std::uint32_t>& codepoints, const GlyphAtlas& atlas) {
    std::vector<Line> lines(1);
    for (std::uint32_t cp : codepoints) {
        if (cp == '\n') {
            lines.emplace_back();
            continue;
        }
        if (cp == '\r') continue;
        lines.back().codepoints.push_back(cp);
    }
    for (Line& line : lines) {
        for (std::size_t i = 0; i < line.codepoints.size(); ++i) {
            if (const BakedGlyph* g = atlas.glyph(line.codepoints[i])) line.width += g->advance;
            if (i + 1 < line.codepoints.size())
                line.width += atlas.kerning(line.codepoints[i], line.codepoints[i + 1]);
        }
    }
    return lines;
}

int column(TextAnchor a) { return int(a) % 3; }
int row(TextAnchor a) { return int(a) / 3; }
}  // namespace

void appendText(const Text& text, const ElementLayout& layout, float pixelsPerUnit, float alpha,
                FontCache& fonts, ScreenDrawList& out) {
    if (text.text.empty() || pixelsPerUnit <= 0) return;
    const int wanted = int(std::lround(text.fontSize * pixelsPerUnit));
    const GlyphAtlas* atlas = fonts.atlas(wanted);
    if (!atlas) return;

    const std::vector<std::uint32_t> codepoints = decodeUtf8(text.text);
    std::vector<Line> lines = splitLines(codepoints, *atlas);
    // Atlas pixels to canvas units; at rest an atlas pixel covers one window pixel. Sizes past
    // the atlases' range (a big label on a very tall screen) scale the nearest atlas instead.
    float unit = 1.0f / pixelsPerUnit;
    if (wanted > 0 && atlas->pixelSize != wanted) unit *= float(wanted) / float(atlas->pixelSize);
    const Rect& r = layout.rect;

    if (text.minFontSize > 0 && text.minFontSize < text.fontSize) {
        const auto widest = [&lines] {
            float w = 0;
            for (const Line& line : lines) w = std::max(w, line.width);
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
                const GlyphAtlas* smaller = fonts.atlas(size);
                if (!smaller) break;
                atlas = smaller;
                unit = float(size) / (pixelsPerUnit * float(atlas->pixelSize));  // past 256: scaled
                lines = splitLines(codepoints, *atlas);
                if (widest() * unit <= r.width || size <= least) break;
            }
        }
    }

    const float lineHeight = (atlas->ascent - atlas->descent + atlas->lineGap) * text.lineSpacing;
    const float blockHeight = lineHeight * float(lines.size() - 1) + (atlas->ascent - atlas->descent);

    // The first baseline, in canvas units (y up).
    float top = r.y + r.height;
    if (row(text.alignment) == 1) top = r.y + r.height * 0.5f + blockHeight * unit * 0.5f;
    if (row(text.alignment) == 2) top = r.y + blockHeight * unit;
    const float firstBaseline = top - atlas->ascent * unit;

    // Unscaled, unturned labels put each glyph on whole window pixels so that it stays sharp.
    const Mat4& m = layout.toPixels;
    const bool axisAligned = std::abs(m[0][1]) < 1e-5f && std::abs(m[1][0]) < 1e-5f &&
                             std::abs(m[0][0] - pixelsPerUnit) < 1e-4f &&
                             std::abs(m[1][1] + pixelsPerUnit) < 1e-4f;

    struct Pass {
        Vec2 offset;
        Colour colour;
    };
    std::vector<Pass> passes;
    const Colour body{text.colour.r, text.colour.g, text.colour.b, text.colour.a * alpha};
    if (text.outline) {
        const Colour oc{text.outlineColour.r, text.outlineColour.g, text.outlineColour.b,
                        text.outlineColour.a * body.a};
        const Vec2 d = text.outlineDistance;
        for (Vec2 o : {Vec2(d.x, d.y), Vec2(d.x, -d.y), Vec2(-d.x, d.y), Vec2(-d.x, -d.y)})
            passes.push_back({o, oc});
    }
    passes.push_back({Vec2(0.0f), body});

    for (const Pass& pass : passes) {
        if (pass.colour.a <= 0) continue;
        float baseline = firstBaseline;
        for (const Line& line : lines) {
            float penX = r.x;
            if (column(text.alignment) == 1) penX = r.x + (r.width - line.width * unit) * 0.5f;
            if (column(text.alignment) == 2) penX = r.x + r.width - line.width * unit;
            const Vec2 origin(penX + pass.offset.x, baseline + pass.offset.y);

            float pen = 0;  // atlas pixels along the line
            for (std::size_t i = 0; i < line.codepoints.size(); ++i) {
                const BakedGlyph* g = atlas->glyph(line.codepoints[i]);
                if (!g) continue;
                if (g->x1 > g->x0 && g->y1 > g->y0) {
                    // Glyph box in atlas pixels (y down from the baseline) to canvas units (y up).
                    const float gx0 = origin.x + (pen + g->x0) * unit, gx1 = origin.x + (pen + g->x1) * unit;
                    const float gyTop = origin.y - g->y0 * unit, gyBottom = origin.y - g->y1 * unit;
                    ScreenQuad q;
                    const Vec2 local[4] = {{gx0, gyTop}, {gx1, gyTop}, {gx1, gyBottom}, {gx0, gyBottom}};
                    for (int k = 0; k < 4; ++k) q.corners[k] = Vec2(m * Vec4(local[k], 0.0f, 1.0f));
                    if (axisAligned) {
                        const Vec2 snap = glm::round(q.corners[0]) - q.corners[0];
                        for (Vec2& c : q.corners) c += snap;
                    }
                    q.uv[0] = {g->u0, g->v0};
                    q.uv[1] = {g->u1, g->v0};
                    q.uv[2] = {g->u1, g->v1};
                    q.uv[3] = {g->u0, g->v1};
                    q.texture = atlas->texture;
                    q.colour = pass.colour;
                    q.alphaMask = true;
                    out.add(std::move(q));
                }
                pen += g->advance;
                if (i + 1 < line.codepoints.size())
                    pen += atlas->kerning(line.codepoints[i], line.codepoints[i + 1]);
            }
            baseline -= lineHeight * unit;
        }
    }
}

}  // namespace platform
