// Frame timing: scaled (game) and unscaled time, the time scale and the fixed physics step.
#pragma once

#include <cstdint>

namespace platform {

class Time {
public:
    static constexpr float fixedDeltaTime = 0.02f;
    // Physics steps never cover more than this much game time in one frame.
    static constexpr float maximumStepTimePerFrame = 0.33f;

    // The scaled frame length; the fixed step while physics-step hooks run.
    float deltaTime() const {
        return inFixedStep_ ? fixedDeltaTime * (timeScale_ > 0 ? 1.0f : 0.0f) : deltaTime_;
    }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    // Scaled time since start, and unscaled time since start: the sum of the frames' steps.
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    // The seconds that really passed since start: every frame's whole length, also the part of a
    // long frame (a stall, a hidden tab) that its step leaves out. What runs on the clock rather
    // than on play (a video's seconds, whether a tune has reached its end) reads this.
    double realTime() const { return realTime_; }
    // A frame longer than this steps the game by this much only (0: no limit); the window's and
    // the page's sessions set 0.1 s, so that play never jumps.
    float longestFrame() const { return longestFrame_; }
    void setLongestFrame(float seconds) { longestFrame_ = seconds > 0 ? seconds : 0; }
    // Scaled time at which the latest physics step began. Steps run on a grid of their own and
    // lag the frame: a step can begin up to one step and one frame before time().
    double fixedTime() const { return fixedTime_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    std::uint64_t frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixedStep_; }

    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

private:
    friend class World;
    void beginFrame(float realDt) {
        realTime_ += realDt;
        const float unscaledDt = longestFrame_ > 0 && realDt > longestFrame_ ? longestFrame_ : realDt;
        unscaledDeltaTime_ = unscaledDt;
        deltaTime_ = unscaledDt * timeScale_;
        unscaledTime_ += unscaledDt;
        time_ += deltaTime_;
        ++frameCount_;
    }

    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    double time_ = 0;
    double fixedTime_ = 0;
    double unscaledTime_ = 0;
    double realTime_ = 0;
    float longestFrame_ = 0;
    float timeScale_ = 1;
    std::uint64_t frameCount_ = 0;
    bool inFixedStep_ = false;
    int targetFrameRate_ = 60;
};

}  // namespace platform
