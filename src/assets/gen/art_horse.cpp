// The runner: a galloping horse seen from the side, facing right, on a transparent 256 x 192
// frame. One pose per frame of the gallop cycle; five looks (normal, crown, ghost, dark, fire).

#include <array>

#include "art.hpp"

namespace hoofbeat::assetgen {

namespace {

constexpr float kTau = 2 * kPi;
constexpr float kDeg = kPi / 180;

// Leg keyframes over one stride: phase, upper angle, lower angle relative to the upper (degrees,
// from straight down, positive towards the head). Negative relative angles fold the lower leg
// backwards, as a horse's knee and hock do.
struct Key {
    float phase, upper, lower;
};
constexpr std::array<Key, 6> kHind = {
    {{0.00f, 24, 6}, {0.20f, 0, -4}, {0.38f, -34, -8}, {0.56f, -30, -62}, {0.76f, 8, -70}, {0.90f, 30, -24}}};
constexpr std::array<Key, 6> kFore = {{{0.00f, 30, 2},
                                       {0.20f, 4, 0},
                                       {0.38f, -26, -6},
                                       {0.56f, -14, -86},
                                       {0.76f, 40, -112},
                                       {0.90f, 52, -36}}};

template <size_t N>
void legAngles(const std::array<Key, N>& keys, float phase, float& upper, float& lower) {
    phase -= std::floor(phase);
    for (size_t i = 0; i < N; ++i) {
        const Key& a = keys[i];
        const Key& b = keys[(i + 1) % N];
        const float end = (i + 1 < N) ? b.phase : 1.0f;
        if (phase >= a.phase && phase < end) {
            float t = (phase - a.phase) / (end - a.phase);
            t = t * t * (3 - 2 * t);
            upper = mixf(a.upper, b.upper, t);
            lower = mixf(a.lower, b.lower, t);
            return;
        }
    }
    upper = keys[0].upper, lower = keys[0].lower;
}

struct Leg {
    V top, knee, foot;
};

struct Pose {
    float bob = 0, nod = 0;
    Leg nearHind, farHind, nearFore, farFore;
    float tailSway = 0, maneSway = 0;
};

Leg makeLeg(V pivot, float upperLen, float lowerLen, float upperDeg, float lowerRelDeg) {
    const float a1 = upperDeg * kDeg, a2 = (upperDeg + lowerRelDeg) * kDeg;
    const V knee = pivot + V{std::sin(a1), std::cos(a1)} * upperLen;
    const V foot = knee + V{std::sin(a2), std::cos(a2)} * lowerLen;
    return {pivot, knee, foot};
}

Pose pose(float t) {
    Pose p;
    p.bob = -4 * std::sin(kTau * t + 0.6f);
    p.nod = 4 * std::sin(kTau * t + 1.8f);
    p.tailSway = std::sin(kTau * t);
    p.maneSway = std::sin(kTau * t + 1.0f);
    const V hip{84, 98 + p.bob}, shoulder{150, 104 + p.bob};
    auto hind = [&](float off, V pivot) {
        float u, l;
        legAngles(kHind, t - off, u, l);
        return makeLeg(pivot, 38, 40, u - 8, l);
    };
    auto fore = [&](float off, V pivot) {
        float u, l;
        legAngles(kFore, t - off, u, l);
        return makeLeg(pivot, 34, 40, u, l);
    };
    p.nearHind = hind(0.0f, hip);
    p.farHind = hind(0.08f, hip + V{-5, -2});
    p.nearFore = fore(0.42f, shoulder);
    p.farFore = fore(0.50f, shoulder + V{-6, -2});
    return p;
}

float sdLeg(V p, const Leg& l, bool hind) {
    float d = sdSegment(p, l.top, l.knee, hind ? 17.0f : 13.0f, 7.0f);
    d = smin(d, sdSegment(p, l.knee, l.foot, 6.0f, 4.5f), 3);
    return d;
}
float sdHoof(V p, const Leg& l) {
    const V dir = l.foot - l.knee;
    const float n = len(dir);
    const V u = n > 0 ? dir * (1 / n) : V{0, 1};
    return sdSegment(p, l.foot - u * 3, l.foot + u * 4, 6.5f, 6.0f);
}

// Head and neck move together by the nod (a small rotation round the withers).
V neckPoint(V base, const Pose& ps) {
    const V pivot{150, 76 + ps.bob};
    return pivot + rot(base + V{0, ps.bob} - pivot, ps.nod * kDeg);
}

float sdBody(V p, const Pose& ps) {
    const float b = ps.bob;
    float d = sdSegment(p, V{84, 86 + b}, V{148, 88 + b}, 30, 29);
    d = smin(d, sdCircle(p, V{74, 82 + b}, 29), 10);   // hindquarters
    d = smin(d, sdCircle(p, V{156, 88 + b}, 26), 10);  // chest
    const V withers = neckPoint(V{152, 70}, ps), poll = neckPoint(V{192, 34}, ps);
    const V jaw = neckPoint(V{196, 50}, ps), muzzle = neckPoint(V{226, 66}, ps);
    d = smin(d, sdSegment(p, withers, poll, 24, 12), 8);  // neck
    d = smin(d, sdSegment(p, poll, muzzle, 12, 9), 5);    // head
    d = smin(d, sdCircle(p, jaw, 14), 5);
    const V ear = neckPoint(V{186, 14}, ps);
    d = std::min(d, sdSegment(p, neckPoint(V{188, 30}, ps), ear, 5, 1.5f));
    return d;
}

float sdTail(V p, const Pose& ps, float spread) {
    V a{54, 74 + ps.bob};
    V dir = rot(V{-1, -0.35f}, ps.tailSway * 0.15f + spread);
    float d = 1e9f;
    for (int i = 0; i < 5; ++i) {
        const float l = 13;
        const V b = a + dir * l;
        d = std::min(d, sdSegment(p, a, b, 9 - i * 1.5f, 8 - i * 1.5f));
        a = b;
        dir = rot(dir, -0.32f + 0.1f * ps.tailSway * (i % 2 ? 1 : -1));
    }
    return d;
}

float sdMane(V p, const Pose& ps) {
    float d = 1e9f;
    for (int i = 0; i < 6; ++i) {
        const float t = i / 5.0f;
        const V root = neckPoint(lerp(V{188, 30}, V{152, 62}, t), ps);
        const V tip = root + rot(V{-18, -4}, 0.3f + 0.15f * ps.maneSway * (i % 2 ? 1 : -1));
        d = std::min(d, sdSegment(p, root, tip, 7, 1.5f));
    }
    d = std::min(d, sdSegment(p, neckPoint(V{188, 26}, ps), neckPoint(V{200, 24}, ps), 5, 2));  // forelock
    return d;
}

enum class Look { Normal, Crown, Ghost, Dark, Fire };

struct Palette {
    Col edge, core, far, mane, hoof, outline, eye;
    float alpha = 1;
};

Palette palette(Look look) {
    switch (look) {
        case Look::Crown:
            return {hex(0xc08a10), hex(0xffe070), hex(0xa87408), hex(0xffb020),
                    hex(0x6a4a10), hex(0x6a4204), hex(0x3a2000), 1};
        case Look::Ghost:
            return {hex(0x9fc0e8), hex(0xf4faff), hex(0x8aa8d0), hex(0xffffff),
                    hex(0x8aa8d0), hex(0x6a8ab8), hex(0x2a3a6a), 0.72f};
        case Look::Dark:
            return {hex(0x0a0510), hex(0x2a1a38), hex(0x06030a), hex(0x1a3a20),
                    hex(0x050308), hex(0x39ff6a), hex(0x6dff8a), 1};
        case Look::Fire:
            return {hex(0x3a0a04), hex(0x8a2a0c), hex(0x2a0804), hex(0xff8a1a),
                    hex(0x1a0804), hex(0xff6a10), hex(0xffe04a), 1};
        case Look::Normal:
        default:
            return {hex(0x3a1c0a), hex(0x8a4e26), hex(0x2a1408), hex(0x1a0e08),
                    hex(0x1c1c20), hex(0x160a04), hex(0x0a0604), 1};
    }
}

// Paints a shape given in the frame's own units (256 x 192) onto an image `scale` times as large:
// the shape and colour functions see points and distances in frame units, so the art is the same
// at any size and only the antialiasing follows the pixels.
template <class D, class C>
void paintScaled(Image& img, float scale, float x0, float y0, float x1, float y1, D&& d, C&& colour) {
    const float inv = 1 / scale;
    paint(
        img, x0 * scale, y0 * scale, x1 * scale, y1 * scale, [&](V p) { return d(p * inv) * scale; },
        [&](V p, float dist) { return colour(p * inv, dist * inv); });
}
template <class D>
void paintFlatScaled(Image& img, float scale, float x0, float y0, float x1, float y1, D&& d, Col c) {
    paintScaled(img, scale, x0, y0, x1, y1, d, [c](V, float) { return c; });
}
int radius(int r, float scale) { return std::max(1, static_cast<int>(std::lround(r * scale))); }

void paintFlames(Image& img, float scale, const std::vector<std::array<float, 4>>& flames, float t) {
    // Each flame: base x, base y, height, width; the tongues flicker with the frame.
    for (size_t i = 0; i < flames.size(); ++i) {
        const auto& f = flames[i];
        const float flick = 0.8f + 0.35f * std::sin(kTau * t * 2 + i * 1.7f);
        const float h = f[2] * flick, w = f[3];
        const float wob = std::sin(kTau * t + i);
        paintScaled(
            img, scale, f[0] - 2 * h, f[1] - 2 * h, f[0] + 2 * h, f[1] + 2 * h,
            [&](V p) {
                return sdFlame(rot(p - V{f[0], f[1]}, 0.7f) + V{f[0], f[1]}, V{f[0], f[1]}, h, w, wob);
            },
            [&](V p, float d) { return mix(hex(0xe02a04, 0.9f), hex(0xfff27a), smooth(0, w * 0.9f, -d)); });
    }
}

// At a scale other than 1 the crown look's crown and twinkles stay at frame size: only the normal
// look is drawn larger or smaller (for the launcher icon).
Image horse(Look look, float t, float scale) {
    const Pose ps = pose(t);
    const Palette pal = palette(look);
    // The glow goes on the frame; the horse is painted opaque on its own layer and laid over it
    // with the look's opacity, so that a see-through horse shows no overlaps of its parts.
    const int w = static_cast<int>(std::lround(256 * scale)), h = static_cast<int>(std::lround(192 * scale));
    Image frame(w, h);
    Image img(w, h);
    auto legsFar = [&](V p) { return std::min(sdLeg(p, ps.farHind, true), sdLeg(p, ps.farFore, false)); };
    auto legsNear = [&](V p) { return std::min(sdLeg(p, ps.nearHind, true), sdLeg(p, ps.nearFore, false)); };
    auto whole = [&](V p) {
        float d = std::min(sdBody(p, ps), std::min(legsFar(p), legsNear(p)));
        d = std::min(d, std::min(sdTail(p, ps, 0), sdMane(p, ps)));
        d = std::min(d, std::min(std::min(sdHoof(p, ps.nearHind), sdHoof(p, ps.nearFore)),
                                 std::min(sdHoof(p, ps.farHind), sdHoof(p, ps.farFore))));
        return d;
    };

    // Glows behind the silhouette.
    if (look != Look::Normal) {
        Image halo(w, h);
        const Col gc = look == Look::Crown   ? hex(0xffe070, 0.8f)
                       : look == Look::Ghost ? hex(0xbfe4ff, 0.8f)
                       : look == Look::Dark  ? hex(0x39ff6a, 0.9f)
                                             : hex(0xff6a10, 0.9f);
        paintFlatScaled(
            halo, scale, 0, 0, 256, 192, [&](V p) { return whole(p) - 3; }, gc);
        frame.draw(blurred(halo, radius(look == Look::Dark ? 4 : 5, scale)), 0, 0);
    }
    if (look == Look::Fire) {
        // A trail of fire behind the runner.
        paintFlames(img, scale, {{40, 86, 34, 12}, {30, 100, 26, 9}, {60, 118, 22, 8}, {48, 70, 30, 10}}, t);
    }

    const float a = 1;
    auto bodyCol = [&](V p, float d, Col edge, Col core) {
        if (-d < 1.6f) return withAlpha(pal.outline, a);
        Col c = mix(edge, core, smooth(0, 16, -d));
        c = shade(c, 1.1f - 0.3f * clamp01((p.y - 40) / 140));  // light from above
        return withAlpha(c, a);
    };
    // Far legs, darker, then the tail, body, near legs, mane.
    paintScaled(img, scale, 0, 0, 256, 192, legsFar,
                [&](V p, float d) { return bodyCol(p, d, shade(pal.far, 0.8f), pal.far); });
    for (const Leg* l : {&ps.farHind, &ps.farFore})
        paintScaled(
            img, scale, 0, 0, 256, 192, [&](V p) { return sdHoof(p, *l); },
            [&](V, float) { return withAlpha(shade(pal.hoof, 0.8f), a); });
    if (look != Look::Fire) {
        for (float spread : {0.12f, 0.0f, -0.1f})
            paintScaled(
                img, scale, 0, 0, 256, 192, [&](V p) { return sdTail(p, ps, spread); },
                [&](V p, float d) { return bodyCol(p, d, shade(pal.mane, 0.7f), pal.mane); });
    }
    // The body and the near legs as one shape, so that the legs grow out of it without a seam.
    paintScaled(
        img, scale, 0, 0, 256, 192, [&](V p) { return smin(sdBody(p, ps), legsNear(p), 5); },
        [&](V p, float d) { return bodyCol(p, d, pal.edge, pal.core); });
    for (const Leg* l : {&ps.nearHind, &ps.nearFore})
        paintScaled(
            img, scale, 0, 0, 256, 192, [&](V p) { return sdHoof(p, *l); },
            [&](V, float) { return withAlpha(pal.hoof, a); });
    if (look != Look::Fire) {
        paintScaled(
            img, scale, 0, 0, 256, 192, [&](V p) { return sdMane(p, ps); },
            [&](V p, float d) { return bodyCol(p, d, shade(pal.mane, 0.7f), pal.mane); });
    }
    // Eye and nostril.
    const V eye = neckPoint(V{198, 40}, ps), nostril = neckPoint(V{222, 60}, ps);
    paintFlatScaled(
        img, scale, eye.x - 6, eye.y - 6, eye.x + 6, eye.y + 6,
        [&](V p) {
            return sdEllipse(p, eye, V{3.6f, 3.0f});
        },
        pal.eye);
    if (look == Look::Normal || look == Look::Crown)
        paintFlatScaled(
            img, scale, eye.x - 3, eye.y - 3, eye.x + 3, eye.y + 3,
            [&](V p) {
                return sdCircle(p, eye + V{1, -1}, 1.1f);
            },
            hex(0xffffff));
    paintFlatScaled(
        img, scale, nostril.x - 4, nostril.y - 4, nostril.x + 4, nostril.y + 4,
        [&](V p) { return sdCircle(p, nostril, 2.0f); }, withAlpha(shade(pal.edge, 0.6f), a));

    if (look == Look::Crown) {
        paintCrown(img, neckPoint(V{194, 14}, ps), 30);
        // Twinkles round the body, a new set each frame.
        Rng rng(200 + static_cast<int>(t * 60));
        for (int i = 0; i < 6; ++i) {
            const V s{rng.uniform(30, 230), rng.uniform(20, 150)};
            const auto pts = starPoints(s, rng.uniform(6, 11), 1.6f, 4, 0);
            paintFlatScaled(
                img, scale, s.x - 12, s.y - 12, s.x + 12, s.y + 12, [&](V p) { return sdPolygon(p, pts); },
                hex(0xfffbe0));
        }
    }
    if (look == Look::Dark) {
        Image g(w, h);
        paintFlatScaled(
            g, scale, eye.x - 10, eye.y - 10, eye.x + 10, eye.y + 10,
            [&](V p) { return sdCircle(p, eye, 5); }, hex(0x6dff8a));
        img.draw(blurred(g, radius(3, scale)), 0, 0);
    }
    if (look == Look::Fire) {
        // Mane and tail of fire.
        std::vector<std::array<float, 4>> flames;
        for (int i = 0; i < 6; ++i) {
            const V r = neckPoint(lerp(V{190, 28}, V{150, 64}, i / 5.0f), ps);
            flames.push_back({r.x, r.y + 6, 32.0f - 2 * i, 8});
        }
        V a0{52, 76 + ps.bob};
        for (int i = 0; i < 4; ++i) flames.push_back({a0.x - i * 10, a0.y + i * 6, 30.0f - 3 * i, 9.0f - i});
        paintFlames(img, scale, flames, t);
        for (const Leg* l : {&ps.nearHind, &ps.nearFore, &ps.farHind, &ps.farFore})
            paintFlames(img, scale, {{l->foot.x - 2, l->foot.y + 2, 14, 5}}, t + 0.3f);
    }
    img.fade(pal.alpha);
    frame.draw(img, 0, 0);
    return frame;
}

}  // namespace

Image runnerFrame(float scale, float t) { return horse(Look::Normal, t, scale); }

void paintHorses(Sink& sink) {
    struct Seq {
        int folder, frames;
        Look look;
    };
    const std::array<Seq, 5> seqs = {{{1, 6, Look::Normal},
                                      {2, 6, Look::Crown},
                                      {3, 4, Look::Ghost},
                                      {4, 4, Look::Dark},
                                      {5, 3, Look::Fire}}};
    for (const Seq& s : seqs)
        for (int f = 0; f < s.frames; ++f) {
            char name[48];
            std::snprintf(name, sizeof name, "Sequence%d/horse%05d.png", s.folder, f);
            // A thin dark and light rim: the runner stands out on every theme's ground and sky,
            // the see-through ghost look on the water too.
            sink.image(name,
                       outlined(horse(s.look, static_cast<float>(f) / s.frames, 1), 3, hex(0x120a18, 0.9f), 6,
                                hex(0xfff6e0, 0.85f), 0.3f),
                       true);
        }
}

}  // namespace hoofbeat::assetgen
