/*
 * Puts the game's class-wide flags, coins and track speeds back to fixed starting values by
 * assignment, without needing a world or a loaded scene.
 */
#include "run/class_wide_state.hpp"

#include "presentation/scroll.hpp"
#include "run/game.hpp"
#include "track/spawner.hpp"

namespace hoofbeat {

void resetClassWideState() {
    gamestate::paused = false;
    gamestate::ended = false;
    gamestate::musicON = false;
    gamestate::sfxON = false;
    gamestate::allcoins = 0;
    game::setTrackSpeed(game::startingSpeed);
    scroll::ended = false;
    spawner::lamp2spawned = false;
}

}  // namespace hoofbeat
