/*
 * Brings the program's own "main" scene up in a test world and finds text on its screen.
 * loadMainScene adds the services before the scene is registered and loaded, steps one frame, then
 * looks for the controller. labelCentre finds a label through labelled and turns its corners into
 * one screen point.
 */
#include "support/main_scene_world.hpp"

#include <gtest/gtest.h>

#include "platform/ui/screen_canvas.hpp"
#include "platform/ui/text.hpp"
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
    // ADD_FAILURE records the failure and carries on, so null can still be returned; FAIL()
    // returns void and would not compile here.
    if (!g) ADD_FAILURE() << "the scene \"main\" has no run controller";
    return g;
}

platform::Object* labelled(platform::Object* root, const std::string& words) {
    // An inactive object ends the search of its whole branch, so words inside a closed panel are
    // not found.
    if (!root || !root->activeInHierarchy()) return nullptr;
    if (auto* t = root->get<platform::Text>(); t && t->text == words) return root;
    for (platform::Object* child : root->children())
        if (platform::Object* found = labelled(child, words)) return found;
    return nullptr;
}

std::optional<platform::Vec2> labelCentre(platform::World& w, const std::string& words,
                                          platform::Object* root) {
    platform::Object* label = root ? labelled(root, words) : nullptr;
    if (!root)
        for (const auto& o : w.objects())
            if (!o->parent() && (label = labelled(o.get(), words))) break;
    platform::Vec2 corners[4];
    if (!label || !w.service<platform::ScreenCanvas>()->screenCorners(*label, corners)) return std::nullopt;
    // Corners 0 and 2 are taken as opposite: (10, 20) and (30, 60) give (20, 40).
    return (corners[0] + corners[2]) * 0.5f;
}

}  // namespace testing_support
