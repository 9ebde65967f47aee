// Vector, quaternion and colour types shared by the engine and the game.
#pragma once

#ifndef GLM_FORCE_RADIANS
#define GLM_FORCE_RADIANS
#endif
#ifndef GLM_ENABLE_EXPERIMENTAL
#define GLM_ENABLE_EXPERIMENTAL
#endif
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <cmath>
#include <cstring>

namespace platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Four floats, each 0 to 1.
struct Colour {
    float r = 1, g = 1, b = 1, a = 1;

    static constexpr Colour fromBytes(unsigned char r, unsigned char g, unsigned char b,
                                      unsigned char a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    friend bool operator==(const Colour&, const Colour&) = default;
};

// The identity rotation, to compare against bit for bit.
inline constexpr Quat noTurn{1, 0, 0, 0};

// The same to the bit (a sign of zero, say, can turn what is worked out of them).
inline bool sameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
inline bool sameBits(const Quat& a, const Quat& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

namespace colours {
inline constexpr Colour white{1, 1, 1, 1};
inline constexpr Colour black{0, 0, 0, 1};
inline constexpr Colour clear{0, 0, 0, 0};
}  // namespace colours

// q * v, to the bit, without the product when q is no turn (1, 0, 0, 0) exactly: the product
// then adds zeros to each component, which leaves every finite value as it was but makes a -0 a
// +0, so a vector with a -0 in it, or with a value that is not finite, still takes it. (The
// track's objects never turn; their colliders are placed through every parent each step.)
inline Vec3 turned(const Quat& q, const Vec3& v) {
    if (sameBits(q, noTurn)) {
        bool same = true;
        for (int i = 0; i < 3; ++i)
            same = same && std::isfinite(v[i]) && !(v[i] == 0.0f && std::signbit(v[i]));
        if (same) return v;
    }
    return q * v;
}

// Rotation from Euler angles in degrees, applied z, then x, then y (yaw last).
Quat quatFromEulerDegrees(const Vec3& degrees);
// Euler angles in degrees (each 0 to 360) that quatFromEulerDegrees turns back into q.
Vec3 eulerDegreesFromQuat(const Quat& q);

}  // namespace platform
