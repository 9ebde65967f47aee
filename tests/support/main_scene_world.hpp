// The scene "main" as the headless program loads it, for tests that need the whole game: the
// program's services (signed out unless asked), the scene registered and loaded, its first frame
// run so that every set-up has run.
#pragma once

#include <optional>
#include <string>

#include "platform/core/math.hpp"
#include "platform/services/game_services.hpp"
#include "support/test_world.hpp"

namespace hoofbeat {
class game;
}

namespace testing_support {

// Loads "main" into w and returns its run controller; fails the test (and returns null) without one.
hoofbeat::game* loadMainScene(TestWorld& w, const platform::GameServicesConfig& services = {});

// The first active object under `root` whose label reads `words`, or null.
platform::Object* labelled(platform::Object* root, const std::string& words);
// The centre on screen of that label, under `root` or, without one, under any object of the
// world; none when no such label shows.
std::optional<platform::Vec2> labelCentre(platform::World& w, const std::string& words,
                                          platform::Object* root = nullptr);

}  // namespace testing_support
