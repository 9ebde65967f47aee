// Euler angles read back from rotations: each in [0, 360), also for turns a hair either side of
// a whole turn, where rounding once gave exactly 360.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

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

namespace {

using platform::Quat;

// turned(q, v) is q * v to the bit, for no turn (where it skips the product) and for a turn.
TEST(Turned, IsTheProductToTheBit) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {0.0f, -0.0f, 1.5f, -2.25f, 1e-40f, 3e38f, inf, -inf, nan};
    const Quat turns[] = {Quat(1, 0, 0, 0), platform::quatFromEulerDegrees({0, 90, 0}), Quat(-1, 0, 0, 0),
                          Quat(1, -0.0f, 0, 0)};
    for (const Quat& q : turns)
        for (float x : values)
            for (float y : values)
                for (float z : values) {
                    const Vec3 v(x, y, z);
                    const Vec3 want = q * v, got = platform::turned(q, v);
                    SCOPED_TRACE(testing::Message()
                                 << "q " << q.w << " " << q.x << " v " << x << " " << y << " " << z);
                    EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0);
                }
}

}  // namespace
