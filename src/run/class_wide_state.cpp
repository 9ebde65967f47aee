/*
 * Copies the game's class-wide variables to and from one struct, or puts them back to their
 * starting values. A save and its later restore bracket a second world, and the reset leaves the
 * pool's lists untouched.
 */
#include "run/class_wide_state.hpp"

#include "presentation/scroll.hpp"
#include "run/game.hpp"
#include "track/mover.hpp"
#include "track/spawner.hpp"

namespace hoofbeat {

void resetClassWideState() {
    gamestate::paused = false;
    gamestate::ended = false;
    gamestate::musicON = false;
    gamestate::sfxON = false;
    gamestate::allcoins = 0;
    // Writes both mover::movingspeed and scroll::movingspeed, so the two restart equal at 0.85.
    game::setTrackSpeed(game::startingSpeed);
    scroll::ended = false;
    spawner::lamp2spawned = false;
}

}  // namespace hoofbeat

namespace hoofbeat {

ClassWideState saveClassWideState() {
    ClassWideState s;
    s.paused = gamestate::paused;
    s.ended = gamestate::ended;
    s.musicON = gamestate::musicON;
    s.sfxON = gamestate::sfxON;
    s.allcoins = gamestate::allcoins;
    s.moverSpeed = mover::movingspeed;
    s.scrollSpeed = scroll::movingspeed;
    s.scrollEnded = scroll::ended;
    s.pool = spawner::savePool();
    return s;
}

void restoreClassWideState(ClassWideState s) {
    gamestate::paused = s.paused;
    gamestate::ended = s.ended;
    gamestate::musicON = s.musicON;
    gamestate::sfxON = s.sfxON;
    gamestate::allcoins = s.allcoins;
    mover::movingspeed = s.moverSpeed;
    scroll::movingspeed = s.scrollSpeed;
    scroll::ended = s.scrollEnded;
    // The struct came by value, so its pool can be moved out.
    spawner::restorePool(std::move(s.pool));
}

}  // namespace hoofbeat
