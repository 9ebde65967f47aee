// The window: an SDL2 window with an OpenGL 3.3 core (or ES 3.0) context, resizable, high-DPI
// aware, vsync, fullscreen on F11 or Alt+Enter, title "Hoofbeat". Closing it quits the app. In
// the input stage it polls SDL's events and forwards each one to the registered sinks.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/service.hpp"
#include "platform/display/event_source.hpp"
#include "platform/display/sdl_event_sink.hpp"
#include "platform/render/window_place.hpp"

namespace platform {

class World;

struct WindowConfig {
    std::string title = "Hoofbeat";
    int width = 1280;  // in screen points (pixels on a normal display)
    int height = 720;
    // No display: SDL's offscreen video driver (EGL on Mesa); for screenshots and tests.
    bool offscreen = false;
    bool vsync = true;
    bool fullscreen = false;
    // A desktop window: the size above is what it would like; it opens inside a display's usable
    // area instead (chooseWindowPlace), at `place` while that is still on a display.
    bool fitDisplay = false;
    std::optional<ScreenRect> place;
};

// Whether a desktop window can open: SDL finds a display of its own (not the offscreen or dummy
// driver it falls back to when it finds none, unless SDL_VIDEODRIVER asks for one). False with
// `why` saying so. In the browser build: true in a page, false under node.
bool displayReachable(std::string* why);

class Window : public Service, public EventSource {
public:
    // Opens the window and its context; throws std::runtime_error saying why when it cannot.
    Window(World& world, WindowConfig config = {});
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates the window and adds it to the world. Throws like the constructor, and refuses (throws
    // saying so) when a service that takes the window's events is already installed.
    static Window& install(World& world, WindowConfig config = {});

    const WindowConfig& config() const { return config_; }
    // The drawable size in pixels (larger than the size in points on a high-DPI display).
    Vec2 sizePixels() const;
    // The window's size in screen points.
    Vec2 sizePoints() const;
    // Where the window's inside is on the desktop now, to open there next time; none while it is
    // fullscreen or offscreen.
    std::optional<ScreenRect> place() const;
    bool offscreen() const { return config_.offscreen; }
    // Whether the context is OpenGL ES (shaders then take the ES prefix).
    bool isGles() const { return gles_; }

    bool fullscreen() const { return fullscreen_; }
    void setFullscreen(bool fullscreen);

    // The window's focus is the input service's to track (Input::focused and its listeners): it
    // reaches recordings and replays there, and one source cannot disagree with itself.

    // Registers a sink for every polled SDL event; it must stay alive until removed.
    void addEventSink(SdlEventSink* sink) override;
    void removeEventSink(SdlEventSink* sink) override;

    // Shows the drawn frame (the renderer calls it at the end of its render stage).
    void present();
    // Makes this window's context current (after another context was used).
    void makeCurrent();

    // Stage 1: poll and forward events; F11 and Alt+Enter toggle fullscreen; closing quits.
    void input(World& world) override;

    // Handles one SDL event as input() would (const SDL_Event*); for tests that inject events.
    void handleEvent(World& world, const void* sdlEvent);

private:
    friend std::shared_ptr<struct DisplayCore> displayOf(Window& window);

    World& world_;
    WindowConfig config_;
    std::shared_ptr<struct DisplayCore> core_;
    bool gles_ = false;
    bool fullscreen_ = false;
    bool screenSaverDisabled_ = false;
    // Where a fitted window was asked to open, until its first frames show where the window
    // manager put it (see placeForFrame).
    std::optional<ScreenPoint> asked_;
    int framesToSettle_ = 0;
    // Where the window system tells the window's true size: after a fullscreen change a window
    // manager that does not offer fullscreen (twm) leaves the window as it was, while SDL takes
    // it for the new size until the next resize. The true size then stands in for SDL's, so the
    // layout and the view follow what is on screen.
    std::optional<Vec2> trueSize_;
    bool checkTrueSize_ = false;
    int windowedWidth_ = 0, windowedHeight_ = 0;
    void followTrueSize();
};

}  // namespace platform
