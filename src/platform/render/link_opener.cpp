#include "platform/render/link_opener.hpp"

#include <SDL2/SDL.h>

#include "platform/app/link_handlers.hpp"

namespace platform {

std::string openLinkWithSdl(const std::string& url) {
#if defined(__linux__) && !defined(__ANDROID__)
    // SDL hands the link to xdg-open and only learns whether that started, not whether anything
    // opened: ask the desktop's own registry first. Web links always have the browser.
    const std::string scheme = linkScheme(url);
    const bool web = scheme == "http" || scheme == "https";
    if (!web && !schemeHasHandler(scheme, handlerFoldersFromEnvironment()))
        return scheme.empty() ? std::string("it has no scheme")
                              : "nothing on this machine is registered to open " + scheme + ": links";
#endif
    if (SDL_OpenURL(url.c_str()) != 0) return std::string("SDL could not hand it on: ") + SDL_GetError();
    return {};
}

}  // namespace platform
