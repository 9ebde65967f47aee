// Links opened through SDL's URL opener, as a window's application opens them. On a freedesktop
// system a link whose scheme nothing is registered for (the app store's "market:" on most
// desktops) is refused with the reason, rather than handed to an opener that drops it silently.
#pragma once

#include <string>

namespace platform {

// Empty when the link is on its way to an application, else why it is not.
std::string openLinkWithSdl(const std::string& url);

}  // namespace platform
