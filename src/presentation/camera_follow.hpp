// Keeps a jumping runner in view: the camera stands at its own height while the runner's top is
// below a line near the top of the view, and rises with a runner that goes past it, smoothly,
// settling back down as the runner comes down. It moves in game time, so it holds still while
// the game is paused and after the end freeze.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace hoofbeat {

// The height the camera stands above its own place, frame by frame: a critically damped follow of
// how far the runner's top (led a little by its rise, so that a fast climb is not left behind)
// passes the line it should stay under. Its speed changes smoothly, so neither the start of the
// climb nor the landing jolts the view.
class JumpFollow {
public:
    // keepBelow: the height the runner's top stays under with the camera at rest; smoothTime:
    // about how long the camera takes to catch up.
    JumpFollow(float keepBelow, float smoothTime) : keepBelow_(keepBelow), smoothTime_(smoothTime) {}
    // The camera's rise after a frame of dt seconds in which the runner's top is at `top`,
    // rising at `rise` a second.
    float step(float top, float rise, float dt);
    float offset() const { return offset_; }
    float speed() const { return speed_; }
    float keepBelow() const { return keepBelow_; }

private:
    float keepBelow_, smoothTime_;
    float offset_ = 0, speed_ = 0, lead_ = 0;
};

class CameraFollow : public platform::Component {
public:
    // The runner, and how far its picture reaches above its origin.
    platform::Object* target = nullptr;
    float targetHeadroom = 0;
    // The runner's top stays below this share of the view's height from its top edge (the score
    // strip and a margin).
    float topMargin = 0.14f;
    float smoothTime = 0.1f;

    void start() override;
    void lateUpdate() override;

    // The height the runner's top stays under with the camera at rest.
    float keepBelow() const { return follow_.keepBelow(); }
    float rise() const { return follow_.offset(); }

private:
    JumpFollow follow_{0, 0.1f};
    platform::Vec3 rest_{0.0f};
    float lastTop_ = 0;
    bool started_ = false;
};

}  // namespace hoofbeat
