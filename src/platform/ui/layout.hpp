// Private to the screen controls: where an element sits on screen, from its canvas root down.
#pragma once

#include "platform/core/math.hpp"
#include "platform/ui/rect_transform.hpp"

namespace platform {

class Canvas;
class Object;
class World;

struct ElementLayout {
    // From the element's own space (canvas units about its pivot, y up) to window pixels.
    Mat4 toPixels{1.0f};
    // The element's rectangle in its own space.
    Rect rect;
};

// The canvas root's layout: the whole window, scaled to the canvas's reference height.
ElementLayout rootLayout(const Canvas& canvas, Vec2 windowPixels);
// A child's layout inside its parent's.
ElementLayout childLayout(const Object& child, const ElementLayout& parent);
// The root canvas an object belongs to (the outermost Canvas at or above it), or nullptr.
const Canvas* rootCanvasOf(const Object& object);
// The object's layout, walking down from its root canvas; false when it is under no canvas.
bool layoutOf(const Object& object, Vec2 windowPixels, ElementLayout& out);
// The window size the screen canvas lays out for (1280x720 without the service).
Vec2 layoutWindow(const World& world);
// Window-pixel corners of a rectangle: top-left, top-right, bottom-right, bottom-left.
void pixelCorners(const ElementLayout& layout, Vec2 out[4]);

}  // namespace platform
