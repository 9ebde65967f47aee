// Private to the audio folder: what a backend does for the audio service. Voices are numbered by
// the backend; 0 means none. The service and the sources own the states and the clock; a backend
// only makes (or does not make) the sound.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/limiter.hpp"

namespace platform {

class AudioBackend {
public:
    using Voice = std::uint64_t;
    virtual ~AudioBackend() = default;

    virtual bool silent() const = 0;
    // The backend's data for a clip file's bytes (nullptr when it keeps none, as the silent one);
    // `error` is set when the bytes cannot be played.
    virtual std::shared_ptr<AudioClip::Backing> prepare(const std::vector<std::uint8_t>& bytes,
                                                        std::string& error) = 0;
    // Starts the clip from its beginning; returns a voice number, never 0.
    virtual Voice start(const AudioClip& clip, float volume, bool loop) = 0;
    virtual void pause(Voice voice) = 0;
    virtual void resume(Voice voice) = 0;
    virtual void stop(Voice voice) = 0;
    virtual void setVolume(Voice voice, float volume) = 0;
    // Whether the device still sounds the voice (a paused one counts); nothing where the backend
    // cannot tell (the silent one, a voice that never had a channel), and the clock decides.
    virtual std::optional<bool> playing(Voice) const { return std::nullopt; }
    // What the output carried since the last call (nothing from a backend that makes no sound).
    virtual MixMeter takeMixMeter() { return {}; }
};

// Nothing is heard; every call succeeds.
std::unique_ptr<AudioBackend> makeSilentBackend();
// SDL_mixer on the default audio device. When no device opens, `error` says why and the backend
// returned is a silent one (nullptr when SDL's audio did not even start).
std::unique_ptr<AudioBackend> makeMixerBackend(std::string& error);

// The length in seconds of a WAV or OGG file's sound, read from its own header and data, so that
// both backends agree on it; a negative value with `error` set when the bytes are not a sound
// file of the kind the extension (".wav" or ".ogg", or empty for either) names, or are damaged.
// Only files that pass reach a decoder.
double clipFileLength(const std::vector<std::uint8_t>& bytes, std::string& error,
                      std::string_view extension = {});
// The same from the first bytes of a file of `fileSize` bytes, as far as they tell: a WAV file's
// length is in its chunks' headers, which come before its sound. `wholeNeeded` is set (and
// nothing else) when the head does not tell, and clipFileLength must see the whole file: an OGG
// file (each of its pages is checked), a WAV file whose headers run past the head.
double clipHeadLength(const std::vector<std::uint8_t>& head, std::size_t fileSize, std::string& error,
                      bool& wholeNeeded, std::string_view extension = {});

}  // namespace platform
