#include "platform/ui/graphic.hpp"

#include <algorithm>

#include "platform/core/world.hpp"

namespace platform {

void Graphic::crossFadeAlpha(float alpha, float duration) {
    const float now = canvasAlpha();
    fadeTo_ = alpha;
    if (duration <= 0) {
        fadeFrom_ = alpha;
        fadeDuration_ = 0;
        return;
    }
    fadeFrom_ = now;
    fadeDuration_ = duration;
    // Game time: a fade stands still while the time scale is 0, like tweens and routines.
    fadeStart_ = world().time().time();
}

float Graphic::canvasAlpha() const {
    if (fadeDuration_ <= 0) return fadeTo_;
    const double t = std::clamp((world().time().time() - fadeStart_) / fadeDuration_, 0.0, 1.0);
    return fadeFrom_ + (fadeTo_ - fadeFrom_) * float(t);
}

bool Graphic::crossFading() const {
    return fadeDuration_ > 0 && world().time().time() - fadeStart_ < fadeDuration_;
}

}  // namespace platform
