// Private to the render backend: the SDL window and its OpenGL context, shared by the Window and
// the Renderer so that whichever service the world drops last still has a context to free its
// GL objects in.
#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <vector>

#include "platform/display/sdl_event_sink.hpp"

namespace platform {

struct DisplayCore {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool gles = false;
    bool ownsVideo = false;
    std::vector<SdlEventSink*> sinks;

    DisplayCore() = default;
    DisplayCore(const DisplayCore&) = delete;
    DisplayCore& operator=(const DisplayCore&) = delete;
    ~DisplayCore() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void makeCurrent() const {
        if (window && context && SDL_GL_GetCurrentContext() != context) SDL_GL_MakeCurrent(window, context);
    }
};

// The display behind a window, for the renderer.
std::shared_ptr<DisplayCore> displayOf(class Window& window);

}  // namespace platform
