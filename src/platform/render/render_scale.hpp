// The 3D pass's render scale: in a window the world is drawn at a fraction of the window's
// pixels into a frame of its own and stretched onto the screen, under the screen's layers drawn
// at full size. While frames come late the scale goes down to its lowest at once (a stretched
// frame pays for the stretch, so small steps down help little), and it rises a step at a time
// while drawing leaves time to spare; where the GPU keeps up it stays at 1 and nothing is
// stretched, and where stretching saves nothing (a software renderer filling the stretch costs
// what it saves) it goes back to 1 and stays there a while. A step up that would come near 1 goes
// to 1: a frame drawn at nine tenths pays the stretch and saves almost nothing, and holds a frame
// of its own nearly the window's size (about 19 MB at 2340x1080).
#pragma once

#include <chrono>
#include <vector>

namespace platform {

class RenderScale {
public:
    static constexpr float lowest = 0.5f;
    // One step up multiplies each side by 1 / this (0.5, 0.69, then 1).
    static constexpr float step = 0.72f;
    // A step up that would reach this or more goes to 1.
    static constexpr float nearWhole = 0.85f;
    // Frames between two judgements.
    static constexpr int judgedOver = 30;
    // Judgements the scale stays whole once stretching was found to save nothing.
    static constexpr int heldWhole = 20;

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
    double drawingWhole_ = -1;  // the drawing time whole, when late frames last took it down
    bool tried_ = false;        // the first judgement since it came down is still to come
    int holdWhole_ = 0;
};

}  // namespace platform
