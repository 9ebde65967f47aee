// The run controller's class-wide state: it lives for the process and survives a scene load. It
// sits below every game folder so that a piece which only reads a flag, plays a gated sound or
// banks coins needs no run controller; `game` inherits it, so `game::paused` and the rest name
// these same variables.
#pragma once

namespace hoofbeat {

struct gamestate {
    // Game time stands still behind the in-game menu.
    static inline bool paused = false;
    // The run is over: the end panel shows and the track stops.
    static inline bool ended = false;
    // The saved "Music" and "SFX" settings, as the menu last set them.
    static inline bool musicON = false;
    static inline bool sfxON = false;
    // The saved coin balance ("Coins").
    static inline int allcoins = 0;
};

}  // namespace hoofbeat
