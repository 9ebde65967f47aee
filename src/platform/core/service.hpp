// A platform backend the world drives at fixed points of its frame (physics, renderer, audio,
// input, screen controls). Components find one with world().service<T>().
#pragma once

namespace platform {

class World;

class Service {
public:
    virtual ~Service() = default;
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
};

}  // namespace platform
