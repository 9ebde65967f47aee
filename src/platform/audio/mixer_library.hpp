// Private to the audio folder: the SDL_mixer calls the mixer backend makes. On a desktop Linux
// build the library is opened only when a window opens its audio device, so that a run without
// sound (headless, offscreen, the tests) never loads it or the dozen decoders it brings (MIDI,
// MOD, FLAC, MP3, Opus...), which cost a headless start 4 ms. Elsewhere (the browser's build) it
// is linked as usual.
#pragma once

#include <SDL_mixer.h>

#include <string>

namespace platform {

#define HOOFBEAT_MIXER_CALLS(X) \
    X(Mix_Init)                 \
    X(Mix_Quit)                 \
    X(Mix_OpenAudio)            \
    X(Mix_CloseAudio)           \
    X(Mix_AllocateChannels)     \
    X(Mix_QuerySpec)            \
    X(Mix_SetPostMix)           \
    X(Mix_LoadWAV_RW)           \
    X(Mix_FreeChunk)            \
    X(Mix_Playing)              \
    X(Mix_Volume)               \
    X(Mix_PlayChannelTimed)     \
    X(Mix_Pause)                \
    X(Mix_Resume)               \
    X(Mix_HaltChannel)

struct MixerLibrary {
#define HOOFBEAT_MIXER_POINTER(name) decltype(&::name) name = nullptr;
    HOOFBEAT_MIXER_CALLS(HOOFBEAT_MIXER_POINTER)
#undef HOOFBEAT_MIXER_POINTER
};

// The library's calls, opened on the first ask and kept for the process; nullptr with `error`
// set when it cannot be opened or lacks a call (the game then plays silent).
const MixerLibrary* mixerLibrary(std::string& error);

}  // namespace platform
