/*
 * Lays text out with stb_easy_font at the font's own size, then scales and shifts each corner into
 * screen quads. The panel is measured from the same text and added ahead of the glyphs.
 */
#include "platform/render/dev_overlay.hpp"

#include <stb/stb_easy_font.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform {

void buildOverlayQuads(ScreenDrawList& out, std::string_view text, float scale) {
    // The font reads up to a terminating zero, which a string_view need not have.
    std::string copy(text);
    // The font's own vertex layout: x, y, z and four colour bytes, four vertices a quad.
    struct FontVertex {
        float x, y, z;
        unsigned char rgba[4];
    };
    // Room for 70 vertices a character plus 64, so ten characters get 764.
    std::vector<FontVertex> vertices(copy.size() * 70 + 64);
    unsigned char white[4] = {255, 255, 255, 255};
    const int quads = stb_easy_font_print(0, 0, copy.data(), white, vertices.data(),
                                          static_cast<int>(vertices.size() * sizeof(FontVertex)));
    const float margin = 6.0f * scale;
    const float width = static_cast<float>(stb_easy_font_width(copy.data())) * scale + 2 * margin;
    const float height = static_cast<float>(stb_easy_font_height(copy.data())) * scale + 2 * margin;

    ScreenQuad panel;
    panel.corners[0] = {0, 0};
    panel.corners[1] = {width, 0};
    panel.corners[2] = {width, height};
    panel.corners[3] = {0, height};
    panel.colour = {0.0f, 0.0f, 0.0f, 0.6f};
    out.add(panel);
    for (int q = 0; q < quads; ++q) {
        ScreenQuad glyph;
        for (int k = 0; k < 4; ++k) {
            // At scale 2 the margin is 12, so a font x of 5 lands at 22.
            const FontVertex& v = vertices[static_cast<std::size_t>(q * 4 + k)];
            glyph.corners[k] = {margin + v.x * scale, margin + v.y * scale};
        }
        glyph.colour = {1.0f, 1.0f, 0.85f, 1.0f};
        out.add(glyph);
    }
}

}  // namespace platform
