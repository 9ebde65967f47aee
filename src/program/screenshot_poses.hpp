// The states of the game a screenshot can show, each reached by calling the game's own
// operations on the scene "main" (a tap, a power, a theme, a panel), for `make screenshots`.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace platform {
class World;
}

namespace hoofbeat {

// Every pose's name, in the order `make screenshots` takes them.
std::span<const char* const> screenshotPoses();
// Puts the loaded scene "main" in the named pose; false (with the reason) for an unknown name.
bool poseForScreenshot(platform::World& world, std::string_view pose, std::string* error);

}  // namespace hoofbeat
