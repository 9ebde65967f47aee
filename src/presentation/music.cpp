#include "presentation/music.hpp"

#include "common/game_state.hpp"
#include "common/run_state.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"

namespace hoofbeat {

platform::AudioSource* music::source() const { return sourceOf_(&object()); }

void music::start() {
    platform::AudioSource* src = source();
    if (!src) return;
    src->setVolume(volume);
    // The run controller's set-up comes first (it is created first), so this is the first theme.
    const RunState* run = maingame ? maingame->get<RunState>() : nullptr;
    const Theme theme = run ? run->backgroundname : Theme::None;
    if (theme == Theme::DuneDay) {
        src->clip = music1;
        src->setVolume(volume);
    } else if (theme == Theme::DuneNight || theme == Theme::WaterDay) {
        src->clip = music2;
    } else if (theme == Theme::Dark) {
        src->clip = music1;
        src->setVolume(darkVolume);
    }
    // The opening tune ends; only then can the looping tune take over.
    src->loop = false;
    if (gamestate::musicON)
        src->play();
    else
        src->pause();
}

void music::update() { checkMusic(checkEvery); }

void music::checkMusic(float time) {
    startRoutine(checkMusicRoutine, time, KeepEarliest, [this] {
        check();
        stopRoutines(checkMusicRoutine);
    });
}

bool music::checkPending() const { return hasRoutine(checkMusicRoutine); }

void music::check() {
    platform::AudioSource* src = source();
    if (!src) return;
    if (!gamestate::musicON) {
        // Music switched off without the source being paused: hold it where it is.
        if (src->isPlaying()) src->pause();
        return;
    }
    if (src->isPlaying()) return;
    // Nothing playing (the opening tune has ended, or something paused the source): the looping
    // tune from its start. A paused source would resume on play(), so it is stopped first; the
    // loop flag is read when play() starts the clip, so it is set before.
    src->stop();
    src->clip = music3;
    src->loop = true;
    src->play();
}

}  // namespace hoofbeat
