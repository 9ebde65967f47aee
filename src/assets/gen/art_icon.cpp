// The launcher icon: the runner galloping over a dune under a day sky, on a rounded square. Each
// size is painted at its own resolution rather than scaled from one picture, so that the small
// ones stay sharp.

#include "art.hpp"

namespace hoofbeat::assetgen {

namespace {

// The icon is laid out on a 256-unit square; `s` is pixels per unit. A maskable icon (the one a
// phone cuts to its own shape) fills the whole square with the sky and the dunes, and its runner
// lies within the circle every shape keeps (four fifths of the side), its tail leaving the picture
// at the left edge as on the rounded square.
Image icon(int size, bool maskable) {
    const float s = size / 256.0f, inv = 1 / s;
    // From a pixel to the layout's units, about the centre.
    const V centre{size / 2.0f, size / 2.0f};
    auto at = [&](V p) { return (p - centre) * inv + V{128, 128}; };
    Image img(size, size);
    auto tile = [maskable](V q) { return maskable ? -1000.0f : sdBox(q, V{128, 128}, V{118, 118}, 46); };

    // Sky, with the sun behind the runner.
    paint(
        img, 0, 0, size, size, [&](V p) { return tile(at(p)) * s; },
        [&](V p, float) {
            const float t = clamp01(at(p).y / 256);
            Col c = mix(hex(0x4f92dc), hex(0xa9cdea), smooth(0.05f, 0.55f, t));
            return mix(c, hex(0xffd9a0), smooth(0.5f, 0.78f, t));
        });
    Image sun(size, size);
    paintFlat(
        sun, 0, 0, size, size,
        [&](V p) {
            return sdCircle(at(p), V{70, 70}, 34) * s;
        },
        hex(0xfff0b0));
    img.draw(blurred(sun, std::max(1, static_cast<int>(std::lround(10 * s)))), 0, 0);
    paintFlat(
        img, 0, 0, size, size,
        [&](V p) {
            return std::max(tile(at(p)), sdCircle(at(p), V{70, 70}, 24)) * s;
        },
        hex(0xfffbe6));

    // A far dune and the near one the runner is on, cut to the rounded square.
    auto dune = [&](V q, float base, float amp, float phase) {
        return base - amp * std::sin(q.x / 256 * 2 * kPi + phase) - q.y;
    };
    paint(
        img, 0, 0, size, size,
        [&](V p) {
            const V q = at(p);
            return std::max(tile(q), dune(q, 176, 10, 0.6f)) * s;
        },
        [&](V, float) { return hex(0xe8a862); });
    paint(
        img, 0, 0, size, size,
        [&](V p) {
            const V q = at(p);
            return std::max(tile(q), dune(q, 204, 6, 2.4f)) * s;
        },
        [&](V p, float) { return mix(hex(0xf5cf8e), hex(0xd98b45), clamp01((at(p).y - 196) / 56)); });
    paintFlat(
        img, 0, 0, size, size,
        [&](V p) {
            return sdEllipse(at(p), V{124, 216}, V{70, 7}) * s;
        },
        hex(0x7a4418, 0.35f));

    // The runner mid-stride, its hooves just above its shadow; its tail leaves the picture on the
    // left, where the frame it is painted on ends.
    constexpr float kHorse = 0.8f;
    const Image horse = runnerFrame(kHorse * s, 0.5f);
    const V corner = (V{maskable ? 0.0f : 10.0f, 62} - V{128, 128}) * s + centre;
    img.draw(horse, static_cast<int>(std::lround(corner.x)), static_cast<int>(std::lround(corner.y)));

    // A thin darker rim keeps the square apart from a light desktop.
    paintFlat(
        img, 0, 0, size, size, [&](V p) { return (std::abs(tile(at(p))) - 1.5f) * s; }, hex(0x1c3a6a, 0.45f));
    return img;
}

}  // namespace

void writeIcons(const std::filesystem::path& dir, const std::vector<int>& sizes,
                const std::vector<int>& maskableSizes, std::vector<std::string>& errors) {
    auto write = [&](int size, bool maskable) {
        const auto path = dir / ((maskable ? "maskable-" : "") + std::to_string(size) + "x" +
                                 std::to_string(size) + ".png");
        if (!savePng(icon(size, maskable), path, true)) errors.push_back("cannot write " + path.string());
    };
    for (int size : sizes) write(size, false);
    for (int size : maskableSizes) write(size, true);
}

}  // namespace hoofbeat::assetgen
