// Scrolls a world texture with the run; its speed is shared by every scroller.
#pragma once

#include "platform/core/cached_get.hpp"
#include "platform/core/component.hpp"

namespace platform {
class MeshRenderer;
}

namespace hoofbeat {

class scroll : public platform::Component {
public:
    // Always equal to mover::movingspeed: every writer sets or raises both together.
    static inline float movingspeed = 0.85f;
    // Set at the end of a run; the scrollers stop.
    static inline bool ended = false;

    // Ignore the run's speed: the surface drifts at its own pace (clouds).
    bool staticspeed = false;
    // Texture widths per second of game time (times movingspeed unless staticspeed).
    float scrollSpeed = 0.5f;

    // A new scene is a new run: the scrollers move again.
    void start() override;
    void update() override;

    // The offset at `gameTime` seconds of game time for these settings.
    float offsetAt(double gameTime) const;

private:
    platform::CachedGet<platform::MeshRenderer> rendererOf_;
};

}  // namespace hoofbeat
