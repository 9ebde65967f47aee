#include "platform/render/render_scale.hpp"

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

double median(std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

}  // namespace

RenderScale::RenderScale() {
    if (const char* fixed = std::getenv("HOOFBEAT_RENDER_SCALE"); fixed && *fixed) {
        const float f = std::strtof(fixed, nullptr);
        if (f >= 0.25f && f <= 1.0f) {
            scale_ = f;
            fixed_ = true;
        }
    }
}

void RenderScale::set(float scale) { scale_ = std::clamp(scale, lowest, 1.0f); }

void RenderScale::frameShown(double sinceLastSeconds, double drawingSeconds, double targetSeconds) {
    if (!adapting_ || targetSeconds <= 0) return;
    // A pause longer than a few frames (a hidden window, a load) says nothing of the drawing.
    if (sinceLastSeconds > 0 && sinceLastSeconds < 4 * targetSeconds) intervals_.push_back(sinceLastSeconds);
    drawing_.push_back(drawingSeconds);
    if (int(drawing_.size()) < judgedOver) return;
    const double interval = intervals_.empty() ? 0 : median(intervals_);
    const double drawing = median(drawing_);
    intervals_.clear();
    drawing_.clear();
    if (holdWhole_ > 0) {
        --holdWhole_;
        return;
    }
    // Late: the typical frame came more than a tenth after its time, and drawing is what takes
    // it (a frame mostly spent elsewhere is not helped by fewer pixels).
    const bool late = interval > 1.1 * targetSeconds && drawing > 0.5 * targetSeconds;
    if (tried_) {
        tried_ = false;
        // The first judgement below whole: drawing must have got cheaper by a tenth, or the
        // stretch cost what it saved.
        if (drawing > 0.9 * drawingWhole_) {
            scale_ = 1;
            holdWhole_ = heldWhole;
            return;
        }
    }
    if (late && scale_ > lowest) {
        if (scale_ >= 1) {
            drawingWhole_ = drawing;
            tried_ = true;
        }
        set(lowest);
    } else if (!late && scale_ < 1 && interval <= 1.05 * targetSeconds) {
        // Room to spare: one step up costs about 1 / step^2 more pixels to fill; taken only when
        // the drawing so grown still leaves a fifth of the frame.
        const double grown = drawing / (step * step);
        if (grown < 0.8 * targetSeconds) set(scale_ / step >= nearWhole ? 1.0f : scale_ / step);
    }
}

}  // namespace platform
