/*
 * Each late update sizes the bar from the mask's local height.
 */
#include "presentation/flood_fill.hpp"

#include <algorithm>

#include "platform/ui/rect_transform.hpp"

namespace hoofbeat {

void FloodFill::lateUpdate() {
    auto* rect = rectOf_(&object());
    if (!mask || !rect) return;
    // A height of -30.5 gives 42.5 / 85 = 0.5, half the width.
    const float t = std::clamp((mask->transform().localPosition.y + 73.0f) / 85.0f, 0.0f, 1.0f);
    rect->setWidth(width * t);
}

}  // namespace hoofbeat
