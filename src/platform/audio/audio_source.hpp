// A sound player on an object (music, a looping hum): one clip, a volume, a loop flag, and the
// play, pause and stop controls. It runs on real (unscaled) time, so music goes on while the game
// is paused, and it stops when its object becomes inactive.
#pragma once

#include <cstdint>

#include "platform/audio/audio_clip.hpp"
#include "platform/core/component.hpp"

namespace platform {

class AudioService;

class AudioSource : public Component {
public:
    enum class State { Stopped, Playing, Paused };

    // The clip play() starts; changing it while playing takes effect at the next play().
    AudioClipPtr clip;
    // Whether the clip starts over at its end; read when play() starts the clip.
    bool loop = false;
    // Plays each time the source becomes active and enabled (its creation included).
    bool playOnAwake = false;

    ~AudioSource() override;

    // 0 to 1; values outside are clamped (NaN counts as 0). Applies at once, also while playing.
    float volume() const { return volume_; }
    void setVolume(float volume);

    // Starts the clip from its beginning; on a paused source it resumes instead, where it was
    // paused. Does nothing without a clip or while the object is inactive or the source disabled.
    void play();
    // Holds the clip where it is; only a playing source pauses.
    void pause();
    // Resumes a paused source where it was paused; does nothing otherwise.
    void unPause();
    // Ends playback; the next play() starts from the beginning.
    void stop();

    // Playing now: a paused source is not, nor one whose non-looping clip has reached its end.
    bool isPlaying() const { return state() == State::Playing; }
    bool isPaused() const { return state() == State::Paused; }
    State state() const;
    // Seconds into the clip (within one round when looping); 0 when stopped.
    double playbackTime() const;

    void onEnable() override;
    void onDisable() override;

private:
    friend class AudioService;
    double now() const;
    AudioService* service() const;
    void startVoice();
    void releaseVoice();
    // Called by the service at the end of each frame: lets go of a voice whose clip has ended.
    void settle();
    // Called by the service when the pending clip this source plays has arrived.
    void clipArrived();

    float volume_ = 1.0f;
    State state_ = State::Stopped;
    AudioClipPtr playing_;       // the clip of the current playback
    bool playingLoops_ = false;  // the loop flag as it was at play()
    double startedAt_ = 0;       // unscaled time at which playback position 0 was (or would be)
    double pausedAt_ = 0;        // the playback position held while paused
    std::uint64_t voice_ = 0;    // the backend's voice, 0 when none
    AudioService* registeredWith_ = nullptr;
};

}  // namespace platform
