#include "scene/main_scene.hpp"

#include "common/scene_refs.hpp"
#include "menu/menu1.hpp"
#include "menu/social_screens.hpp"
#include "platform/core/world.hpp"
#include "presentation/score.hpp"
#include "run/game.hpp"
#include "runner/horse.hpp"
#include "scene/scene_parts.hpp"

namespace hoofbeat {

using platform::Object;

namespace {

template <class C>
void wireIfThere(const platform::World& w, C* component) {
    if (component) wireSceneRefs(w, *component);
}

// Points every reference still empty of the components that hold scene references at the scene
// object its table names. A part may read what an earlier part made, so this runs after each.
void wire(platform::World& w, game& run) {
    wireSceneRefs(w, run);
    if (run.currentscore) wireIfThere(w, run.currentscore->get<score>());
    if (run.horse) wireIfThere(w, run.horse->get<horse>());
    if (Object* menu = w.find("menu")) {
        wireIfThere(w, menu->get<menu1>());
        wireIfThere(w, menu->get<SocialScreens>());
    }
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
        buildGhost(w, run);
    });
}

}  // namespace hoofbeat
