#include "platform/render/renderer.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "platform/core/world.hpp"
#include "platform/render/compiler_pages.hpp"
#include "platform/render/display_core.hpp"
#include "platform/render/gl.hpp"
#include "platform/render/gl_state.hpp"
#include "platform/render/render_registry.hpp"
#include "platform/render/render_scale.hpp"
#include "platform/render/render_settings.hpp"
#include "platform/render/screen_pass.hpp"
#include "platform/render/window.hpp"
#include "platform/render/world_pass.hpp"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// CPU time used by the calling thread so far, in milliseconds: 2 s and 500,000,000 ns give 2500.
// Only the difference of two readings on one thread means anything.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// The frame the world is drawn into below full size: a colour texture and a depth buffer.
struct SceneTarget {
    GLuint frame = 0, colour = 0, depth = 0;
    int width = 0, height = 0;

    // Made or remade at this size; false where the driver will not have it.
    bool fit(int w, int h) {
        if (frame && w == width && h == height) return true;
        release();
        glGenFramebuffers(1, &frame);
        glGenTextures(1, &colour);
        glGenRenderbuffers(1, &depth);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, frame);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        const bool whole = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        width = w;
        height = h;
        if (!whole) release();
        return whole;
    }
    void release() {
        if (frame) glDeleteFramebuffers(1, &frame);
        if (colour) glDeleteTextures(1, &colour);
        if (depth) glDeleteRenderbuffers(1, &depth);
        frame = colour = depth = 0;
        width = height = 0;
    }
};

}  // namespace

struct Renderer::Impl {
    World& world;
    Window& window;
    // Shared with the window, so the context outlives whichever of the two goes first.
    std::shared_ptr<DisplayCore> core;
    GlState gl;
    WorldPass worldPass;
    ScreenPass screenPass;

    RenderStats stats;
    int lastScreenQuads = 0;  // the overlay is built before this frame's screen is counted
    bool overlay = false;
    std::string overlayLines;
    Clock::time_point lastRender{};
    double fpsAccumSeconds = 0;
    int fpsFrames = 0;
    double fps = 0;
    std::uint64_t drawnFrames = 0;
    GLsync lastFrameDone = nullptr;  // offscreen: the fence after the previous frame's commands
    CompilerPagesWatch compilerPages;
    RenderScale scale;
    SceneTarget sceneTarget;
    bool sceneTargetRefused = false;  // the driver would not make one: always full size

    Impl(World& w, Window& win) : world(w), window(win), core(displayOf(win)) {}

    // A frame to present watches the compiler's pages after the world's pass, whose shaders
    // are built while the screen's textures are not yet in memory.
    void draw(bool presented = false);
    void overlayText(std::string& out) const;
};

void Renderer::Impl::draw(bool presented) {
    const auto start = Clock::now();
    const double cpuStart = threadCpuMs();
    core->makeCurrent();
    stats = {};
    if (++drawnFrames % 120 == 0) gl.cache.prune();
    const Vec2 pixels = window.sizePixels();
    const int width = static_cast<int>(pixels.x), height = static_cast<int>(pixels.y);
    const float k = scale.scale();
    const int sceneWidth = std::max(1, static_cast<int>(std::lround(float(width) * k)));
    const int sceneHeight = std::max(1, static_cast<int>(std::lround(float(height) * k)));
    const bool scaled = (sceneWidth < width || sceneHeight < height) && !sceneTargetRefused;
    GLint screenFrame = 0;
    if (scaled) {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screenFrame);
        if (!sceneTarget.fit(sceneWidth, sceneHeight)) {
            sceneTargetRefused = true;
            world.log().warning(
                "the driver has no frame to draw the world in below full size; it draws at full size");
        }
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screenFrame));
    }
    if (scaled && !sceneTargetRefused) {
        // The world at the scale's size (its shape still the window's), stretched onto the screen.
        glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget.frame);
        glViewport(0, 0, sceneWidth, sceneHeight);
        worldPass.draw(world, gl, pixels, stats);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneTarget.frame);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(screenFrame));
        glBlitFramebuffer(0, 0, sceneWidth, sceneHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screenFrame));
        glViewport(0, 0, width, height);
    } else {
        // Whole again: the frame of its own is let go (at 0.69 of 2340x1080 it is about 10 MB).
        if (!scaled) sceneTarget.release();
        glViewport(0, 0, width, height);
        worldPass.draw(world, gl, pixels, stats);
    }
    if (presented) compilerPages.afterDrawing();
    if (overlay) overlayText(overlayLines);
    screenPass.draw(world, gl, pixels, overlay ? &overlayLines : nullptr, stats);
    lastScreenQuads = stats.screenQuads;
    stats.renderScale = scaled && !sceneTargetRefused ? k : 1.0f;
    stats.submitMs = threadCpuMs() - cpuStart;
    stats.drawWallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Renderer::Impl::overlayText(std::string& out) const {
    const FrameStats& s = world.stats();
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "%.1f fps   frame %.2f ms   3D at %.0f %%\n"
                  "physics %.2f (%d steps)  updates %.2f  routines %.2f  render %.2f ms\n"
                  "objects %zu   draw calls %d   meshes %d   particles %d   screen quads %d",
                  fps, s.totalMs, double(scale.scale()) * 100, s.physicsMs, s.physicsSteps, s.updateMs,
                  s.routinesMs, s.renderMs, world.objects().size(), stats.drawCalls, stats.meshesDrawn,
                  stats.particlesDrawn, lastScreenQuads);
    out = buf;
}

// --- Renderer --------------------------------------------------------------------------------

Renderer::Renderer(World& world, Window& window) : impl_(std::make_unique<Impl>(world, window)) {
    // A window adapts its world's scale to the frames' pace; offscreen frames (screenshots, tests)
    // are drawn whole, the same pixels on every machine.
    impl_->scale.setAdapting(!window.offscreen());
    // Made now so that no component's creation adds a service while the world walks them.
    RenderRegistry::of(world);
    RenderSettings::of(world);
    impl_->core->makeCurrent();
    impl_->gl.create(impl_->core->gles);
    GLint texture = 0, buffer = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &buffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    largestFrameSide_ = std::min({texture, buffer, viewport[0], viewport[1]});
    // Starting the driver ran the shader compiler's start-up code; nothing runs it again before
    // the first frame's shaders are built, when the textures are in memory too.
    releaseCompilerCode();
    window.addEventSink(this);
}

Renderer::~Renderer() {
    std::erase(impl_->core->sinks, static_cast<SdlEventSink*>(this));
    impl_->core->makeCurrent();
    impl_->sceneTarget.release();
    if (impl_->lastFrameDone) glDeleteSync(impl_->lastFrameDone);
    impl_->gl.destroy();
}

Renderer& Renderer::install(World& world, Window& window) {
    return world.addService(std::make_unique<Renderer>(world, window));
}

void Renderer::render(World& world) {
    const auto now = Clock::now();
    const double sinceLast = impl_->lastRender == Clock::time_point{}
                                 ? 0.0
                                 : std::chrono::duration<double>(now - impl_->lastRender).count();
    if (impl_->lastRender != Clock::time_point{}) {
        impl_->fpsAccumSeconds += std::chrono::duration<double>(now - impl_->lastRender).count();
        ++impl_->fpsFrames;
        if (impl_->fpsAccumSeconds >= 0.5) {
            impl_->fps = impl_->fpsFrames / impl_->fpsAccumSeconds;
            impl_->fpsAccumSeconds = 0;
            impl_->fpsFrames = 0;
        }
    }
    impl_->lastRender = now;
    impl_->draw(true);
    impl_->window.present();
    // Offscreen, nothing waits on the swap, so the software driver keeps a copy of every frame
    // still queued (up to 64, over 130 MB at 1280x720). Waiting for the frame before this one
    // keeps at most two queued, yet this frame's drawing still overlaps the next one's building.
    if (impl_->window.offscreen()) {
        GLsync done = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        if (impl_->lastFrameDone) {
            glClientWaitSync(impl_->lastFrameDone, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(1'000'000'000));
            glDeleteSync(impl_->lastFrameDone);
        }
        glFlush();
        impl_->lastFrameDone = done;
    }
    impl_->compilerPages.afterDrawing();
    const int target = world.time().targetFrameRate();
    impl_->scale.frameShown(sinceLast, std::chrono::duration<double>(Clock::now() - now).count(),
                            target > 0 ? 1.0 / target : 1.0 / 60);
}

float Renderer::renderScale() const { return impl_->scale.scale(); }

void Renderer::setRenderScale(float scale, bool adapting) {
    impl_->scale.set(scale);
    impl_->scale.setAdapting(adapting);
}

// The stored quads hold shared texture pointers, so clearing them lets the old scene's textures
// go.
void Renderer::sceneUnloading(World&) {
    impl_->worldPass.clear();
    impl_->screenPass.clear();
}

void Renderer::draw() { impl_->draw(); }

// Draws afresh because the back buffer's contents are undefined after a swap. This replaces the
// last frame's stats, and a visible overlay appears in the image.
FrameImage Renderer::captureFrame() {
    impl_->draw();
    const Vec2 pixels = impl_->window.sizePixels();
    FrameImage image;
    image.width = static_cast<int>(pixels.x);
    image.height = static_cast<int>(pixels.y);
    // Four bytes a pixel with no padding: 1280 wide gives rows of 5120 bytes. With an odd height
    // the middle row stays put in the flip below.
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    image.rgba.resize(row * static_cast<std::size_t>(image.height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // GL reads rows from the bottom; images keep them from the top (turned in place, so that a
    // frame is never held twice).
    for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(
            image.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(top)),
            image.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(top + 1)),
            image.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(bottom)));
    // The frame is opaque whatever the blending left in the alpha channel.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

// Refers to the live counters, which the next draw resets; copy them to keep a frame's values.
const RenderStats& Renderer::stats() const { return impl_->stats; }

bool Renderer::overlayVisible() const { return impl_->overlay; }

void Renderer::setOverlayVisible(bool visible) {
    impl_->overlay = visible;
    // The world clocks its stages only for the overlay's lines.
    impl_->world.setStageTiming(visible);
}

void Renderer::onSdlEvent(const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F3)
        setOverlayVisible(!impl_->overlay);
}

}  // namespace platform
