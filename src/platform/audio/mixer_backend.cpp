// The SDL_mixer backend: each voice is a mixer channel, chosen by us so that stopping a voice can
// never cut a sound that has since taken its channel.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/audio_backend.hpp"
#include "platform/audio/mixer_library.hpp"

namespace platform {

namespace {

constexpr int channelCount = 32;

int mixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// A decoded clip in the device's format. The backend frees every chunk when it closes the device,
// so a clip that outlives the backend keeps no dangling chunk.
struct MixerBacking final : AudioClip::Backing {
    explicit MixerBacking(const MixerLibrary& mix) : mix(mix) {}
    const MixerLibrary& mix;
    Mix_Chunk* chunk = nullptr;
    ~MixerBacking() override {
        if (chunk) mix.Mix_FreeChunk(chunk);
    }
};

class MixerBackend final : public AudioBackend {
public:
    explicit MixerBackend(const MixerLibrary& mix) : mix_(mix), owners_(channelCount, 0) {}
    ~MixerBackend() override {
        if (!opened_) return;
        mix_.Mix_SetPostMix(nullptr, nullptr);
        mix_.Mix_HaltChannel(-1);
        for (auto& weak : backings_)
            if (auto b = weak.lock()) {
                if (b->chunk) mix_.Mix_FreeChunk(b->chunk);
                b->chunk = nullptr;
            }
        mix_.Mix_CloseAudio();
        mix_.Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // False with `error` set when no device opens; audioStarted() says whether SDL's audio is
    // still to be stopped then.
    bool open(std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        mix_.Mix_Init(MIX_INIT_OGG);
        // Mixed in floating point, where a sum past full scale survives for the limiter to bring
        // down; SDL converts to the device's own format after it.
        if (mix_.Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, AUDIO_F32SYS, 2, 1024) != 0) {
            error = SDL_GetError();
            mix_.Mix_Quit();
            audioStarted_ = true;  // for the silent backend that takes over to stop
            return false;
        }
        mix_.Mix_AllocateChannels(channelCount);
        int rate = 0, channels = 0;
        Uint16 format = 0;
        if (mix_.Mix_QuerySpec(&rate, &format, &channels) && format == AUDIO_F32SYS) {
            limiter_ = std::make_unique<Limiter>(rate, channels);
            mix_.Mix_SetPostMix(&MixerBackend::limit, this);
        }
        opened_ = true;
        return true;
    }

    bool audioStarted() const { return audioStarted_; }

    MixMeter takeMixMeter() override {
        std::lock_guard lock(meterMutex_);
        MixMeter taken = meter_;
        meter_ = {};
        return taken;
    }

    bool silent() const override { return false; }

    std::shared_ptr<AudioClip::Backing> prepare(const std::vector<std::uint8_t>& bytes,
                                                std::string& error) override {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        Mix_Chunk* chunk = rw ? mix_.Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!chunk) {
            error = SDL_GetError();
            return nullptr;
        }
        auto backing = std::make_shared<MixerBacking>(mix_);
        backing->chunk = chunk;
        std::erase_if(backings_, [](const auto& w) { return w.expired(); });
        backings_.push_back(backing);
        return backing;
    }

    Voice start(const AudioClip& clip, float volume, bool loop) override {
        const Voice voice = ++lastVoice_;
        auto* backing = dynamic_cast<MixerBacking*>(clip.backing());
        if (!backing || !backing->chunk) return voice;  // silence: nothing to hear
        for (int c = 0; c < channelCount; ++c) {
            if (mix_.Mix_Playing(c)) continue;
            mix_.Mix_Volume(c, mixerVolume(volume));
            if (mix_.Mix_PlayChannelTimed(c, backing->chunk, loop ? -1 : 0, -1) == c) owners_[c] = voice;
            return voice;
        }
        return voice;  // every channel busy: this one goes unheard, its clock runs all the same
    }

    void pause(Voice voice) override {
        if (int c = channelOf(voice); c >= 0) mix_.Mix_Pause(c);
    }
    void resume(Voice voice) override {
        if (int c = channelOf(voice); c >= 0) mix_.Mix_Resume(c);
    }
    void stop(Voice voice) override {
        if (int c = channelOf(voice); c >= 0) {
            mix_.Mix_HaltChannel(c);
            owners_[c] = 0;
        }
    }
    void setVolume(Voice voice, float volume) override {
        if (int c = channelOf(voice); c >= 0) mix_.Mix_Volume(c, mixerVolume(volume));
    }
    std::optional<bool> playing(Voice voice) const override {
        if (voice == 0) return std::nullopt;
        for (int c = 0; c < channelCount; ++c)
            if (owners_[c] == voice) return mix_.Mix_Playing(c) != 0;
        return std::nullopt;
    }

private:
    // On the audio thread, after each mix: the whole output through the limiter.
    static void limit(void* self, Uint8* stream, int bytes) {
        auto& backend = *static_cast<MixerBackend*>(self);
        std::lock_guard lock(backend.meterMutex_);
        backend.limiter_->process(reinterpret_cast<float*>(stream), std::size_t(bytes) / sizeof(float),
                                  backend.meter_);
    }

    // The channel still sounding this voice, or -1 (it ended, or another sound took the channel).
    int channelOf(Voice voice) const {
        if (voice == 0) return -1;
        for (int c = 0; c < channelCount; ++c)
            if (owners_[c] == voice) return mix_.Mix_Playing(c) ? c : -1;
        return -1;
    }

    const MixerLibrary& mix_;
    std::vector<Voice> owners_;
    std::vector<std::weak_ptr<MixerBacking>> backings_;
    Voice lastVoice_ = 0;
    bool opened_ = false;
    bool audioStarted_ = false;
    std::unique_ptr<Limiter> limiter_;
    std::mutex meterMutex_;
    MixMeter meter_;
};

// Silent, on a machine whose audio device did not open, and keeping SDL's audio started until it
// goes: stopping it waits out SDL's device watcher (a poll every 100 ms), which held up the
// first frame by 100-125 ms when done at once.
class SilentKeepingSdlAudio final : public AudioBackend {
public:
    ~SilentKeepingSdlAudio() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
    bool silent() const override { return true; }
    std::shared_ptr<AudioClip::Backing> prepare(const std::vector<std::uint8_t>& bytes,
                                                std::string& error) override {
        return silent_->prepare(bytes, error);
    }
    Voice start(const AudioClip& clip, float volume, bool loop) override {
        return silent_->start(clip, volume, loop);
    }
    void pause(Voice voice) override { silent_->pause(voice); }
    void resume(Voice voice) override { silent_->resume(voice); }
    void stop(Voice voice) override { silent_->stop(voice); }
    void setVolume(Voice voice, float volume) override { silent_->setVolume(voice, volume); }

private:
    std::unique_ptr<AudioBackend> silent_ = makeSilentBackend();
};

}  // namespace

std::unique_ptr<AudioBackend> makeMixerBackend(std::string& error) {
    const MixerLibrary* mix = mixerLibrary(error);
    if (!mix) return nullptr;
    auto backend = std::make_unique<MixerBackend>(*mix);
    if (backend->open(error)) return backend;
    if (backend->audioStarted()) return std::make_unique<SilentKeepingSdlAudio>();
    return nullptr;
}

}  // namespace platform
