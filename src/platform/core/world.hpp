// The world: owns the services and the loaded scene, and runs the frame loop in a fixed order:
// input, scene load, physics steps, screen-control events, updates, timed routines, tweens,
// after-updates, render.
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/app/application.hpp"
#include "platform/app/log.hpp"
#include "platform/app/resources.hpp"
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/core/random.hpp"
#include "platform/core/routines.hpp"
#include "platform/core/service.hpp"
#include "platform/core/time.hpp"
#include "platform/core/tweens.hpp"
#include "platform/store/settings_store.hpp"

namespace platform {

struct WorldConfig {
    std::uint64_t seed = 1;
    // The settings file; ":memory:" keeps nothing between runs.
    std::filesystem::path storePath = ":memory:";
    std::filesystem::path assetsRoot = Resources::defaultRoot();
    bool headless = true;
    bool echoLog = true;
    // The least level of the lines echoed to stderr (all are kept either way).
    LogLevel echoLevel = LogLevel::Info;
};

// Wall-clock time of the last frame's stages, for the developer overlay. The times are taken
// only while something asks for them (World::setStageTiming); the step count always is.
struct FrameStats {
    double physicsMs = 0, updateMs = 0, routinesMs = 0, renderMs = 0, totalMs = 0;
    int physicsSteps = 0;
};

using SceneBuilder = std::function<void(World&)>;
using TemplateRecipe = std::function<void(Object& root)>;

class World {
public:
    explicit World(WorldConfig config = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const WorldConfig& config() const { return config_; }
    bool headless() const { return config_.headless; }

    // --- services -------------------------------------------------------------------------
    Time& time() { return time_; }
    Random& random() { return random_; }
    Log& log() { return log_; }
    Resources& resources() { return resources_; }
    Application& app() { return app_; }
    SettingsStore& store() { return store_; }
    SettingsStore::OpenResult storeOpenResult() const { return storeResult_; }
    RoutineScheduler& routines() { return routines_; }
    TweenEngine& tweens() { return tweens_; }

    template <class T>
    T& addService(std::unique_ptr<T> service) {
        T& ref = *service;
        // The stages its class has: known from T when T is what it is; one given as a base of
        // what it is gets every stage (the base's do nothing).
        ref.stages_ = typeid(ref) == typeid(T) ? Service::stagesOf<T>() : Service::everyStage;
        services_.push_back(std::move(service));
        // A new service may be the first of some kind: every slot is looked up again.
        serviceSlots_.clear();
        return ref;
    }
    // The first service of kind T (or implementing interface T) in the order they were added, or
    // nullptr. Each kind has a slot, filled by its first lookup after an install, so the lookups
    // components make every frame cost an index, not a scan.
    template <class T>
    T* service() const {
        // While the services go, one may ask for another that is already gone.
        if (tearingDown_) return findService<T>();
        const std::size_t slot = serviceSlot<T>();
        if (slot >= serviceSlots_.size()) serviceSlots_.resize(slot + 1);
        ServiceSlot& s = serviceSlots_[slot];
        if (!s.filled) s = {true, findService<T>()};
        return static_cast<T*>(s.service);
    }
    // Every service of kind T (or implementing interface T), in the order they were added.
    template <class T>
    std::vector<T*> servicesOf() const {
        std::vector<T*> out;
        forEachServiceOf<T>([&](T& t) { out.push_back(&t); });
        return out;
    }
    // Calls visit(T&) for each service of kind T, in the order they were added, without making a
    // list (for code that runs every frame). The services are those there when the walk begins:
    // one that visit installs is not visited.
    template <class T, class Visit>
    void forEachServiceOf(Visit&& visit) const {
        // By index: an install in visit may move the list.
        const std::size_t count = services_.size();
        for (std::size_t i = 0; i < count; ++i)
            if (auto* t = dynamic_cast<T*>(services_[i].get())) visit(*t);
    }

    // --- scenes and objects ---------------------------------------------------------------
    void registerScene(std::string name, SceneBuilder builder);
    bool hasScene(std::string_view name) const;
    // Carried out at the start of the next frame; an unknown name is refused with an error line.
    // Every load starts a run, and the random source is seeded afresh for it, so that a run's
    // draws follow from its own seed alone and the run replays without the runs before it: the
    // seed given, else the next of the launch's chain (the world's seed for the first load, then
    // each one mixed from the one before; a load with a seed of its own leaves the chain alone).
    void loadScene(std::string_view name, std::optional<std::uint64_t> runSeed = std::nullopt);
    const std::string& sceneName() const { return sceneName_; }
    std::uint64_t scenesLoaded() const { return scenesLoaded_; }
    bool sceneLoadPending() const { return !pendingScene_.empty(); }
    // The seed the pending load will start its run from.
    std::uint64_t pendingRunSeed() const { return pendingRunSeed_ ? *pendingRunSeed_ : chainSeed_; }
    // The seed the loaded scene's run started from.
    std::uint64_t runSeed() const { return runSeed_; }
    // The chain's seed after this one.
    static std::uint64_t nextChainSeed(std::uint64_t seed);
    // Called at each scene load, once the old scene is gone and before the new one is built,
    // with the seed of the run it starts (the recorder writes the run down there).
    void setRunObserver(std::function<void(std::uint64_t runSeed)> observer) {
        runObserver_ = std::move(observer);
    }

    Object& createObject(std::string name, Object* parent = nullptr);
    // The first object with this name in creation order, active or not; nullptr when none.
    Object* find(std::string_view name) const;
    const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }
    std::size_t componentCount() const { return components_.size(); }

    void registerTemplate(std::string name, TemplateRecipe recipe);
    // The recipe registered under this name, or nullptr: lets one scene part extend a template
    // another part registered (wrap it and register the wrapper under the same name).
    const TemplateRecipe* templateRecipe(std::string_view name) const;
    // A copy of the template named after it with "(Clone)" appended. Throws on an unknown name.
    Object& instantiate(std::string_view templateName, Object* parent = nullptr);

    // Runs the creation hooks of components added since the last flush (in creation order).
    void flushCreated();

    // --- the frame loop -------------------------------------------------------------------
    void frame(float unscaledDt);
    const FrameStats& stats() const { return stats_; }
    // Whether frames clock their stages into stats(): ten clock reads a frame, paid only while
    // a reader (the renderer's overlay) shows them. Off, the times keep their last values.
    void setStageTiming(bool on) { stageTiming_ = on; }
    bool stageTiming() const { return stageTiming_; }

    // Runs fn in a later frame (after input), in posting order; one posted with an owner is
    // dropped if the scene that holds its owner is unloaded first.
    void post(std::function<void()> fn, const Component* owner = nullptr);

    // Runs fn, logging instead of letting a fault in one piece stop the frame. A template, so
    // that the hooks a frame runs through it make no std::function (a heap copy of the capture).
    template <class Fn>
    void guarded(const Object* where, const char* what, Fn&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            logFault(where, what, e);
        }
    }

private:
    friend class Object;
    friend class Component;
    void logFault(const Object* where, const char* what, const std::exception& e);
    void registerComponent(Component& component);
    void activeChanged(Object& object);
    void updateLive(Component& c);
    void runStarts();
    void unloadScene();
    // The frame hooks with live lists, in the bit order of ComponentKind::frameHooks.
    enum Hook : int { UpdateHook, FixedUpdateHook, LateUpdateHook, HookCount };
    template <class Call>
    void forEachLive(Hook hook, const char* what, Call call);
    // Into (or out of) the live list of every frame hook it may use, kept in creation order.
    void list(Component& c);
    void unlist(Component& c, unsigned hooks);
    template <class Stage>
    void forEachService(Stage stage);
    template <class Stage>
    void forEachService(unsigned used, Stage stage);
    template <class T>
    T* findService() const {
        for (const auto& s : services_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    // A number for each kind of service asked for, the same in every world of the process.
    static std::size_t newServiceSlot();
    template <class T>
    static std::size_t serviceSlot() {
        static const std::size_t slot = newServiceSlot();
        return slot;
    }
    struct ServiceSlot {
        bool filled = false;
        void* service = nullptr;  // a T* for the slot's kind T
    };

    WorldConfig config_;
    Log log_;
    Time time_;
    Random random_;
    Resources resources_;
    Application app_;
    SettingsStore store_;
    SettingsStore::OpenResult storeResult_;
    RoutineScheduler routines_;
    TweenEngine tweens_;
    std::vector<std::unique_ptr<Service>> services_;
    mutable std::vector<ServiceSlot> serviceSlots_;
    bool tearingDown_ = false;

    std::map<std::string, SceneBuilder, std::less<>> scenes_;
    std::string sceneName_;
    std::string pendingScene_;
    std::uint64_t scenesLoaded_ = 0;
    std::optional<std::uint64_t> pendingRunSeed_;
    std::uint64_t chainSeed_ = 1;
    std::uint64_t runSeed_ = 1;
    std::function<void(std::uint64_t)> runObserver_;
    std::map<std::string, TemplateRecipe, std::less<>> templates_;

    std::vector<std::unique_ptr<Object>> objects_;
    std::vector<Component*> components_;  // creation order
    // Per frame hook, the components it runs on: set up, active and enabled, and not known to
    // leave the hook empty, in creation order. Changed as components start, are enabled,
    // disabled, activated or deactivated, so that a pass walks only what it calls.
    struct LiveList {
        std::vector<Component*> items;
        std::uint64_t changes = 0;  // bumped by every insertion and removal
    };
    LiveList live_[HookCount];
    std::uint64_t nextOrder_ = 1;
    std::vector<Component*> pendingAwake_;
    int flushDepth_ = 0;  // passes of flushCreated under way (a creation hook may instantiate)
    std::vector<Component*> pendingStart_;
    // How many components have come alive (active and enabled) so far, and the count and the
    // waiting list's length when the set-ups last looked for ready ones.
    std::uint64_t livenings_ = 0, liveningsLookedAt_ = 0;
    std::size_t startsLookedAt_ = 0;

    struct Posted {
        std::function<void()> fn;
        const Component* owner;
    };
    std::vector<Posted> posted_;
    std::vector<Posted> running_;

    double physicsAccumulator_ = 0;
    FrameStats stats_;
    bool stageTiming_ = false;
};

}  // namespace platform
