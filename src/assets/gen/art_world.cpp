// Theme backgrounds, grounds and skies (all tile left to right; grounds also top to bottom) and
// the track objects.

#include <array>
#include <functional>

#include "art.hpp"

namespace hoofbeat::assetgen {

namespace {

// One full turn in radians. A wave whose phase grows by a whole number of these across a picture
// meets itself at the opposite edge.
constexpr float kTau = 2 * kPi;

// A vertical gradient through a list of colour stops (position 0 at the top, 1 at the bottom).
Col gradient(const std::vector<std::pair<float, Col>>& stops, float t) {
    // The list has to hold at least one stop, since front() and back() are read unchecked. Any t
    // up to the first stop gets that stop's colour unchanged.
    if (t <= stops.front().first) return stops.front().second;
    // Finds the first stop at or beyond t, so the stops must be in ascending order. For the day
    // dunes, t = 0.5 passes 0.45 and stops at 0.62, and the two colours are mixed by where t lies
    // between them, eased by smooth rather than in a straight line.
    for (size_t i = 1; i < stops.size(); ++i)
        if (t <= stops[i].first)
            return mix(stops[i - 1].second, stops[i].second, smooth(stops[i - 1].first, stops[i].first, t));
    // Past the last stop its colour simply carries on. The day dune list ends at 0.7, so from
    // about row 179 of 256 the fill is flat, and the dunes are painted over most of that.
    return stops.back().second;
}

// One colour is worked out per row, sampled at the row's centre, and used right across it. With
// nothing depending on x, the left and right edges match.
void fillGradient(Image& img, const std::vector<std::pair<float, Col>>& stops) {
    for (int y = 0; y < img.h(); ++y) {
        const Col c = gradient(stops, (y + 0.5f) / img.h());
        for (int x = 0; x < img.w(); ++x) img.blend(x, y, c);
    }
}

// A height profile that repeats over the image width: a sum of whole-cycle waves, each skewed so
// that crests are sharper than troughs (like dunes).
struct Ridge {
    std::vector<std::array<float, 3>> waves;  // cycles, amplitude, phase
    float base = 0;
    // Gives the y of the surface at x. For the profile to join at the edges, width must be the
    // span the picture repeats over and x must be in the same units.
    float at(float x, float width) const {
        float h = 0;
        for (const auto& w : waves) {
            // Going from x = 0 to x = width adds w[0] full turns. A fractional cycle count would
            // therefore leave a step where the picture repeats.
            const float th = kTau * w[0] * x / width + w[2];
            // The second harmonic sharpens the crests and also completes whole cycles. The sum
            // stays within 1.35 either way, so the profile keeps within base plus or minus 1.35
            // times the sum of the amplitudes.
            const float s = std::sin(th) + 0.35f * std::sin(2 * th + 0.8f);
            h += w[1] * s;
        }
        // y grows downwards, so a larger h must give a smaller y to raise the crest.
        return base - h;
    }
};
// Taking the cycles as integers is what makes the profile close on itself. The seed picks only the
// phases, while base, amplitudes and cycle counts come from the caller.
Ridge ridge(float base, float amp, std::initializer_list<int> cycles, std::uint64_t seed) {
    Rng rng(seed);
    Ridge r;
    r.base = base;
    float a = amp;
    for (int c : cycles) {
        r.waves.push_back({static_cast<float>(c), a, rng.uniform(0, kTau)});
        // Each wave gets 0.55 of the amplitude before it, so the order of cycles matters: an amp
        // of 14 with {2, 3, 5, 9} gives 14, 7.7, 4.2 and 2.3, and the first count sets the broad
        // shape.
        a *= 0.55f;
    }
    return r;
}

// Fills everything below a profile; colour(x, y, slope, depth) with depth measured from the top.
void paintLayer(Image& img, const std::function<float(float)>& top,
                const std::function<Col(float, float, float, float)>& colour) {
    for (int x = 0; x < img.w(); ++x) {
        const float fx = x + 0.5f;
        const float yTop = top(fx);
        // The change in y over one pixel, centred on the column. As y points down, a negative
        // slope means ground rising to the right. The two samples stay within 0 and the picture's
        // width.
        const float slope = top(fx + 0.5f) - top(fx - 0.5f);
        // Starts a row above the surface to be sure of catching the partly covered one, and at row
        // 0 when the profile lies above the picture.
        for (int y = std::max(0, static_cast<int>(yTop) - 1); y < img.h(); ++y) {
            // The share of this pixel row that lies below the surface, which smooths the edge.
            // With yTop = 150.3, row 149 gives 0 and is skipped, row 150 gives 0.7 and row 151
            // gives 1.
            const float cover = clamp01(y + 1.0f - yTop);
            if (cover <= 0) continue;
            // The depth is taken at the pixel's centre, so in the edge row it can be slightly
            // negative, down to about -0.5. Colour functions must accept that.
            img.blend(x, y, colour(fx, y + 0.5f, slope, y + 0.5f - yTop), cover);
        }
    }
}

// Adds light instead of covering what is there, so stars belong after the sky gradient and before
// the clouds that should veil them. The draws per star run x, y, brightness, radius, glint; adding
// or reordering one changes the stars that follow.
void paintStars(Image& img, int count, float maxY, std::uint64_t seed, Col tint, float size) {
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        const float x = rng.uniform(0, img.w()), y = rng.uniform(2, maxY);
        const float b = rng.uniform(0.35f, 1.0f);
        const float r = size * rng.uniform(0.5f, 1.2f);
        const bool glint = rng.uniform() < 0.08f;
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx) {
                // Wraps the column so that a star near one side continues on the other. The second
                // modulo is needed because C++ keeps the sign: in a 512-wide picture, x = 2 with
                // dx = -6 gives -4, which becomes 508.
                const int px = ((static_cast<int>(x) + dx) % img.w() + img.w()) % img.w();
                // Rows are not wrapped, as the top and bottom are not meant to meet. A star at y =
                // 2 reaches row -4, so the row passed to addLight can lie outside the picture.
                const int py = static_cast<int>(y) + dy;
                // Measured from the star's exact position, fraction included, to the pixel's
                // centre. This keeps small stars from all looking alike on the pixel grid.
                const float d = len(V{dx + 0.5f - (x - std::floor(x)), dy + 0.5f - (y - std::floor(y))});
                // A soft round falloff: at distance r the light is down to about 0.37 of b.
                float a = b * std::exp(-d * d / (r * r));
                // About one star in twelve gets a four-armed cross. On an arm either dx or dy is
                // 0, so their sum is the distance along it, and the light falls from 0.7 b at the
                // middle through 0.35 b at 3 pixels to nothing at 6.
                if (glint && (dx == 0 || dy == 0)) a = std::max(a, b * 0.7f * (1 - std::abs(dx + dy) / 6.0f));
                img.addLight(px, py, tint, a);
            }
    }
}

// Soft tileable clouds from noise above a threshold.
void paintClouds(Image& img, float y0, float y1, float scaleX, float threshold, Col light, Col dark,
                 float opacity, std::uint32_t seed) {
    // The noise is given this whole number as its horizontal period, and u runs over exactly that
    // many cells, which is what joins the sides. A fraction in scaleX is dropped.
    const int cells = static_cast<int>(scaleX);
    for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
        for (int x = 0; x < img.w(); ++x) {
            const float u = (x + 0.5f) / img.w() * cells;
            // Divides by the width, not the height, so the cloud shape doesn't depend on the
            // picture's proportions. The 2.2 flattens the clouds: with 4 cells over 512 pixels a
            // noise cell is 128 pixels wide and about 58 high.
            const float v = (y + 0.5f) / img.w() * cells * 2.2f;
            const float n = fbm(u, v, cells, 0, 5, seed);
            // Fades the clouds in over the first 20 rows of the band and out over the last 20.
            // Without it they would be cut off in a straight line at y0 and y1.
            const float band = smooth(y0, y0 + 20, y) * (1 - smooth(y1 - 20, y1, y));
            // Nothing shows up to the threshold, and the cloud is at its densest 0.18 above it.
            // Raising the threshold gives fewer and smaller clouds.
            const float a = smooth(threshold, threshold + 0.18f, n) * band * opacity;
            if (a <= 0) continue;
            // Samples a quarter of a noise cell further up the picture, since v grows downwards.
            const float below = fbm(u, v - 0.25f, cells, 0, 4, seed);
            // Where the cloud is thicker above this point than at it, the colour leans to dark,
            // which shades the undersides. Equal noise gives 0.3 dark; the top edges, where there
            // is less above, go to light.
            const Col c = mix(light, dark, clamp01((below - n) * 3 + 0.3f));
            img.blend(x, y, c, a);
        }
}

// Shifted to lie around zero, so that adding it to a shade factor roughens the surface without
// brightening or darkening it as a whole.
float grain(int x, int y, std::uint32_t seed) { return hashf(x, y, seed) - 0.5f; }

// ---- Theme backgrounds (512 x 256) ----

Image duneBackground(bool night) {
    Image img(512, 256);
    const float W = img.w();
    if (!night) {
        fillGradient(
            img,
            {{0.0f, hex(0x5c9ee0)}, {0.45f, hex(0xa9cdea)}, {0.62f, hex(0xffd9a0)}, {0.7f, hex(0xffc27a)}});
        paintClouds(img, 10, 110, 4, 0.6f, hex(0xffffff), hex(0xf2d2b8), 0.75f, 11);
    } else {
        fillGradient(img, {{0.0f, hex(0x030824)}, {0.4f, hex(0x0b1748)}, {0.68f, hex(0x223c86)}});
        paintStars(img, 160, 150, 21, hex(0xeaf0ff), 0.9f);
        paintClouds(img, 20, 120, 4, 0.66f, hex(0x3a4f92), hex(0x1b2758), 0.45f, 12);
    }
    // The bool counts as 0 or 1, so the day uses seeds 1, 3 and 5 and the night 2, 4 and 6, and
    // the two have different dune outlines. The bases run from the farthest layer to the nearest.
    const std::array<Ridge, 3> layers = {ridge(150, 14, {2, 3, 5, 9}, 1 + night),
                                         ridge(182, 18, {1, 3, 4, 7}, 3 + night),
                                         ridge(218, 16, {2, 3, 6, 11}, 5 + night)};
    const std::array<Col, 3> day = {hex(0xf2c890), hex(0xe8a862), hex(0xd98b45)};
    const std::array<Col, 3> dusk = {hex(0x2a3f84), hex(0x1d2e68), hex(0x15224f)};
    // Goes from far to near, because each layer fills everything down to the bottom edge and the
    // next has to cover its lower part.
    for (int i = 0; i < 3; ++i) {
        const Ridge& r = layers[i];
        const Col base = night ? dusk[i] : day[i];
        paintLayer(
            img, [&](float x) { return r.at(x, W); },
            [&, i](float x, float y, float slope, float depth) {
                // Sun (or moon) from the left: slopes rising to the right are lit.
                const float lit = clamp01(0.5f - slope * 0.9f);
                // Light from the slope counts most at the crest and fades with depth, to 37% at 28
                // pixels. A slope of -0.4 gives lit = 0.86 and a factor of about 1.09 at the
                // surface; far below it the factor is 1, leaving the plain colour.
                Col c = shade(base, mixf(1.0f, mixf(0.8f, 1.14f, lit), std::exp(-depth / 28)));
                c = shade(c, 1 - 0.12f * smooth(0, 60, depth));
                // Moonlight along the top two pixels of the night dunes, scaled by lit so that
                // slopes facing away get little of it.
                if (night && depth < 2.0f) c = mix(c, hex(0x8fa8e8), 0.5f * (1 - depth / 2) * lit);
                // Both coordinates are divided by the width to keep the noise cells square, 16
                // pixels a side. The period of 32 matches the 32 cells across, so the texture
                // joins at the sides.
                const float n = fbm(x / W * 32, y / W * 32, 32, 0, 2, 40 + i);
                return shade(c,
                             0.96f + 0.08f * n + 0.03f * grain(static_cast<int>(x), static_cast<int>(y), 9));
            });
    }
    return img;
}

Image waterBackground() {
    Image img(512, 256);
    const float W = img.w();
    // The last stop falls at about row 143, just above the horizon at 146, so the whole gradient
    // is seen before the sea covers the rest.
    fillGradient(img, {{0.0f, hex(0x3fb6e0)}, {0.4f, hex(0x8fe0f0)}, {0.56f, hex(0xd8f8f4)}});
    paintClouds(img, 8, 110, 4, 0.6f, hex(0xffffff), hex(0xcfe8f0), 0.8f, 31);
    // Islands on the horizon.
    const float horizon = 146;
    // Each entry holds the centre's x, the half-width and the height above the horizon.
    const std::array<std::array<float, 3>, 3> isles = {{{70, 60, 22}, {300, 90, 30}, {440, 40, 14}}};
    for (const auto& is : isles) {
        paint(
            img, is[0] - is[1] - 2, horizon - is[2] - 2, is[0] + is[1] + 2, horizon + 1,
            [&](V p) {
                // Taking the larger of two distances keeps only what lies in both shapes: here the
                // ellipse and the half-plane above the horizon, which leaves the upper half of the
                // ellipse.
                return std::max(sdEllipse(p, V{is[0], horizon}, V{is[1], is[2]}), p.y - horizon);
            },
            [&](V p, float) { return mix(hex(0x2f9a6a), hex(0x1c6e58), (p.y - horizon + is[2]) / is[2]); },
            true);
    }
    // The sea.
    for (int y = static_cast<int>(horizon); y < img.h(); ++y)
        for (int x = 0; x < img.w(); ++x) {
            // Runs from 0 at the horizon to almost 1 in the bottom row, and serves as a measure of
            // nearness for the colour and the waves.
            const float t = (y - horizon) / (img.h() - horizon);
            Col c = mix(hex(0x39d0cc), hex(0x0b8aa0), std::pow(t, 0.7f));
            // The 24 noise cells across equal the period passed, so the waves meet at the sides.
            const float n = fbm((x + 0.5f) / W * 24, (y - horizon) * (0.6f + 3 * t) / 6, 24, 0, 3, 33);
            c = shade(c, 0.94f + 0.14f * n);
            img.blend(x, y, c);
        }
    // Glints: short bright streaks, longer towards the viewer.
    Rng rng(34);
    for (int i = 0; i < 90; ++i) {
        // The power gathers the streaks towards the horizon: a draw of 0.5 becomes about 0.41.
        // With 110 rows of sea, y lies between 149 and 253.
        const float y = horizon + 3 + std::pow(rng.uniform(), 1.3f) * (img.h() - horizon - 6);
        const float t = (y - horizon) / (img.h() - horizon);
        // l is half the streak's length before its rounded ends. It is near 4 at the horizon and
        // can reach about 25 at the bottom.
        const float x = rng.uniform(0, W), l = 4 + 22 * t * rng.uniform(0.5f, 1.0f);
        const float th = 0.5f + 1.0f * t;
        paintFlat(
            img, x - l - 2, y - 3, x + l + 2, y + 3,
            [&](V p) {
                return sdSegment(p, V{x - l, y}, V{x + l, y}, th, th);
            },
            hex(0xeafffb, 0.55f), true);
    }
    return img;
}

Image darkBackground() {
    Image img(512, 256);
    const float W = img.w();
    fillGradient(img, {{0.0f, hex(0x06010b)}, {0.45f, hex(0x170726)}, {0.68f, hex(0x3c1254)}});
    paintStars(img, 70, 120, 41, hex(0xc9a8ff), 0.7f);
    paintClouds(img, 30, 140, 4, 0.62f, hex(0x4a2466), hex(0x220a33), 0.5f, 42);
    // Jagged far peaks and near spires.
    auto jag = [&](float x, float base, float amp, int cells, std::uint32_t seed) {
        // Reads the noise along one fixed row, which turns it into a height for each x. The period
        // equals the number of cells across, so the peaks join at the sides.
        const float n = fbm(x / W * cells, 0.5f, cells, 0, 4, seed);
        // The power holds low noise down and lets high noise shoot up, which gives narrow peaks
        // over wide valleys. With amp = 70, a noise of 0.5 rises about 51 pixels above base and
        // 0.7 about 87.
        return base - amp * std::pow(n, 1.6f) * 2.2f;
    };
    paintLayer(
        img, [&](float x) { return jag(x, 185, 70, 6, 43); },
        [&](float x, float y, float, float depth) {
            return mix(hex(0x3a1652), hex(0x1e0a2e), smooth(0, 50, depth));
        });
    // A low violet mist between the layers.
    for (int y = 150; y < 215; ++y)
        for (int x = 0; x < img.w(); ++x) {
            const float n = fbm((x + 0.5f) / W * 8, y / 30.0f, 8, 0, 3, 44);
            // The mist is densest at row 185 and thins evenly to nothing 32 rows away. Rows 150 to
            // 152 come out at or below zero, which the test on the next line drops.
            const float a = smooth(0.45f, 0.75f, n) * (1 - std::abs(y - 185) / 32.0f) * 0.55f;
            if (a > 0) img.blend(x, y, hex(0x6a3a90), a);
        }
    // Has to follow the mist, so that the near spires stand dark in front of it while the far
    // peaks are veiled.
    paintLayer(
        img, [&](float x) { return jag(x, 226, 36, 12, 45); },
        [&](float, float, float, float depth) {
            return mix(hex(0x12051c), hex(0x07020c), smooth(0, 20, depth));
        });
    // Dead trees on the near ground.
    Rng rng(46);
    for (int i = 0; i < 5; ++i) {
        // Trees stand 102 pixels apart with up to 20 of jitter either way, so x stays between 20
        // and 468 and neighbours keep at least 62 apart.
        const float x = 40 + i * 102 + rng.uniform(-20, 20), base = 232, h = rng.uniform(40, 70);
        // The trunk starts 6 pixels below base. It must stay the first entry, because the drawing
        // loop gives index 0 the thicker foot.
        std::vector<std::array<V, 2>> branches = {{V{x, base + 6}, V{x + 2, base - h}}};
        branches.push_back({V{x + 1, base - h * 0.55f}, V{x + 18, base - h * 0.85f}});
        branches.push_back({V{x + 1, base - h * 0.7f}, V{x - 15, base - h * 0.98f}});
        // A twig on the first branch, not on the trunk: at x + 12 that branch has climbed to about
        // 0.74 h, so the twig starts on it. Move one and the other must follow.
        branches.push_back({V{x + 12, base - h * 0.75f}, V{x + 22, base - h * 0.78f}});
        for (size_t b = 0; b < branches.size(); ++b) {
            const V a = branches[b][0], e = branches[b][1];
            // The radius at the thick end; every piece tapers to 0.7 at its tip. The 5-pixel
            // margin of the box below has to stay larger than this.
            const float ra = b == 0 ? 3.5f : 1.8f;
            paintFlat(
                img, std::min(a.x, e.x) - 5, std::min(a.y, e.y) - 5, std::max(a.x, e.x) + 5,
                std::max(a.y, e.y) + 5, [&](V p) { return sdSegment(p, a, e, ra, 0.7f); }, hex(0x050108),
                true);
        }
    }
    // A few green eyes in the dark.
    for (int i = 0; i < 3; ++i) {
        // Draws from the same generator as the trees, so changing the number of trees or their
        // draws also moves the eyes.
        const float x = 90 + i * 170 + rng.uniform(-20, 20), y = 240 + rng.uniform(-4, 4);
        for (float dx : {-4.0f, 4.0f})
            paintFlat(
                img, x + dx - 3, y - 3, x + dx + 3, y + 3,
                [&](V p) {
                    return sdEllipse(p, V{x + dx, y}, V{2.0f, 1.2f});
                },
                hex(0x6dff8a), true);
    }
    return img;
}

// ---- Grounds (256 x 256, tile both ways) ----

Image sandGround(bool night) {
    Image img(256, 256);
    const Col lo = night ? hex(0x1f2c66) : hex(0xcf9552);
    const Col hi = night ? hex(0x4a62b0) : hex(0xf5cf8e);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float u = (x + 0.5f) / 256, v = (y + 0.5f) / 256;
            // Noise with a period of 4 both ways, sampled over exactly 4 cells, so bending the
            // ripples with it doesn't break the tiling.
            const float warp = fbm(u * 4, v * 4, 4, 4, 4, night ? 52 : 51);
            // Ten whole cycles down and two across give slanted ripples that meet at all four
            // edges. Both counts must stay whole; the warp may have any strength, since it repeats
            // by itself.
            const float ph = kTau * (10 * v + 2 * u + 2.2f * warp);
            const float rip = 0.5f + 0.5f * (std::sin(ph) + 0.3f * std::sin(2 * ph));
            const float patch = fbm(u * 6, v * 6, 6, 6, 3, 53);
            // rip runs from about -0.07 to 1.07, so with patch between 0 and 1 the weight stays
            // between roughly 0.21 and 0.79. The sand therefore keeps clear of the pure lo and hi
            // colours. Where patch is low the ripples are weaker.
            Col c = mix(lo, hi, 0.25f + 0.5f * rip * (0.6f + 0.4f * patch));
            c = shade(c, 0.95f + 0.1f * patch + 0.08f * grain(x, y, 54));
            img.blend(x, y, c);
        }
    return img;
}

Image waterGround() {
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float u = (x + 0.5f) / 256, v = (y + 0.5f) / 256;
            // Shifts the lookup by up to about 0.02 of the tile, so that the cell borders become
            // wavy lines. The shift repeats with the tile and leaves the edges matching.
            const float wu = u + 0.04f * (fbm(u * 4, v * 4, 4, 4, 3, 61) - 0.5f);
            // The 7 and the other seed give v a shift unrelated to the one for u. A constant
            // offset doesn't disturb the period of 4.
            const float wv = v + 0.04f * (fbm(u * 4 + 7, v * 4, 4, 4, 3, 62) - 0.5f);
            float f1, f2, g1, g2;
            cellular(wu, wv, 6, 63, f1, f2);
            cellular(wu, wv, 11, 64, g1, g2);
            // The gap between the two distances shrinks to 0 on a border between cells, so each
            // term draws a bright net along the borders. The coarse net of 6 cells is strong and
            // the one of 11 is faint.
            const float caustic =
                0.75f * (1 - smooth(0.0f, 0.14f, f2 - f1)) + 0.35f * (1 - smooth(0.0f, 0.18f, g2 - g1));
            const float deep = fbm(u * 3, v * 3, 3, 3, 3, 65);
            Col c = mix(hex(0x0a8c9c), hex(0x27c4c2), deep);
            // Where the two nets cross, their sum can reach 1.1, hence the clamp. The 0.7 lets
            // some of the water's colour through even on the brightest line.
            c = mix(c, hex(0xc8fff6), clamp01(caustic) * 0.7f);
            img.blend(x, y, c);
        }
    return img;
}

Image darkGround() {
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float u = (x + 0.5f) / 256, v = (y + 0.5f) / 256;
            float f1, f2;
            cellular(u, v, 7, 71, f1, f2);
            // Close to 0 on the border between two stones and larger towards their middles. The
            // bevel, the crack and the glow are all cut from this one value, so they follow the
            // same lines.
            const float edge = f2 - f1;
            const int cell = static_cast<int>(std::floor(f1 * 1000)) % 7;
            const float n = fbm(u * 8, v * 8, 8, 8, 4, 72);
            Col stone = mix(hex(0x1c1028), hex(0x34204a), 0.3f + 0.5f * n + 0.05f * cell);
            stone = shade(stone, 0.9f + 0.2f * smooth(0.0f, 0.3f, edge));
            // Fully dark up to 0.02 and gone by 0.07, so the crack has a soft edge.
            const float crack = 1 - smooth(0.02f, 0.07f, edge);
            Col c = mix(stone, hex(0x09040f), crack);
            // Narrower than the crack, ending at 0.03, so the glow lies along its middle with dark
            // on either side. The slow noise switches it off over stretches, and only some cracks
            // are lit.
            const float glow =
                (1 - smooth(0.0f, 0.03f, edge)) * smooth(0.35f, 0.7f, fbm(u * 5, v * 5, 5, 5, 2, 73));
            c = mix(c, hex(0xa24cff), glow * 0.8f);
            img.blend(x, y, shade(c, 1 + 0.06f * grain(x, y, 74)));
        }
    return img;
}

// ---- Skies (512 x 256, tile left to right) ----

Image sky(int which) {
    Image img(512, 256);
    // 1 is the starry night and 2 the dusk; any other number falls through to the day sky. The
    // gradients here run to 1.0 because no land covers the lower part.
    if (which == 1) {
        fillGradient(img, {{0.0f, hex(0x01040f)}, {0.6f, hex(0x0a1a46)}, {1.0f, hex(0x1b3478)}});
        paintStars(img, 260, 250, 81, hex(0xf2f5ff), 0.85f);
        paintClouds(img, 60, 240, 4, 0.62f, hex(0x2c4488), hex(0x121e4a), 0.4f, 82);
    } else if (which == 2) {
        fillGradient(
            img,
            {{0.0f, hex(0x120a3c)}, {0.45f, hex(0x4a2c7e)}, {0.78f, hex(0xc0608a)}, {1.0f, hex(0xf6a070)}});
        paintStars(img, 90, 110, 83, hex(0xfff0f8), 0.8f);
        paintClouds(img, 120, 250, 5, 0.6f, hex(0xffb7a0), hex(0x7a3c7a), 0.6f, 84);
    } else {
        fillGradient(img, {{0.0f, hex(0x2a78d6)}, {0.7f, hex(0x7fbef0)}, {1.0f, hex(0xc6e6ff)}});
        paintClouds(img, 10, 250, 4, 0.55f, hex(0xffffff), hex(0xb8c8dc), 0.95f, 85);
    }
    return img;
}

// ---- Track objects ----

// A colour from the depth inside a shape: darker rim, lighter core (reads as a rounded body).
Col rounded(Col edge, Col core, float d, float width) { return mix(edge, core, smooth(0, width, -d)); }

// The track pictures are laid out in fixed pixel positions on this square, so changing its size
// would not scale them.
Image sprite() { return Image(256, 256); }

// The rim of the track's obstacles, in pixels of their 256-pixel pictures.
constexpr float rimInner = 5, rimOuter = 7;
const Col rimDark = hex(0x160c1e, 0.95f);
const Col rimLight = hex(0xfff2d0, 0.9f);

Image badCoin() {
    Image img = sprite();
    const V c{128, 128};
    // Spikes around the rim: plainly not something to touch.
    const auto spikes = starPoints(c, 122, 92, 12, 0);
    // The points reach out to 122 and the notches in to 92. The disc of radius 96 painted next
    // covers the notches, leaving separate tips round the rim.
    paint(
        img, 0, 0, 256, 256, [&](V p) { return sdPolygon(p, spikes); },
        [&](V p, float d) { return rounded(hex(0x2a0a0a), hex(0x7a2a2a), d, 10); });
    paint(
        img, 0, 0, 256, 256, [&](V p) { return sdCircle(p, c, 96); },
        [&](V p, float d) {
            // Distances are negative inside a shape, so -d is the depth in pixels from its edge.
            // The first 4 pixels become the outline and the rest is shaded from top to bottom.
            const Col body = mix(hex(0x5a4866), hex(0x2c2236), (p.y - 40) / 180);
            return -d < 4 ? hex(0x16101c) : mix(body, hex(0x6e5a7e), smooth(86, 70, -d) * 0.5f);
        });
    // A smaller disc on the first one: radius 78 against 96 leaves 18 pixels of the body showing
    // as a raised rim.
    paint(
        img, 0, 0, 256, 256, [&](V p) { return sdCircle(p, c, 78); },
        [&](V p, float d) {
            return -d < 3 ? hex(0x1a1220) : mix(hex(0x3e304a), hex(0x54426a), (200 - p.y) / 160);
        });
    // Cracks.
    const std::array<std::array<V, 2>, 4> cracks = {{{V{70, 88}, V{100, 112}},
                                                     {V{100, 112}, V{96, 140}},
                                                     {V{178, 170}, V{156, 150}},
                                                     {V{156, 150}, V{166, 128}}}};
    // Segments that share an end point form two bent cracks, for example from (70, 88) through
    // (100, 112) to (96, 140).
    for (const auto& k : cracks)
        paintFlat(
            img, 0, 0, 256, 256, [&](V p) { return sdSegment(p, k[0], k[1], 2.2f, 1.2f); }, hex(0x0c080f));
    // A glowing red cross.
    Image glow(256, 256);
    // The smaller of two distances joins the shapes. The same function serves the halo and the
    // cross itself, so they stay in line.
    auto cross = [&](V p) {
        return std::min(sdSegment(p, V{92, 92}, V{164, 164}, 15, 15),
                        sdSegment(p, V{164, 92}, V{92, 164}, 15, 15));
    };
    paintFlat(glow, 0, 0, 256, 256, cross, hex(0xff2020));
    // The halo is blurred in a picture of its own, so that the coin stays sharp, and is laid down
    // before the crisp cross that goes over it.
    img.draw(blurred(glow, 6), 0, 0);
    paint(img, 0, 0, 256, 256, cross, [&](V p, float d) {
        return -d < 3 ? hex(0x6a0000) : rounded(hex(0xd01010), hex(0xff6a50), d, 10);
    });
    return img;
}

Image diamond() {
    Image img = sprite();
    const float top = 62, girdle = 108, culet = 228;
    const V tl{78, top}, tr{178, top}, gl{16, girdle}, gr{240, girdle}, bot{128, culet};
    const V tm{128, top}, g1{72, girdle}, g2{128, girdle}, g3{184, girdle};
    struct Facet {
        std::vector<V> pts;
        std::uint32_t colour;
    };
    // The order counts. The first facet spans the full top from tl to tr, and the two triangles
    // that meet at tm are painted over its corners, leaving it a triangle with its point at tm.
    const std::vector<Facet> facets = {
        {{tl, tr, V{150, 84}, V{106, 84}}, 0xe6fdff},  // table
        {{gl, tl, V{106, 84}, g1}, 0x8be8ff},
        {{tl, tm, V{106, 84}}, 0xbff6ff},
        {{tm, tr, V{150, 84}}, 0xa8f0ff},
        {{V{106, 84}, V{150, 84}, g2}, 0x6fd8f8},
        {{V{106, 84}, g2, g1}, 0x5cc8f0},
        {{V{150, 84}, g3, g2}, 0x3fb0ea},
        {{tr, gr, g3, V{150, 84}}, 0x2a90d8},
        {{gl, g1, bot}, 0x49b8ee},
        {{g1, g2, bot}, 0x2f98e0},
        {{g2, g3, bot}, 0x1f78c8},
        {{g3, gr, bot}, 0x155aa8},
    };
    // Taking 0.4 off the distance grows each facet by that much. Neighbours then overlap slightly,
    // so their smoothed edges don't let the background show through as thin lines.
    for (const auto& f : facets)
        paintFlat(
            img, 0, 0, 256, 256, [&](V p) { return sdPolygon(p, f.pts) - 0.4f; }, hex(f.colour));
    // Facet edges and outline.
    const std::vector<V> outline = {tl, tr, gr, bot, gl};
    // The absolute distance less 2.5 turns a filled shape into a band 5 pixels wide, centred on
    // its edge.
    paintFlat(
        img, 0, 0, 256, 256, [&](V p) { return std::abs(sdPolygon(p, outline)) - 2.5f; }, hex(0x0e3a78));
    const std::vector<std::array<V, 2>> lines = {
        {gl, gr},  {tl, V{106, 84}}, {tr, V{150, 84}}, {V{106, 84}, V{150, 84}}, {g1, bot},       {g2, bot},
        {g3, bot}, {V{106, 84}, g1}, {V{150, 84}, g3}, {V{106, 84}, g2},         {V{150, 84}, g2}};
    for (const auto& l : lines)
        paintFlat(
            img, 0, 0, 256, 256, [&](V p) { return sdSegment(p, l[0], l[1], 1.0f, 1.0f); },
            hex(0x1a5aa0, 0.6f));
    // A sparkle.
    const auto sp = starPoints(V{92, 72}, 26, 4, 4, 0);
    paintFlat(
        img, 0, 0, 256, 256, [&](V p) { return sdPolygon(p, sp); }, hex(0xffffff, 0.95f));
    return img;
}

Image heartSprite() {
    Image img = sprite();
    // With size 236 the heart's scale is about 1.05, so it spans roughly 14 to 242 across and 29
    // to 237 down from this centre. A larger size soon runs off the square.
    const V c{128, 132};
    paint(
        img, 0, 0, 256, 256, [&](V p) { return sdHeart(p, c, 236); },
        [&](V p, float d) { return -d < 5 ? hex(0x6a0616) : rounded(hex(0xb80c26), hex(0xff4a5c), d, 40); });
    paintFlat(
        img, 0, 0, 256, 256,
        [&](V p) {
            return sdEllipse(p, V{72, 84}, V{26, 16});
        },
        hex(0xffffff, 0.55f));
    return img;
}

Image lampSprite() {
    Image img = sprite();
    const Col edge = hex(0x8a5a08), core = hex(0xffd75a), outline = hex(0x4a2c04);
    // The parts joined with smin flow into each other over the width given last; those joined with
    // std::min, the knob and the handle, keep a sharp crease.
    auto body = [&](V p) {
        float d = sdEllipse(p, V{120, 168}, V{74, 36});
        d = smin(d, sdSegment(p, V{176, 160}, V{236, 120}, 14, 5), 10);  // spout
        d = smin(d, sdEllipse(p, V{120, 136}, V{40, 16}), 8);            // lid
        d = std::min(d, sdCircle(p, V{120, 114}, 10));                   // knob
        d = smin(d, sdBox(p, V{120, 208}, V{34, 8}, 4), 6);              // foot
        // A ring 14 pixels wide round (46, 160). The next line keeps only what lies left of x =
        // 56, which opens it into a handle instead of letting it run on over the bowl.
        const float handle = std::abs(sdCircle(p, V{46, 160}, 26)) - 7;
        return std::min(d, std::max(handle, p.x - 56));
    };
    paint(img, 0, 0, 256, 256, body, [&](V p, float d) {
        if (-d < 3.5f) return outline;
        Col c = rounded(edge, core, d, 26);
        // Shades from 1.08 at y = 110 down to 0.83 at y = 220, as if lit from above.
        return shade(c, 1.08f - 0.25f * (p.y - 110) / 110);
    });
    // Engraved band and a gem.
    paintFlat(
        img, 0, 0, 256, 256,
        [&](V p) {
            // A 5-pixel stripe cut to an ellipse a little smaller than the bowl, 70 against 74, so
            // that it ends before the dark outline.
            return std::max(std::abs(p.y - 170) - 2.5f, sdEllipse(p, V{120, 168}, V{70, 34}));
        },
        hex(0xa06a10));
    paintFlat(
        img, 0, 0, 256, 256,
        [&](V p) {
            return sdCircle(p, V{120, 170}, 9);
        },
        hex(0xd0208a));
    paintFlat(
        img, 0, 0, 256, 256,
        [&](V p) {
            return sdCircle(p, V{117, 167}, 3);
        },
        hex(0xffb0e0));
    // A magic flame at the spout.
    Image glow(256, 256);
    // Slightly larger than the flame painted afterwards, 60 by 16 against 56 by 13, so once
    // blurred it shows all round it.
    paintFlat(
        glow, 0, 0, 256, 256,
        [&](V p) {
            return sdFlame(p, V{238, 116}, 60, 16, 0.3f);
        },
        hex(0xff80ff));
    img.draw(blurred(glow, 5), 0, 0);
    paint(
        img, 0, 0, 256, 256,
        [&](V p) {
            return sdFlame(p, V{238, 116}, 56, 13, 0.3f);
        },
        [&](V p, float d) { return mix(hex(0xd040ff), hex(0xfff0ff), smooth(0, 7, -d)); });
    paintFlat(
        img, 0, 0, 256, 256,
        [&](V p) {
            return sdEllipse(p, V{84, 150}, V{14, 7});
        },
        hex(0xffffff, 0.55f));
    return img;
}

Image pumpkin() {
    Image img = sprite();
    const V c{128, 146};
    // Ribs from the outside in, each a little lighter.
    const std::array<std::array<float, 3>, 5> ribs = {
        {{-58, 52, 0}, {58, 52, 0}, {-30, 62, 1}, {30, 62, 1}, {0, 66, 2}}};
    // Each entry holds the sideways offset, the half-width and a step. The outer pair comes first
    // because every later rib has to overlap the ones beside it.
    for (const auto& r : ribs) {
        const V rc{c.x + r[0], c.y};
        // The step lowers the half-height as it brightens the colour: 92, 88 and 84 from the
        // outside in. This gives the pumpkin its dip at the top.
        const V rr{r[1], 92 - 4 * r[2]};
        paint(
            img, 0, 0, 256, 256, [&](V p) { return sdEllipse(p, rc, rr); },
            [&](V p, float d) {
                if (-d < 3) return hex(0x8a3a04);
                return rounded(hex(0xc85208), shade(hex(0xff9a2a), 1 + 0.05f * r[2]), d, 30);
            });
    }
    // Stem.
    paint(
        img, 0, 0, 256, 256,
        [&](V p) {
            return sdSegment(p, V{128, 62}, V{140, 26}, 11, 7);
        },
        [&](V p, float d) {
            return -d < 2.5f ? hex(0x2a3a0a) : rounded(hex(0x4a6a12), hex(0x8ab03a), d, 8);
        });
    // A carved face, lit from inside.
    auto face = [&](V p) {
        // Eyes, nose and mouth are joined into one distance, so a single paint call gives them all
        // the same dark edge and the same glow by depth.
        float d = sdPolygon(p, {V{72, 130}, V{112, 130}, V{92, 100}});
        d = std::min(d, sdPolygon(p, {V{144, 130}, V{184, 130}, V{164, 100}}));
        d = std::min(d, sdPolygon(p, {V{118, 150}, V{138, 150}, V{128, 136}}));
        // The points run along the upper lip, alternating up and down to form the teeth, then back
        // along the lower one. Keep them in order round the outline.
        std::vector<V> mouth = {V{62, 168},  V{84, 176},  V{94, 166},  V{108, 180}, V{128, 170}, V{148, 180},
                                V{162, 166}, V{172, 176}, V{194, 168}, V{176, 200}, V{128, 212}, V{80, 200}};
        return std::min(d, sdPolygon(p, mouth));
    };
    paint(img, 0, 0, 256, 256, face, [&](V p, float d) {
        return -d < 2.5f ? hex(0x5a1a00) : mix(hex(0xff9a10), hex(0xfff27a), smooth(0, 10, -d));
    });
    return img;
}

// Wooden staves and iron hoops, to wrap round a cylinder (tiles left to right).
Image barrel() {
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float u = (x + 0.5f) / 256, v = (y + 0.5f) / 256;
            // Exactly 8 staves of 32 pixels each, so the picture's side edges fall on a joint
            // between staves. u stays below 1, so the index runs from 0 to 7.
            const int stave = static_cast<int>(u * 8);
            const float su = u * 8 - stave;
            // The noise is much finer across than along the stave, which draws it out into grain.
            // The seed differs per stave, and the jump between two staves is hidden by the dark
            // joint.
            const float grainN = fbm(u * 32, v * 3, 32, 3, 3, 90 + stave);
            Col c = mix(hex(0x7a4418), hex(0xb8742e), 0.35f + 0.5f * grainN + 0.1f * hashf(stave, 0, 91));
            // Brightest at the middle of the stave, 1.15, and down to 0.8 at its sides, so each
            // one looks rounded.
            c = shade(c, 0.8f + 0.35f * std::sin(kPi * su));
            // One pixel on either side of every joint: with 32 pixels to a stave, 0.04 is 1.28
            // pixels.
            if (su < 0.04f || su > 0.96f) c = hex(0x3a1e08);
            // The hoops overwrite the wood, so they have to come after it. Each is 0.05 of the
            // height to either side, about 13 pixels, with a dark line along both edges.
            for (float hy : {0.17f, 0.83f}) {
                const float dy = std::abs(v - hy);
                if (dy < 0.05f) {
                    c = mix(hex(0x2a2a30), hex(0x8a8a96), 1 - dy / 0.05f);
                    if (dy > 0.042f) c = hex(0x141418);
                    // The distance to the nearest stave joint in stave widths, 0 at a joint and
                    // 0.5 in mid-stave. The light rivets are therefore set over the joints, about
                    // 2 pixels to each side.
                    const float rv = std::abs(std::fmod(u * 8 + 0.5f, 1.0f) - 0.5f);
                    if (rv < 0.06f && dy < 0.016f) c = hex(0xc8c8d4);
                }
            }
            img.blend(x, y, c);
        }
    return img;
}

Image barrelTop() {
    Image img = sprite();
    const V c{128, 128};
    paint(
        img, 0, 0, 256, 256, [&](V p) { return sdCircle(p, c, 124); },
        [&](V p, float d) {
            // An iron band over the outer 14 pixels. The sine is 0 at both its edges and 1 at a
            // depth of 7, which makes it look round. Returning here keeps the planks inside it.
            if (-d < 14) return mix(hex(0x1c1c22), hex(0x70707c), std::sin(kPi * (-d) / 14));
            // Planks are 42 pixels wide, counted from x = 4, the disc's left edge. The dark joints
            // below use the same offset and width, and the three must be changed together.
            const int plank = static_cast<int>((p.x - 4) / 42);
            const float n = fbm(p.x / 12, p.y / 90, 0, 0, 3, 92 + plank);
            Col w = mix(hex(0x7a4418), hex(0xb06c2a), 0.3f + 0.6f * n);
            const float fx = std::fmod(p.x - 4, 42.0f);
            if (fx < 2 || fx > 40) w = hex(0x3a1e08);
            return w;
        });
    return img;
}

// Bark to wrap round a cylinder (tiles left to right).
Image trunk() {
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float u = (x + 0.5f) / 256, v = (y + 0.5f) / 256;
            const float warp = fbm(u * 6, v * 2, 6, 2, 3, 101) - 0.5f;
            // The absolute value of the sine repeats each time its argument grows by pi, so 12
            // ridges fit across and close at the sides. The warp pushes them sideways by up to 0.4
            // of a ridge.
            const float ridge = std::abs(std::sin(kPi * (12 * u + 0.8f * warp)));
            const float n = fbm(u * 24, v * 6, 24, 6, 3, 102);
            Col c = mix(hex(0x2a1808), hex(0x7a5232), std::pow(ridge, 0.6f) * (0.55f + 0.45f * n));
            // Moss needs both a patch of high noise and a place in the lower part, coming in from
            // v = 0.4 down. The top and bottom edges therefore differ.
            const float moss = smooth(0.55f, 0.75f, fbm(u * 5, v * 5, 5, 5, 3, 103)) * smooth(0.4f, 1.0f, v);
            // Multiplying by ridge keeps the moss on the raised bark and leaves the furrows dark.
            c = mix(c, hex(0x4a7a2a), moss * 0.8f * ridge);
            img.blend(x, y, shade(c, 1 + 0.1f * grain(x, y, 104)));
        }
    return img;
}

Image trunkEnd() {
    Image img = sprite();
    const V c{128, 128};
    paint(
        img, 0, 0, 256, 256, [&](V p) { return sdCircle(p, c, 124); },
        [&](V p, float d) {
            if (-d < 14) return mix(hex(0x2a1808), hex(0x5a3a20), fbm(p.x / 6, p.y / 6, 0, 0, 2, 105));
            const V q = p - c;
            const float a = std::atan2(q.y, q.x);
            // The wobble reads the noise on a circle instead of along the angle. The angle jumps
            // from pi to -pi on the left, which would break the rings there. The 5 keeps the
            // coordinates positive, and the radius shifts by up to 3 pixels.
            const float r = len(q) + 6 * (fbm(std::cos(a) * 2 + 5, std::sin(a) * 2 + 5, 0, 0, 3, 106) - 0.5f);
            // One ring every 2 pi / 0.55 pixels, about 11.4.
            const float ring = 0.5f + 0.5f * std::sin(r * 0.55f);
            Col w = mix(hex(0xc89a62), hex(0xe8c48a), ring);
            // The sine is near 0 in two opposite directions, so this draws one split running
            // through the middle. It starts 30 pixels out and widens towards the bark.
            if (std::abs(std::sin(a * 1.0f + 0.4f)) < 0.02f && len(q) > 30) w = hex(0x6a4422);
            return mix(w, hex(0x9a6a3a), smooth(20, 0, len(q)));
        });
    return img;
}

Image cactus() {
    Image img = sprite();
    auto shape = [](V p) {
        // The column's round foot would reach y = 284; the last line of this function cuts it flat
        // at 252, so that the cactus stands on the ground.
        float d = sdSegment(p, V{128, 250}, V{128, 46}, 34, 30);
        d = smin(d, sdSegment(p, V{128, 160}, V{72, 160}, 18, 18), 6);
        d = smin(d, sdSegment(p, V{72, 160}, V{68, 92}, 18, 16), 6);
        d = smin(d, sdSegment(p, V{128, 128}, V{186, 128}, 16, 16), 6);
        d = smin(d, sdSegment(p, V{186, 128}, V{190, 70}, 16, 14), 6);
        return std::max(d, p.y - 252);
    };
    // The 100 in the rib test keeps fmod's argument positive left of the column's middle, where
    // p.x - 128 goes down to -28. Without it the spacing of 11 would break at the centre line.
    paint(img, 0, 0, 256, 256, shape, [&](V p, float d) {
        if (-d < 3) return hex(0x0e3a16);
        Col c = rounded(hex(0x1e7a30), hex(0x62c86a), d, 22);
        // Ribs along the main column.
        if (std::abs(p.x - 128) < 28 && p.y > 50 && std::abs(std::fmod(p.x - 128 + 100, 11.0f) - 5.5f) < 1.0f)
            c = shade(c, 0.75f);
        return c;
    });
    Rng rng(111);
    // Seventy tries, not seventy spines: points are thrown over the whole area and the ones that
    // miss are dropped.
    for (int i = 0; i < 70; ++i) {
        const V s{rng.uniform(40, 216), rng.uniform(40, 250)};
        // Keeps points between 1 and 6 pixels inside the outline, so the spines gather along the
        // edge and stick out from it. The test reuses the shape that was painted, so they follow
        // any change to it.
        const float d = shape(s);
        if (d > -1 || d < -6) continue;
        paintFlat(
            img, s.x - 5, s.y - 5, s.x + 5, s.y + 5,
            [&](V p) {
                return sdSegment(p, s, s + V{3, -3}, 1.0f, 0.3f);
            },
            hex(0xfff6c8));
    }
    // A flower on top.
    for (int k = 0; k < 5; ++k) {
        // Petals sit 72 degrees apart, 9 pixels from the flower's middle, the first one straight
        // up. The yellow centre is painted after them to cover where they meet.
        const V q = V{128, 40} + rot(V{0, -9}, kTau * k / 5);
        paintFlat(
            img, q.x - 9, q.y - 9, q.x + 9, q.y + 9, [&](V p) { return sdCircle(p, q, 7); }, hex(0xff5a9a));
    }
    paintFlat(
        img, 116, 28, 140, 52,
        [&](V p) {
            return sdCircle(p, V{128, 40}, 5);
        },
        hex(0xffe04a));
    return img;
}

Image throwingStar() {
    Image img = sprite();
    const V c{128, 128};
    const auto pts = starPoints(c, 120, 30, 4, kPi / 4);
    // Cuts the round hole of radius 15 out of the star, so the dark edge painted for small depths
    // follows the hole as well as the blades.
    auto shape = [&](V p) { return sdCut(sdPolygon(p, pts), sdCircle(p, c, 15)); };
    paint(img, 0, 0, 256, 256, shape, [&](V p, float d) {
        if (-d < 3) return hex(0x1e2430);
        const V q = p - c;
        // Each blade has a lit and a shaded bevel.
        const float a = std::atan2(q.y, q.x) - kPi / 4;
        // Changes sign along the middle of each blade and again at each notch, so every blade is
        // light on one side and dark on the other. The pi / 4 must match the turn given to
        // starPoints.
        const float side = std::sin(4 * a);
        Col col = side > 0 ? hex(0xe4e9f2) : hex(0x8a93a4);
        col = mix(col, hex(0x5a6272), smooth(20, 110, len(q)) * 0.3f);
        return col;
    });
    // A collar from radius 19 to 29, which leaves 4 pixels of blade between it and the hole.
    paint(
        img, 0, 0, 256, 256, [&](V p) { return std::abs(sdCircle(p, c, 24)) - 5; },
        [&](V p, float) { return mix(hex(0x4a5262), hex(0xc8d0dc), (p.y - 100) / 56); });
    return img;
}

Image ghost() {
    Image img = sprite();
    auto shape = [](V p) {
        float d = sdCircle(p, V{128, 104}, 76);
        // The lower edge waves between y = 202 and 226, once every 50 pixels, which gives about
        // three scallops over the body's 152 pixels.
        const float hem = 214 + 12 * std::sin((p.x - 52) * kTau / 50);
        // The box reaches down to 230, below the lowest point of the wave, so the wave cuts it
        // everywhere and no straight edge is left.
        d = smin(d, std::max(sdBox(p, V{128, 160}, V{76, 70}), p.y - hem), 8);
        d = smin(d, sdSegment(p, V{62, 150}, V{30, 176}, 16, 8), 8);
        d = smin(d, sdSegment(p, V{194, 150}, V{226, 176}, 16, 8), 8);
        return d;
    };
    Image glow(256, 256);
    paintFlat(glow, 0, 0, 256, 256, shape, hex(0x9fd8ff, 0.8f));
    img.draw(blurred(glow, 7), 0, 0);
    paint(img, 0, 0, 256, 256, shape, [&](V p, float d) {
        Col c = rounded(hex(0xa8c4e8), hex(0xfafcff), d, 24);
        // Slightly see-through, so a little of the halo beneath shows in the body.
        return withAlpha(c, 0.94f);
    });
    for (float ex : {100.0f, 156.0f})
        paintFlat(
            img, 0, 0, 256, 256,
            [&](V p) {
                return sdEllipse(p, V{ex, 100}, V{13, 19});
            },
            hex(0x141a2a));
    paintFlat(
        img, 0, 0, 256, 256,
        [&](V p) {
            return sdEllipse(p, V{128, 150}, V{16, 20});
        },
        hex(0x141a2a));
    // Both highlights sit 4 to the right of and 7 above their eye's centre, as from one light.
    // They have to come after the eyes.
    for (float ex : {104.0f, 160.0f})
        paintFlat(
            img, 0, 0, 256, 256,
            [&](V p) {
                return sdCircle(p, V{ex, 93}, 4);
            },
            hex(0xffffff));
    return img;
}

Image ufo() {
    // Built from back to front: beam, dome, saucer, underside, lights. Each part hides the edge of
    // the one before.
    Image img = sprite();
    // A faint beam below.
    paint(
        img, 0, 0, 256, 256,
        [](V p) {
            return sdPolygon(p, {V{96, 170}, V{160, 170}, V{210, 254}, V{46, 254}});
        },
        [](V p, float) { return hex(0x9affb0, 0.35f * (1 - (p.y - 170) / 90)); });
    // Glass dome.
    paint(
        img, 0, 0, 256, 256,
        [](V p) {
            // The upper part of an ellipse, cut level at y = 128. The saucer's top edge lies above
            // that line across the dome's whole width, so the cut is hidden.
            return std::max(sdEllipse(p, V{128, 120}, V{56, 50}), p.y - 128);
        },
        [](V p, float d) {
            return -d < 3 ? hex(0x1a4a5a)
                          : withAlpha(mix(hex(0x7ae8ff), hex(0x2a8aaa), (p.y - 70) / 60), 0.85f);
        });
    paintFlat(
        img, 0, 0, 256, 256,
        [](V p) {
            return sdEllipse(p, V{108, 96}, V{12, 18});
        },
        hex(0xffffff, 0.6f));
    // Saucer.
    paint(
        img, 0, 0, 256, 256,
        [](V p) {
            return sdEllipse(p, V{128, 146}, V{122, 30});
        },
        [](V p, float d) {
            if (-d < 3) return hex(0x20242c);
            const Col c = mix(hex(0xe6eaf2), hex(0x6a7282), smooth(126, 170, p.y));
            return shade(c, 1 - 0.25f * std::abs(p.x - 128) / 122);
        });
    paintFlat(
        img, 0, 0, 256, 256,
        [](V p) {
            return std::abs(sdEllipse(p, V{128, 146}, V{100, 14})) - 1.5f;
        },
        hex(0x4a5262));
    paint(
        img, 0, 0, 256, 256,
        [](V p) {
            return sdEllipse(p, V{128, 172}, V{54, 10});
        },
        [](V, float d) { return -d < 2 ? hex(0x1a1e26) : hex(0x3a4250); });
    // Lights round the rim.
    const std::array<std::uint32_t, 3> lights = {0xffe04a, 0xff4a4a, 0x6aff8a};
    for (int i = 0; i < 7; ++i) {
        // Spreads seven lights over the front of the rim, from 0.12 to 0.88 of a half turn. The
        // first lands near (42, 154) and the middle one at (128, 162), lowest and so nearest the
        // viewer.
        const float a = kPi * (0.12f + 0.76f * i / 6.0f);
        const V l{128 - std::cos(a) * 92, 150 + std::sin(a) * 12};
        // Each halo gets an empty picture of its own, so that the blur touches neither the saucer
        // nor the other lights.
        Image g(256, 256);
        paintFlat(
            g, l.x - 10, l.y - 10, l.x + 10, l.y + 10, [&](V p) { return sdCircle(p, l, 8); },
            hex(lights[i % 3]));
        img.draw(blurred(g, 3), 0, 0);
        paintFlat(
            img, l.x - 8, l.y - 8, l.x + 8, l.y + 8, [&](V p) { return sdCircle(p, l, 5); },
            mix(hex(lights[i % 3]), hex(0xffffff), 0.4f));
    }
    return img;
}

// A sandstone slab with bevelled edges, neutral enough for every theme.
Image floorTile() {
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float u = (x + 0.5f) / 256, v = (y + 0.5f) / 256;
            const float n = fbm(u * 8, v * 8, 8, 8, 5, 121);
            Col c = mix(hex(0xa8845e), hex(0xd8b88c), n);
            float f1, f2;
            cellular(u, v, 5, 122, f1, f2);
            // Hairline cracks along the cell borders, drawn only where the stone's noise is below
            // 0.5. That breaks the net into separate pieces.
            if (f2 - f1 < 0.015f && n < 0.5f) c = shade(c, 0.75f);
            // The distance from the pixel's centre to the nearest edge of the tile, 0.5 in the
            // outermost row.
            const float e = std::min(std::min(x + 0.5f, 255.5f - x), std::min(y + 0.5f, 255.5f - y));
            if (e < 16) {
                // Lights the left and top bevels and leaves the right and bottom ones dark. The
                // comparisons of x and y split the corners along the diagonal: at x = 10, y = 250
                // the pixel belongs to the bottom bevel and is dark.
                const bool lit =
                    (x + 0.5f < 16 && x < y && x < 255 - y) || (y + 0.5f < 16 && y <= x && y < 255 - x);
                c = shade(c, lit ? 1.18f : 0.72f);
            }
            if (e < 3) c = hex(0x4a3422);
            img.blend(x, y, shade(c, 1 + 0.06f * grain(x, y, 123)));
        }
    return img;
}

}  // namespace

// Works in units where the size is 224 and multiplies the result by s, so that callers get a
// distance in pixels and can use it for outlines of a given width. The size must be above zero.
float sdHeart(V p, V c, float size) {
    const float s = size / 224.0f;
    const V q{(p.x - c.x) / s, (p.y - c.y) / s};
    float d = sdCircle(q, V{-50, -40}, 58);
    d = std::min(d, sdCircle(q, V{50, -40}, 58));
    // A triangle forms the point below the two lobes. smin fills the corner where they meet; a
    // plain minimum would leave a crease in the sides.
    d = smin(d, sdPolygon(q, {V{-104, -22}, V{104, -22}, V{0, 100}}), 14);
    return d * s;
}

float sdFlame(V p, V base, float height, float width, float wobble) {
    // A teardrop standing on base, tip height pixels above, bending with wobble.
    const float t = clamp01((base.y - p.y) / height);
    // The factor t keeps the foot still and lets the bend grow upwards. The sine turns negative
    // past t = 0.83, so the tip swings back: with height 56 and wobble 0.3 the shift is about 2
    // pixels at mid-height and -2.5 at the tip.
    const float bend = wobble * height * 0.25f * std::sin(t * kPi * 1.2f) * t;
    const V q{p.x - base.x - bend, p.y - base.y};
    // A segment whose radius shrinks from width to half a pixel. Its lower end sits 0.6 of the
    // width above base, so the bulb reaches about 0.4 of the width below it.
    const float d = sdSegment(q, V{0, -width * 0.6f}, V{0, -height}, width, 0.5f);
    return smin(d, sdCircle(q, V{0, -width * 0.6f}, width), width * 0.5f);
}

void paintCoin(Image& img, V c, float r) {
    // The measures below are given for a coin of radius 110 and scaled by this, so coins of any
    // size look alike.
    const float k = r / 110;
    paint(
        img, c.x - r - 4, c.y - r - 4, c.x + r + 4, c.y + r + 4, [&](V p) { return sdCircle(p, c, r); },
        [&](V p, float d) {
            // The tests go from the edge inwards and each relies on the ones before: outline to 4,
            // rim to 18, groove to 21, then the face. For r = 118 the limits are about 4.3, 19.3
            // and 22.5 pixels.
            if (-d < 4 * k) return hex(0x7a4c04);
            // Runs along the diagonal, 0 at the upper left, 0.5 at the centre and 1 at the lower
            // right, so that rim and face are lit from the same corner.
            const float t = clamp01((p.x - c.x + p.y - c.y) / (2.6f * r) + 0.5f);
            Col rim = mix(hex(0xffe98a), hex(0xc07a0a), t);
            if (-d < 18 * k) return rim;
            if (-d < 21 * k) return hex(0xa8680a);
            return mix(hex(0xffcf3a), hex(0xffe58a), 1 - t);
        });
    const auto star = starPoints(c, 52 * k, 22 * k, 5, 0);
    auto shifted = [&](V off) {
        std::vector<V> s = star;
        for (V& v : s) v = v + off;
        return s;
    };
    // The same star moved down and to the right. It must be painted before the real one, which
    // then covers all but a thin shadow.
    const auto shadowStar = shifted(V{3 * k, 4 * k});
    paintFlat(
        img, c.x - r, c.y - r, c.x + r, c.y + r, [&](V p) { return sdPolygon(p, shadowStar); },
        hex(0xb07008));
    paint(
        img, c.x - r, c.y - r, c.x + r, c.y + r, [&](V p) { return sdPolygon(p, star); },
        [&](V p, float) {
            return mix(hex(0xfff6c0), hex(0xffc830), clamp01((p.y - c.y + 50 * k) / (100 * k)));
        });
    paintFlat(
        img, c.x - r, c.y - r, c.x + r, c.y + r,
        [&](V p) {
            // A ring within the rim, from 6 k to 14 k deep, of which only the part beyond a
            // diagonal line is kept. That leaves a shine on the upper left.
            return std::max(std::abs(sdCircle(p, c, r - 10 * k)) - 4 * k, p.x - c.x + p.y - c.y + 0.6f * r);
        },
        hex(0xffffff, 0.6f));
}

void paintLantern(Image& img, V c, float s) {
    // Turns the lantern's own units into pixels, with c as the origin and s pixels to the unit.
    // Lengths and radii don't pass through it and must be multiplied by s themselves.
    auto P = [&](float x, float y) { return V{c.x + x * s, c.y + y * s}; };
    Image glow(img.w(), img.h());
    paintFlat(
        glow, 0, 0, img.w(), img.h(), [&](V p) { return sdCircle(p, P(0, 10), 70 * s); },
        hex(0x7ff0ff, 0.9f));
    // At least 2, so a small lantern still gets a soft glow. For s = 1.2 the radius is 19.
    img.draw(blurred(glow, std::max(2, static_cast<int>(16 * s))), 0, 0);
    // Glass with the light inside.
    paint(
        img, 0, 0, img.w(), img.h(),
        [&](V p) {
            return sdBox(p, P(0, 12), V{44 * s, 58 * s}, 14 * s);
        },
        [&](V p, float d) { return mix(hex(0x3ad0f0), hex(0xffffff), smooth(0, 36 * s, -d)); });
    paint(
        img, 0, 0, img.w(), img.h(), [&](V p) { return sdFlame(p, P(0, 40), 56 * s, 14 * s, 0.2f); },
        [&](V p, float d) { return mix(hex(0x40a0ff), hex(0xf0ffff), smooth(0, 8 * s, -d)); });
    // Frame: cap, base, bars and the ring.
    const Col metal = hex(0x6a4420), dark = hex(0x2a1808);
    // Painted last, so the side bars, 42 to 50 units out, cover the glass's edge at 44 and the
    // middle bar passes in front of the flame.
    auto frame = [&](V p) {
        float d = sdPolygon(p, {P(-56, -46), P(56, -46), P(30, -70), P(-30, -70)});
        d = std::min(d, sdBox(p, P(0, 76), V{56 * s, 9 * s}, 3 * s));
        d = std::min(d, sdBox(p, P(0, 90), V{38 * s, 6 * s}, 2 * s));
        for (float bx : {-46.0f, 0.0f, 46.0f}) d = std::min(d, sdBox(p, P(bx, 14), V{4 * s, 60 * s}));
        d = std::min(d, std::abs(sdCircle(p, P(0, -86), 16 * s)) - 4 * s);
        return d;
    };
    paint(img, 0, 0, img.w(), img.h(), frame,
          [&](V, float d) { return -d < 2 * s ? dark : rounded(metal, hex(0xc8904a), d, 6 * s); });
}

void paintCrown(Image& img, V c, float w) {
    // w is the crown's width from corner to corner, 200 units. The balls on the outer points stick
    // out another 12 units on each side.
    const float s = w / 200;
    auto P = [&](float x, float y) { return V{c.x + x * s, c.y + y * s}; };
    const std::vector<V> crown = {P(-100, 60), P(100, 60), P(100, -40), P(50, 10),
                                  P(0, -60),   P(-50, 10), P(-100, -40)};
    paint(
        img, 0, 0, img.w(), img.h(), [&](V p) { return sdPolygon(p, crown); },
        [&](V p, float d) {
            if (-d < 5 * s) return hex(0x7a4a04);
            return mix(hex(0xfff09a), hex(0xe0a010), clamp01((p.y - c.y + 60 * s) / (120 * s)));
        });
    paintFlat(
        img, 0, 0, img.w(), img.h(),
        [&](V p) {
            return sdBox(p, P(0, 44), V{100 * s, 9 * s});
        },
        hex(0xc07a08));
    for (float x : {-100.0f, 0.0f, 100.0f}) {
        // The middle point is taller than the outer two. These heights repeat those in the outline
        // above and must change with it.
        const float y = x == 0 ? -60 : -40;
        paintFlat(
            img, 0, 0, img.w(), img.h(), [&](V p) { return sdCircle(p, P(x, y), 12 * s); }, hex(0xfff4b0));
    }
    const std::array<std::uint32_t, 3> gems = {0xe0203a, 0x2060e0, 0x20c060};
    for (int i = 0; i < 3; ++i)
        paintFlat(
            img, 0, 0, img.w(), img.h(), [&](V p) { return sdCircle(p, P(-55 + 55 * i, 24), 11 * s); },
            hex(gems[i]));
}

// A theme's backdrop with twice its height of sky above it: its top row's colour, averaged across
// so the seam stays clean, deepening upwards. The backdrop then reaches the top of the tallest
// view (a portrait window's) and the far sky never shows over a day theme.
Image withSkyAbove(const Image& scene) {
    // A scene of 256 rows gets 512 above it, so the picture comes out 768 high.
    const int sky = scene.h() * 2;
    Image img(scene.w(), scene.h() + sky);
    Col top{0, 0, 0, 1};
    for (int x = 0; x < scene.w(); ++x) {
        const Col c = scene.get(x, 0);
        // Dividing each pixel by the width before adding gives the mean directly. One colour for
        // the whole row also keeps the added sky free of vertical streaks.
        top.r += c.r / float(scene.w());
        top.g += c.g / float(scene.w());
        top.b += c.b / float(scene.w());
    }
    for (int y = 0; y < sky; ++y) {
        // Used to darken the mean colour: the factor is 0.6 in the top row and rises to almost 1
        // at the seam.
        const float up = 1.0f - float(y) / float(sky);  // 1 at the very top
        // The last rows above the seam blend into the scene's own top row.
        const float seam = smooth(float(sky) - 24, float(sky), float(y));
        // Over the last 24 rows the plain colour gives way, column by column, to the scene's own
        // top row. Stars or other differences there would otherwise end in a hard line.
        for (int x = 0; x < img.w(); ++x)
            img.blend(x, y, mix(shade(top, 1.0f - 0.4f * up), scene.get(x, 0), seam));
    }
    img.draw(scene, 0, sky);
    return img;
}

// The last argument is true for the cut-out shapes on an empty square and false for pictures that
// fill their whole rectangle, such as the backdrops, the grounds and the sides of the barrel and
// trunk.
void paintWorld(Sink& sink) {
    sink.image("dunebackground.png", withSkyAbove(duneBackground(false)), false);
    sink.image("duneground.png", sandGround(false), false);
    sink.image("dunebackgroundnight.png", withSkyAbove(duneBackground(true)), false);
    sink.image("dunegroundnight.png", sandGround(true), false);
    sink.image("waterbackground.png", withSkyAbove(waterBackground()), false);
    sink.image("waterground.png", waterGround(), false);
    sink.image("darkbackground.png", withSkyAbove(darkBackground()), false);
    sink.image("darkground.png", darkGround(), false);
    // The index is both the number in the file name and the kind of sky, so 3 takes the last
    // branch of sky and gives the day.
    for (int i = 1; i <= 3; ++i) sink.image("SkyTexture" + std::to_string(i) + ".png", sky(i), false);

    Image coin = sprite();
    paintCoin(coin, V{128, 128}, 118);
    sink.image("coin.png", coin, true);
    sink.image("badcoin.png", badCoin(), true);
    sink.image("diamond.png", diamond(), true);
    sink.image("heart.png", heartSprite(), true);
    sink.image("lamp.png", lampSprite(), true);
    Image lantern = sprite();
    paintLantern(lantern, V{128, 136}, 1.2f);
    sink.image("wavelamp.png", lantern, true);
    sink.image("pumpkin.png", pumpkin(), true);
    // What the runner must jump or smash carries a dark and a light rim, so that it stands out
    // on the day's sand and the night's purple alike.
    Image barrelSide = barrel();
    // Changes the picture in place, so it must run before the picture is handed to the sink.
    framed(barrelSide, rimInner, rimDark, rimOuter, rimLight);
    sink.image("barrel.png", barrelSide, false);
    sink.image("barreltop.png", barrelTop(), true);
    Image trunkSide = trunk();
    framed(trunkSide, rimInner, rimDark, rimOuter, rimLight);
    sink.image("trunk.png", trunkSide, false);
    sink.image("trunkend.png", trunkEnd(), true);
    // The second width here is 12, where framed is given 7, so the two calls can't share their
    // numbers. A change to rimInner moves both widths here.
    sink.image("cactus.png", outlined(cactus(), rimInner, rimDark, rimOuter + rimInner, rimLight), true);
    sink.image("throwingstar.png", outlined(throwingStar(), rimInner, rimDark, rimOuter + rimInner, rimLight),
               true);
    sink.image("ghost.png", outlined(ghost(), rimInner, rimDark, rimOuter + rimInner, rimLight, 0.3f), true);
    sink.image("ufo.png", ufo(), true);
    sink.image("floor.png", floorTile(), false);
}

}  // namespace hoofbeat::assetgen
