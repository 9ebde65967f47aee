// A sound clip as the game sees it: a name and a length in seconds. The decoded sound belongs to
// the audio backend; clips come from AudioService::loadClip, or AudioClip::silence in tests.
#pragma once

#include <memory>
#include <string>

namespace platform {

class AudioClip {
public:
    // What a backend keeps for playing the clip (a mixer chunk); opaque to the game.
    struct Backing {
        virtual ~Backing() = default;
    };

    AudioClip(std::string name, float length, std::shared_ptr<Backing> backing = nullptr);

    // The resource path it was loaded from, or the name it was made with.
    const std::string& name() const { return name_; }
    // Seconds from start to end at normal speed; never negative.
    float length() const { return length_; }
    // The backend's data; nullptr for a clip that has nothing to play (silence).
    Backing* backing() const { return backing_.get(); }

    // A clip of `seconds` that plays nothing: for tests and headless runs that need a clock.
    static std::shared_ptr<AudioClip> silence(std::string name, float seconds);

    // A clip whose file comes later (AudioService::loadClipLater): until it arrives it plays
    // nothing, and a source playing it waits at its start, playing, and starts it when it comes.
    bool pending() const { return pending_; }

private:
    friend class AudioService;
    bool pending_ = false;
    std::string name_;
    float length_;
    std::shared_ptr<Backing> backing_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace platform
