// On every floor tile and the ground: when the runner touches down it raises dust, thuds, and
// (after a jump) puts the runner back on its feet at the gallop's pace, facing ahead again.
#pragma once

#include "platform/core/component.hpp"

namespace hoofbeat {

class groundscript : public platform::Component {
public:
    // A tile whose floor is not 0 lands the runner without dust or thud.
    int floor = 0;

    // The turn the first jump gives the runner, and landing takes back.
    static constexpr float jumpTurn = 15.0f;

    void onCollisionEnter(const platform::Collision& collision) override;
};

}  // namespace hoofbeat
