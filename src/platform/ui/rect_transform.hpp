// The rectangle of a screen element inside its parent's rectangle: anchors, pivot, size and
// position in canvas units (the 1280x720 reference), y pointing up, (0,0) the parent's bottom left.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace platform {

// An axis-aligned rectangle: x, y its lower-left corner, then its width and height.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 centre() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Layout follows the usual anchored-rectangle rules: the anchors mark two points of the parent's
// rectangle (fractions of its size); the element's size is the span between them plus sizeDelta;
// its pivot sits at the anchors' pivot-weighted point plus anchoredPosition. On top of that the
// object's own Transform applies about the pivot (localPosition adds an offset in canvas units,
// localRotation turns about z, localScale scales), so translate and the scale-from tween work on
// screen elements as on any object. An object under a canvas without a RectTransform fills its
// parent's rectangle.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    // Size minus the anchors' span; with both anchors at one point it is the size itself.
    Vec2 sizeDelta{100.0f, 100.0f};
    Vec2 anchoredPosition{0.0f, 0.0f};

    // Sets the size along x and y (what the anchors span plus sizeDelta), keeping anchors and pivot.
    void setSize(float width, float height);
    // Sets the width along x as setSize does, leaving the height as it is (one walk up the
    // layout, for a bar resized every frame).
    void setWidth(float width);
    // The size as laid out in the parent's rectangle (canvas units).
    Vec2 size() const;
    // The element's rectangle relative to its pivot, before the Transform's scale (canvas units).
    Rect rect() const;
    // The parent element's rectangle: the canvas for an element directly under the canvas root.
    Rect parentRect() const;
};

}  // namespace platform
