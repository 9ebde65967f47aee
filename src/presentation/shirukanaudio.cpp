#include "presentation/shirukanaudio.hpp"

#include "common/sound.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"

namespace hoofbeat {

void shirukanaudio::awake() { sound(); }

void shirukanaudio::onEnable() {
    heldForStillTime_ = false;
    sound();
}

void shirukanaudio::sound() {
    auto* source = object().get<platform::AudioSource>();
    if (source && !source->isPlaying()) sound::play(source);
}

void shirukanaudio::update() {
    auto* source = object().get<platform::AudioSource>();
    if (!source) return;
    // Sources run on real time; the object itself stops with game time, so its sound does too.
    const bool still = world().time().timeScale() <= 0.0f;
    if (still && source->isPlaying()) {
        source->pause();
        heldForStillTime_ = true;
    } else if (!still && heldForStillTime_) {
        source->unPause();
        heldForStillTime_ = false;
    }
}

}  // namespace hoofbeat
