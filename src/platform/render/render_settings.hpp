// Scene-wide look settings kept by the world (headless worlds too, so game code can set them
// without a renderer): the ambient light term. The scene sets them when it is built.
#pragma once

#include "platform/core/math.hpp"
#include "platform/core/service.hpp"

namespace platform {

class World;

class RenderSettings : public Service {
public:
    // The world's settings, added to it on first use.
    static RenderSettings& of(World& world);

    // Light that reaches every lit surface from every side, times its intensity.
    Colour ambientColour = Colour{0.35f, 0.38f, 0.45f, 1.0f};
    float ambientIntensity = 1.0f;
};

}  // namespace platform
