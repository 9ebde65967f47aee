/*
 * Keeps the window's position and size as four separate integers in the settings store. Reading
 * needs all four keys to be present, and saving names just those four, so both go by the same
 * list.
 */
#include "program/window_place_setting.hpp"

#include <array>
#include <string_view>

#include "common/settings_keys.hpp"
#include "platform/store/settings_store.hpp"

namespace hoofbeat {

namespace keys = settingskeys;

namespace {
constexpr std::array<std::string_view, 4> placeKeys = {keys::WindowX, keys::WindowY, keys::WindowWidth,
                                                       keys::WindowHeight};
}  // namespace

std::optional<platform::ScreenRect> savedWindowPlace(const platform::SettingsStore& store) {
    for (std::string_view key : placeKeys)
        if (!store.hasKey(key)) return std::nullopt;
    const platform::ScreenRect place{store.get(keys::WindowX), store.get(keys::WindowY),
                                     store.get(keys::WindowWidth), store.get(keys::WindowHeight)};
    // Only the size is judged here; the position passes unchanged, negative coordinates included.
    if (!platform::sensibleWindowSize(place.width, place.height)) return std::nullopt;
    return place;
}

bool keepWindowPlace(platform::SettingsStore& store, const platform::ScreenRect& place) {
    store.set(keys::WindowX, place.x);
    store.set(keys::WindowY, place.y);
    store.set(keys::WindowWidth, place.width);
    store.set(keys::WindowHeight, place.height);
    return store.saveOnly(placeKeys);
}

}  // namespace hoofbeat
