// Scene lights: directional (shining along its object's forward axis, like the sun) or point
// (from its object's position, fading out at its range). A light on an inactive object, or a
// disabled one, gives no light. The ambient term lives in RenderSettings.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace platform {

class RenderRegistry;

enum class LightType { Directional, Point };

class Light : public Component {
public:
    explicit Light(LightType type = LightType::Directional) : type(type) {}
    ~Light() override;

    LightType type;
    Colour colour = colours::white;
    float intensity = 1.0f;
    // Point lights: the distance at which the light has faded to nothing.
    float range = 10.0f;

    // The renderer uses at most this many of each kind, the first live ones in creation order.
    static constexpr int maxDirectional = 2;
    static constexpr int maxPoint = 8;

    void awake() override;

private:
    RenderRegistry* registry_ = nullptr;
};

}  // namespace platform
