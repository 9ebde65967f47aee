/*
 * Works on mono float buffers holding kRate samples a second and writes them out as 16-bit WAV.
 * The noise source and the filters make one sample per call and carry state from call to call, so
 * calls must follow sample order. Mixing adds without limiting, so levels can pass 1 until
 * normalise scales them or writeWav clamps them.
 */
#include "audio.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "portable_math.hpp"

namespace hoofbeat::assetgen {

Buffer silence(float seconds) { return Buffer(static_cast<size_t>(std::lround(seconds * kRate)), 0.0f); }

void mixInto(Buffer& dst, const Buffer& src, long offset, float gain, bool wrap) {
    const long n = static_cast<long>(dst.size());
    for (size_t i = 0; i < src.size(); ++i) {
        long j = offset + static_cast<long>(i);
        if (wrap) {
            // The remainder keeps the sign of j, so n is added before a second one: with n = 10, j
            // = -3 becomes 7. A src longer than dst laps round and adds up.
            j = ((j % n) + n) % n;
        } else if (j < 0 || j >= n) {
            continue;
        }
        dst[static_cast<size_t>(j)] += src[i] * gain;
    }
}

float peakOf(const Buffer& b) {
    float p = 0;
    for (float v : b) p = std::max(p, std::abs(v));
    return p;
}

void normalise(Buffer& b, float peak) {
    const float p = peakOf(b);
    // A silent buffer stays as it is, which avoids dividing by zero.
    if (p <= 0) return;
    for (float& v : b) v *= peak / p;
}

void fadeEdges(Buffer& b, float in, float out) {
    const size_t ni = static_cast<size_t>(in * kRate), no = static_cast<size_t>(out * kRate);
    for (size_t i = 0; i < ni && i < b.size(); ++i) b[i] *= static_cast<float>(i) / ni;
    for (size_t i = 0; i < no && i < b.size(); ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / no;
}

void loopSeam(Buffer& b, float fade) {
    const size_t f = static_cast<size_t>(fade * kRate);
    // The faded start and the cut tail must not overlap, so shorter buffers are left unchanged.
    if (f == 0 || b.size() <= 2 * f) return;
    const size_t n = b.size() - f;
    for (size_t i = 0; i < f; ++i) {
        const float t = static_cast<float>(i) / f;
        // Equal-power cross-fade of the cut-off tail into the start.
        b[i] = b[i] * portable::sin(t * 1.5707963f) + b[n + i] * portable::cos(t * 1.5707963f);
    }
    b.resize(n);
}

float adsr(float t, float hold, float a, float d, float s, float r) {
    if (t < 0) return 0;
    float level;
    if (t < a) {
        level = t / a;
    } else if (t < a + d) {
        level = 1 - (1 - s) * (t - a) / d;
    } else {
        level = s;
    }
    if (t > hold) {
        // Release from the level reached at the end of the hold.
        const float atHold = hold < a ? hold / a : (hold < a + d ? 1 - (1 - s) * (hold - a) / d : s);
        level = atHold * std::max(0.0f, 1 - (t - hold) / r);
    }
    return level;
}

float Noise::next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    // The top 24 bits divided by 2^23 span 0 to just under 2, then shift down by 1.
    return (s_ >> 8) / 8388608.0f - 1.0f;
}

float LowPass::step(float x, float cutoff) {
    const float a = 1 - portable::exp(-2 * 3.14159265f * cutoff / kRate);
    y += a * (x - y);
    return y;
}

float BandPass::step(float x, float cutoff, float q) {
    const float f = 2 * portable::sin(3.14159265f * std::min(cutoff, kRate * 0.2f) / kRate);
    // Uses low and band from the previous sample; band is then updated before low, which needs the
    // new value.
    const float high = x - low - band / q;
    band += f * high;
    low += f * band;
    return band;
}

bool writeWav(const std::filesystem::path& path, const Buffer& samples, int rate) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    auto u32 = [&](std::uint32_t v) {
        const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
        out.write(b, 4);
    };
    auto u16 = [&](std::uint16_t v) {
        const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
        out.write(b, 2);
    };
    const std::uint32_t bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 gives 36.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * 2));
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (float v : samples) {
        const long s = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(s)));
    }
    return static_cast<bool>(out);
}

}  // namespace hoofbeat::assetgen
