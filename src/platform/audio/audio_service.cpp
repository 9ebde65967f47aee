#include "platform/audio/audio_service.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/app/resources.hpp"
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

AudioService::Read AudioService::read(std::string_view path) {
    Read r;
    std::filesystem::path file;
    Resources& resources = world_.resources();
    // Silent, a clip is only its length, which a WAV file's header holds: its sound (the music
    // is megabytes) is never read.
    if (backend_->silent()) {
        auto head = resources.loadHead(path, {".wav", ".ogg"}, headBytes, &file);
        if (!head) return r;
        r.found = true;
        bool whole = false;
        r.length = clipHeadLength(head->bytes, head->fileSize, r.error, whole, file.extension().string());
        if (!whole) {
            if (!r.error.empty()) r.error = file.string() + ": " + r.error;
            return r;
        }
    }
    auto bytes = resources.load(path, {".wav", ".ogg"}, &file);
    if (!bytes) return r;
    r.found = true;
    r.length = clipFileLength(*bytes, r.error, file.extension().string());
    if (r.length >= 0) r.backing = backend_->prepare(*bytes, r.error);
    if (!r.error.empty()) r.error = file.string() + ": " + r.error;
    return r;
}

AudioClipPtr AudioService::loadClip(std::string_view path) {
    if (auto it = clips_.find(path); it != clips_.end()) return it->second;
    AudioClipPtr clip;
    // A missing clip is warned about once by the resources; an unreadable one once here: both
    // are cached as nullptr so that neither is looked for again.
    if (Read r = read(path); r.found) {
        if (r.error.empty())
            clip = std::make_shared<AudioClip>(std::string(path), static_cast<float>(r.length),
                                               std::move(r.backing));
        else
            world_.log().warning("unreadable audio clip " + r.error);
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
    if (Read r = read(clip->name()); r.found) {
        if (r.error.empty()) {
            clip->length_ = static_cast<float>(r.length);
            clip->backing_ = std::move(r.backing);
        } else {
            world_.log().warning("unreadable audio clip " + r.error);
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
