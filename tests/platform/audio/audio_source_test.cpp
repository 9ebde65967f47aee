#include <gtest/gtest.h>

#include "audio_test_support.hpp"
#include "platform/audio/audio_source.hpp"

using namespace platform;
using audio_tests::Backend;

namespace {

// Quarter-second frames keep the unscaled clock exact, so ends land on a frame.
constexpr float quarter = 0.25f;
using State = AudioSource::State;

class AudioSourceTest : public ::testing::TestWithParam<Backend> {
protected:
    audio_tests::AudioWorld aw = audio_tests::makeAudioWorld(GetParam());
    testing_support::TestWorld& w = *aw.world;

    AudioSource& makeSource(float length, bool loop = false, Object* parent = nullptr) {
        auto& source = w.createObject("speaker", parent).add<AudioSource>();
        source.clip = AudioClip::silence("tune", length);
        source.loop = loop;
        w.flushCreated();
        return source;
    }
    void run(double seconds) { w.run(seconds, quarter); }
};

TEST_P(AudioSourceTest, StatesAndTransitions) {
    enum class From { Stopped, Playing, Paused };
    enum class Action { Play, Pause, UnPause, Stop };
    struct Case {
        From from;
        Action action;
        State expected;
        double position;  // seconds into the clip right after the action
    };
    // From Playing and Paused the clip is half a second in.
    const Case cases[] = {
        {From::Stopped, Action::Play, State::Playing, 0.0},
        {From::Stopped, Action::Pause, State::Stopped, 0.0},
        {From::Stopped, Action::UnPause, State::Stopped, 0.0},
        {From::Stopped, Action::Stop, State::Stopped, 0.0},
        {From::Playing, Action::Play, State::Playing, 0.0},
        {From::Playing, Action::Pause, State::Paused, 0.5},
        {From::Playing, Action::UnPause, State::Playing, 0.5},
        {From::Playing, Action::Stop, State::Stopped, 0.0},
        {From::Paused, Action::Play, State::Playing, 0.5},
        {From::Paused, Action::Pause, State::Paused, 0.5},
        {From::Paused, Action::UnPause, State::Playing, 0.5},
        {From::Paused, Action::Stop, State::Stopped, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << int(c.from) << ", action " << int(c.action));
        AudioSource& s = makeSource(2.0f);
        if (c.from != From::Stopped) {
            s.play();
            run(0.5);
        }
        if (c.from == From::Paused) {
            s.pause();
            run(1.0);  // time while paused does not count
        }
        switch (c.action) {
            case Action::Play:
                s.play();
                break;
            case Action::Pause:
                s.pause();
                break;
            case Action::UnPause:
                s.unPause();
                break;
            case Action::Stop:
                s.stop();
                break;
        }
        EXPECT_EQ(s.state(), c.expected);
        EXPECT_EQ(s.isPlaying(), c.expected == State::Playing);
        EXPECT_EQ(s.isPaused(), c.expected == State::Paused);
        EXPECT_DOUBLE_EQ(s.playbackTime(), c.position);
        run(0.25);
        EXPECT_DOUBLE_EQ(s.playbackTime(), c.expected == State::Playing ? c.position + 0.25 : c.position);
    }
}

// A clip of length L started at unscaled time t plays until t + L unless it loops, whatever the
// game's time scale: the pause menu stops the game, not the music.
TEST_P(AudioSourceTest, ClipEndsAtStartPlusLengthOnUnscaledTime) {
    struct Checkpoint {
        double after;  // seconds since play()
        bool playing;
        double position;
    };
    struct Case {
        bool loop;
        float timeScale;
        std::vector<Checkpoint> checkpoints;
    };
    const std::vector<Checkpoint> once = {{0.75, true, 0.75}, {1.0, false, 0.0}, {3.0, false, 0.0}};
    const std::vector<Checkpoint> looping = {{0.75, true, 0.75}, {1.0, true, 0.0}, {3.5, true, 0.5}};
    const Case cases[] = {{false, 1, once}, {false, 0, once}, {true, 1, looping}, {true, 0, looping}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "loop " << c.loop << ", time scale " << c.timeScale);
        w.time().setTimeScale(c.timeScale);
        AudioSource& s = makeSource(1.0f, c.loop);
        s.play();
        const double t = w.time().unscaledTime();
        for (const Checkpoint& p : c.checkpoints) {
            run(t + p.after - w.time().unscaledTime());
            SCOPED_TRACE(testing::Message() << "at t + " << p.after);
            EXPECT_EQ(s.isPlaying(), p.playing);
            EXPECT_DOUBLE_EQ(s.playbackTime(), p.position);
        }
        // An ended clip is stopped, not paused: play() starts it over.
        s.stop();
        s.play();
        EXPECT_DOUBLE_EQ(s.playbackTime(), 0.0);
    }
}

TEST_P(AudioSourceTest, PauseKeepsTheRemainingTime) {
    AudioSource& s = makeSource(1.0f);
    s.play();
    run(0.25);
    s.pause();
    run(5.0);
    EXPECT_TRUE(s.isPaused());
    EXPECT_FALSE(s.isPlaying());
    s.play();  // after a pause, play resumes
    run(0.5);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_DOUBLE_EQ(s.playbackTime(), 0.75);
    run(0.25);  // 0.75 s of play after resuming: the clip's remaining time
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.state(), State::Stopped);
}

TEST_P(AudioSourceTest, InactiveObjectStopsItsSource) {
    enum class Off { Object, Parent, Component };
    for (Off off : {Off::Object, Off::Parent, Off::Component}) {
        for (bool playOnAwake : {false, true}) {
            for (bool pausedFirst : {false, true}) {
                SCOPED_TRACE(testing::Message() << "off " << int(off) << ", play on awake " << playOnAwake
                                                << ", paused first " << pausedFirst);
                Object& parent = w.createObject("holder");
                AudioSource& s = makeSource(10.0f, false, &parent);
                s.playOnAwake = playOnAwake;
                s.play();
                run(1.0);
                if (pausedFirst) s.pause();
                auto setOn = [&](bool on) {
                    switch (off) {
                        case Off::Object:
                            s.object().setActive(on);
                            break;
                        case Off::Parent:
                            parent.setActive(on);
                            break;
                        case Off::Component:
                            s.setEnabled(on);
                            break;
                    }
                };
                setOn(false);
                EXPECT_EQ(s.state(), State::Stopped);
                s.play();  // refused while inactive
                EXPECT_EQ(s.state(), State::Stopped);
                run(1.0);
                setOn(true);
                // Back on, the source starts over only when it plays on awake.
                EXPECT_EQ(s.isPlaying(), playOnAwake);
                EXPECT_DOUBLE_EQ(s.playbackTime(), 0.0);
            }
        }
    }
}

TEST_P(AudioSourceTest, VolumeIsClamped) {
    AudioSource& s = makeSource(1.0f);
    const std::pair<float, float> cases[] = {{0.5f, 0.5f}, {-1.0f, 0.0f}, {3.0f, 1.0f}, {NAN, 0.0f}};
    for (auto [given, kept] : cases) {
        s.setVolume(given);
        EXPECT_EQ(s.volume(), kept) << given;
    }
}

// Sources work (states and clock) without the audio service, with the silent one, and with the
// mixer on SDL's dummy device, and give the same answers.
INSTANTIATE_TEST_SUITE_P(Backends, AudioSourceTest,
                         ::testing::Values(Backend::None, Backend::Silent, Backend::Mixer),
                         [](const auto& info) { return audio_tests::toString(info.param); });

}  // namespace
