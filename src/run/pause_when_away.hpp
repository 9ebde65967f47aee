// Pauses a run in progress, with the in-game menu, when the window loses focus (another window in
// front, the phone's home button, a call): the player comes back to a waiting game.
#pragma once

#include "platform/core/component.hpp"

namespace hoofbeat {

class game;

class PauseWhenAway : public platform::Component {
public:
    // The run controller it pauses.
    game* run = nullptr;

    void update() override;
};

}  // namespace hoofbeat
