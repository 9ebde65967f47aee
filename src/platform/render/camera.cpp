/*
 * Turns an object's transform into view and projection matrices, and chains the two to place world
 * points on the window. Cameras join the world's registry in awake() and leave it on destruction;
 * current() walks that list in order.
 */
#include "platform/render/camera.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "platform/core/world.hpp"
#include "platform/render/render_registry.hpp"

namespace platform {

// registry_ stays null if awake() never ran, and then there is nothing to leave.
Camera::~Camera() {
    if (registry_) RenderRegistry::remove(registry_->cameras, this);
}

void Camera::awake() {
    registry_ = &RenderRegistry::of(world());
    registry_->cameras.push_back(this);
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = object().transform();
    const Quat r = t.rotation();
    const Vec3 right = r * Vec3(1, 0, 0), up = r * Vec3(0, 1, 0), forward = r * Vec3(0, 0, 1);
    const Vec3 eye = t.position();
    // Rows: right, up, -forward. The scene's right stays on the screen's right while the camera
    // looks along +z, which mirrors the handedness: the renderer turns its front faces to match.
    Mat4 view(1.0f);
    for (int c = 0; c < 3; ++c) {
        view[c][0] = right[c];
        view[c][1] = up[c];
        view[c][2] = -forward[c];
    }
    // The eye is measured along each axis and negated; the third row is already negated, hence the
    // plus. From (0, 4, -14) unrotated, the origin gets view z -14.
    view[3][0] = -glm::dot(right, eye);
    view[3][1] = -glm::dot(up, eye);
    view[3][2] = glm::dot(forward, eye);
    return view;
}

Mat4 Camera::projectionMatrix(float aspect) const {
    if (aspect <= 0) aspect = 1.0f;
    float fovy = glm::radians(fieldOfView);
    // Widening works on the tangent: 60 degrees kept at 1.6 in a window of 0.8 becomes about 98.
    // The 170 degree cap below keeps the angle short of 180, where the tangent breaks down.
    if (keepWidthBelowAspect > 0 && aspect < keepWidthBelowAspect)
        fovy = 2.0f * std::atan(std::tan(fovy * 0.5f) * keepWidthBelowAspect / aspect);
    return glm::perspective(std::min(fovy, glm::radians(170.0f)), aspect, nearClip, farClip);
}

Vec3 Camera::worldToScreenPoint(const Vec3& world, Vec2 windowPixels) const {
    const Vec4 view = viewMatrix() * Vec4(world, 1.0f);
    const Vec4 clip = projectionMatrix(windowPixels.x / windowPixels.y) * view;
    const float w = clip.w != 0 ? clip.w : 1e-6f;
    const Vec2 ndc{clip.x / w, clip.y / w};
    return {(ndc.x * 0.5f + 0.5f) * windowPixels.x, (0.5f - ndc.y * 0.5f) * windowPixels.y, -view.z};
}

Camera* Camera::current(World& world) {
    for (Camera* c : RenderRegistry::of(world).cameras)
        if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

}  // namespace platform
