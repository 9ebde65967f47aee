// The renderer: draws the world through the first active camera (opaque surfaces grouped by
// material, then transparent ones back to front, then additive ones and particles), at the render
// scale, then every ScreenLayer service's quads on top at full size, then the developer overlay
// (F3). Headless runs have none.
#pragma once

#include <memory>

#include "platform/core/service.hpp"
#include "platform/display/sdl_event_sink.hpp"
#include "platform/render/frame_image.hpp"

namespace platform {

class Window;
class World;

// What the last frame drew, for the overlay and benchmarks.
struct RenderStats {
    int drawCalls = 0;
    int meshesDrawn = 0;
    int particlesDrawn = 0;
    int screenQuads = 0;
    // CPU time of the drawing thread spent building and submitting the frame's draws (time
    // spent blocked on the driver not counted).
    double submitMs = 0;
    // Wall time of the same, waits on the driver included.
    double drawWallMs = 0;
    // The share of the window's width and height the world was drawn at (1: full size).
    float renderScale = 1;
};

class Renderer : public Service, public SdlEventSink {
public:
    // Compiles the shaders in the window's context; throws std::runtime_error saying why.
    Renderer(World& world, Window& window);
    ~Renderer() override;

    // Creates the renderer for the world's window and adds it to the world.
    static Renderer& install(World& world, Window& window);

    // Stage 9: draws the frame and presents it.
    void render(World& world) override;
    void sceneUnloading(World& world) override;

    // Draws the world's current state again, without presenting, and reads back its pixels.
    FrameImage captureFrame();
    // Draws the frame into the back buffer without presenting it.
    void draw();
    // The largest width or height of a frame this OpenGL draws and reads back: the least of its
    // largest texture, render buffer and viewport.
    int largestFrameSide() const { return largestFrameSide_; }

    const RenderStats& stats() const;
    // The world's render scale (the screen's layers are always at full size): in a window it
    // lowers by itself while frames come late and rises while there is time to spare
    // (HOOFBEAT_RENDER_SCALE=F fixes it); offscreen it stays at 1 unless set.
    float renderScale() const;
    void setRenderScale(float scale, bool adapting);
    // The F3 overlay: frames per second, the frame's time split, object and draw-call counts.
    bool overlayVisible() const;
    void setOverlayVisible(bool visible);

    // SdlEventSink: F3 toggles the overlay.
    void onSdlEvent(const void* sdlEvent) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int largestFrameSide_ = 0;
};

}  // namespace platform
