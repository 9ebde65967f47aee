// The services the game needs in its world, for the headless program, a window and screenshots.
#pragma once

#include <string>

#include "platform/render/window.hpp"
#include "platform/services/ad_service.hpp"
#include "platform/services/game_services.hpp"

namespace platform {
class World;
}

namespace hoofbeat {

// Physics, audio (silent without a window), the screen canvas, input and the game-services client
// (signed in or out and its sign-ins ending as `services` says) and the ad service (its videos
// ending as `ads` says). With `window`, first the window
// (from `config`; offscreen for screenshots) and its renderer, so that input comes after the
// window and the window's events reach the same frame. Call it before loading the scene: the
// canvas must be there before the scene's canvases are created. False, with the reason in *error,
// when the display cannot be opened; nothing is added then.
bool addWorldServices(platform::World& world, bool window, const platform::WindowConfig& config = {},
                      std::string* error = nullptr, const platform::GameServicesConfig& services = {},
                      const platform::AdServiceConfig& ads = {});

}  // namespace hoofbeat
