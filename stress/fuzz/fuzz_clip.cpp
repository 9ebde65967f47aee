/*
 * Measures the clip first and passes it to the mixer only when clipFileLength accepts it, checking
 * that a refusal carries a reason and an accepted length is finite and at most an hour.
 */
#include "fuzz_clip.hpp"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_target.hpp"
#include "platform/audio/audio_backend.hpp"

namespace stress {

void fuzzClip(const std::uint8_t* data, std::size_t size, std::string_view extension) {
    // One device for the whole run, as the game keeps one.
    static const std::unique_ptr<platform::AudioBackend> mixer = [] {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The driver variable must be set before the backend is made.
        std::string error;
        return platform::makeMixerBackend(error);
    }();
    const std::vector<std::uint8_t> bytes(data, data + size);
    std::string error;
    const double length = platform::clipFileLength(bytes, error, extension);
    if (length < 0) {
        fuzzCheck(!error.empty(), "a refused sound file was given no reason");
        return;
    }
    fuzzCheck(std::isfinite(length) && length <= 3600.0, "a clip length of " + std::to_string(length));
    // Without a mixer only the length checks run.
    if (mixer) mixer->prepare(bytes, error);
}

}  // namespace stress
