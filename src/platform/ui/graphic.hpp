// The shared part of everything that draws on a canvas: a colour, a cross-fade alpha and whether
// it takes pointer presses.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace platform {

// Drawn alpha = colour.a * canvasAlpha(). The fade tween (AlphaTarget) drives colour.a; the
// cross-fade drives canvasAlpha() on its own, so the two multiply.
class Graphic : public Component, public AlphaTarget {
public:
    Colour colour = colours::white;
    // Takes pointer presses (and so blocks presses to what lies under it).
    bool raycastTarget = true;

    // Fades canvasAlpha() from its current value to `alpha` over `duration` seconds of game time
    // (frozen while the time scale is 0); a duration of 0 or less sets it at once.
    void crossFadeAlpha(float alpha, float duration);
    // The cross-fade alpha now (1 until a cross-fade is asked for).
    float canvasAlpha() const;
    // Whether a cross-fade is still moving.
    bool crossFading() const;

    float alpha() const override { return colour.a; }
    void setAlpha(float alpha) override { colour.a = alpha; }

private:
    float fadeFrom_ = 1.0f;
    float fadeTo_ = 1.0f;
    double fadeStart_ = 0.0;
    float fadeDuration_ = 0.0f;
};

}  // namespace platform
