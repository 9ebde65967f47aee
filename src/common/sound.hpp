// The game's sound effects, each heard only while the "SFX" setting is on (game::sfxON).
#pragma once

#include "platform/audio/audio_clip.hpp"

namespace platform {
class AudioSource;
class Object;
class World;
}  // namespace platform

namespace hoofbeat::sound {

// A one-shot of clip at where's position (the origin without one), through the world's audio
// service; nothing without one.
void oneShot(platform::World& world, const platform::AudioClipPtr& clip, const platform::Object* where,
             float volume);

// Starts an object's own audio source (nothing when it is null).
void play(platform::AudioSource* source);

}  // namespace hoofbeat::sound
