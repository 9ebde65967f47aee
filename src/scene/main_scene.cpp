#include "scene/main_scene.hpp"

#include "platform/core/world.hpp"
#include "run/game.hpp"
#include "scene/scene_parts.hpp"

namespace hoofbeat {

namespace {

// Points every reference of the run controller still empty at the scene object of its name. A
// part may read what an earlier part made, so this runs after each.
void wire(platform::World& w, game& run) {
    for (const game::SceneRef& ref : game::sceneRefs())
        if (!(run.*ref.field)) run.*ref.field = w.find(ref.name);
}

}  // namespace

void registerMainScene(platform::World& world) {
    world.registerScene("main", [](platform::World& w) {
        // Set-ups run in creation order: the run controller is made first so that its set-up
        // (first theme, sound flags, speeds) comes before every other component's.
        platform::Object& controller = w.createObject("maingame");
        game& run = controller.add<game>();
        buildWorld(w, run);
        wire(w, run);
        buildScreen(w, run);
        wire(w, run);
        buildTrack(w, run);
        wire(w, run);
        buildRunner(w, run);
        wire(w, run);
        buildMenu(w, run);
        wire(w, run);
        // Last: it decorates the world, the screen and the track's templates, and the music
        // director's set-up must see the music setting as the controller and the menu leave it.
        buildDecor(w, run);
        wire(w, run);
    });
}

}  // namespace hoofbeat
