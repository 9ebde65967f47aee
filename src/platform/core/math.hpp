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

namespace colours {
inline constexpr Colour white{1, 1, 1, 1};
inline constexpr Colour black{0, 0, 0, 1};
inline constexpr Colour clear{0, 0, 0, 0};
}  // namespace colours

// Rotation from Euler angles in degrees, applied z, then x, then y (yaw last).
Quat quatFromEulerDegrees(const Vec3& degrees);
// Euler angles in degrees (each 0 to 360) that quatFromEulerDegrees turns back into q.
Vec3 eulerDegreesFromQuat(const Quat& q);

}  // namespace platform
