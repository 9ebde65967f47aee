#include "presentation/camera_follow.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"

namespace hoofbeat {

float JumpFollow::step(float top, float rise, float dt) {
    if (!(dt > 0)) return offset_;
    // The rise leads the camera by its catching-up time; it is itself eased in, so that a push
    // (a step change of the runner's speed) does not kick the camera.
    lead_ += (rise - lead_) * (1.0f - std::exp(-dt / (smoothTime_ * 0.5f)));
    const float wanted = std::max(0.0f, top + lead_ * smoothTime_ - keepBelow_);
    // A critically damped spring towards the wanted rise (exact for a still target, with the
    // usual rational stand-in for the exponential).
    const float omega = 2.0f / smoothTime_;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = offset_ - wanted;
    const float temp = (speed_ + omega * change) * dt;
    speed_ = (speed_ - omega * temp) * decay;
    offset_ = wanted + (change + temp) * decay;
    // Never below its own place: the ground stays where it is framed.
    if (offset_ < 0) {
        offset_ = 0;
        speed_ = std::max(speed_, 0.0f);
    }
    // Settled: exactly at its place again, not a hair above it for ever.
    if (wanted == 0 && offset_ < 1e-4f && std::abs(speed_) < 1e-3f) offset_ = speed_ = 0;
    return offset_;
}

void CameraFollow::start() {
    rest_ = object().transform().localPosition;
    const platform::Camera* camera = object().get<platform::Camera>();
    float keep = 1e9f;
    if (camera && target) {
        // Where the ray through the line at topMargin from the top meets the runner's depth.
        const platform::Transform& t = object().transform();
        const float tanHalf = std::tan(glm::radians(camera->fieldOfView) * 0.5f);
        const platform::Vec3 ray = t.forward() + t.up() * ((0.5f - topMargin) * 2.0f * tanHalf);
        const platform::Vec3 from = t.position();
        const float depth = target->transform().position().z - from.z;
        if (ray.z > 1e-6f) keep = from.y + ray.y * (depth / ray.z);
    }
    follow_ = JumpFollow(keep, smoothTime);
}

void CameraFollow::lateUpdate() {
    if (!target) return;
    const float dt = world().time().deltaTime();
    const float top = target->transform().position().y + targetHeadroom;
    if (!started_) {
        started_ = true;
        lastTop_ = top;
    }
    if (!(dt > 0)) return;
    // The body's own speed where it has one: positions move only at physics steps, which frames
    // do not always hold.
    const platform::Rigidbody* body = target->get<platform::Rigidbody>();
    const float rise = body ? body->velocity().y : (top - lastTop_) / dt;
    lastTop_ = top;
    const float up = follow_.step(top, rise, dt);
    object().transform().localPosition = rest_ + platform::Vec3(0, up, 0);
}

}  // namespace hoofbeat
