#include "presentation/lookat.hpp"

#include <cmath>

namespace hoofbeat {

void lookat::lateUpdate() {
    if (!cameraTarget) return;
    platform::Transform& t = object().transform();
    const platform::Vec3 to = cameraTarget->transform().position();
    const platform::Vec3 from = t.position();
    // The facing is worked out anew only when one of the two places moved: the glow and the
    // camera it faces stand still all game.
    if (!faced_ || !platform::sameBits(to, facedTo_) || !platform::sameBits(from, facedFrom_)) {
        platform::Vec3 dir = to - from;
        const float length = glm::length(dir);
        // On the target itself there is no direction to face: keep the last one.
        if (!(length > 1e-6f)) return;
        dir /= length;
        // Straight above or below, the world's up gives no sideways axis; the world's forward does.
        const platform::Vec3 up =
            std::abs(dir.y) > 0.9999f ? platform::Vec3(0, 0, 1) : platform::Vec3(0, 1, 0);
        // Left-handed: the object's +z (its forward) goes along dir.
        facing_ = glm::quatLookAtLH(dir, up);
        faced_ = true;
        facedTo_ = to;
        facedFrom_ = from;
    }
    t.setRotation(facing_);
}

}  // namespace hoofbeat
