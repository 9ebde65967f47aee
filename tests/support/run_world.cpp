/*
 * Builds a scene for the run controller in code, with real components where tests look and bare
 * objects elsewhere. The constructor registers the builder, and load() runs it and then one frame.
 * After that the accessors find objects by name on each call, so they follow a reload. The
 * textures live outside the scene in one shared table, which is why a pointer taken before a
 * reload still compares equal after it.
 */
#include "support/run_world.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "common/scene_refs.hpp"
#include "platform/render/light.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/ui/text.hpp"
#include "track/spawner.hpp"

namespace testing_support {

using hoofbeat::game;
using platform::Object;

namespace {

// One texture per theme field, shared by every load so tests can compare by pointer.
std::map<std::string, platform::TexturePtr, std::less<>>& textures() {
    // Filled once, on first use. The textures are all the same single white pixel, so only the
    // pointer or the name tells them apart, never the drawn colour.
    static std::map<std::string, platform::TexturePtr, std::less<>> all = [] {
        std::map<std::string, platform::TexturePtr, std::less<>> m;
        for (const char* name : {"SkyTexture1", "SkyTexture2", "SkyTexture3", "SkyStart", "dunebackground",
                                 "duneground", "waterbackground", "waterground", "dunebackgroundnight",
                                 "dunegroundnight", "darkbackground", "darkground"})
            m[name] = std::make_shared<platform::Texture>(name, 1, 1,
                                                          std::vector<std::uint8_t>{255, 255, 255, 255});
        return m;
    }();
    return all;
}

// A bare object with a text and no rectangle or parent, which is enough for tests that read the
// words and do not lay out a screen.
Object* label(platform::World& w, const char* name, const char* text = "") {
    Object& o = w.createObject(name);
    o.add<platform::Text>().text = text;
    return &o;
}

Object* plain(platform::World& w, const char* name) { return &w.createObject(name); }

// The order matters. Objects that need components are made and stored in the controller's fields
// first; the loop at the end then fills only those fields that are still null. A new object with
// components therefore has to be assigned before that loop, or its field gets a bare object
// instead.
void buildRunScene(platform::World& w) {
    Object& controller = w.createObject("maingame");
    game& g = controller.add<game>();

    g.coinsbox = label(w, "coinsbox", "scene text");
    g.messagebox = label(w, "messagebox");
    g.intromsg1 = label(w, "intromsg1", "TAP TO START");
    g.intromsg2 = label(w, "intromsg2");
    g.intromsg3 = label(w, "intromsg3");

    // The themed world: each surface with its own material, the sky with the scene's texture.
    const auto& tex = textures();
    // The second argument is the texture the surface starts with; null leaves the background and
    // the ground without one until the game sets it.
    auto surface = [&](const char* name, platform::TexturePtr start) {
        Object& o = w.createObject(name);
        o.add<platform::MeshRenderer>(platform::Mesh::quad(),
                                      platform::Material::create(name, platform::colours::white, start));
        return &o;
    };
    g.background1 = surface("background1", nullptr);
    g.ground = surface("ground", nullptr);
    // The starting texture is none of SkyTexture1 to SkyTexture3, so a test can tell an untouched
    // sky from one that the game has changed.
    g.sky = surface("sky", tex.at("SkyStart"));
    g.sky->setActive(false);
    g.pointlight = &w.createObject("pointlight");
    auto& light = g.pointlight->add<platform::Light>(platform::LightType::Point);
    light.intensity = 0.3f;
    light.colour = {1, 0, 0, 1};
    auto effect = [&](const char* name) {
        Object& o = w.createObject(name);
        o.add<platform::ParticleSystem>().bursts = {{0.0f, 5}};
        return &o;
    };
    g.transitionParticles = effect("transitionParticles");
    g.messageboxParticles = effect("messageboxParticles");
    g.starrain = effect("starrain");
    g.coinMat = platform::Material::create("coins", {1, 0.5f, 0, 1});

    g.SkyTexture1 = tex.at("SkyTexture1");
    g.SkyTexture2 = tex.at("SkyTexture2");
    g.SkyTexture3 = tex.at("SkyTexture3");
    g.dunebackground = tex.at("dunebackground");
    g.duneground = tex.at("duneground");
    g.waterbackground = tex.at("waterbackground");
    g.waterground = tex.at("waterground");
    g.dunebackgroundnight = tex.at("dunebackgroundnight");
    g.dunegroundnight = tex.at("dunegroundnight");
    g.darkbackground = tex.at("darkbackground");
    g.darkground = tex.at("darkground");

    // The score display, as the scene lays it out.
    label(w, "scoreshadow");
    Object* mask = plain(w, "scorefloodmask");
    mask->transform().localPosition = {5, -73, 2};
    Object* display = label(w, "currentscore");
    auto& s = display->add<hoofbeat::score>();
    s.scorecolor = hoofbeat::colours::yellow;
    // The score shadow and the flood mask are created above and stored in no field here, so they
    // already exist by name when the references are wired.
    hoofbeat::wireSceneRefs(w, s);
    g.currentscore = display;

    // Both spawners point back at the same controller and are listed in this order, so spawner0 is
    // the first entry.
    for (const char* name : {"spawner0", "spawner1"}) {
        Object& o = w.createObject(name);
        o.add<hoofbeat::spawner>().maingame = &controller;
        g.spawners.push_back(&o);
    }

    // Every other reference of the controller's table: a bare object of its name.
    for (const game::SceneRef& ref : game::sceneRefs())
        if (!(g.*ref.field)) g.*ref.field = plain(w, std::string(ref.name).c_str());
}

}  // namespace

// The seed goes into the world's configuration. The scene is only registered here, so the
// accessors that look up its objects need load() first.
RunWorld::RunWorld(std::uint64_t seed) : TestWorld(testConfig(seed)) {
    // The world owns the service; this pointer only borrows it and remains usable across scene
    // loads.
    input_ = &addService(std::make_unique<platform::Input>(*this));
    registerScene("run", buildRunScene);
}

void RunWorld::load() {
    loadScene("run");
    step(1);
}

game& RunWorld::controller() const { return *obj("maingame").get<game>(); }

hoofbeat::score& RunWorld::scoreDisplay() const { return *obj("currentscore").get<hoofbeat::score>(); }

Object& RunWorld::obj(std::string_view name) const {
    Object* o = find(name);
    if (!o) ADD_FAILURE() << "no object named " << name;
    return *o;
}

// The spawner's counter stands one above the number of passes, so a counter of 1 reads as none and
// a counter of 4 as three. Only spawner0 is asked.
int RunWorld::spawnPasses() const { return obj("spawner0").get<hoofbeat::spawner>()->counter - 1; }

// A hidden parent hides the object as well, even if its own flag is on.
bool RunWorld::shown(std::string_view name) const { return obj(name).activeInHierarchy(); }

// The name must be one of the twelve in the table, since at() throws for any other. The pointer
// returned is the very one the controller's fields were given, so it can be compared directly.
platform::TexturePtr RunWorld::texture(std::string_view name) const {
    return textures().at(std::string(name));
}

}  // namespace testing_support
