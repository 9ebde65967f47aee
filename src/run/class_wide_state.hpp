// Every class-wide variable of the game in one place: they live for the process and survive a
// scene load, so whatever runs several worlds in one process (tests, the bot's runs) puts them
// back with one call.
#pragma once

#include "track/spawner.hpp"

namespace hoofbeat {

// game's flags and coins, the track speeds, the scrolling's end flag and the wave lamp's flag, back
// to the values the process starts with. The pool's lists are left alone: its scene owns them.
void resetClassWideState();

// All of it as it stands, pool included, and put back: a second world played in between (a
// ghost's replay) leaves the first as it found it.
struct ClassWideState {
    bool paused = false, ended = false, musicON = false, sfxON = false;
    int allcoins = 0;
    float moverSpeed = 0, scrollSpeed = 0;
    bool scrollEnded = false;
    spawner::PoolState pool;
};
ClassWideState saveClassWideState();
void restoreClassWideState(ClassWideState state);

}  // namespace hoofbeat
