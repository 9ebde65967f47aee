// The scene "main", which holds the whole game and is reloaded to start each run.
#pragma once

namespace platform {
class World;
}

namespace hoofbeat {

// Registers the scene "main" (and nothing else) with the world.
void registerMainScene(platform::World& world);

}  // namespace hoofbeat
