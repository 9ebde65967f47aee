// What must hold after every frame of the game, whatever the player does: the track's pool holds
// its objects, each in exactly one of its lists and each alive in the world; lives and score stay
// within what the game can give; time runs at the scale 0 or 1; and nothing was logged as an
// error. The fuzzer and the soak check them after each frame they run.
#pragma once

#include <cstdint>
#include <string>

namespace platform {
class World;
}

namespace stress {

class GameInvariants {
public:
    // Empty when every invariant holds after the frame just run, else the first that does not.
    std::string check(platform::World& world);

    // The most lives a run can hold (two, and one bought or picked up).
    static constexpr int mostLives = 3;
    // Far beyond any score a run reaches, and far below where doubling it could overflow.
    static constexpr int mostScore = 10'000'000;

private:
    std::uint64_t scene_ = 0;
    int framesInScene_ = 0;
};

}  // namespace stress
