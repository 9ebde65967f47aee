#include "platform/ui/rect_transform.hpp"

#include "platform/core/object.hpp"
#include "platform/core/world.hpp"
#include "platform/ui/layout.hpp"

namespace platform {

Rect RectTransform::parentRect() const {
    ElementLayout parent;
    if (object().parent() && layoutOf(*object().parent(), layoutWindow(world()), parent)) return parent.rect;
    // Not under a canvas (yet): lay out against the reference canvas.
    return Rect{0.0f, 0.0f, 1280.0f, 720.0f};
}

Vec2 RectTransform::size() const { return (anchorMax - anchorMin) * parentRect().size() + sizeDelta; }

Rect RectTransform::rect() const {
    const Vec2 s = size();
    return Rect{-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

void RectTransform::setSize(float width, float height) {
    // With anchors spanning 0 to 1 across a 1280-wide parent, a width of 1000 stores a sizeDelta.x
    // of -280.
    sizeDelta = Vec2(width, height) - (anchorMax - anchorMin) * parentRect().size();
}

void RectTransform::setWidth(float width) {
    // Anchored at one point across, the width is the size asked for whatever the parent's: no
    // layout of the parent is needed (a bar set every frame).
    const float stretch = anchorMax.x - anchorMin.x;
    sizeDelta.x = stretch == 0.0f ? width : width - stretch * parentRect().size().x;
}

}  // namespace platform
