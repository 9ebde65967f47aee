#include "platform/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_backend.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/core/world.hpp"

namespace platform {

AudioSource::~AudioSource() { releaseVoice(); }

// The clock, not the sum of the game's steps: a long frame's step is cut, a tune's time is not.
double AudioSource::now() const { return world().time().realTime(); }

AudioService* AudioSource::service() const { return world().service<AudioService>(); }

void AudioSource::setVolume(float volume) {
    // NaN is tested first because std::clamp would pass it straight through.
    volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (voice_ && registeredWith_) registeredWith_->backend().setVolume(voice_, volume_);
}

AudioSource::State AudioSource::state() const {
    // A clip that has not arrived holds the source at its start.
    if (state_ != State::Playing || playing_->pending() || playingLoops_) return state_;
    // Ended when the device has finished it (where the device can tell), or when the clock
    // says so: a clip of length L started at t has ended at t + L.
    if (voice_ && registeredWith_)
        if (const auto sounding = registeredWith_->backend().playing(voice_); sounding && !*sounding)
            return State::Stopped;
    if (now() - startedAt_ >= playing_->length()) return State::Stopped;
    return state_;
}

double AudioSource::playbackTime() const {
    if (playing_ && playing_->pending()) return 0;
    double at = 0;
    switch (state()) {
        case State::Stopped:
            return 0;
        case State::Playing:
            at = now() - startedAt_;
            break;
        case State::Paused:
            at = pausedAt_;
            break;
    }
    const double length = playing_->length();
    if (playingLoops_) return length > 0 ? std::fmod(at, length) : 0;
    return std::min(at, length);
}

void AudioSource::play() {
    settle();
    if (!isActiveAndEnabled()) return;
    if (state_ == State::Paused) {
        unPause();
        return;
    }
    if (!clip) return;
    // A source already playing restarts, so its old voice must go before startVoice() overwrites
    // the handle.
    releaseVoice();
    playing_ = clip;
    playingLoops_ = loop;
    startedAt_ = now();
    pausedAt_ = 0;
    state_ = State::Playing;
    startVoice();
}

void AudioSource::pause() {
    settle();
    if (state_ != State::Playing) return;
    pausedAt_ = now() - startedAt_;
    state_ = State::Paused;
    if (voice_ && registeredWith_) registeredWith_->backend().pause(voice_);
}

void AudioSource::unPause() {
    settle();
    if (state_ != State::Paused) return;
    // Shifts the start by the time spent paused: held at 2 and resumed at 50, it becomes 48, so
    // the position is 2 again.
    startedAt_ = now() - pausedAt_;
    state_ = State::Playing;
    if (voice_ && registeredWith_) registeredWith_->backend().resume(voice_);
}

void AudioSource::stop() {
    releaseVoice();
    state_ = State::Stopped;
    pausedAt_ = 0;
}

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::startVoice() {
    AudioService* s = service();
    if (!s) return;  // no audio service: the states and the clock still hold, nothing sounds
    voice_ = s->backend().start(*playing_, volume_, playingLoops_);
    registeredWith_ = s;
    s->attach(*this);
}

void AudioSource::releaseVoice() {
    if (registeredWith_) {
        registeredWith_->backend().stop(voice_);
        registeredWith_->detach(*this);
    }
    voice_ = 0;
    registeredWith_ = nullptr;
}

void AudioSource::clipArrived() {
    if (state_ == State::Stopped || !registeredWith_) return;
    AudioBackend& backend = registeredWith_->backend();
    backend.stop(voice_);
    voice_ = backend.start(*playing_, volume_, playingLoops_);
    if (state_ == State::Playing) {
        startedAt_ = now();
    } else {
        pausedAt_ = 0;
        backend.pause(voice_);
    }
}

void AudioSource::settle() {
    if (state_ == State::Playing && state() == State::Stopped) {
        state_ = State::Stopped;
        pausedAt_ = 0;
        releaseVoice();
    }
}

}  // namespace platform
