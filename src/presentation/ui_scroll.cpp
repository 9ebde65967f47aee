#include "presentation/ui_scroll.hpp"

#include "platform/ui/raw_image.hpp"

namespace hoofbeat {

void UIscroll::update() {
    auto* image = imageOf_(&object());
    if (!image) return;
    platform::Rect& r = image->uvRect;
    r.x += scrollSpeed;
    // Far from zero a float step of 0.01 would get lost: the texture repeats every whole width,
    // so dropping whole widths shows the same picture.
    if (r.x >= 1024.0f || r.x <= -1024.0f) r.x -= static_cast<float>(static_cast<int>(r.x));
    r.y = 0.0f;
}

}  // namespace hoofbeat
