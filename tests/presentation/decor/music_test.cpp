// The music director: the opening tune by the first theme and the music setting, the looping tune
// once the opening one has ended, and no switch while game time stands still.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/audio/audio_service.hpp"
#include "platform/audio/audio_source.hpp"
#include "presentation/music.hpp"
#include "run/class_wide_state.hpp"
#include "run/game.hpp"
#include "support/test_world.hpp"

namespace {

using hoofbeat::game;
using platform::AudioClip;
using platform::AudioSource;

constexpr float openingDay = 3.0f, openingNight = 4.0f, loopLength = 2.0f;

class MusicDirector : public ::testing::Test {
protected:
    void TearDown() override { hoofbeat::resetClassWideState(); }

    // A scene with the run controller (its set-up left out: the theme is given here) and the
    // music director on the camera; runs the first frame, so the set-ups have run.
    void load(const std::string& theme, bool musicOn) {
        game::musicON = musicOn;
        w->addService(AudioService::create(*w, false));
        w->registerScene("music", [this, theme](platform::World& world) {
            auto& controller = world.createObject("maingame");
            auto& run = controller.add<game>();
            run.setEnabled(false);
            run.backgroundname = hoofbeat::themeNamed(theme);
            auto& camera = world.createObject("Main Camera");
            src = &camera.add<AudioSource>();
            director = &camera.add<hoofbeat::music>();
            director->music1 = day;
            director->music2 = night;
            director->music3 = loop;
            director->maingame = &controller;
            src->clip = sceneClip;
        });
        w->loadScene("music");
        w->step(1);
    }
    // Runs frames until the source plays the looping tune; the seconds that took.
    double untilLooping(double limit = 10) {
        const double from = w->time().unscaledTime();
        w->stepUntil([&] { return src->isPlaying() && src->clip == loop; }, static_cast<int>(limit * 60));
        return w->time().unscaledTime() - from;
    }

    using AudioService = platform::AudioService;
    std::unique_ptr<testing_support::TestWorld> w = std::make_unique<testing_support::TestWorld>();
    platform::AudioClipPtr day = AudioClip::silence("opening_day", openingDay);
    platform::AudioClipPtr night = AudioClip::silence("opening_night", openingNight);
    platform::AudioClipPtr loop = AudioClip::silence("loop", loopLength);
    platform::AudioClipPtr sceneClip = AudioClip::silence("scene", 5.0f);
    AudioSource* src = nullptr;
    hoofbeat::music* director = nullptr;
};

TEST_F(MusicDirector, TheOpeningTuneAndVolumeFollowTheFirstTheme) {
    struct Case {
        const char* theme;
        const char* clip;
        float volume;
    };
    for (const Case& c : {Case{"duneday", "opening_day", 0.8f}, Case{"dunenight", "opening_night", 0.8f},
                          Case{"dark", "opening_day", 1.0f}, Case{"waterday", "opening_night", 0.8f},
                          Case{"sunset", "scene", 0.8f}}) {
        SCOPED_TRACE(c.theme);
        w = std::make_unique<testing_support::TestWorld>();
        load(c.theme, true);
        ASSERT_NE(src->clip, nullptr);
        EXPECT_EQ(src->clip->name(), c.clip);
        EXPECT_FLOAT_EQ(src->volume(), c.volume);
        EXPECT_TRUE(src->isPlaying());
        EXPECT_FALSE(src->loop);
    }
}

TEST_F(MusicDirector, InWaterTheNightTuneEndsAndTheLoopTakesOverWithinASecond) {
    load("waterday", true);
    w->run(openingNight - 0.1);
    EXPECT_EQ(src->clip, night);
    EXPECT_TRUE(src->isPlaying());

    const double waited = untilLooping();
    EXPECT_EQ(src->clip, loop);
    // It ended 0.1 s after the last look; a check comes at most a second and a frame later.
    EXPECT_LE(waited, 0.1 + 1.0 + 2.0 / 60 + 1e-6);
    EXPECT_FLOAT_EQ(src->volume(), 0.8f);

    // It loops without a gap: never found silent over several rounds.
    for (int i = 0; i < 6 * 60; ++i) {
        w->step(1);
        ASSERT_TRUE(src->isPlaying()) << "frame " << i;
        ASSERT_EQ(src->clip, loop);
    }
    EXPECT_GT(src->playbackTime(), 0.0);
}

TEST_F(MusicDirector, WithMusicOffNothingPlaysUntilTurnedOnThenTheOpeningTuneStartsFromItsBeginning) {
    load("duneday", false);
    w->run(openingDay + 3);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->clip, day);

    // What the menu's toggle does.
    game::musicON = true;
    src->play();
    w->step(1);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(src->clip, day);
    EXPECT_LT(src->playbackTime(), 0.05);
    EXPECT_GT(untilLooping(), openingDay - 0.1);
}

TEST_F(MusicDirector, APausedSourceIsReplacedByTheLoopFromItsStart) {
    load("dunenight", true);
    w->run(1.0);
    src->pause();
    untilLooping(1.0 + 2.0 / 60 + 0.01);
    EXPECT_TRUE(src->isPlaying());
    ASSERT_EQ(src->clip, loop);
    EXPECT_LT(src->playbackTime(), 0.05);
}

TEST_F(MusicDirector, NothingSwitchesWhileGameTimeStandsStillAndTheLoopComesWhenItRunsAgain) {
    load("duneday", true);
    w->run(1.0);
    w->time().setTimeScale(0);  // the pause menu, or the end of a run
    // The opening tune plays on under the pause: the source keeps real time.
    w->run(openingDay - 1.5);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(src->clip, day);
    // It ends there, and no check finishes while time stands still.
    w->run(3 * loopLength);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->clip, day);
    EXPECT_TRUE(director->checkPending());

    w->time().setTimeScale(1);
    EXPECT_LE(untilLooping(2.0), 1.0 + 2.0 / 60 + 1e-6);
    EXPECT_EQ(src->clip, loop);
}

TEST_F(MusicDirector, MusicSwitchedOffHoldsTheTuneAndNothingTakesOver) {
    load("duneday", true);
    w->run(1.0);
    game::musicON = false;
    w->run(1.1);
    EXPECT_FALSE(src->isPlaying());
    w->run(openingDay + 2);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->clip, day);
}

}  // namespace

namespace {

// On a machine that cannot keep up (frames of 0.3 s, each stepping the game by the window's
// longest step of 0.1 s) the opening tune still ends when its seconds have passed on the clock,
// and the looping tune comes in at the next once-a-second check, not three times later.
TEST_F(MusicDirector, OnLongFramesTheLoopComesInWithinASecondOfTheOpeningsEnd) {
    load("duneday", true);
    w->time().setLongestFrame(0.1f);
    const double started = w->time().realTime();
    while (w->time().realTime() - started < openingDay - 1.0 / 60) w->step(1, 0.3f);
    const double endedAt = w->time().time();
    int frames = 0;
    while (!(src->isPlaying() && src->clip == loop) && frames < 100) {
        w->step(1, 0.3f);
        ++frames;
    }
    EXPECT_EQ(src->clip, loop);
    EXPECT_LE(w->time().time() - endedAt, 1.0 + 0.1 + 1e-6) << "in game seconds after the opening's end";
}

}  // namespace
