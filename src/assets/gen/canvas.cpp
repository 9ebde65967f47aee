/*
 * Draws pictures on the CPU and writes them as PNG. An Image holds premultiplied RGBA floats,
 * while the Col values passed in and read back are straight, so the pixel methods convert on the
 * way in and out. Distance functions, hashes and noise supply shapes and texture as plain numbers
 * that a caller turns into coverage for blending. Whole-image steps (outline, frame, blur, resize)
 * work directly on the premultiplied pixels. Text goes through stb_truetype and lands in an Image
 * by the same blend; a Font must have loaded successfully before it measures or draws.
 */
#include "canvas.hpp"

#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>

#include <fstream>
#include <iterator>

namespace hoofbeat::assetgen {

// Takes 0xRRGGBB and a separate alpha: 0xFF8000 gives red 1, green 128/255 (about 0.5) and blue 0.
Col hex(std::uint32_t rgb, float a) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}
Col mix(Col a, Col b, float t) {
    return {mixf(a.r, b.r, t), mixf(a.g, b.g, t), mixf(a.b, b.b, t), mixf(a.a, b.a, t)};
}
// A factor above 1 lightens and one below 1 darkens; the clamp keeps channels in range and alpha
// is left alone.
Col shade(Col c, float f) { return {clamp01(c.r * f), clamp01(c.g * f), clamp01(c.b * f), c.a}; }
Col withAlpha(Col c, float a) { return {c.r, c.g, c.b, a}; }

// Starts fully transparent. The cast comes first so the product is computed in size_t rather than
// int.
Image::Image(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, 0.0f) {}

Col Image::get(int x, int y) const {
    const float* p = at(x, y);
    // Nothing can be divided out of a transparent pixel, so it reads back as transparent black.
    if (p[3] <= 0) return {0, 0, 0, 0};
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

void Image::fill(Col c) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            float* p = at(x, y);
            p[0] = c.r * c.a, p[1] = c.g * c.a, p[2] = c.b * c.a, p[3] = c.a;
        }
}

// Source-over with a straight colour: cover scales its alpha, then both parts are summed
// premultiplied. White at cover 0.5 over opaque black gives 0.5 grey with alpha still 1. Positions
// off the image are ignored, so shapes may overhang the edges.
void Image::blend(int x, int y, Col c, float cover) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    const float a = clamp01(c.a * cover);
    float* p = at(x, y);
    p[0] = c.r * a + p[0] * (1 - a);
    p[1] = c.g * a + p[1] * (1 - a);
    p[2] = c.b * a + p[2] * (1 - a);
    p[3] = a + p[3] * (1 - a);
}

// Adds instead of covering, so what lies beneath is never darkened. Alpha rises as well, which
// lets a glow show on a transparent background.
void Image::addLight(int x, int y, Col c, float amount) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || amount <= 0) return;
    float* p = at(x, y);
    const float a = c.a * amount;
    p[0] = std::min(1.0f, p[0] + c.r * a);
    p[1] = std::min(1.0f, p[1] + c.g * a);
    p[2] = std::min(1.0f, p[2] + c.b * a);
    p[3] = std::min(1.0f, p[3] + a);
    // Keep the premultiplied invariant (colour never above alpha).
    p[0] = std::min(p[0], p[3]), p[1] = std::min(p[1], p[3]), p[2] = std::min(p[2], p[3]);
}

void Image::draw(const Image& src, int ox, int oy) {
    for (int y = 0; y < src.h(); ++y)
        for (int x = 0; x < src.w(); ++x) {
            const int tx = x + ox, ty = y + oy;
            if (tx < 0 || ty < 0 || tx >= w_ || ty >= h_) continue;
            const float* s = src.at(x, y);
            float* d = at(tx, ty);
            // Source pixels are already premultiplied, so they are added as they are and only the
            // destination is scaled.
            const float k = 1 - s[3];
            for (int i = 0; i < 4; ++i) d[i] = s[i] + d[i] * k;
        }
}

float sdCircle(V p, V c, float r) { return len(p - c) - r; }

// Approximate distance, negative inside. With radii 4 and 2, a point 6 to the right of the centre
// has k = 1.5 and local = 4, giving 2, which is exact on an axis; off the axes it is an estimate.
float sdEllipse(V p, V c, V r) {
    const V q{(p.x - c.x) / r.x, (p.y - c.y) / r.y};
    const float k = len(q);
    // The centre has no direction to normalise, so the shorter radius is used as its depth.
    if (k == 0) return -std::min(r.x, r.y);
    // Scale the normalised distance by the local radius along the direction of p.
    const V dir{q.x / k, q.y / k};
    const float local = len(V{dir.x * r.x, dir.y * r.y});
    return (k - 1) * local;
}

// A capsule whose radius runs from ra at a to rb at b. The clamp on t gives the round ends, and a
// segment of no length becomes a circle of radius ra.
float sdSegment(V p, V a, V b, float ra, float rb) {
    const V pa = p - a, ba = b - a;
    const float l2 = dot(ba, ba);
    const float t = l2 > 0 ? clamp01(dot(pa, ba) / l2) : 0;
    return len(pa - ba * t) - mixf(ra, rb, t);
}

// The rounding stays within half: the box is shrunk by round and grown back. With half.x = 10 and
// round = 3, a point 12 from the centre along x gives d.x = 5, and 5 - 3 = 2 outside.
float sdBox(V p, V c, V half, float round) {
    const V d{std::abs(p.x - c.x) - half.x + round, std::abs(p.y - c.y) - half.y + round};
    const V o{std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
    return len(o) + std::min(std::max(d.x, d.y), 0.0f) - round;
}

// Negative inside, in either winding order. Needs at least one vertex, and neighbouring vertices
// must differ because the edge length is a divisor. Distances stay squared until the final root.
float sdPolygon(V p, const std::vector<V>& v) {
    float d = dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const V e = v[j] - v[i], w = p - v[i];
        const V b = w - e * clamp01(dot(w, e) / dot(e, e));
        d = std::min(d, dot(b, b));
        // Flips the sign for each edge that crosses the point's horizontal line on one side of it;
        // an odd number of flips means inside. The half-open comparison keeps a shared vertex from
        // counting twice.
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// Alternates outer and inner corners clockwise on screen, with y pointing down. Angle 0 puts the
// first tip straight up; 5 points give 10 corners, 36 degrees apart.
std::vector<V> starPoints(V c, float rOuter, float rInner, int points, float angle) {
    std::vector<V> out;
    for (int i = 0; i < points * 2; ++i) {
        const float a = angle + kPi * i / points;
        const float r = (i % 2 == 0) ? rOuter : rInner;
        out.push_back({c.x + std::sin(a) * r, c.y - std::cos(a) * r});
    }
    return out;
}

// A minimum with a rounded join. Where a equals b the result is k/4 below both; once they differ
// by k or more it is the plain minimum. k must not be zero.
float smin(float a, float b, float k) {
    const float h = clamp01(0.5f + 0.5f * (b - a) / k);
    return mixf(b, a, h) - k * h * (1 - h);
}

// Depends only on its arguments, so the same cell and seed give the same value on every run.
// Unsigned arithmetic makes the overflow and negative coordinates well defined.
std::uint32_t hash3(int x, int y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B9u ^ static_cast<std::uint32_t>(x) * 0x85EBCA6Bu ^
                      static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}
// Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and below 1.
float hashf(int x, int y, std::uint32_t seed) { return (hash3(x, y, seed) >> 8) / 16777216.0f; }

// The SplitMix64 generator: the state moves by a fixed step and the output is a scrambled copy, so
// a zero seed works too.
std::uint64_t Rng::next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
float Rng::uniform(float a, float b) { return a + (b - a) * ((next() >> 40) / 16777216.0f); }
// Gives 0 to n - 1; n must be positive.
int Rng::below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

namespace {
// The second modulo is for negative values: -1 with period 8 gives 7. A period of 0 or less
// switches wrapping off.
int wrapi(int v, int period) { return period > 0 ? ((v % period) + period) % period : v; }
}  // namespace

float vnoise(float x, float y, int px, int py, std::uint32_t seed) {
    // floor rather than a bare cast, which would round -0.5 towards 0 and put the point in the
    // wrong cell.
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    // Smoothed weights flatten the slope at lattice points, hiding the grid lines that linear
    // blending would show.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    const int xa = wrapi(x0, px), xb = wrapi(x0 + 1, px), ya = wrapi(y0, py), yb = wrapi(y0 + 1, py);
    const float a = hashf(xa, ya, seed), b = hashf(xb, ya, seed);
    const float c = hashf(xa, yb, seed), d = hashf(xb, yb, seed);
    return mixf(mixf(a, b, fx), mixf(c, d, fx), fy);
}

// Sums octaves of halving strength and doubling frequency, then divides by the total weight to
// stay within 0 to 1; three octaves weigh 0.5 + 0.25 + 0.125 = 0.875. Needs at least one octave.
float fbm(float x, float y, int px, int py, int octaves, std::uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * vnoise(x, y, px, py, seed + i * 101);
        norm += amp;
        // Periods double together with the coordinates, so every octave still repeats over the
        // same span.
        x *= 2, y *= 2, px *= 2, py *= 2, amp *= 0.5f;
    }
    return sum / norm;
}

// Returns the distances, in cell units, to the nearest and second nearest feature points among the
// 3 by 3 cells around the position. The pattern repeats when u or v grows by 1.
void cellular(float u, float v, int cells, std::uint32_t seed, float& f1, float& f2) {
    const float x = u * cells, y = v * cells;
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    f1 = f2 = 1e9f;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            const int gx = cx + i, gy = cy + j;
            // The hash uses the wrapped cell but the distance below uses the unwrapped one, so a
            // point across the seam matches its twin and still lies at the right distance.
            const int hx = wrapi(gx, cells), hy = wrapi(gy, cells);
            const float ox = 0.15f + 0.7f * hashf(hx, hy, seed), oy = 0.15f + 0.7f * hashf(hx, hy, seed + 7);
            const float d = len(V{gx + ox - x, gy + oy - y});
            if (d < f1) {
                f2 = f1, f1 = d;
            } else if (d < f2) {
                f2 = d;
            }
        }
}

// Both widths are measured in pixels from the shape's edge, so outer must exceed inner to be seen.
// The result keeps the source's size, so the picture needs a margin for the outline to fit.
Image outlined(const Image& src, float inner, Col innerColour, float outer, Col outerColour, float solid) {
    const int w = src.w(), h = src.h();
    // Chamfer distance (3 along an edge, 4 across a corner) to the nearest solid pixel.
    constexpr int far = 1 << 28;
    std::vector<int> d(static_cast<std::size_t>(w) * h, far);
    const auto at = [&](int x, int y) -> int& { return d[static_cast<std::size_t>(y) * w + x]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (src.at(x, y)[3] >= solid) at(x, y) = 0;
    // Two sweeps suffice: this one carries distances from the left and above, the next from the
    // right and below. Each reads neighbours it has already updated, so the loop directions
    // matter.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int& v = at(x, y);
            if (x > 0) v = std::min(v, at(x - 1, y) + 3);
            if (y > 0) {
                v = std::min(v, at(x, y - 1) + 3);
                if (x > 0) v = std::min(v, at(x - 1, y - 1) + 4);
                if (x + 1 < w) v = std::min(v, at(x + 1, y - 1) + 4);
            }
        }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x) {
            int& v = at(x, y);
            if (x + 1 < w) v = std::min(v, at(x + 1, y) + 3);
            if (y + 1 < h) {
                v = std::min(v, at(x, y + 1) + 3);
                if (x + 1 < w) v = std::min(v, at(x + 1, y + 1) + 4);
                if (x > 0) v = std::min(v, at(x - 1, y + 1) + 4);
            }
        }
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dist = static_cast<float>(at(x, y)) / 3.0f;
            // Only outside the shape: a see-through part of the picture keeps its own look.
            if (dist <= 0) continue;
            // The half pixel softens the rim: with outer = 4, distance 3 is fully covered and
            // distance 4 half covered. The inner colour follows so that it lies on top. Without
            // any solid pixel, distances stay huge and nothing is painted.
            out.blend(x, y, outerColour, clamp01(outer + 0.5f - dist));
            out.blend(x, y, innerColour, clamp01(inner + 0.5f - dist));
        }
    // The source goes on last, so its soft edge pixels blend over the outline.
    out.draw(src, 0, 0);
    return out;
}

// Paints inwards over the picture, outer band at the border and inner band next to it. With outer
// = 2.5, pixels 0 and 1 from the border are covered and pixel 2 is half covered.
void framed(Image& img, float inner, Col innerColour, float outer, Col outerColour) {
    const int w = img.w(), h = img.h();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float edge = static_cast<float>(std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y)));
            if (edge < outer)
                img.blend(x, y, outerColour, clamp01(outer - edge));
            else if (edge < outer + inner)
                img.blend(x, y, innerColour, clamp01(outer + inner - edge));
        }
}

// Three box blurs in a row come close to a Gaussian. Averaging premultiplied values keeps the
// hidden colour of transparent pixels from bleeding in. Only x can wrap; rows past the top or
// bottom repeat the edge.
Image blurred(const Image& src, int radius, bool wrapX) {
    Image a = src;
    if (radius <= 0) return a;
    Image b(src.w(), src.h());
    const int w = src.w(), h = src.h();
    const float inv = 1.0f / (2 * radius + 1);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float s[4] = {0, 0, 0, 0};
                for (int k = -radius; k <= radius; ++k) {
                    int sx = x + k;
                    sx = wrapX ? ((sx % w) + w) % w : std::clamp(sx, 0, w - 1);
                    const float* p = a.at(sx, y);
                    for (int i = 0; i < 4; ++i) s[i] += p[i];
                }
                float* d = b.at(x, y);
                for (int i = 0; i < 4; ++i) d[i] = s[i] * inv;
            }
        // The vertical half reads b and writes back to a, so a holds the finished result after
        // each pass.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float s[4] = {0, 0, 0, 0};
                for (int k = -radius; k <= radius; ++k) {
                    const float* p = b.at(x, std::clamp(y + k, 0, h - 1));
                    for (int i = 0; i < 4; ++i) s[i] += p[i];
                }
                float* d = a.at(x, y);
                for (int i = 0; i < 4; ++i) d[i] = s[i] * inv;
            }
    }
    return a;
}

Image resized(const Image& src, int w, int h) {
    Image out(w, h);
    const float sx = static_cast<float>(src.w()) / w, sy = static_cast<float>(src.h()) / h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Each target pixel averages the source block it covers: from 100 to 40 wide, target 1
            // takes columns 2 to 4. The max keeps at least one column, so enlarging repeats
            // pixels.
            const int x0 = static_cast<int>(x * sx), x1 = std::max(x0 + 1, static_cast<int>((x + 1) * sx));
            const int y0 = static_cast<int>(y * sy), y1 = std::max(y0 + 1, static_cast<int>((y + 1) * sy));
            float s[4] = {0, 0, 0, 0};
            int n = 0;
            for (int yy = y0; yy < std::min(y1, src.h()); ++yy)
                for (int xx = x0; xx < std::min(x1, src.w()); ++xx, ++n) {
                    const float* p = src.at(xx, yy);
                    for (int i = 0; i < 4; ++i) s[i] += p[i];
                }
            float* d = out.at(x, y);
            for (int i = 0; i < 4; ++i) d[i] = n ? s[i] / n : 0;
        }
    return out;
}

bool savePng(const Image& img, const std::filesystem::path& path, bool withAlpha) {
    const int ch = withAlpha ? 4 : 3;
    std::vector<unsigned char> bytes(static_cast<size_t>(img.w()) * img.h() * ch);
    auto q = [](float v) { return static_cast<unsigned char>(std::lround(clamp01(v) * 255.0f)); };
    for (int y = 0; y < img.h(); ++y)
        for (int x = 0; x < img.w(); ++x) {
            // PNG stores straight alpha, hence get() rather than the raw premultiplied values.
            const Col c = img.get(x, y);
            unsigned char* o = &bytes[(static_cast<size_t>(y) * img.w() + x) * ch];
            if (withAlpha) {
                // Fully transparent pixels carry no colour, which keeps the files small.
                const bool clear = q(c.a) == 0;
                o[0] = clear ? 0 : q(c.r), o[1] = clear ? 0 : q(c.g), o[2] = clear ? 0 : q(c.b),
                o[3] = q(c.a);
            } else {
                // Opaque output: composite over black in case of stray transparency.
                o[0] = q(c.r * c.a), o[1] = q(c.g * c.a), o[2] = q(c.b * c.a);
            }
        }
    // This throws if a directory can't be created, whereas a failed PNG write is reported as
    // false.
    std::filesystem::create_directories(path.parent_path());
    return stbi_write_png(path.string().c_str(), img.w(), img.h(), ch, bytes.data(), img.w() * ch) != 0;
}

struct Font::Impl {
    stbtt_fontinfo info;
};

// A file that can't be opened leaves the earlier font in place; past that point the old one is
// replaced even if parsing fails.
bool Font::load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // stbtt_fontinfo points into these bytes instead of copying them, so data_ must stay unchanged
    // while the font is in use.
    data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    impl_ = std::make_shared<Impl>();
    return !data_.empty() &&
           stbtt_InitFont(&impl_->info, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0));
}

// Adds up advances and kerning just as draw() moves its pen, so the result can be used to centre
// or right-align text. Each byte counts as one code point, so UTF-8 sequences aren't decoded.
float Font::width(std::string_view text, float pixelHeight) const {
    const float scale = stbtt_ScaleForPixelHeight(&impl_->info, pixelHeight);
    float w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&impl_->info, static_cast<unsigned char>(text[i]), &adv, &lsb);
        w += adv * scale;
        if (i + 1 < text.size())
            w += scale * stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<unsigned char>(text[i]),
                                                       static_cast<unsigned char>(text[i + 1]));
    }
    return w;
}

// x is the starting pen position and y the baseline, rounded to a whole pixel so all glyphs sit
// level.
void Font::draw(Image& img, std::string_view text, float x, float y, float pixelHeight, Col c) const {
    const float scale = stbtt_ScaleForPixelHeight(&impl_->info, pixelHeight);
    float pen = x;
    for (size_t i = 0; i < text.size(); ++i) {
        const int cp = static_cast<unsigned char>(text[i]);
        int w = 0, h = 0, xo = 0, yo = 0;
        // The fraction is rendered into the glyph and the whole part places the bitmap: a pen at
        // 10.3 draws at column 10 with shift 0.3, which keeps letter spacing even.
        const float shift = pen - std::floor(pen);
        unsigned char* bmp =
            stbtt_GetCodepointBitmapSubpixel(&impl_->info, scale, scale, shift, 0, cp, &w, &h, &xo, &yo);
        const int bx = static_cast<int>(std::floor(pen)) + xo, by = static_cast<int>(std::lround(y)) + yo;
        for (int j = 0; j < h; ++j)
            for (int k = 0; k < w; ++k) img.blend(bx + k, by + j, c, bmp[j * w + k] / 255.0f);
        stbtt_FreeBitmap(bmp, nullptr);
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&impl_->info, cp, &adv, &lsb);
        pen += adv * scale;
        if (i + 1 < text.size())
            pen += scale *
                   stbtt_GetCodepointKernAdvance(&impl_->info, cp, static_cast<unsigned char>(text[i + 1]));
    }
}

}  // namespace hoofbeat::assetgen
