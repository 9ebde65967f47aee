// A platform backend the world drives at fixed points of its frame (physics, renderer, audio,
// input, screen controls). Components find one with world().service<T>().
#pragma once

namespace platform {

class World;

class Service {
public:
    virtual ~Service() = default;
    // The frame's stages. The base versions of the every-frame ones do nothing but tell the
    // world so, which then stops calling them on this service: an override must not call them.
    // Stage 1: turn the platform's events into this frame's input.
    virtual void input(World&) { unusedStages_ |= InputStage; }
    // The scene is about to be destroyed: drop everything that refers to its objects.
    virtual void sceneUnloading(World&) {}
    // Stage 3: once per fixed step, after the components' physics-step hooks.
    virtual void physicsStep(World&, float /*step*/) { unusedStages_ |= PhysicsStage; }
    // Stage 4: clicks and toggle changes call their bound operations.
    virtual void uiEvents(World&) { unusedStages_ |= UiStage; }
    // After the every-frame updates, routines and tweens: bookkeeping that needs the frame's
    // final state (audio clocks, particle simulation).
    virtual void endOfFrame(World&) { unusedStages_ |= EndStage; }
    // Stage 9: draw. Headless worlds have no service that draws.
    virtual void render(World&) { unusedStages_ |= RenderStage; }

private:
    friend class World;
    enum Stage : unsigned { InputStage = 1, PhysicsStage = 2, UiStage = 4, EndStage = 8, RenderStage = 16 };
    unsigned unusedStages_ = 0;  // stages found not overridden
};

}  // namespace platform
