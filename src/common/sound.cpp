/*
 * Plays sound effects only while gamestate::sfxON is set, either through the world's AudioService
 * or on a given AudioSource.
 */
#include "common/sound.hpp"

#include "common/game_state.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"

namespace hoofbeat::sound {

void oneShot(platform::World& world, const platform::AudioClipPtr& clip, const platform::Object* where,
             float volume) {
    if (!gamestate::sfxON) return;
    auto* audio = world.service<platform::AudioService>();
    if (!audio) return;
    // With no object given, the clip plays at the world origin.
    audio->playOneShot(clip, where ? where->transform().position() : platform::Vec3(0.0f), volume);
}

void play(platform::AudioSource* source) {
    if (gamestate::sfxON && source) source->play();
}

}  // namespace hoofbeat::sound
