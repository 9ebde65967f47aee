// Worlds for the audio tests, with each kind of audio backend (or none), and WAV files to load.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/audio/audio_service.hpp"
#include "support/test_world.hpp"

namespace audio_tests {

// The mixer runs on SDL's dummy device, which the test environment selects.
enum class Backend { None, Silent, Mixer };
std::string toString(Backend backend);

struct AudioWorld {
    std::unique_ptr<testing_support::TestWorld> world;
    platform::AudioService* audio = nullptr;  // null for Backend::None
};
AudioWorld makeAudioWorld(Backend backend, std::filesystem::path assets = {});

// A 16-bit PCM WAV of `samples` silent frames.
void writeWav(const std::filesystem::path& file, int sampleRate, int channels, int samples);

}  // namespace audio_tests
