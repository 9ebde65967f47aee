// The launcher icon: the runner galloping over a dune under a day sky, on a rounded square. Each
// size is painted at its own resolution rather than scaled from one picture, so that the small
// ones stay sharp.

#include "art.hpp"

namespace hoofbeat::assetgen {

namespace {

// The icon is laid out on a 256-unit square; `s` is pixels per unit.
Image icon(int size) {
    const float s = size / 256.0f, inv = 1 / s;
    Image img(size, size);
    auto tile = [](V q) { return sdBox(q, V{128, 128}, V{118, 118}, 46); };

    // Sky, with the sun behind the runner.
    paint(
        img, 0, 0, size, size, [&](V p) { return tile(p * inv) * s; },
        [&](V p, float) {
            const float t = clamp01(p.y * inv / 256);
            Col c = mix(hex(0x4f92dc), hex(0xa9cdea), smooth(0.05f, 0.55f, t));
            return mix(c, hex(0xffd9a0), smooth(0.5f, 0.78f, t));
        });
    Image sun(size, size);
    paintFlat(
        sun, 0, 0, size, size,
        [&](V p) {
            return sdCircle(p * inv, V{70, 70}, 34) * s;
        },
        hex(0xfff0b0));
    img.draw(blurred(sun, std::max(1, static_cast<int>(std::lround(10 * s)))), 0, 0);
    paintFlat(
        img, 0, 0, size, size,
        [&](V p) {
            return std::max(tile(p * inv), sdCircle(p * inv, V{70, 70}, 24)) * s;
        },
        hex(0xfffbe6));

    // A far dune and the near one the runner is on, cut to the rounded square.
    auto dune = [&](V q, float base, float amp, float phase) {
        return base - amp * std::sin(q.x / 256 * 2 * kPi + phase) - q.y;
    };
    paint(
        img, 0, 0, size, size,
        [&](V p) {
            const V q = p * inv;
            return std::max(tile(q), dune(q, 176, 10, 0.6f)) * s;
        },
        [&](V, float) { return hex(0xe8a862); });
    paint(
        img, 0, 0, size, size,
        [&](V p) {
            const V q = p * inv;
            return std::max(tile(q), dune(q, 204, 6, 2.4f)) * s;
        },
        [&](V p, float) { return mix(hex(0xf5cf8e), hex(0xd98b45), clamp01((p.y * inv - 196) / 56)); });
    paintFlat(
        img, 0, 0, size, size,
        [&](V p) {
            return sdEllipse(p * inv, V{124, 216}, V{70, 7}) * s;
        },
        hex(0x7a4418, 0.35f));

    // The runner mid-stride, its hooves just above its shadow; its tail leaves the picture on the
    // left, where the frame it is painted on ends.
    constexpr float kHorse = 0.8f;
    const Image horse = runnerFrame(kHorse * s, 0.5f);
    img.draw(horse, static_cast<int>(std::lround(10 * s)), static_cast<int>(std::lround(62 * s)));

    // A thin darker rim keeps the square apart from a light desktop.
    paintFlat(
        img, 0, 0, size, size, [&](V p) { return (std::abs(tile(p * inv)) - 1.5f) * s; },
        hex(0x1c3a6a, 0.45f));
    return img;
}

}  // namespace

void writeIcons(const std::filesystem::path& dir, const std::vector<int>& sizes,
                std::vector<std::string>& errors) {
    for (int size : sizes) {
        const auto path = dir / (std::to_string(size) + "x" + std::to_string(size) + ".png");
        if (!savePng(icon(size), path, true)) errors.push_back("cannot write " + path.string());
    }
}

}  // namespace hoofbeat::assetgen
