/*
 * Opens the run's in-game menu on focus loss, which stops game time.
 */
#include "run/pause_when_away.hpp"

#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "run/game.hpp"

namespace hoofbeat {

void PauseWhenAway::update() {
    auto* input = world().service<platform::Input>();
    if (!run || !input || !input->focusLostThisFrame()) return;
    // An open menu is left alone.
    if (run->matchStarted && !run->paused) run->ShowInGameMenu();
}

}  // namespace hoofbeat
