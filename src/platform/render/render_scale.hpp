// The 3D pass's render scale: in a window the world is drawn at a fraction of the window's
// pixels into a frame of its own and stretched onto the screen, under the screen's layers drawn
// at full size. The scale lowers by itself while frames come late and rises again while drawing
// leaves time to spare; where the GPU keeps up it stays at 1 and nothing is stretched.
#pragma once

#include <chrono>
#include <vector>

namespace platform {

class RenderScale {
public:
    static constexpr float lowest = 0.5f;
    // One step down multiplies each side by this: a stretched frame pays for its stretch, so the
    // steps are few and large.
    static constexpr float step = 0.72f;
    // Frames between two judgements.
    static constexpr int judgedOver = 30;

    // HOOFBEAT_RENDER_SCALE=F (0.25 to 1) fixes the scale and stops the adapting.
    RenderScale();

    float scale() const { return scale_; }
    bool adapting() const { return adapting_; }
    void setAdapting(bool on) { adapting_ = on && !fixed_; }
    // Sets the scale (held to lowest..1), as the adapting would.
    void set(float scale);

    // After each frame shown: the time since the last frame was shown and how long this one's
    // drawing and showing took, against the frame's length the game aims at (1 / its rate).
    void frameShown(double sinceLastSeconds, double drawingSeconds, double targetSeconds);

private:
    float scale_ = 1;
    bool adapting_ = false;
    bool fixed_ = false;
    std::vector<double> intervals_, drawing_;
};

}  // namespace platform
