#include "platform/core/world.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

namespace platform {

namespace {
using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}
// A stage's start, read only while the stages are timed.
Clock::time_point stageClock(bool timed) { return timed ? Clock::now() : Clock::time_point{}; }
}  // namespace

World::World(WorldConfig config)
    : config_(std::move(config)),
      random_(config_.seed),
      resources_(config_.assetsRoot, log_),
      app_(log_, {.loadScene = [this](std::string_view name,
                                      std::optional<std::uint64_t> runSeed) { loadScene(name, runSeed); },
                  .setTargetFrameRate = [this](int fps) { time_.setTargetFrameRate(fps); }}),
      store_(log_) {
    log_.setEcho(config_.echoLog);
    log_.setEchoLevel(config_.echoLevel);
    chainSeed_ = runSeed_ = config_.seed;
    storeResult_ = store_.open(config_.storePath);
}

World::~World() {
    // Components may call into services as they go: the scene goes first.
    unloadScene();
    tearingDown_ = true;
    serviceSlots_.clear();
    // One at a time, the first installed first, each out of the list before it goes: a service
    // that asks for another on its way out finds only those still there. (A vector's clear()
    // leaves the order to the library: libc++, the browser build's, goes from the back.)
    while (!services_.empty()) {
        std::unique_ptr<Service> first = std::move(services_.front());
        services_.erase(services_.begin());
        first.reset();
    }
}

std::size_t World::newServiceSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

void World::logFault(const Object* where, const char* what, const std::exception& e) {
    log_.error(std::string(what) + " of " + (where ? where->name() : std::string("?")) +
               " failed: " + e.what());
}

// --- scenes and objects ----------------------------------------------------------------------

void World::registerScene(std::string name, SceneBuilder builder) {
    scenes_[std::move(name)] = std::move(builder);
}

bool World::hasScene(std::string_view name) const { return scenes_.find(name) != scenes_.end(); }

void World::loadScene(std::string_view name, std::optional<std::uint64_t> runSeed) {
    if (!hasScene(name)) {
        log_.error("refused to load the unknown scene \"" + std::string(name) + "\"");
        return;
    }
    pendingScene_ = std::string(name);
    pendingRunSeed_ = runSeed;
}

std::uint64_t World::nextChainSeed(std::uint64_t seed) {
    // One step of splitmix64: a different seed for every launch seed and every step.
    std::uint64_t z = seed + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

Object& World::createObject(std::string name, Object* parent) {
    objects_.push_back(std::make_unique<Object>(*this, std::move(name)));
    Object& obj = *objects_.back();
    if (parent) obj.setParent(parent, false);
    return obj;
}

Object* World::find(std::string_view name) const {
    for (const auto& o : objects_)
        if (o->name() == name) return o.get();
    return nullptr;
}

void World::registerTemplate(std::string name, TemplateRecipe recipe) {
    templates_[std::move(name)] = std::move(recipe);
}

const TemplateRecipe* World::templateRecipe(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : &it->second;
}

Object& World::instantiate(std::string_view templateName, Object* parent) {
    auto it = templates_.find(templateName);
    if (it == templates_.end())
        throw std::invalid_argument("no template named \"" + std::string(templateName) + "\"");
    Object& root = createObject(std::string(templateName) + "(Clone)", parent);
    it->second(root);
    flushCreated();
    return root;
}

void World::registerComponent(Component& component) {
    component.order_ = nextOrder_++;
    components_.push_back(&component);
    pendingAwake_.push_back(&component);
}

void World::flushCreated() {
    // Creation hooks may create more components: take the list as it grows. A hook that
    // instantiates comes back here from inside the loop; what is already awake is passed over.
    ++flushDepth_;
    for (std::size_t i = 0; i < pendingAwake_.size(); ++i) {
        Component* c = pendingAwake_[i];
        if (c->awoken_) continue;
        c->awoken_ = true;
        guarded(&c->object(), "creation", [c] { c->awake(); });
        pendingStart_.push_back(c);
        updateLive(*c);
    }
    // Only the outermost pass empties the list: an inner one returns to a loop still reading it.
    if (--flushDepth_ == 0) pendingAwake_.clear();
}

void World::updateLive(Component& c) {
    if (!c.awoken_) return;
    const bool live = c.isActiveAndEnabled();
    if (live == c.live_) return;
    c.live_ = live;
    if (live) ++livenings_;
    if (c.started_) {
        if (live)
            list(c);
        else
            unlist(c, c.listedHooks_);
    }
    if (live)
        guarded(&c.object(), "enable", [&c] { c.onEnable(); });
    else
        guarded(&c.object(), "disable", [&c] { c.onDisable(); });
}

void World::runStarts() {
    flushCreated();
    // Waiting components (inactive pool objects wait all game) only become ready by coming
    // alive: without a new one or one come alive since the last look, none is ready.
    if (pendingStart_.empty() ||
        (pendingStart_.size() == startsLookedAt_ && livenings_ == liveningsLookedAt_))
        return;
    // Set-ups may add components; those wait for the next pass.
    std::vector<Component*> ready;
    std::erase_if(pendingStart_, [&](Component* c) {
        if (!c->isActiveAndEnabled()) return false;
        ready.push_back(c);
        return true;
    });
    startsLookedAt_ = pendingStart_.size();
    liveningsLookedAt_ = livenings_;
    for (Component* c : ready) {
        c->started_ = true;
        if (c->isActiveAndEnabled()) list(*c);
        guarded(&c->object(), "set-up", [c] { c->start(); });
    }
    flushCreated();
}

void World::unloadScene() {
    forEachService([&](Service& s) { s.sceneUnloading(*this); });
    routines_.clear();
    tweens_.clear();
    std::erase_if(posted_, [](const Posted& p) { return p.owner != nullptr; });
    pendingAwake_.clear();
    pendingStart_.clear();
    startsLookedAt_ = 0;
    components_.clear();
    for (LiveList& l : live_) {
        l.items.clear();
        ++l.changes;
    }
    // Components first (they may look at their objects as they go), then the objects.
    for (auto& o : objects_) o->clearComponents();
    objects_.clear();
    templates_.clear();
    physicsAccumulator_ = 0;
}

void World::post(std::function<void()> fn, const Component* owner) {
    posted_.push_back({std::move(fn), owner});
}

template <class Stage>
void World::forEachService(Stage stage) {
    // By index: a component may add a service (made on first use) in the middle of a stage.
    for (std::size_t i = 0; i < services_.size(); ++i) stage(*services_[i]);
}

template <class Stage>
void World::forEachService(unsigned used, Stage stage) {
    // As above, passing over the services whose class leaves this stage to the base.
    for (std::size_t i = 0; i < services_.size(); ++i)
        if (services_[i]->stages_ & used) stage(*services_[i]);
}

void World::list(Component& c) {
    for (int h = 0; h < HookCount; ++h) {
        const unsigned bit = 1u << h;
        if ((c.listedHooks_ & bit) || !(c.kind_->frameHooks & bit) || (c.restingHooks_ & bit)) continue;
        std::vector<Component*>& items = live_[h].items;
        const auto at = std::lower_bound(items.begin(), items.end(), c.order_,
                                         [](const Component* a, std::uint64_t o) { return a->order_ < o; });
        items.insert(at, &c);
        ++live_[h].changes;
        c.listedHooks_ |= bit;
    }
}

void World::unlist(Component& c, unsigned hooks) {
    for (int h = 0; h < HookCount; ++h) {
        const unsigned bit = 1u << h;
        if (!(hooks & bit) || !(c.listedHooks_ & bit)) continue;
        std::vector<Component*>& items = live_[h].items;
        const auto at = std::lower_bound(items.begin(), items.end(), c.order_,
                                         [](const Component* a, std::uint64_t o) { return a->order_ < o; });
        if (at != items.end() && *at == &c) items.erase(at);
        ++live_[h].changes;
        c.listedHooks_ &= ~bit;
    }
}

template <class Call>
void World::forEachLive(Hook hook, const char* what, Call call) {
    // In creation order, as the list stands when each is reached: a hook may enable, disable,
    // activate or deactivate others, ahead of the pass or behind it. Components added during
    // the pass have not had their set-up and are skipped.
    LiveList& list = live_[hook];
    const std::uint64_t limit = nextOrder_;
    std::uint64_t after = 0;  // the order of the last one called
    std::uint64_t seen = list.changes;
    std::size_t i = 0;
    for (;;) {
        if (list.changes != seen) {
            seen = list.changes;
            i = static_cast<std::size_t>(
                std::upper_bound(list.items.begin(), list.items.end(), after,
                                 [](std::uint64_t o, const Component* a) { return o < a->order_; }) -
                list.items.begin());
        }
        if (i >= list.items.size()) break;
        Component* c = list.items[i++];
        if (c->order_ >= limit) break;
        after = c->order_;
        try {
            call(*c);
        } catch (const std::exception& e) {
            log_.error(std::string(what) + " of " + c->object().name() + " failed: " + e.what());
        }
    }
}

// --- the frame loop --------------------------------------------------------------------------

void World::frame(float unscaledDt) {
    const bool timed = stageTiming_;
    const auto frameStart = stageClock(timed);
    time_.beginFrame(unscaledDt);
    tweens_.beginFrame(time_.frameCount());

    // 1. Input, then the callbacks posted in earlier frames.
    forEachService(Service::InputStage, [&](Service& s) { s.input(*this); });
    running_.swap(posted_);
    for (Posted& p : running_) guarded(nullptr, "posted callback", p.fn);
    running_.clear();

    // 2. A scene load requested during the last frame.
    if (!pendingScene_.empty()) {
        const std::string name = std::exchange(pendingScene_, {});
        unloadScene();
        if (pendingRunSeed_) {
            runSeed_ = *pendingRunSeed_;
        } else {
            runSeed_ = chainSeed_;
            chainSeed_ = nextChainSeed(chainSeed_);
        }
        pendingRunSeed_.reset();
        random_.reseed(runSeed_);
        // A run starts with time running, from its first frame on: a load asked for in this
        // frame's input stage (a video's end) comes after the frame took its length at the old
        // scale, which a run replayed alone, from a fresh world, would not have had.
        time_.timeScale_ = 1;
        time_.time_ += double(time_.unscaledDeltaTime_) - double(time_.deltaTime_);
        time_.deltaTime_ = time_.unscaledDeltaTime_;
        if (runObserver_) guarded(nullptr, "the start of a run", [&] { runObserver_(runSeed_); });
        sceneName_ = name;
        ++scenesLoaded_;
        scenes_[name](*this);
    }
    runStarts();

    // 3. Physics steps on scaled time, at most maximumStepTimePerFrame of them.
    auto stageStart = stageClock(timed);
    stats_.physicsSteps = 0;
    if (time_.timeScale() > 0) {
        physicsAccumulator_ += time_.deltaTime_;
        constexpr double step = Time::fixedDeltaTime;
        const int maxSteps = static_cast<int>(std::floor(Time::maximumStepTimePerFrame / step + 1e-6));
        while (physicsAccumulator_ + 1e-7 >= step) {
            if (stats_.physicsSteps == maxSteps) {
                physicsAccumulator_ = 0;  // drop the backlog rather than spiral
                break;
            }
            // The physics world stands where the last step left it, behind the frame's time by
            // what is still to step.
            time_.fixedTime_ = time_.time_ - physicsAccumulator_;
            time_.inFixedStep_ = true;
            forEachLive(FixedUpdateHook, "physics step", [](Component& c) { c.fixedUpdate(); });
            forEachService(Service::PhysicsStage,
                           [&](Service& s) { s.physicsStep(*this, Time::fixedDeltaTime); });
            time_.inFixedStep_ = false;
            physicsAccumulator_ -= step;
            ++stats_.physicsSteps;
            flushCreated();
        }
    }
    if (timed) stats_.physicsMs = msSince(stageStart);

    // 4. Screen-control events.
    forEachService(Service::UiStage, [&](Service& s) { s.uiEvents(*this); });
    runStarts();

    // 5. Every-frame hooks.
    stageStart = stageClock(timed);
    forEachLive(UpdateHook, "update", [](Component& c) { c.update(); });
    if (timed) stats_.updateMs = msSince(stageStart);

    // 6. Timed routines whose wait has ended.
    stageStart = stageClock(timed);
    routines_.runDue(time_.time(), time_.frameCount(), log_);
    // 7. Tweens and text cross-fades.
    tweens_.advance(time_.deltaTime());
    if (timed) stats_.routinesMs = msSince(stageStart);

    // 8. After-update hooks.
    forEachLive(LateUpdateHook, "after-update", [](Component& c) { c.lateUpdate(); });
    flushCreated();
    forEachService(Service::EndStage, [&](Service& s) { s.endOfFrame(*this); });

    // 9. Render.
    stageStart = stageClock(timed);
    forEachService(Service::RenderStage, [&](Service& s) { s.render(*this); });
    if (timed) {
        stats_.renderMs = msSince(stageStart);
        stats_.totalMs = msSince(frameStart);
    }
}

}  // namespace platform
