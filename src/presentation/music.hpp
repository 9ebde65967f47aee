// The music director: picks the opening tune by the first world theme, plays it when music is on,
// and once it has ended switches to the tune that loops for the rest of the scene. It plays
// through the audio source on its own object (the one the menu's music toggle pauses and resumes).
//
// The check for the end of the opening tune waits on game time: in the pause menu and under the
// end panel, where game time stands still, no check ends and nothing is switched. The source
// itself plays on real time, so a tune already playing goes on there.
#pragma once

#include <string_view>

#include "platform/audio/audio_clip.hpp"
#include "platform/core/cached_get.hpp"
#include "platform/core/component.hpp"

namespace platform {
class AudioSource;
}

namespace hoofbeat {

class music : public platform::Component {
public:
    // Opening tune of dune by day and dark.
    platform::AudioClipPtr music1;
    // Opening tune of dune by night and water.
    platform::AudioClipPtr music2;
    // The tune that loops once the opening one has ended.
    platform::AudioClipPtr music3;
    // The object carrying the run controller.
    platform::Object* maingame = nullptr;

    void start() override;
    void update() override;

    // Checks the music `time` seconds of game time from now. Of all pending checks only the
    // earliest is kept: started every frame, it runs once a second (plus up to a frame).
    void checkMusic(float time);
    static constexpr std::string_view checkMusicRoutine = "checkMusic";

    static constexpr float volume = 0.8f;
    static constexpr float darkVolume = 1.0f;
    static constexpr float checkEvery = 1.0f;

    // Whether a check is waiting.
    bool checkPending() const;

private:
    // What a check does once its wait is over.
    void check();
    platform::AudioSource* source() const;
    platform::CachedGet<platform::AudioSource> sourceOf_;
};

}  // namespace hoofbeat
