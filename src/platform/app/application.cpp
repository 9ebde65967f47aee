#include "platform/app/application.hpp"

#include "platform/core/world.hpp"

namespace platform {

void Application::loadScene(std::string_view name) { world_.loadScene(name); }

void Application::openLink(std::string_view url) {
    lastLink_ = std::string(url);
    if (linkOpener_ && linkOpener_(lastLink_)) return;
    world_.log().info("no handler could open the link " + lastLink_);
}

void Application::setTargetFrameRate(int fps) { world_.time().setTargetFrameRate(fps); }

}  // namespace platform
