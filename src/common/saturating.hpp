// Scores and the coin total are 32-bit: a sum that would pass either end of the range stays there.
#pragma once

#include <cstdint>

namespace hoofbeat {

constexpr int saturate(long long v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int>(v);
}

constexpr int saturatingAdd(int a, long long b) { return saturate(static_cast<long long>(a) + b); }

}  // namespace hoofbeat
