#include "scene/main_scene.hpp"

#include "platform/core/world.hpp"

namespace hoofbeat {

void registerMainScene(platform::World& world) {
    world.registerScene("main", [](platform::World& w) {
        // The world's layout arrives with the game's pieces; for now only a camera's place.
        w.createObject("Main Camera").transform().localPosition = {0, 4, 14};
    });
}

}  // namespace hoofbeat
