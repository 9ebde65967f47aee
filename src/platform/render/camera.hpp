// The camera: a perspective view from its object. It looks along its object's forward axis (+z)
// with the object's up (+y) up and right (+x) to the right on screen, so a camera at (0, 4, -14)
// with no rotation looks at the origin, and `lookat` pointing its forward at a target aims it.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace platform {

class RenderRegistry;
class World;

class Camera : public Component {
public:
    Camera() = default;
    ~Camera() override;

    // Vertical field of view in degrees.
    float fieldOfView = 60.0f;
    // In windows narrower than this width over height, the view keeps the width it has at this
    // aspect and grows taller instead, so what stands at the sides stays in view (0: never).
    float keepWidthBelowAspect = 0.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    Colour clearColour = Colour::fromBytes(49, 77, 121);

    // World to view space (view space looks down -z, as OpenGL expects).
    Mat4 viewMatrix() const;
    // View to clip space for a window of this width over height.
    Mat4 projectionMatrix(float aspect) const;
    // Window pixels (origin top left) of a world point, and its distance in front of the camera
    // in z (negative: behind it).
    Vec3 worldToScreenPoint(const Vec3& world, Vec2 windowPixels) const;

    // The camera that draws: the first active, enabled one in creation order; nullptr if none.
    static Camera* current(World& world);

    void awake() override;

private:
    RenderRegistry* registry_ = nullptr;
};

}  // namespace platform
