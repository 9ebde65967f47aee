#include "platform/audio/audio_service.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/audio_backend.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/later_loads.hpp"
#include "platform/core/world.hpp"

namespace platform {

std::unique_ptr<AudioService> AudioService::create(World& world, bool wantDevice) {
    std::unique_ptr<AudioBackend> backend;
    if (wantDevice) {
        std::string error;
        backend = makeMixerBackend(error);
        if (!error.empty())
            world.log().warning("no audio device (" + error + "): the game runs without sound");
    }
    if (!backend) backend = makeSilentBackend();
    return std::make_unique<AudioService>(world, std::move(backend));
}

AudioService& AudioService::install(World& world, bool wantDevice) {
    return world.addService(create(world, wantDevice));
}

AudioService::AudioService(World& world, std::unique_ptr<AudioBackend> backend)
    : world_(world), backend_(std::move(backend)) {}

AudioService::~AudioService() {
    // Sources normally go with their scene first; any left must not call into a dead service.
    for (AudioSource* s : sources_) {
        s->voice_ = 0;
        s->registeredWith_ = nullptr;
    }
    // The cached clips' chunks must go before the backend closes the device; clips held
    // elsewhere are emptied by the backend itself.
    clips_.clear();
}

bool AudioService::silent() const { return backend_->silent(); }

MixMeter AudioService::takeMixMeter() { return backend_->takeMixMeter(); }

AudioClipPtr AudioService::loadClip(std::string_view path) {
    if (auto it = clips_.find(path); it != clips_.end()) return it->second;
    AudioClipPtr clip;
    // A missing clip is warned about once by the resources; an unreadable one once here: both
    // are cached as nullptr so that neither is looked for again.
    std::filesystem::path file;
    if (auto bytes = world_.resources().load(path, {".wav", ".ogg"}, &file)) {
        std::string error;
        const double length = clipFileLength(*bytes, error, file.extension().string());
        std::shared_ptr<AudioClip::Backing> backing;
        if (length >= 0) backing = backend_->prepare(*bytes, error);
        if (error.empty())
            clip = std::make_shared<AudioClip>(std::string(path), static_cast<float>(length),
                                               std::move(backing));
        else
            world_.log().warning("unreadable audio clip " + file.string() + ": " + error);
    }
    clips_.emplace(std::string(path), clip);
    return clip;
}

AudioClipPtr AudioService::loadClipLater(std::string_view path, LaterLoads* later) {
    if (!later) return loadClip(path);
    if (auto it = clips_.find(path); it != clips_.end()) return it->second;
    auto clip = std::make_shared<AudioClip>(std::string(path), 0.0f);
    clip->pending_ = true;
    clips_.emplace(std::string(path), clip);
    Resources& resources = world_.resources();
    const std::string name(path);
    // The clip outlives scenes in the cache here, so its load stays through a scene load.
    later->add({name,
                [&resources, name] {
                    return resources.present(name, {".wav", ".ogg"});
                },
                [this, clip] { fill(clip); }, nullptr, false});
    return clip;
}

void AudioService::fill(const AudioClipPtr& clip) {
    clip->pending_ = false;
    std::filesystem::path file;
    if (auto bytes = world_.resources().load(clip->name(), {".wav", ".ogg"}, &file)) {
        std::string error;
        const double length = clipFileLength(*bytes, error, file.extension().string());
        std::shared_ptr<AudioClip::Backing> backing;
        if (length >= 0) backing = backend_->prepare(*bytes, error);
        if (error.empty()) {
            clip->length_ = static_cast<float>(length);
            clip->backing_ = std::move(backing);
        } else {
            world_.log().warning("unreadable audio clip " + file.string() + ": " + error);
        }
    }
    // The sources that waited for it start it now, from its beginning; a paused one stays
    // paused there.
    for (AudioSource* s : sources_)
        if (s->playing_ == clip) s->clipArrived();
}

void AudioService::playOneShot(const AudioClipPtr& clip, Vec3 position, float volume) {
    if (!clip) return;
    volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    backend_->start(*clip, volume, false);
    if (oneShots_.size() == maxRecords) oneShots_.pop_front();
    oneShots_.push_back({clip->name(), volume, position, world_.time().frameCount()});
    ++oneShotCount_;
}

void AudioService::clearOneShots() {
    oneShots_.clear();
    oneShotCount_ = 0;
}

void AudioService::sceneUnloading(World&) {
    // The scene's sources are about to go: silence them at once rather than one by one.
    const std::vector<AudioSource*> sources(sources_.begin(), sources_.end());
    for (AudioSource* s : sources) s->stop();
}

void AudioService::endOfFrame(World&) {
    // Voices whose clip has ended on the unscaled clock are given back.
    settling_.assign(sources_.begin(), sources_.end());
    for (AudioSource* s : settling_) s->settle();
}

}  // namespace platform
