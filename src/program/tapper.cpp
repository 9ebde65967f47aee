/*
 * Presses the tap key on a schedule of game time, moving the due time on by one interval per
 * press.
 */
#include "program/tapper.hpp"

#include "common/buttons.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"

namespace hoofbeat {

void Tapper::operator()(platform::World& world) {
    platform::Input* input = world.service<platform::Input>();
    if (!input || world.time().time() + 1e-9 < next_) return;
    input->pressKey(buttons::tap);
    next_ += every_;
}

}  // namespace hoofbeat
