// Scrolls the texture of a screen image sideways by a fixed step every frame (not every second),
// so it keeps drifting also while the game is paused.
#pragma once

#include "platform/core/cached_get.hpp"
#include "platform/core/component.hpp"

namespace platform {
class RawImage;
}

namespace hoofbeat {

class UIscroll : public platform::Component {
public:
    // Texture widths per frame.
    float scrollSpeed = 0.5f;

    void update() override;

private:
    platform::CachedGet<platform::RawImage> imageOf_;
};

}  // namespace hoofbeat
