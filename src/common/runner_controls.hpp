// What the run controller's tap and power buttons ask of the runner. The runner implements it and
// the controller reaches it as get<RunnerControls>(), so the run folder needs no runner header
// while the runner's contact rules build on the run state.
#pragma once

#include "common/power.hpp"
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace platform {
class Object;
}

namespace hoofbeat {

class RunnerControls : public platform::Component {
public:
    // On the ground: takes off along `up` with `force` over one physics step (gallop stopped,
    // jump look, turn, sound) and returns true. In the air or otherwise: false, nothing done.
    virtual bool takeOff(platform::Vec3 up, float force) = 0;
    // In the air, where a second or third tap may push again.
    virtual bool inAir() const = 0;
    // A push in the air along `up` with `force`, the burst played, then the jump's sound.
    virtual void airJump(platform::Vec3 up, float force, platform::Object* burst) = 0;
    // The stored power fired, with its sound.
    virtual void firePower(Power power) = 0;
};

}  // namespace hoofbeat
