// Every class-wide variable of the game in one place: they live for the process and survive a
// scene load, so whatever runs several worlds in one process (tests, the bot's runs) puts them
// back with one call.
#pragma once

namespace hoofbeat {

// game's flags and coins, the track speeds, the scrolling's end flag and the wave lamp's flag, back
// to the values the process starts with. The pool's lists are left alone: its scene owns them.
void resetClassWideState();

}  // namespace hoofbeat
