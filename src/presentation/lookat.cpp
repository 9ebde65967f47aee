#include "presentation/lookat.hpp"

#include <cmath>
#include <cstring>

namespace hoofbeat {

namespace {
// The same to the bit: a sign of zero may turn the facing.
bool same(const platform::Vec3& a, const platform::Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

void lookat::lateUpdate() {
    if (!cameraTarget) return;
    platform::Transform& t = object().transform();
    const platform::Vec3 to = cameraTarget->transform().position();
    const platform::Vec3 from = t.position();
    // The facing is worked out anew only when one of the two places moved: the glow and the
    // camera it faces stand still all game.
    if (!faced_ || !same(to, facedTo_) || !same(from, facedFrom_)) {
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
