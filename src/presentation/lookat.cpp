#include "presentation/lookat.hpp"

#include <cmath>

#include "platform/core/math.hpp"

namespace hoofbeat {

void lookat::lateUpdate() {
    if (!cameraTarget) return;
    platform::Transform& t = object().transform();
    platform::Vec3 dir = cameraTarget->transform().position() - t.position();
    const float length = glm::length(dir);
    // On the target itself there is no direction to face: keep the last one.
    if (!(length > 1e-6f)) return;
    dir /= length;
    // Straight above or below, the world's up gives no sideways axis; the world's forward does.
    const platform::Vec3 up = std::abs(dir.y) > 0.9999f ? platform::Vec3(0, 0, 1) : platform::Vec3(0, 1, 0);
    // Left-handed: the object's +z (its forward) goes along dir.
    t.setRotation(glm::quatLookAtLH(dir, up));
}

}  // namespace hoofbeat
