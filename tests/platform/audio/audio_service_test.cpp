#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "audio_test_support.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/later_loads.hpp"
#include "support/test_world.hpp"

using namespace platform;
using audio_tests::Backend;

namespace {

// Members are initialised in the order declared, and that order matters: the folder must exist
// before the world is made from it, and w and audio are references into aw.
class AudioServiceTest : public ::testing::TestWithParam<Backend> {
protected:
    // The test's name includes its backend, so the two runs of one test do not share a folder.
    static std::filesystem::path assetsFolder() {
        const auto dir = testing_support::freshTempDir(
            std::string("audio-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "sounds");
        return dir;
    }
    // Runs before the members are destroyed, so the world is still alive when its files go; its
    // destruction must not need them.
    void TearDown() override { std::filesystem::remove_all(assets); }

    std::filesystem::path assets = assetsFolder();
    audio_tests::AudioWorld aw = audio_tests::makeAudioWorld(GetParam(), assets);
    testing_support::TestWorld& w = *aw.world;
    AudioService& audio = *aw.audio;
};

TEST_P(AudioServiceTest, BackendIsTheOneAskedFor) {
#if defined(__EMSCRIPTEN__)
    // The browser's SDL plays through Web Audio; under node its only other device, the dummy,
    // needs a thread, which this build has not.
    if (GetParam() == Backend::Mixer)
        GTEST_SKIP() << "no audio device under node: the mixer falls back to silence";
#endif
    // The test environment selects SDL's dummy device, so the mixer opens without sound hardware.
    EXPECT_EQ(audio.silent(), GetParam() == Backend::Silent);
    // Neither backend may warn when it opens as asked; a warning would mean that the mixer had
    // fallen back.
    EXPECT_EQ(w.log().count(LogLevel::Warning), 0u);
}

TEST_P(AudioServiceTest, OneShotsAreRecordedWithClipVolumePositionAndFrame) {
    auto gold = AudioClip::silence("sounds/gold", 0.3f);
    auto thud = AudioClip::silence("sounds/thud", 0.2f);
    w.step(3);
    audio.playOneShot(gold, {1, 2, 3}, 0.4f);
    w.step();
    audio.playOneShot(thud, {0, -1, 0}, 1.5f);    // clamped to 1
    // No record is made for it, which is why three are expected below after four calls.
    audio.playOneShot(nullptr, {0, 0, 0}, 1.0f);  // a missing clip plays nothing
    w.time().setTimeScale(0);                     // one-shots do not care about the game's pause
    // Frames are still counted with the time scale at 0, so the next one-shot belongs to frame 5:
    // three steps, then one, then one.
    w.step();
    audio.playOneShot(gold, {0, 0, 0}, -2.0f);  // clamped to 0

    // Stops the test here if the count is wrong, since the lines below index into the list.
    ASSERT_EQ(audio.oneShots().size(), 3u);
    EXPECT_EQ(audio.oneShotCount(), 3u);
    const OneShotRecord& a = audio.oneShots()[0];
    EXPECT_EQ(a.clip, "sounds/gold");
    EXPECT_FLOAT_EQ(a.volume, 0.4f);
    EXPECT_EQ(a.position, Vec3(1, 2, 3));
    EXPECT_EQ(a.frame, 3u);
    const OneShotRecord& b = audio.oneShots()[1];
    EXPECT_EQ(b.clip, "sounds/thud");
    EXPECT_FLOAT_EQ(b.volume, 1.0f);
    EXPECT_EQ(b.position, Vec3(0, -1, 0));
    EXPECT_EQ(b.frame, 4u);
    EXPECT_FLOAT_EQ(audio.oneShots()[2].volume, 0.0f);
    EXPECT_EQ(audio.oneShots()[2].frame, 5u);

    // Resets the running total as well as the records. The references a and b point into the old
    // records and must not be used after this.
    audio.clearOneShots();
    EXPECT_TRUE(audio.oneShots().empty());
    EXPECT_EQ(audio.oneShotCount(), 0u);

    // A long run keeps only the most recent records but counts them all.
    const std::size_t n = AudioService::maxRecords + 100;
    // Each position carries its own index, so the ends of the list reveal which records were kept.
    for (std::size_t i = 0; i < n; ++i) audio.playOneShot(i % 2 ? gold : thud, {float(i), 0, 0}, 1.0f);
    EXPECT_EQ(audio.oneShots().size(), AudioService::maxRecords);
    EXPECT_EQ(audio.oneShotCount(), n);
    // With maxRecords + 100 calls the first 100, numbered 0 to 99, have been dropped, and the
    // oldest one kept is number 100.
    EXPECT_EQ(audio.oneShots().front().position.x, 100.0f);
    EXPECT_EQ(audio.oneShots().back().position.x, float(n - 1));
}

TEST_P(AudioServiceTest, ClipsLoadOnceAndBadOnesWarnOnce) {
    // The length is frames divided by rate: 11025 / 22050 = 0.5 s here and 88200 / 44100 = 2 s for
    // the next. The second has two channels and is not halved, so the count is per channel.
    audio_tests::writeWav(assets / "sounds/jump.wav", 22050, 1, 11025);
    audio_tests::writeWav(assets / "sounds/music3.wav", 44100, 2, 88200);
    std::ofstream(assets / "sounds/broken.wav") << "RIFF\x10\0\0\0WAVEjunk";
    std::ofstream(assets / "sounds/noise.ogg") << "not a sound at all";
    // A Vorbis file, whole and cut off before its last page (whose length cannot be told).
    std::filesystem::copy_file(std::filesystem::path(AUDIO_FIXTURES) / "tone.ogg",
                               assets / "sounds/tone.ogg");
    {
        std::ifstream in(assets / "sounds/tone.ogg", std::ios::binary);
        const std::string whole((std::istreambuf_iterator<char>(in)), {});
        // Losing the last 100 bytes removes the end of the stream. Such a file must be refused
        // whole, not loaded with a guessed length.
        std::ofstream(assets / "sounds/cut.ogg", std::ios::binary) << whole.substr(0, whole.size() - 100);
    }

    const std::pair<const char*, float> good[] = {
        {"sounds/jump", 0.5f}, {"sounds/music3", 2.0f}, {"sounds/tone", 0.5f}};
    for (auto [path, length] : good) {
        AudioClipPtr clip = audio.loadClip(path);
        ASSERT_NE(clip, nullptr) << path;
        EXPECT_EQ(clip->name(), path);
        EXPECT_FLOAT_EQ(clip->length(), length);
        // The same pointer comes back, so the second call used the clip already decoded.
        EXPECT_EQ(audio.loadClip(path), clip) << "decoded once";
    }
    for (const char* path : {"sounds/missing", "sounds/broken", "sounds/noise", "sounds/cut"}) {
        // The log keeps growing through the loop, so each path is measured from its own starting
        // count.
        const std::size_t before = w.log().count(LogLevel::Warning);
        EXPECT_EQ(audio.loadClip(path), nullptr) << path;
        EXPECT_EQ(audio.loadClip(path), nullptr) << path;
        // Two calls but one warning: a failed load is remembered too, so a missing sound asked for
        // again and again does not fill the log.
        EXPECT_EQ(w.log().count(LogLevel::Warning), before + 1) << path;
    }

    // A loaded clip runs on the same clock as any other.
    auto& source = w.createObject("music").add<AudioSource>();
    source.clip = audio.loadClip("sounds/jump");
    source.play();
    // Half of the 0.5 s clip has passed, so it is still playing; the next quarter second reaches
    // its end exactly, and that counts as finished.
    w.run(0.25, 0.25f);
    EXPECT_TRUE(source.isPlaying());
    w.run(0.25, 0.25f);
    EXPECT_FALSE(source.isPlaying());
}

// The music's file arrives after the first frames (as in the browser): a source told to play it
// waits at its start, playing, and plays it whole from when it comes; one paused meanwhile stays
// paused at the start.
TEST_P(AudioServiceTest, ASourceWaitsForAClipThatComesLater) {
    auto& later = w.addService(std::make_unique<LaterLoads>());
    AudioClipPtr clip = audio.loadClipLater("sounds/tune", &later);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->pending());
    EXPECT_EQ(audio.loadClipLater("sounds/tune", &later), clip) << "asked for once";
    EXPECT_EQ(later.waitingCount(), 1u);

    auto& playing = w.createObject("music").add<AudioSource>();
    auto& paused = w.createObject("paused").add<AudioSource>();
    for (AudioSource* s : {&playing, &paused}) {
        s->clip = clip;
        s->play();
    }
    paused.pause();
    w.run(3.0, 0.25f);
    EXPECT_TRUE(playing.isPlaying()) << "waiting is playing";
    EXPECT_DOUBLE_EQ(playing.playbackTime(), 0.0);
    EXPECT_TRUE(paused.isPaused());

    audio_tests::writeWav(assets / "sounds/tune.wav", 22050, 1, 22050);
    w.step(1, 0.25f);
    EXPECT_FALSE(clip->pending());
    EXPECT_FLOAT_EQ(clip->length(), 1.0f);
    EXPECT_EQ(later.waitingCount(), 0u);
    w.run(0.75, 0.25f);
    EXPECT_TRUE(playing.isPlaying());
    EXPECT_NEAR(playing.playbackTime(), 0.75, 1e-9) << "it starts when it arrives";
    w.run(0.25, 0.25f);
    EXPECT_FALSE(playing.isPlaying()) << "and plays its whole length";
    EXPECT_TRUE(paused.isPaused());
    EXPECT_DOUBLE_EQ(paused.playbackTime(), 0.0);
    paused.unPause();
    w.run(0.5, 0.25f);
    EXPECT_NEAR(paused.playbackTime(), 0.5, 1e-9);

    // Without the service, the clip is read at once.
    audio_tests::writeWav(assets / "sounds/now.wav", 22050, 1, 11025);
    AudioClipPtr now = audio.loadClipLater("sounds/now", nullptr);
    ASSERT_NE(now, nullptr);
    EXPECT_FALSE(now->pending());
    EXPECT_FLOAT_EQ(now->length(), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Backends, AudioServiceTest, ::testing::Values(Backend::Silent, Backend::Mixer),
                         [](const auto& info) { return audio_tests::toString(info.param); });

TEST(AudioDevice, NoDeviceMeansOneWarningAndSilence) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied into a string because the pointer from getenv may no longer be valid once the
    // variable is changed.
    const std::string saved = before ? before : "";
    ::setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    testing_support::TestWorld w;
    AudioService& audio = AudioService::install(w, true);
    // Put back before any check, so that a failure below cannot leave the bad driver set for later
    // tests. A variable that was absent is removed again instead of being set to empty.
    if (before)
        ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        ::unsetenv("SDL_AUDIODRIVER");

    EXPECT_TRUE(audio.silent());
    EXPECT_EQ(w.log().count(LogLevel::Warning), 1u);
    EXPECT_TRUE(w.log().contains(LogLevel::Warning, "no audio device"));
    // The silent backend keeps the clock all the same.
    auto& source = w.createObject("music").add<AudioSource>();
    // A clip made in memory needs no file and no decoder, so only the clock is tested.
    source.clip = AudioClip::silence("tune", 0.5f);
    source.play();
    w.run(0.5, 0.25f);
    EXPECT_FALSE(source.isPlaying());
    // Playing without a device adds no further warning to the one given at installation.
    EXPECT_EQ(w.log().count(LogLevel::Warning), 1u);
}

}  // namespace
