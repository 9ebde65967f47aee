// Tells the player, once a session, that progress is not being saved (a full disk, a file that
// another program holds): the game goes on, and every later save tries again.
#pragma once

#include "platform/core/component.hpp"

namespace platform {
class Object;
}

namespace hoofbeat {

class SaveNotice : public platform::Component {
public:
    // The line shown, hidden until saves fail; then shown for `seconds` of real time, so a paused
    // or ended run shows it too.
    platform::Object* label = nullptr;
    float seconds = 6.0f;

    void start() override;
    void update() override;

private:
    float shownFor_ = -1.0f;
};

}  // namespace hoofbeat
