// Kept apart from the window: the X11 headers SDL's window-system info brings in define names
// (Window, None, Bool) that clash with the engine's.
#include "platform/render/true_window_size.hpp"

#include <SDL2/SDL.h>
#if !defined(__EMSCRIPTEN__)
#include <SDL2/SDL_syswm.h>
#endif

namespace platform {

std::optional<Vec2> trueWindowSize(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)
    if (!window) return std::nullopt;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    // Looked up in the X library SDL itself has loaded, so the program links nothing more.
    using GetGeometry =
        int (*)(Display*, ::Window, ::Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
    static const GetGeometry getGeometry = [] {
        void* lib = SDL_LoadObject("libX11.so.6");
        return lib ? reinterpret_cast<GetGeometry>(SDL_LoadFunction(lib, "XGetGeometry")) : nullptr;
    }();
    if (!getGeometry) return std::nullopt;
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (!getGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth))
        return std::nullopt;
    if (w == 0 || h == 0) return std::nullopt;
    return Vec2(static_cast<float>(w), static_cast<float>(h));
#else
    (void)window;
    return std::nullopt;
#endif
}

}  // namespace platform
