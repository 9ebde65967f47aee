#include "support/main_scene_world.hpp"

#include <gtest/gtest.h>

#include "program/world_services.hpp"
#include "run/game.hpp"
#include "scene/main_scene.hpp"

namespace testing_support {

hoofbeat::game* loadMainScene(TestWorld& w, const platform::GameServicesConfig& services) {
    hoofbeat::addWorldServices(w, false, {}, nullptr, services);
    hoofbeat::registerMainScene(w);
    w.loadScene("main");
    w.step(1);
    platform::Object* controller = w.find("maingame");
    hoofbeat::game* g = controller ? controller->get<hoofbeat::game>() : nullptr;
    if (!g) ADD_FAILURE() << "the scene \"main\" has no run controller";
    return g;
}

}  // namespace testing_support
