// The daily run on the menu: the DAILY RUN button (a run on the day's track, the same for every
// player; in a daily run it reads USUAL RUN and goes back), the ghost's on/off toggle, the
// intro's line naming the day and its best, and the end panel's line saying where the run
// stands against the best kept for that day. One per scene "main".
#pragma once

#include <string>

#include "platform/core/component.hpp"

namespace hoofbeat {

using platform::Object;

class DailyRun : public platform::Component {
public:
    Object* maingame = nullptr;
    // The button's label, the ghost's toggle, the intro's line and the end panel's line.
    Object* buttonLabel = nullptr;
    Object* ghostToggle = nullptr;
    Object* caption = nullptr;
    Object* standing = nullptr;

    // Starts the day's run, or in a daily run an ordinary one, from the intro.
    void DailyButton();
    // The ghost's toggle changed: kept between launches.
    void toggleGhost(bool on);

    // What the end panel says of a daily run that scored `score` against the best kept before
    // it (none: the day's first).
    static std::string standingText(int score, bool hadBest, int best);

    void start() override;
    void update() override;

private:
    int day_ = 0;  // the day whose run this is, 0 for an ordinary run
    bool hadBest_ = false;
    int best_ = 0;
    bool told_ = false;
};

}  // namespace hoofbeat
