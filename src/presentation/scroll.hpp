// Scrolls a world texture with the run; its speed is shared by every scroller.
#pragma once

#include "platform/core/component.hpp"

namespace hoofbeat {

class scroll : public platform::Component {
public:
    // Always equal to mover::movingspeed: every writer sets or raises both together.
    static inline float movingspeed = 0.85f;
    // Set at the end of a run; the scrollers stop.
    static inline bool ended = false;
};

}  // namespace hoofbeat
