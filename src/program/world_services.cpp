#include "program/world_services.hpp"

#include <memory>

#include "platform/audio/audio_service.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/window_loop.hpp"
#include "platform/services/ad_service.hpp"
#include "platform/services/game_services.hpp"
#include "platform/ui/screen_canvas.hpp"

namespace hoofbeat {

bool addWorldServices(platform::World& world, bool window, const platform::WindowConfig& config,
                      std::string* error, const platform::GameServicesConfig& services,
                      const platform::AdServiceConfig& ads) {
    if (window && !platform::installDisplay(world, config, error)) return false;
    world.addService(std::make_unique<platform::PhysicsWorld>());
    // A window plays sound when an audio device opens; headless and offscreen runs stay silent.
    platform::AudioService::install(world, window && !config.offscreen);
    platform::ScreenCanvas::install(world);
    platform::Input::install(world);
    platform::GameServices::install(world, services);
    // The rewarded videos: local test videos over the screen, on real time.
    platform::AdService::install(world, ads);
    return true;
}

}  // namespace hoofbeat
