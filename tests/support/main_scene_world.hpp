// The scene "main" as the headless program loads it, for tests that need the whole game: the
// program's services (signed out unless asked), the scene registered and loaded, its first frame
// run so that every set-up has run.
#pragma once

#include "platform/services/game_services.hpp"
#include "support/test_world.hpp"

namespace hoofbeat {
class game;
}

namespace testing_support {

// Loads "main" into w and returns its run controller; fails the test (and returns null) without one.
hoofbeat::game* loadMainScene(TestWorld& w, const platform::GameServicesConfig& services = {});

}  // namespace testing_support
