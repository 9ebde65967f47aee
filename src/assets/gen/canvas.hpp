#pragma once
// A small painter for the generated art: float RGBA images (premultiplied inside), shapes given as
// signed distances in pixels (antialiased by coverage), tileable noise, blur, text and PNG output.
// Everything here is deterministic: no clocks, no global random state.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hoofbeat::assetgen {

constexpr float kPi = 3.14159265358979f;

struct V {
    float x = 0, y = 0;
};
inline V operator+(V a, V b) { return {a.x + b.x, a.y + b.y}; }
inline V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
inline V operator*(V a, float s) { return {a.x * s, a.y * s}; }
inline float dot(V a, V b) { return a.x * b.x + a.y * b.y; }
inline float len(V a) { return std::sqrt(dot(a, a)); }
inline V rot(V a, float ang) {
    const float c = std::cos(ang), s = std::sin(ang);
    return {a.x * c - a.y * s, a.x * s + a.y * c};
}
inline V lerp(V a, V b, float t) { return a + (b - a) * t; }

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float mixf(float a, float b, float t) { return a + (b - a) * t; }
inline float smooth(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// A colour with straight (not premultiplied) alpha.
struct Col {
    float r = 0, g = 0, b = 0, a = 1;
};
Col hex(std::uint32_t rgb, float a = 1);
Col mix(Col a, Col b, float t);
Col shade(Col c, float f);  // multiplies rgb by f (f > 1 lightens)
Col withAlpha(Col c, float a);

class Image {
public:
    Image() = default;
    Image(int w, int h);
    int w() const { return w_; }
    int h() const { return h_; }
    // Premultiplied pixel access.
    float* at(int x, int y) { return &px_[(static_cast<size_t>(y) * w_ + x) * 4]; }
    const float* at(int x, int y) const { return &px_[(static_cast<size_t>(y) * w_ + x) * 4]; }
    Col get(int x, int y) const;  // straight alpha
    void fill(Col c);
    // Source-over of a straight-alpha colour with the given coverage.
    void blend(int x, int y, Col c, float cover = 1);
    // Adds light (premultiplied, alpha grows too): glows and sparkles.
    void addLight(int x, int y, Col c, float amount);
    // Multiplies the opacity of every pixel.
    void fade(float a) {
        for (float& v : px_) v *= a;
    }
    // Source-over of another image at an offset.
    void draw(const Image& src, int ox, int oy);

private:
    int w_ = 0, h_ = 0;
    std::vector<float> px_;
};

// Paints the shape whose signed distance (pixels, negative inside) is d(p) inside the box
// [x0, x1) x [y0, y1), coloured by colour(p, d). With wrapX the box may cross the left or right
// edge and wraps around (for textures that tile left to right).
template <class D, class C>
void paint(Image& img, float x0, float y0, float x1, float y1, D&& d, C&& colour, bool wrapX = false) {
    const int ix0 = static_cast<int>(std::floor(x0)), ix1 = static_cast<int>(std::ceil(x1));
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0)));
    const int iy1 = std::min(img.h(), static_cast<int>(std::ceil(y1)));
    for (int y = iy0; y < iy1; ++y) {
        for (int x = ix0; x < ix1; ++x) {
            int tx = x;
            if (wrapX) {
                tx = ((x % img.w()) + img.w()) % img.w();
            } else if (x < 0 || x >= img.w()) {
                continue;
            }
            const V p{x + 0.5f, y + 0.5f};
            const float dist = d(p);
            const float cover = clamp01(0.5f - dist);
            if (cover <= 0) continue;
            img.blend(tx, y, colour(p, dist), cover);
        }
    }
}
template <class D>
void paintFlat(Image& img, float x0, float y0, float x1, float y1, D&& d, Col c, bool wrapX = false) {
    paint(
        img, x0, y0, x1, y1, d, [c](V, float) { return c; }, wrapX);
}

// Signed distances.
float sdCircle(V p, V c, float r);
float sdEllipse(V p, V c, V r);                      // approximate, good for edges
float sdSegment(V p, V a, V b, float ra, float rb);  // capsule tapering from ra to rb
float sdBox(V p, V c, V half, float round = 0);
float sdPolygon(V p, const std::vector<V>& poly);
std::vector<V> starPoints(V c, float rOuter, float rInner, int points, float angle);
float smin(float a, float b, float k);
inline float sdUnion(float a, float b) { return std::min(a, b); }
inline float sdCut(float a, float b) { return std::max(a, -b); }

// Deterministic random numbers.
std::uint32_t hash3(int x, int y, std::uint32_t seed);
float hashf(int x, int y, std::uint32_t seed);  // [0, 1)
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    std::uint64_t next();
    float uniform(float a = 0, float b = 1);
    int below(int n);

private:
    std::uint64_t s_;
};

// Value noise in [0, 1] that repeats every periodX lattice cells in x (and periodY in y; 0 means
// no repeat in y). fbm sums octaves, doubling the frequency and period each time.
float vnoise(float x, float y, int periodX, int periodY, std::uint32_t seed);
float fbm(float x, float y, int periodX, int periodY, int octaves, std::uint32_t seed);
// Distance to the nearest and second-nearest cell point of a tileable cellular pattern with
// cells x cells cells over [0, 1) x [0, 1).
void cellular(float u, float v, int cells, std::uint32_t seed, float& f1, float& f2);

// Separable box blur, three passes (close to a gaussian); wrapX makes the blur tile.
Image blurred(const Image& src, int radius, bool wrapX = false);
// The picture with a two-tone rim round its shape (the pixels at least `solid` opaque): a dark
// line `inner` pixels wide against it and a light one out to `outer`, so that it stands out on
// dark and light backgrounds alike. The rim lies only outside the shape.
Image outlined(const Image& src, float inner, Col innerColour, float outer, Col outerColour,
               float solid = 0.5f);
// The same rim for a picture that fills its whole rectangle: a light band `outer` pixels wide
// along the edges and a dark one `inner` wide inside it.
void framed(Image& img, float inner, Col innerColour, float outer, Col outerColour);
// Area-averaged resize.
Image resized(const Image& src, int w, int h);

bool savePng(const Image& img, const std::filesystem::path& path, bool withAlpha);

// Text from a TrueType font.
class Font {
public:
    bool load(const std::filesystem::path& path);
    float width(std::string_view text, float pixelHeight) const;
    // Draws text with its baseline at y.
    void draw(Image& img, std::string_view text, float x, float y, float pixelHeight, Col c) const;

private:
    std::vector<unsigned char> data_;
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace hoofbeat::assetgen
