#include "platform/audio/limiter.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

Limiter::Limiter(int sampleRate, int channels)
    : channels_(std::max(1, channels)),
      recovery_(1.0f - std::exp(-1.0f / (releaseSeconds * float(std::max(1, sampleRate))))) {}

void Limiter::process(float* samples, std::size_t count, MixMeter& meter) {
    const std::size_t frames = count / std::size_t(channels_);
    for (std::size_t f = 0; f < frames; ++f) {
        float* frame = samples + f * std::size_t(channels_);
        float loudest = 0;
        bool finite = true;
        for (int c = 0; c < channels_; ++c) {
            finite = finite && std::isfinite(frame[c]);
            loudest = std::max(loudest, std::fabs(frame[c]));
        }
        // A sample that is not a number (or not finite) never reaches the device: silence.
        if (!finite) {
            for (int c = 0; c < channels_; ++c) frame[c] = 0;
            loudest = 0;
        }
        const float needed = loudest > ceiling ? ceiling / loudest : 1.0f;
        gain_ = std::min(needed, gain_ + (1.0f - gain_) * recovery_);
        // The last thousandth (a hundredth of a decibel) is not heard: the mix is left alone.
        if (gain_ >= 1.0f - 1e-3f && needed >= 1.0f) gain_ = 1.0f;
        if (gain_ < 1.0f) {
            for (int c = 0; c < channels_; ++c) frame[c] *= gain_;
            meter.limited += std::size_t(channels_);
            meter.lowestGain = std::min(meter.lowestGain, gain_);
        }
        for (int c = 0; c < channels_; ++c) {
            const float a = std::fabs(frame[c]);
            meter.peak = std::max(meter.peak, a);
            if (a >= 1.0f) ++meter.clipped;
        }
    }
    meter.samples += frames * std::size_t(channels_);
}

}  // namespace platform
