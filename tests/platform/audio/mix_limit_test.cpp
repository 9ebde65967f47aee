// The mixed output never clips, whatever plays at once: the game's own sounds, started together
// on the mixer (SDL's dummy device, which the test environment selects) through the real mixing
// path, and every sample sent to the device counted. Below full scale the limiter leaves the mix
// alone, so the levels the game sets are what is heard.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "audio_test_support.hpp"
#include "platform/app/resources.hpp"
#include "platform/audio/limiter.hpp"

using namespace platform;

namespace {

struct Played {
    const char* clip;  // under the assets folder, no extension
    float volume;
    int copies = 1;
};

struct MixCase {
    const char* name;
    std::vector<Played> sounds;
    // Whether the mix goes past the ceiling, so the limiter must step in; none: it depends on how
    // the sounds' starts fall on the device's buffers (each call may land in another), so only
    // that nothing clips is certain.
    std::optional<bool> limited;
};

void PrintTo(const MixCase& c, std::ostream* os) { *os << c.name; }

// The loudest sample of a generated 16-bit mono WAV, as a share of full scale.
float peakOf(const std::string& clip) {
    std::ifstream in(Resources::defaultRoot() / (clip + ".wav"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int peak = 0;
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
        const auto s = static_cast<std::int16_t>(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8);
        peak = std::max(peak, std::abs(int(s)));
    }
    return peak / 32768.0f;
}

class MixLimit : public ::testing::TestWithParam<MixCase> {};

TEST_P(MixLimit, NothingClipsAndQuietMixesPassUntouched) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "no audio device under node: the mixer falls back to silence";
#endif
    const MixCase& c = GetParam();
    audio_tests::AudioWorld aw = audio_tests::makeAudioWorld(audio_tests::Backend::Mixer);
    AudioService& audio = *aw.audio;
    ASSERT_FALSE(audio.silent());
    float longest = 0, expectedPeak = 0;
    std::vector<AudioClipPtr> clips;
    for (const Played& p : c.sounds) {
        clips.push_back(audio.loadClip(p.clip));
        ASSERT_TRUE(clips.back()) << p.clip;
        longest = std::max(longest, clips.back()->length());
        expectedPeak += peakOf(p.clip) * p.volume * p.copies;
    }
    audio.takeMixMeter();
    for (std::size_t i = 0; i < c.sounds.size(); ++i)
        for (int k = 0; k < c.sounds[i].copies; ++k) audio.playOneShot(clips[i], {}, c.sounds[i].volume);

    // Every sound effect from its start to past its end (the music, a half-minute loop, only in
    // part): the device's samples for that long. The dummy device takes them at its own pace,
    // the real one's; a minute is far more than it ever needs.
    longest = std::min(longest, 2.0f);
    int rate = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_TRUE(Mix_QuerySpec(&rate, &format, &channels));
    const auto wanted = static_cast<std::uint64_t>((longest + 0.3) * rate * channels);
    MixMeter total;
    for (int waited = 0; total.samples < wanted && waited < 60000; waited += 10) {
        SDL_Delay(10);
        const MixMeter m = audio.takeMixMeter();
        total.samples += m.samples;
        total.clipped += m.clipped;
        total.limited += m.limited;
        total.peak = std::max(total.peak, m.peak);
        total.lowestGain = std::min(total.lowestGain, m.lowestGain);
    }
    ASSERT_GE(total.samples, wanted);
    EXPECT_EQ(total.clipped, 0u);
    EXPECT_LE(total.peak, Limiter::ceiling + 1e-4f);
    if (!c.limited) return;
    if (*c.limited) {
        EXPECT_GT(total.limited, 0u) << "this case should have clipped without the limiter";
        EXPECT_LT(total.lowestGain, 1.0f);
    } else {
        EXPECT_EQ(total.limited, 0u);
        EXPECT_FLOAT_EQ(total.lowestGain, 1.0f);
        // Mixed as loud as the game asked (resampling to the device's rate moves a peak a little).
        if (c.sounds.size() == 1) {
            EXPECT_NEAR(total.peak, expectedPeak, expectedPeak * 0.05f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MixLimit,
    ::testing::Values(MixCase{"AJumpAlone", {{"sounds/jump", 0.1f}}, false},
                      MixCase{"ALandingAlone", {{"sounds/thud", 0.8f}}, false},
                      // The crash moment at the game's volumes: under the ceiling already.
                      MixCase{"TheCrashMoment",
                              {{"music/loop", 0.3f},
                               {"sounds/neigh", 1.0f},
                               {"sounds/thud", 0.8f},
                               {"sounds/jump", 0.1f},
                               {"sounds/coin", 0.4f},
                               {"sounds/whirr", 0.6f}},
                              false},
                      // Far past anything the game plays: every sound twice at full volume over the music.
                      MixCase{"EverySoundTwiceAtFullVolume",
                              {{"music/loop", 1.0f},
                               {"sounds/neigh", 1.0f, 2},
                               {"sounds/thud", 1.0f, 2},
                               {"sounds/jump", 1.0f, 2},
                               {"sounds/coin", 1.0f, 2},
                               {"sounds/coinsplash", 1.0f, 2},
                               {"sounds/diamond", 1.0f, 2},
                               {"sounds/lamp", 1.0f, 2},
                               {"sounds/penalty", 1.0f, 2},
                               {"sounds/sweep", 1.0f, 2},
                               {"sounds/whirr", 1.0f, 2},
                               {"sounds/wail", 1.0f, 2}},
                              true}),
    [](const auto& info) { return std::string(info.param.name); });

// After a burst past full scale the gain comes back: a second on, quiet samples pass as they
// are; and what is not a number never reaches the device.
TEST(Limiter, RecoversAfterABurstAndSilencesWhatIsNotANumber) {
    constexpr int rate = 1000;
    Limiter limiter(rate, 2);
    MixMeter meter;
    std::vector<float> burst(2 * rate / 10, 3.0f);
    limiter.process(burst.data(), burst.size(), meter);
    for (float s : burst) EXPECT_LE(s, Limiter::ceiling + 1e-6f);
    EXPECT_NEAR(meter.lowestGain, Limiter::ceiling / 3.0f, 1e-4f);
    std::vector<float> quiet(2 * rate, 0.5f);
    limiter.process(quiet.data(), quiet.size(), meter);
    EXPECT_LT(quiet.front(), 0.5f);  // still turned down just after the burst
    EXPECT_FLOAT_EQ(quiet.back(), 0.5f);
    EXPECT_FLOAT_EQ(limiter.gain(), 1.0f);
    std::vector<float> odd = {NAN, 0.2f, INFINITY, -INFINITY, 0.25f, -0.25f};
    limiter.process(odd.data(), odd.size(), meter);
    EXPECT_EQ(odd, (std::vector<float>{0, 0, 0, 0, 0.25f, -0.25f}));
    EXPECT_EQ(meter.clipped, 0u);
    EXPECT_EQ(meter.samples, burst.size() + quiet.size() + odd.size());
}

}  // namespace
