/*
 * Builds clips, turning a NaN, infinite or negative length into zero so that clocks can rely on
 * it.
 */
#include "platform/audio/audio_clip.hpp"

#include <cmath>

namespace platform {

AudioClip::AudioClip(std::string name, float length, std::shared_ptr<Backing> backing)
    : name_(std::move(name)),
      length_(std::isfinite(length) && length > 0 ? length : 0.0f),
      backing_(std::move(backing)) {}

std::shared_ptr<AudioClip> AudioClip::silence(std::string name, float seconds) {
    // Leaves the backing at its default, nullptr.
    return std::make_shared<AudioClip>(std::move(name), seconds);
}

}  // namespace platform
