// The desktop window's place between launches, kept in the settings store.
#pragma once

#include <optional>

#include "platform/render/window_place.hpp"

namespace platform {
class SettingsStore;
}

namespace hoofbeat {

// The place saved by the last launch; none when any of it is missing or its size is not one a
// window could have (a damaged or hand-edited store). Whether it is still on a display is the
// window's to judge, with the displays of this launch.
std::optional<platform::ScreenRect> savedWindowPlace(const platform::SettingsStore& store);

// Sets the place and saves those keys alone: whatever the game has left unsaved stays so.
// False (logged by the store) when the save fails.
bool keepWindowPlace(platform::SettingsStore& store, const platform::ScreenRect& place);

}  // namespace hoofbeat
