// A platform backend the world drives at fixed points of its frame (physics, renderer, audio,
// input, screen controls). Components find one with world().service<T>().
#pragma once

#include <type_traits>

namespace platform {

class World;

class Service {
public:
    virtual ~Service() = default;
    // The frame's stages. The world calls the every-frame ones only on services whose class (or
    // a base of it below Service) has its own, which it tells from the class the service was
    // added as; the base versions do nothing, and an override may call them.
    // Stage 1: turn the platform's events into this frame's input.
    virtual void input(World&) {}
    // The scene is about to be destroyed: drop everything that refers to its objects.
    virtual void sceneUnloading(World&) {}
    // Stage 3: once per fixed step, after the components' physics-step hooks.
    virtual void physicsStep(World&, float /*step*/) {}
    // Stage 4: clicks and toggle changes call their bound operations.
    virtual void uiEvents(World&) {}
    // After the every-frame updates, routines and tweens: bookkeeping that needs the frame's
    // final state (audio clocks, particle simulation).
    virtual void endOfFrame(World&) {}
    // Stage 9: draw. Headless worlds have no service that draws.
    virtual void render(World&) {}

private:
    friend class World;
    enum Stage : unsigned { InputStage = 1, PhysicsStage = 2, UiStage = 4, EndStage = 8, RenderStage = 16 };
    static constexpr unsigned everyStage = InputStage | PhysicsStage | UiStage | EndStage | RenderStage;
    // The every-frame stages class T has of its own. A class that leaves the base's stage names
    // it with the base's type.
    template <class T>
    static constexpr unsigned stagesOf() {
        using Base = void (Service::*)(World&);
        return (std::is_same_v<decltype(&T::input), Base> ? 0u : InputStage) |
               (std::is_same_v<decltype(&T::physicsStep), void (Service::*)(World&, float)> ? 0u
                                                                                            : PhysicsStage) |
               (std::is_same_v<decltype(&T::uiEvents), Base> ? 0u : UiStage) |
               (std::is_same_v<decltype(&T::endOfFrame), Base> ? 0u : EndStage) |
               (std::is_same_v<decltype(&T::render), Base> ? 0u : RenderStage);
    }
    unsigned stages_ = everyStage;  // the stages the world calls
};

}  // namespace platform
