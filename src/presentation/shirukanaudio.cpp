/*
 * Both hooks share one check that leaves a playing source alone, so two hooks in a row don't
 * restart the sound.
 */
#include "presentation/shirukanaudio.hpp"

#include "common/sound.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"

namespace hoofbeat {

void shirukanaudio::awake() { sound(); }

void shirukanaudio::onEnable() { sound(); }

void shirukanaudio::sound() {
    auto* source = object().get<platform::AudioSource>();
    if (source && !source->isPlaying()) sound::play(source);
}

}  // namespace hoofbeat
