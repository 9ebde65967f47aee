/*
 * Expands one 64-bit seed into four state words, steps them for raw bits, and maps those bits onto
 * whole or real ranges. Both range overloads count the draw, then use the front scripted value if
 * there is one, which leaves the generator state as it was. Repeating a run therefore takes the
 * same seed and the same draws in the same order.
 */
#include "platform/core/random.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
// k must stay within 1 to 63: at 0 the right shift would be by 64, which is undefined.
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::setSeed(std::uint64_t seed) {
    reseed(seed);
    scripted_.clear();
}

void Random::reseed(std::uint64_t seed) {
    seed_ = seed;
    std::uint64_t x = seed;
    // Each call advances x, so the four words come from different inputs and cannot all be zero, a
    // state xoshiro would never leave.
    for (auto& s : state_) s = splitmix(x);
}

// xoshiro256**: fast, small state, and the same sequence on every platform.
std::uint64_t Random::nextBits() {
    const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
}

int Random::range(int a, int b) {
    ++draws_;
    if (a >= b) {
        // An empty range still uses up its scripted value, keeping later values lined up with
        // their draws.
        if (!scripted_.empty()) scripted_.pop_front();
        return a;
    }
    if (!scripted_.empty()) {
        const double v = scripted_.front();
        scripted_.pop_front();
        // For range(0, 3), a scripted 7.9 gives 2 and -1 gives 0.
        const double clamped = std::clamp(std::floor(v), double(a), double(b) - 1);
        return static_cast<int>(clamped);
    }
    const std::uint64_t span = std::uint64_t(std::int64_t(b) - std::int64_t(a));
    // Lemire's multiply-shift with rejection: unbiased.
    std::uint64_t x = nextBits() >> 32;
    std::uint64_t m = x * span;
    std::uint32_t low = static_cast<std::uint32_t>(m);
    if (low < span) {
        // This is 2^32 mod span: for span 6 it is 4, so low parts 0 to 3 are redrawn.
        const std::uint32_t threshold = static_cast<std::uint32_t>((0x100000000ULL - span) % span);
        while (low < threshold) {
            x = nextBits() >> 32;
            m = x * span;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<int>(std::int64_t(a) + std::int64_t(m >> 32));
}

float Random::range(float a, float b) {
    ++draws_;
    if (!scripted_.empty()) {
        const double v = scripted_.front();
        scripted_.pop_front();
        // The ends may come in either order, but std::clamp needs the lower one first.
        const float lo = std::min(a, b), hi = std::max(a, b);
        return std::clamp(static_cast<float>(v), lo, hi);
    }
    // 24 bits, divided by 2^24 - 1 so that both ends can come up.
    const float unit = static_cast<float>(nextBits() >> 40) / 16777215.0f;
    // Rounding of the sum can land one step past either end: the result stays between them.
    const float lo = std::min(a, b), hi = std::max(a, b);
    return std::clamp(a + (b - a) * unit, lo, hi);
}

}  // namespace platform
