// Screen images (buttons, icons, the power bar, the tap hint) and particle sprites.

#include <array>

#include "art.hpp"

namespace hoofbeat::assetgen {

namespace {

// A round button: dark rim, coloured face with a soft top light.
void roundButton(Image& img, Col face, Col rim) {
    // The radius comes from the width alone, so the image has to be square for the disc to sit in
    // its middle.
    const float r = img.w() / 2.0f;
    const V c{r, r};
    paint(
        img, 0, 0, img.w(), img.h(), [&](V p) { return sdCircle(p, c, r - 2); },
        [&](V p, float d) {
            // d is negative inside the shape, so -d is the depth below the edge. On a 256-pixel
            // button r is 128 and the rim is about 10 pixels wide, darkest at the outside.
            if (-d < r * 0.08f) return mix(shade(rim, 0.7f), rim, smooth(0, r * 0.08f, -d));
            // Brightest down to y = 0.2 r and darkest from y = 1.6 r on; the clamp holds the
            // factor between those two heights.
            return mix(shade(face, 0.7f), shade(face, 1.15f), clamp01((r * 1.6f - p.y) / (r * 1.4f)));
        });
    paintFlat(
        img, 0, 0, img.w(), img.h(),
        [&](V p) {
            return sdEllipse(p, V{r, r * 0.55f}, V{r * 0.6f, r * 0.3f});
        },
        hex(0xffffff, 0.16f));
}

// Ring and disc are one painted circle: the depth picks white for the outer 6 pixels and
// see-through dark blue further in. The two bars go on afterwards, over the disc.
Image pauseButton() {
    Image img(128, 128);
    paint(
        img, 0, 0, 128, 128,
        [](V p) {
            return sdCircle(p, V{64, 64}, 60);
        },
        [](V, float d) { return -d < 6 ? hex(0xffffff, 0.95f) : hex(0x101828, 0.55f); });
    for (float x : {48.0f, 80.0f})
        paintFlat(
            img, 0, 0, 128, 128,
            [&](V p) {
                return sdBox(p, V{x, 64}, V{9, 26}, 3);
            },
            hex(0xffffff));
    return img;
}

// Works on its own parameter and returns it, so the caller has to assign the result, as chakra
// does. c is the centre in pixels and s the pixels per unit of the drawing.
Image ghostIcon(Image img, V c, float s) {
    auto shape = [&](V p) {
        // The shape is worked out in unscaled units round the origin; the distance is multiplied
        // by s on return, so that it is in pixels again.
        const V q = (p - c) * (1 / s);
        float d = sdCircle(q, V{0, -10}, 40);
        // The wavy lower edge swings between 39 and 53 with a wave every 26 units. The max below
        // keeps only the part of the box above it, and smin melts that into the round head.
        const float hem = 46 + 7 * std::sin(q.x * 2 * kPi / 26);
        d = smin(d, std::max(sdBox(q, V{0, 18}, V{40, 34}), q.y - hem), 4);
        return d * s;
    };
    paint(img, 0, 0, img.w(), img.h(), shape,
          [&](V, float d) { return -d < 3 * s ? hex(0x5a7ab0) : hex(0xf8fbff); });
    for (float ex : {-14.0f, 14.0f})
        paintFlat(
            img, 0, 0, img.w(), img.h(),
            [&](V p) {
                return sdEllipse(p, c + V{ex * s, -10 * s}, V{6 * s, 9 * s});
            },
            hex(0x1a2238));
    paintFlat(
        img, 0, 0, img.w(), img.h(),
        [&](V p) {
            return sdEllipse(p, c + V{0, 14 * s}, V{7 * s, 9 * s});
        },
        hex(0x1a2238));
    return img;
}

// The cases share one scheme: roundButton fills the picture first, then the symbol goes on top, so
// the order within a case matters. paintScreen passes 2 to 5, and 5 is the one that reaches the
// default.
Image chakra(int which, const Font& font) {
    Image img(256, 256);
    const V c{128, 128};
    switch (which) {
        case 2:  // crown
            roundButton(img, hex(0x8a1a3a), hex(0xffd040));
            paintCrown(img, c + V{0, 6}, 150);
            break;
        case 3:  // ghost
            roundButton(img, hex(0x3a6ab0), hex(0xd8ecff));
            img = ghostIcon(img, c + V{0, 4}, 1.9f);
            break;
        case 4: {  // dark: coins count double
            roundButton(img, hex(0x1e0a2e), hex(0x39ff6a));
            // The glow letters get a layer of their own, so that the blur spreads them and leaves
            // the button sharp. A wide and a tight blur are laid down before the crisp letters,
            // which use the same position and size.
            Image glow(256, 256);
            const float size = 120, w = font.width("X2", size);
            font.draw(glow, "X2", 128 - w / 2, 172, size, hex(0x39ff6a));
            img.draw(blurred(glow, 6), 0, 0);
            img.draw(blurred(glow, 2), 0, 0);
            font.draw(img, "X2", 128 - w / 2, 172, size, hex(0xd8ffe0));
            break;
        }
        default:  // fire
            roundButton(img, hex(0xb02a08), hex(0xffc040));
            paint(
                img, 0, 0, 256, 256,
                [&](V p) {
                    return sdFlame(p, V{128, 200}, 150, 46, 0.5f);
                },
                [](V, float d) {
                    return -d < 5 ? hex(0x7a1000) : mix(hex(0xff5a10), hex(0xfff2a0), smooth(0, 40, -d));
                });
            // A smaller inner flame, 80 high against 150, with the opposite wobble and no dark
            // rim, so it reads as the hot core.
            paint(
                img, 0, 0, 256, 256,
                [&](V p) {
                    return sdFlame(p, V{128, 198}, 80, 22, -0.4f);
                },
                [](V, float d) { return mix(hex(0xffd040), hex(0xffffff), smooth(0, 14, -d)); });
            break;
    }
    return img;
}

Image icon() { return Image(128, 128); }

Image tick() {
    Image img = icon();
    // Two thick strokes that share the point (52, 96); the min joins them into one shape.
    auto shape = [](V p) {
        return std::min(sdSegment(p, V{24, 66}, V{52, 96}, 12, 12),
                        sdSegment(p, V{52, 96}, V{106, 30}, 12, 12));
    };
    // Subtracting 4 grows the shape by 4 pixels. Painted first, it shows only as a dark border
    // once the green tick covers its middle.
    paintFlat(
        img, 0, 0, 128, 128, [&](V p) { return shape(p) - 4; }, hex(0x0e4a1a));
    paint(img, 0, 0, 128, 128, shape,
          [](V p, float) { return mix(hex(0x8aff8a), hex(0x22b040), p.y / 128); });
    return img;
}

Image starIcon(int size, Col light, Col dark, Col outline) {
    Image img(size, size);
    // All lengths are given for a 128-pixel star and scaled by s. At size 64, s is 0.5, so the
    // points reach 30 pixels out and the outline is 2 wide.
    const float s = size / 128.0f;
    const auto pts = starPoints(V{64 * s, 68 * s}, 60 * s, 25 * s, 5, 0);
    paint(
        img, 0, 0, size, size, [&](V p) { return sdPolygon(p, pts); },
        [&](V p, float d) {
            if (-d < 4 * s) return outline;
            return mix(light, dark, clamp01(p.y / size));
        });
    return img;
}

Image arrow() {
    Image img = icon();
    const std::vector<V> pts = {V{14, 50},  V{66, 50}, V{66, 20}, V{116, 64},
                                V{66, 108}, V{66, 78}, V{14, 78}};
    // The same polygon grown by 5 pixels forms the dark border, so it has to come before the
    // bright arrow.
    paintFlat(
        img, 0, 0, 128, 128, [&](V p) { return sdPolygon(p, pts) - 5; }, hex(0x1a1a24, 0.9f));
    paint(
        img, 0, 0, 128, 128, [&](V p) { return sdPolygon(p, pts); },
        [](V p, float) { return mix(hex(0xffffff), hex(0xffe04a), clamp01((p.y - 20) / 90)); });
    return img;
}

// One heart shape serves for both rim and fill: the outer 5 pixels are dark, then the red lightens
// with depth until 30 pixels in. The small ellipse at the upper left is a highlight.
Image heartIcon() {
    Image img = icon();
    paint(
        img, 0, 0, 128, 128,
        [](V p) {
            return sdHeart(p, V{64, 66}, 116);
        },
        [](V, float d) {
            return -d < 5 ? hex(0x5a0010) : mix(hex(0xc0102a), hex(0xff5a6a), smooth(0, 30, -d));
        });
    paintFlat(
        img, 0, 0, 128, 128,
        [](V p) {
            return sdEllipse(p, V{42, 44}, V{11, 7});
        },
        hex(0xffffff, 0.6f));
    return img;
}

Image powerBar() {
    Image img(256, 32);
    paint(
        img, 0, 0, 256, 32,
        [](V p) {
            return sdBox(p, V{128, 16}, V{126, 14}, 12);
        },
        [](V p, float d) {
            if (-d < 2.5f) return hex(0x3a1a00);
            Col c = mix(hex(0xfff070), hex(0xff8a10), p.x / 256);
            // A hard step at y = 14, not a gradient: the upper part is lightened and the lower
            // part darkened over the left-to-right colour change.
            c = shade(c, p.y < 14 ? 1.15f : 0.9f);
            return c;
        });
    return img;
}

Image tapHint(const Font& font) {
    // Square, as the screen shows it: a fingertip with rings over the word.
    Image img(128, 128);
    paintFlat(
        img, 0, 0, 128, 128,
        [](V p) {
            return sdBox(p, V{64, 64}, V{62, 62}, 24);
        },
        hex(0x0a1020, 0.55f));
    for (float r : {20.0f, 29.0f})
        paintFlat(
            img, 0, 0, 128, 128,
            [&](V p) {
                // The absolute distance to the circle's edge less 2.2 leaves a band 4.4 pixels
                // thick, half on each side of radius r.
                return std::abs(sdCircle(p, V{64, 46}, r)) - 2.2f;
            },
            hex(0xffffff, r < 25 ? 0.8f : 0.45f));
    paintFlat(
        img, 0, 0, 128, 128,
        [](V p) {
            return sdCircle(p, V{64, 46}, 12);
        },
        hex(0xffffff));
    const float size = 30;
    // Half the measured width is taken off 64 to centre the word, so it stays centred if the font
    // changes.
    font.draw(img, "TAP", 64 - font.width("TAP", size) / 2, 112, size, hex(0xffe04a));
    return img;
}

// The rim takes the outer 4 pixels and the face darkens from y = 8 to y = 88. The pale strip near
// the top is see-through, so the face colour still shows under it.
Image uiButton() {
    Image img(256, 96);
    paint(
        img, 0, 0, 256, 96,
        [](V p) {
            return sdBox(p, V{128, 48}, V{124, 44}, 22);
        },
        [](V p, float d) {
            if (-d < 4) return hex(0x5a2a04);
            return mix(hex(0xffd860), hex(0xe08a10), clamp01((p.y - 8) / 80));
        });
    paintFlat(
        img, 0, 0, 256, 96,
        [](V p) {
            return sdBox(p, V{128, 26}, V{108, 12}, 12);
        },
        hex(0xffffff, 0.25f));
    return img;
}

Image panel() {
    Image img(256, 256);
    paint(
        img, 0, 0, 256, 256,
        [](V p) {
            return sdBox(p, V{128, 128}, V{124, 124}, 28);
        },
        // Nearly opaque: what lies under a panel (the intro's labels, a tip) must not show through.
        [](V, float d) { return -d < 5 ? hex(0xffd860, 0.95f) : hex(0x141a30, 0.96f); });
    return img;
}

// ---- Particles (64 x 64) ----

Image particle() { return Image(64, 64); }

Image softBlob(Col c, std::uint32_t seed, float lumpy) {
    Image img = particle();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const V p{x + 0.5f, y + 0.5f};
            // Distance from the centre, reaching 1 at 30 pixels, so the blob has faded out 2
            // pixels before the nearest edges.
            const float r = len(p - V{32, 32}) / 30;
            const float n = fbm(p.x / 10, p.y / 10, 0, 0, 3, seed);
            // Round fall-off times noise; lumpy sets how much the noise counts, and 0 would leave
            // a smooth blob. With lumpy 0.5 and n 0.5 the second factor is 0.5 + 0.35 = 0.85. It
            // can pass 1 for a high n, hence the clamp when blending.
            const float a = clamp01(1 - r * r) * (1 - lumpy + lumpy * n * 1.4f);
            if (a > 0) img.blend(x, y, c, clamp01(a));
        }
    return img;
}

Image sparkle() {
    Image img = particle();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Measured from the middle without sign, so the four quarters come out as mirror
            // images.
            const float dx = std::abs(x + 0.5f - 32), dy = std::abs(y + 0.5f - 32);
            const float core = std::exp(-(dx * dx + dy * dy) / 30);
            // Each term is thin across one axis and fades along the other: the first is the
            // upright ray, the second the level one. Offsets stop at 31.5, so neither goes below
            // zero.
            const float rays = std::exp(-dx * 1.2f) * (1 - dy / 32) + std::exp(-dy * 1.2f) * (1 - dx / 32);
            // Half-strength rays where dx and dy are nearly equal. In the corners dx + dy reaches
            // 63, which would make the fade negative without the max.
            const float diag =
                std::exp(-std::abs(dx - dy) * 1.5f) * std::max(0.0f, 1 - (dx + dy) / 30) * 0.5f;
            // Near the centre the three parts add up to well over 1, so the sum is clamped.
            img.addLight(x, y, hex(0xfff8d8), clamp01(core + rays * 0.9f + diag));
        }
    return img;
}

Image sign(bool plus) {
    Image img = particle();
    auto shape = [plus](V p) {
        float d = sdBox(p, V{32, 32}, V{24, 7}, 3);
        // The minus is the level bar alone; a plus adds the same bar turned upright.
        if (plus) d = std::min(d, sdBox(p, V{32, 32}, V{7, 24}, 3));
        return d;
    };
    // Grown by 3 pixels, the white copy reaches 27 from the centre and still fits in the 64-pixel
    // sprite.
    paintFlat(
        img, 0, 0, 64, 64, [&](V p) { return shape(p) - 3; }, hex(0xffffff));
    paintFlat(img, 0, 0, 64, 64, shape, plus ? hex(0x2ad04a) : hex(0xe02a2a));
    return img;
}

Image flameParticle() {
    Image img = particle();
    // The orange flame is drawn slightly larger on a separate layer and blurred, so only the glow
    // is soft and the flame painted over it keeps its edge.
    Image g = particle();
    paintFlat(
        g, 0, 0, 64, 64,
        [](V p) {
            return sdFlame(p, V{32, 54}, 44, 14, 0.2f);
        },
        hex(0xff6a10));
    img.draw(blurred(g, 3), 0, 0);
    paint(
        img, 0, 0, 64, 64,
        [](V p) {
            return sdFlame(p, V{32, 52}, 38, 11, 0.2f);
        },
        [](V, float d) { return mix(hex(0xff5a10, 0.9f), hex(0xfff6b0), smooth(0, 9, -d)); });
    return img;
}

}  // namespace

// Paints each picture and hands it to the sink under a relative path, with alpha on for all of
// them. The font is needed only for the tap hint and the chakra pictures.
void paintScreen(Sink& sink) {
    const Font& font = sink.font();
    Image hint = tapHint(font);
    sink.image("ui/taphint.png", hint, true);
    sink.image("ui/pause.png", pauseButton(), true);
    // The number in the file name is also the one that picks the symbol: 2 crown, 3 ghost, 4 dark,
    // 5 fire.
    for (int i = 2; i <= 5; ++i)
        sink.image("ui/chakraTex" + std::to_string(i) + ".png", chakra(i, font), true);
    sink.image("ui/heart.png", heartIcon(), true);
    sink.image("ui/tick.png", tick(), true);
    sink.image("ui/star.png", starIcon(128, hex(0xfff6a0), hex(0xffb010), hex(0x7a4a00)), true);
    sink.image("ui/arrow.png", arrow(), true);
    // paintCoin and paintLantern draw onto an image they are given, so each starts from a fresh
    // icon canvas.
    Image coin = icon();
    paintCoin(coin, V{64, 64}, 58);
    sink.image("ui/coin.png", coin, true);
    Image lamp = icon();
    paintLantern(lamp, V{64, 70}, 0.55f);
    sink.image("ui/wavelamp.png", lamp, true);
    sink.image("ui/powerbar.png", powerBar(), true);
    sink.image("ui/button.png", uiButton(), true);
    sink.image("ui/panel.png", panel(), true);

    sink.image("particles/dust.png", softBlob(hex(0xd8b888, 0.8f), 301, 0.5f), true);
    sink.image("particles/sparkle.png", sparkle(), true);
    sink.image("particles/star.png", starIcon(64, hex(0xfffbd0), hex(0xffd030), hex(0xffffff)), true);
    sink.image("particles/plus.png", sign(true), true);
    sink.image("particles/minus.png", sign(false), true);
    sink.image("particles/flame.png", flameParticle(), true);
    // Smoke uses the same blob as dust with another seed and a higher lumpy value, so its pattern
    // differs and is more uneven.
    sink.image("particles/smoke.png", softBlob(hex(0x5a5a66, 0.9f), 302, 0.6f), true);
}

}  // namespace hoofbeat::assetgen
