/*
 * Registers a canvas with the screen canvas service and fits its rectangle to the window.
 */
#include "platform/ui/canvas.hpp"

#include "platform/core/object.hpp"
#include "platform/core/world.hpp"
#include "platform/ui/screen_canvas.hpp"

namespace platform {

void Canvas::awake() {
    if (ScreenCanvas* screen = world().service<ScreenCanvas>())
        screen->registerCanvas(*this);
    else
        world().log().warning("canvas " + object().name() +
                              " is not drawn: the world has no screen canvas service");
}

Rect Canvas::rectFor(Vec2 windowPixels) const {
    const float s = scaleFactor(windowPixels);
    // A window without width or height would divide by zero below.
    if (s <= 0) return Rect{0, 0, referenceSize.x, referenceSize.y};
    // 1920x1440 against 1280x720 scales by min(2, 1.5) = 1.5, giving 1280x960 units.
    return Rect{0.0f, 0.0f, windowPixels.x / s, windowPixels.y / s};
}

}  // namespace platform
