#include "platform/render/window.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <vector>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif
#if defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

#include "platform/core/world.hpp"
#include "platform/render/display_core.hpp"
#include "platform/render/true_window_size.hpp"

namespace platform {

namespace {

// Asks for a context of one kind; false (with nothing left behind) when the driver refuses.
bool openContext(DisplayCore& core, const WindowConfig& config, int x, int y, bool gles,
                 std::string& reason) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (!config.offscreen) flags |= SDL_WINDOW_SHOWN;
    core.window = SDL_CreateWindow(config.title.c_str(), x, y, std::max(1, config.width),
                                   std::max(1, config.height), flags);
    if (!core.window) {
        reason = SDL_GetError();
        return false;
    }
    core.context = SDL_GL_CreateContext(core.window);
    if (!core.context) {
        reason = SDL_GetError();
        SDL_DestroyWindow(core.window);
        core.window = nullptr;
        return false;
    }
    core.gles = gles;
    return true;
}

// Keeps the OpenGL driver's libraries loaded for the life of the process: SDL unloads them with
// the last window, and loading a software driver again for the next window (every rendering
// test) costs time, while leak checkers can no longer name the frames of what it kept.
void pinGlDriver() {
#if defined(__linux__)
    static bool pinned = false;
    if (pinned) return;
    pinned = true;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            for (std::string_view part : {"dri", "EGL", "libGL", "gallium", "glapi", "LLVM", "libdrm"})
                if (name.find(part) != std::string_view::npos) {
                    dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
                    break;
                }
            return 0;
        },
        nullptr);
#endif
}

bool isStandIn(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// SDL's video as displayReachable found a display, kept started for the window that follows:
// starting it again took the display's round trips (its connection, input method, screens) a
// second time before the first frame.
bool videoKeptForWindow = false;

void releaseKeptVideo() {
    if (!videoKeptForWindow) return;
    videoKeptForWindow = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

bool displayReachable(std::string* why) {
#if defined(__EMSCRIPTEN__)
    // A page always has its canvas. The browser build run by node (hoofbeat_node) has no page to
    // draw in, and SDL's browser video would start there and fail at its first look at the screen.
    if (EM_ASM_INT({ return typeof document != 'undefined'; })) return true;
    if (why) *why = "no display to open a window on (node runs no page); --headless runs without one";
    return false;
#endif
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool chosen = asked && *asked;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (why) *why = std::string("no display to open a window on (") + SDL_GetError() + ")";
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool standIn = !driver || isStandIn(driver);
    // Asked for by name, a stand-in is what the caller wants (an unseen window, for tests).
    if (standIn && !chosen) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (why)
            *why =
                "no display to open a window on (DISPLAY and WAYLAND_DISPLAY name none that answers); "
                "--headless and --screenshot FILE.png run without one";
        return false;
    }
    // Kept started, once, for the window (which takes its own start and then lets this one go).
    if (videoKeptForWindow)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    else
        videoKeptForWindow = true;
    return true;
}

std::shared_ptr<DisplayCore> displayOf(Window& window) { return window.core_; }

Window::Window(World& world, WindowConfig config)
    : world_(world), config_(std::move(config)), core_(std::make_shared<DisplayCore>()) {
    // The offscreen driver must be chosen before SDL's video starts; it wins over the
    // environment so that a screenshot never opens a window on the desktop.
    if (config_.offscreen) {
        releaseKeptVideo();  // started on the display's driver, not the offscreen one
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    }
    // On Android: the back key comes to the game as its back key instead of ending the activity,
    // and a paused activity stops the game's loop and its sound until it is back (other systems
    // ignore both).
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_ANDROID_BLOCK_ON_PAUSE, "1");
    SDL_SetHint(SDL_HINT_ANDROID_BLOCK_ON_PAUSE_PAUSEAUDIO, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("cannot start SDL's video: ") + SDL_GetError());
    core_->ownsVideo = true;
    releaseKeptVideo();  // this window's own start holds it now
    if (config_.offscreen) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::string_view(driver) != "offscreen")
            throw std::runtime_error(std::string("SDL's offscreen video driver is not available (got ") +
                                     (driver ? driver : "none") + ")");
    }

    // Desktop OpenGL first; OpenGL ES 3.0 where that is what the platform has (phones). The
    // environment variable lets a desktop check the ES shaders.
    bool preferEs = false;
#if defined(__ANDROID__)
    preferEs = true;
#endif
    if (const char* es = std::getenv("HOOFBEAT_GLES"); es && *es == '1') preferEs = true;
    // Inside the room the desktop leaves, where the player left it if that still shows.
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (config_.fitDisplay && !config_.offscreen && !config_.fullscreen) {
        std::vector<ScreenRect> usable;
        for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i)
            if (SDL_Rect r; SDL_GetDisplayUsableBounds(i, &r) == 0) usable.push_back({r.x, r.y, r.w, r.h});
        const WindowOpening open = chooseWindowPlace(usable, config_.width, config_.height, config_.place);
        config_.width = open.width;
        config_.height = open.height;
        if (open.x && open.y) {
            x = *open.x;
            y = *open.y;
            asked_ = ScreenPoint{x, y};
            framesToSettle_ = 60;
        }
    }
    std::string firstReason, secondReason;
    if (!openContext(*core_, config_, x, y, preferEs, firstReason) &&
        !openContext(*core_, config_, x, y, !preferEs, secondReason))
        throw std::runtime_error("cannot open an OpenGL 3.3 or OpenGL ES 3.0 context: " + firstReason + "; " +
                                 secondReason);
    gles_ = core_->gles;
    pinGlDriver();
    fullscreen_ = config_.fullscreen;
    SDL_GL_MakeCurrent(core_->window, core_->context);
    if (config_.vsync && !config_.offscreen) {
        // Adaptive vsync where offered (a late frame tears rather than waits a whole refresh).
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    // SDL keeps the screen awake by default; the game decides instead.
    SDL_EnableScreenSaver();
    screenSaverDisabled_ = false;
}

Window::~Window() {
    if (screenSaverDisabled_) SDL_EnableScreenSaver();
}

Window& Window::install(World& world, WindowConfig config) {
    // A service that takes the window's events joins the window when it is installed itself, so
    // one installed before the window would never hear an event.
    if (world.service<SdlEventSink>())
        throw std::runtime_error(
            "the window must be installed before the services that take its events (the input service)");
    return world.addService(std::make_unique<Window>(world, std::move(config)));
}

Vec2 Window::sizePixels() const {
    if (trueSize_) return *trueSize_;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(core_->window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 Window::sizePoints() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(core_->window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

std::optional<ScreenRect> Window::place() const {
    if (config_.offscreen || fullscreen_ || (SDL_GetWindowFlags(core_->window) & SDL_WINDOW_FULLSCREEN))
        return std::nullopt;
    ScreenRect r;
    SDL_GetWindowPosition(core_->window, &r.x, &r.y);
    SDL_GetWindowSize(core_->window, &r.width, &r.height);
    return r;
}

void Window::setFullscreen(bool fullscreen) {
    if (fullscreen == fullscreen_) return;
    // The window's own size, to go back to: not every driver and window manager restores it.
    if (fullscreen) SDL_GetWindowSize(core_->window, &windowedWidth_, &windowedHeight_);
    if (SDL_SetWindowFullscreen(core_->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        world_.log().warning(std::string("cannot change to ") + (fullscreen ? "fullscreen" : "a window") +
                             ": " + SDL_GetError());
        return;
    }
    fullscreen_ = fullscreen;
    if (!fullscreen && windowedWidth_ > 0 && windowedHeight_ > 0)
        SDL_SetWindowSize(core_->window, windowedWidth_, windowedHeight_);
    checkTrueSize_ = true;
}

void Window::followTrueSize() {
    if (!checkTrueSize_) return;
    const auto real = trueWindowSize(core_->window);
    if (!real) {
        checkTrueSize_ = false;
        trueSize_.reset();
        return;
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(core_->window, &w, &h);
    const Vec2 told(static_cast<float>(w), static_cast<float>(h));
    if (*real == told) {
        // SDL has caught up (or never fell behind): its own size again, and no more asking.
        trueSize_.reset();
        checkTrueSize_ = false;
        return;
    }
    if (!trueSize_ || *trueSize_ != *real)
        world_.log().info("the window is " + std::to_string(int(real->x)) + "x" +
                          std::to_string(int(real->y)) + " on screen; drawing at that size");
    trueSize_ = real;
}

void Window::addEventSink(SdlEventSink* sink) {
    if (sink && std::find(core_->sinks.begin(), core_->sinks.end(), sink) == core_->sinks.end())
        core_->sinks.push_back(sink);
}

void Window::removeEventSink(SdlEventSink* sink) { std::erase(core_->sinks, sink); }

void Window::present() { SDL_GL_SwapWindow(core_->window); }

void Window::makeCurrent() { core_->makeCurrent(); }

void Window::input(World& world) {
    const bool awake = world.app().keepScreenAwake();
    if (awake != screenSaverDisabled_) {
        if (awake)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
        screenSaverDisabled_ = awake;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(world, &event);
    followTrueSize();
    // The first second: once the window manager has framed the window, the inside goes where it
    // was asked for, whichever way the manager reads a place (at most one move).
    if (asked_ && framesToSettle_ > 0) {
        --framesToSettle_;
        ScreenPoint shown;
        SDL_GetWindowPosition(core_->window, &shown.x, &shown.y);
        if (auto instead = placeForFrame(*asked_, shown)) {
            // Where SDL knows the frame (the manager says it) it allows for it itself.
            int top = 0, left = 0, bottom = 0, right = 0;
            const bool known = SDL_GetWindowBordersSize(core_->window, &top, &left, &bottom, &right) == 0 &&
                               (top != 0 || left != 0);
            const ScreenPoint to = known ? *asked_ : *instead;
            SDL_SetWindowPosition(core_->window, to.x, to.y);
            framesToSettle_ = 0;
        }
        if (framesToSettle_ == 0) asked_.reset();
    }
}

void Window::handleEvent(World& world, const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    switch (e.type) {
        case SDL_QUIT:
            world.app().quit();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) world.app().quit();
            break;
        case SDL_KEYDOWN: {
            const auto key = e.key.keysym.sym;
            const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
                if (!e.key.repeat) setFullscreen(!fullscreen_);
                // The window's own keys: Alt+Enter must not also reach the game as Enter.
                return;
            }
            break;
        }
        default:
            break;
    }
    // A copy: a sink may register or remove sinks while it handles the event.
    const std::vector<SdlEventSink*> sinks = core_->sinks;
    for (SdlEventSink* sink : sinks) sink->onSdlEvent(sdlEvent);
}

}  // namespace platform
