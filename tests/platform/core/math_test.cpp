// Euler angles read back from rotations: each in [0, 360), also for turns a hair either side of
// a whole turn, where rounding once gave exactly 360.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/math.hpp"

namespace {

using platform::Vec3;

// The shorter way round between two angles in degrees.
float angleBetween(float a, float b) {
    const float d = std::fmod(std::abs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

struct EulerCase {
    const char* name;
    Vec3 degrees;
};

class EulerWrap : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerWrap, StaysWithinAWholeTurnAndMeansTheSameTurn) {
    const Vec3 in = GetParam().degrees;
    const Vec3 out = platform::eulerDegreesFromQuat(platform::quatFromEulerDegrees(in));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(out[i], 0.0f);
        EXPECT_LT(out[i], 360.0f);
        EXPECT_LT(angleBetween(out[i], in[i]), 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    NearZeroAndAWholeTurn, EulerWrap,
    ::testing::Values(EulerCase{"Zero", {0, 0, 0}}, EulerCase{"JustBelowZeroZ", {0, 0, -1e-5f}},
                      EulerCase{"JustBelowZeroY", {0, -1e-5f, 0}},
                      EulerCase{"JustBelowZeroX", {-1e-5f, 0, 0}},
                      EulerCase{"JustBelowZeroAll", {-1e-5f, -1e-5f, -1e-5f}},
                      EulerCase{"JustAboveZero", {1e-5f, 1e-5f, 1e-5f}},
                      EulerCase{"JustBelowAWholeTurn", {359.99999f, 359.99999f, 359.99999f}},
                      EulerCase{"AWholeTurn", {360, 360, 360}},
                      EulerCase{"JustPastAWholeTurn", {360.001f, 0, 360.001f}},
                      EulerCase{"Ordinary", {30, 200, 350}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
