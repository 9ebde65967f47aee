// The base of every behaviour: hooks the world calls, timed routines, and reach to the services.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/core/object.hpp"

namespace platform {

class World;
class Collider;
struct Collision;

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Object& object() const { return *object_; }
    // Inline: hooks reach their world every frame (the time, the services).
    World& world() const { return object_->world(); }

    // Only active, enabled components get frame and physics-step hooks.
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

    // Creation: once, after the scene (or the instantiated copy) that holds it is built.
    virtual void awake() {}
    // Set-up: once, before the first frame, or before the first update for one added later.
    virtual void start() {}
    // The frame hooks. The world calls each only on components whose class (or a base of it
    // below Component) has its own, which it tells from the class when the component is added;
    // the base versions do nothing, and an override may call them.
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void lateUpdate() {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onTriggerEnter(Collider&) {}
    // Called when the component starts or stops being active and enabled (after its creation).
    virtual void onEnable() {}
    virtual void onDisable() {}
    // A named message; return true when the name is one this component answers.
    virtual bool onMessage(std::string_view /*message*/, float /*value*/) { return false; }

    // What a start of a timed routine does with the pending starts of its name on this
    // component. KeepEarliest: of them all, only the one with the earliest deadline stays (every
    // routine of the game ends by stopping its own name, so no later one could ever run).
    enum class PendingStarts { KeepEarliest };
    static constexpr PendingStarts KeepEarliest = PendingStarts::KeepEarliest;
    // Runs body after `delay` seconds of game time, never in the frame that started it; the rule
    // says what becomes of the pending starts of the same name.
    void startRoutine(std::string_view name, float delay, PendingStarts rule, std::function<void()> body);
    // Ends every pending routine of this name on this component.
    void stopRoutines(std::string_view name);
    bool hasRoutine(std::string_view name) const;

protected:
    // For a component whose update has nothing to do until something of its own changes: the
    // world leaves it out of the every-frame pass until it wakes, its enabled and active states
    // as they were. Only a component whose update would change nothing may rest.
    void restUpdate();
    void wakeUpdate();

private:
    friend class Object;
    friend class World;
    Object* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;                      // last reported state of onEnable/onDisable
    detail::ComponentKind* kind_ = nullptr;  // its class's answers to lookups by kind
    std::uint64_t order_ = 0;                // creation order in the world, from 1
    std::uint8_t listedHooks_ = 0;           // frame hooks whose live list holds it
    std::uint8_t restingHooks_ = 0;          // frame hooks it has asked to be left out of
};

inline detail::ComponentKind* Object::kindOf(const Component& c) { return c.kind_; }

// A component whose look has an alpha that fade tweens can drive.
class AlphaTarget {
public:
    virtual ~AlphaTarget() = default;
    virtual float alpha() const = 0;
    virtual void setAlpha(float alpha) = 0;
};

}  // namespace platform
