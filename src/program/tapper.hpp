// Plays crudely without a player: presses controller button 0 (the tap) every `every` seconds of
// game time from the first second on, through the input service's injection.
#pragma once

namespace platform {
class World;
}

namespace hoofbeat {

class Tapper {
public:
    explicit Tapper(double every) : every_(every) {}
    // Call before each frame: a press reaches the frame that follows it. At most one press a
    // frame, so taps closer than a frame come one a frame.
    void operator()(platform::World& world);

private:
    double every_;
    double next_ = 1.0;
};

}  // namespace hoofbeat
