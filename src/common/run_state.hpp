// What the run controller shares with the pieces it drives: the wave, the theme on show, the
// runner, and its message banner. The track and the presentation read it through this base of
// `game`, so they need not include the run controller that in turn drives them.
#pragma once

#include <string_view>

#include "common/theme.hpp"
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace hoofbeat {

class RunState : public platform::Component {
public:
    // The wave, its length in points, the score it began at, and whether its lamp is due.
    int level = 1;
    int levelsize = 33;
    int scoreSwitchAt = 0;
    bool lamp2ready = false;
    // The theme on show.
    Theme backgroundname = Theme::None;
    // The runner (a scene reference of the run controller's table).
    platform::Object* horse = nullptr;

    // Shows msg in col (always at alpha 0.8) with a pop and a burst; it fades after 0.8 s.
    virtual void PushMessage(std::string_view msg, platform::Colour col) = 0;
};

}  // namespace hoofbeat
