#include "scene/main_scene.hpp"

#include "platform/core/world.hpp"
#include "run/game.hpp"
#include "scene/scene_parts.hpp"

namespace hoofbeat {

void registerMainScene(platform::World& world) {
    world.registerScene("main", [](platform::World& w) {
        // Set-ups run in creation order: the run controller is made first so that its set-up
        // (first theme, sound flags, speeds) comes before every other component's.
        platform::Object& controller = w.createObject("maingame");
        game& run = controller.add<game>();
        buildWorld(w, run);
        buildScreen(w, run);
        buildTrack(w, run);
        buildRunner(w, run);
        buildMenu(w, run);
        // Last: it decorates the world, the screen and the track's templates, and the music
        // director's set-up must see the music setting as the controller and the menu leave it.
        buildDecor(w, run);
    });
}

}  // namespace hoofbeat
