// Marks an object as the root of a screen canvas: its descendants are the screen elements.
#pragma once

#include <algorithm>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/ui/rect_transform.hpp"

namespace platform {

// Put a Canvas on a root object (no Canvas above it) and hang the screen elements under it, each
// with a RectTransform and a look (Text, Image, RawImage) and/or a control (Button, Toggle). The
// root's rectangle is the whole window, scaled so that the whole reference rectangle fits the
// window (1280x720 reference: a 1920x1080 window draws everything 1.5 times as large; a wider
// window just shows more canvas width, a narrower or portrait one more canvas height, so that
// what is laid out against the reference's edges stays inside). Elements draw in hierarchy order, parent
// before children, children in order, so later siblings are on top. Canvases draw by sortingOrder, then
// creation. The ScreenCanvas service must be in the world before the canvas's creation hook runs.
class Canvas : public Component {
public:
    Vec2 referenceSize{1280.0f, 720.0f};
    int sortingOrder = 0;

    void awake() override;

    // Canvas units per window pixel is 1 / scaleFactor(); pixels per unit for this window height.
    float scaleFactor(Vec2 windowPixels) const {
        return std::min(windowPixels.y / referenceSize.y, windowPixels.x / referenceSize.x);
    }
    // The canvas rectangle (canvas units) for this window size.
    Rect rectFor(Vec2 windowPixels) const;
};

}  // namespace platform
