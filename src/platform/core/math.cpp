#include "platform/core/math.hpp"

#include <cmath>

namespace platform {

Quat quatFromEulerDegrees(const Vec3& degrees) {
    const Vec3 r = glm::radians(degrees);
    const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return qy * qx * qz;
}

Vec3 eulerDegreesFromQuat(const Quat& q) {
    // Inverse of qy * qx * qz (a Y-X-Z Tait-Bryan decomposition).
    const Mat4 m = glm::mat4_cast(q);
    float x, y, z;
    const float sx = -m[2][1];
    if (std::abs(sx) < 0.99999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.0f);
        if (deg < 0) deg += 360.0f;
        // A hair below zero rounds up to a whole turn when 360 is added: that is 0.
        return deg >= 360.0f ? 0.0f : deg;
    };
    return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

}  // namespace platform
