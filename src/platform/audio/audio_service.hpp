// The audio service: loads clips, plays one-shot sounds and drives the sources' voices. Two
// backends behind it: SDL_mixer when an audio device opens, and a silent one for headless runs
// and tests that keeps the same states and clock (a clip of length L started at unscaled time t
// stops playing at t + L unless it loops). Audio sources work without the service in the world:
// they keep their states and clock, and nothing sounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/limiter.hpp"
#include "platform/core/math.hpp"
#include "platform/core/service.hpp"

namespace platform {

class AudioBackend;
class AudioSource;
class LaterLoads;

// One one-shot sound as it was asked for, kept for tests and the headless report.
struct OneShotRecord {
    std::string clip;
    float volume = 1.0f;
    Vec3 position{0.0f};
    std::uint64_t frame = 0;
};

class AudioService : public Service {
public:
    // The silent backend when wantDevice is false; otherwise SDL_mixer, or (when no audio device
    // opens) the silent backend after one warning in the world's log.
    static std::unique_ptr<AudioService> create(World& world, bool wantDevice);
    // create, then add to the world; returns the service the world now owns.
    static AudioService& install(World& world, bool wantDevice);

    AudioService(World& world, std::unique_ptr<AudioBackend> backend);
    ~AudioService() override;

    // True when nothing is heard (the silent backend).
    bool silent() const;
    // What the mixed output carried since the last call: how loud, how often the limiter stepped
    // in, and whether any sample clipped. All zero when silent.
    MixMeter takeMixMeter();

    // The clip at `path` (no extension; ".wav" then ".ogg") in the resources, decoded once and
    // cached. nullptr when missing or unreadable, with one warning per path.
    AudioClipPtr loadClip(std::string_view path);
    // The same clip, its file read after the first frame through `later` (a pending clip until
    // then, whose sources start it when it arrives); with no `later`, as loadClip().
    AudioClipPtr loadClipLater(std::string_view path, LaterLoads* later);

    // Plays the clip once with volume 0 to 1 (clamped). The position is recorded; the mixer does
    // not place sounds in space. A null clip plays nothing and is not recorded.
    void playOneShot(const AudioClipPtr& clip, Vec3 position, float volume = 1.0f);

    // The most recent one-shots, oldest first (at most maxRecords are kept).
    const std::deque<OneShotRecord>& oneShots() const { return oneShots_; }
    // All one-shots played since the start or the last clearOneShots().
    std::uint64_t oneShotCount() const { return oneShotCount_; }
    void clearOneShots();
    static constexpr std::size_t maxRecords = 1024;

    void sceneUnloading(World&) override;
    void endOfFrame(World&) override;

private:
    friend class AudioSource;
    AudioBackend& backend() { return *backend_; }
    // A clip file as read: whether it was found, its length and the backend's data, or what is
    // wrong with it (the file's name first).
    struct Read {
        bool found = false;
        double length = -1;
        std::shared_ptr<AudioClip::Backing> backing;
        std::string error;
    };
    // A silent backend reads this much of a clip's file, enough for any WAV file's headers.
    static constexpr std::size_t headBytes = 64 * 1024;
    Read read(std::string_view path);
    // Reads the clip's file into it; a source waiting for it starts it from the beginning.
    void fill(const AudioClipPtr& clip);
    void attach(AudioSource& source) { sources_.insert(&source); }
    void detach(AudioSource& source) { sources_.erase(&source); }

    World& world_;
    std::unique_ptr<AudioBackend> backend_;
    std::map<std::string, AudioClipPtr, std::less<>> clips_;
    std::deque<OneShotRecord> oneShots_;
    std::uint64_t oneShotCount_ = 0;
    std::set<AudioSource*> sources_;  // sources that hold a voice
    // The end of a frame walks a copy of sources_ (a source that settles leaves it), kept here so
    // that the copy reuses its room from frame to frame.
    std::vector<AudioSource*> settling_;
};

}  // namespace platform
