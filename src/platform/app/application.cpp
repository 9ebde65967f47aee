/*
 * Forwards scene loads and frame-rate targets to the host's callbacks, and links to the opener.
 */
#include "platform/app/application.hpp"

#include "platform/app/log.hpp"

namespace platform {

void Application::loadScene(std::string_view name, std::optional<std::uint64_t> runSeed) {
    host_.loadScene(name, runSeed);
}

void Application::openLink(std::string_view url) {
    // Stored before the attempt, so lastLink() also names a link that failed to open.
    lastLink_ = std::string(url);
    const std::string why = linkOpener_ ? linkOpener_(lastLink_) : "nothing opens links in this mode";
    if (!why.empty()) log_.info("could not open the link " + lastLink_ + ": " + why);
}

void Application::setTargetFrameRate(int fps) { host_.setTargetFrameRate(fps); }

}  // namespace platform
