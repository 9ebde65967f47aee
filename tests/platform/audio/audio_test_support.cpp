/*
 * Builds the worlds the audio tests run in and writes silent WAV files for them to load. A world
 * is made from the test configuration first, and the audio service is then installed into it
 * unless the backend is None. The WAV writer gathers the whole file in memory and writes it out in
 * one go.
 */
#include "audio_test_support.hpp"

#include <fstream>
#include <vector>

namespace audio_tests {

std::string toString(Backend backend) {
    switch (backend) {
        case Backend::None:
            return "None";
        case Backend::Silent:
            return "Silent";
        case Backend::Mixer:
            return "Mixer";
    }
    return "?";
}

AudioWorld makeAudioWorld(Backend backend, std::filesystem::path assets) {
    auto config = testing_support::testConfig();
    if (!assets.empty()) config.assetsRoot = std::move(assets);
    AudioWorld out{std::make_unique<testing_support::TestWorld>(std::move(config))};
    if (backend != Backend::None)
        out.audio = &platform::AudioService::install(*out.world, backend == Backend::Mixer);
    return out;
}

void writeWav(const std::filesystem::path& file, int sampleRate, int channels, int samples) {
    std::vector<std::uint8_t> out;
    auto u32 = [&](std::uint32_t v) {
        // Lowest byte first, as RIFF requires: 44100 (0xAC44) goes out as 44 AC 00 00.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples * channels * 2);
    tag("RIFF");
    // The size leaves out the 8 bytes up to and including this field: 100 mono samples make 200
    // data bytes, 236 here and a 244-byte file.
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(sampleRate));
    u32(static_cast<std::uint32_t>(sampleRate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    tag("data");
    u32(dataBytes);
    out.resize(out.size() + dataBytes, 0);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), out.size());
}

}  // namespace audio_tests
