/*
 * While running, each fixed step turns the object at the current pattern's rate and asks for the
 * routine that advances it; going past 3 resets the pattern to 1 and stops.
 */
#include "track/landrotate.hpp"

#include "platform/core/world.hpp"

namespace hoofbeat {

void landrotate::start() {
    axe = {0, 0, 1};
    pattern = 1;
    originalspeed = speed;
    running_ = false;
}

void landrotate::play() { running_ = true; }

void landrotate::fixedUpdate() {
    if (!running_) return;
    startRoutine(patternSwitchRoutine, patternWait, KeepEarliest, [this] { PatternSwitch(); });
    axe = {0, 0, 1};
    if (pattern == 1) speed = -originalspeed;
    if (pattern == 2) speed = originalspeed;
    platform::Transform& t = object().transform();
    t.rotate({0, 0, axe.z * world().time().deltaTime() * speed}, platform::Space::Self);
    // Replaces the turn just made, so any tilt left by uneven turns is gone.
    if (pattern == 3) t.setRotation(platform::Quat(1, 0, 0, 0));
}

void landrotate::PatternSwitch() {
    ++pattern;
    if (pattern > 3) {
        pattern = 1;
        running_ = false;
    }
    stopRoutines(patternSwitchRoutine);
}

}  // namespace hoofbeat
