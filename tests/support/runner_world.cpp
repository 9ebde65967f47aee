/*
 * Builds the runner's scene in code and gives tests short ways into it. The constructor adds the
 * services and registers the scene's builder, but there are no scene objects to look up until
 * load() has run it. The accessors find their object by name on every call, so nothing here holds
 * a pointer into an earlier scene. For contact rules, take() draws an object from the spawner's
 * pool, touch() hands its volume to the runner's trigger handler, and onTrack() tells whether the
 * object is still in the used list.
 */
#include "support/runner_world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "common/scene_refs.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/light.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/services/game_services.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "presentation/score.hpp"
#include "runner/groundscript.hpp"
#include "scene/runner_scene.hpp"
#include "scene/track_scene.hpp"
#include "track/spawner.hpp"

namespace testing_support {

using hoofbeat::game;
using platform::Object;

namespace {

Object& plain(platform::World& w, const char* name, Object* parent = nullptr) {
    return w.createObject(name, parent);
}

Object& effect(platform::World& w, const char* name, Object& parent) {
    Object& o = w.createObject(name, &parent);
    auto& p = o.add<platform::ParticleSystem>();
    p.bursts = {{0.0f, 5}};
    return o;
}

// The order follows the references: controller and labels, then score, spawner and ground, then
// the horse, whose wiring needs the earlier objects and its own children.
void buildRunnerScene(platform::World& w, int groundFloor) {
    // The builder takes any world, so without a physics service it leaves gravity alone and still
    // builds the scene.
    if (auto* physics = w.service<platform::PhysicsWorld>())
        physics->setGravity(hoofbeat::runner_layout::gravity);

    Object& controller = w.createObject("maingame");
    game& g = controller.add<game>();
    // Each entry pairs a field of the controller with the name of the object made for it. The
    // first spells out std::pair so the list's type can be deduced; further entries need only
    // braces.
    for (auto [field, name] : {std::pair{&game::tapicon, "tapicon"},
                               {&game::guiCoin2, "guiCoin2"},
                               {&game::chakrabutton, "chakrabutton"},
                               {&game::chakrabuttonClone, "chakrabuttonClone"},
                               {&game::chakra2button, "chakra2button"},
                               {&game::tap2, "tap2"},
                               {&game::multiplierGUI, "multiplierGUI"},
                               {&game::heart1, "heart1"},
                               {&game::heart2, "heart2"},
                               {&game::heart3, "heart3"},
                               {&game::lamppickup, "lamppickup"},
                               {&game::arrowicon, "arrowicon"},
                               {&game::Panel, "Panel"}})
        g.*field = &plain(w, name);
    for (auto [field, name] : {std::pair{&game::intromsg1, "intromsg1"},
                               {&game::intromsg2, "intromsg2"},
                               {&game::intromsg3, "intromsg3"}}) {
        g.*field = &plain(w, name);
        (g.*field)->add<platform::Text>();
    }
    // The text starts non-empty, so a test can tell a label that was cleared or rewritten from one
    // left untouched.
    for (auto [field, name] : {std::pair{&game::messagebox, "messagebox"},
                               {&game::score, "score"},
                               {&game::maxscore, "maxscore"},
                               {&game::newtopscore, "newtopscore"}}) {
        g.*field = &plain(w, name);
        (g.*field)->add<platform::Text>().text = "scene text";
    }
    // The scene is built with two of its three hearts on, which hearts() counts as 2.
    g.heart3->setActive(false);
    g.chakra2button->add<platform::Image>();
    g.boomParticles = &effect(w, "boomParticles", controller);
    g.starrain = &effect(w, "starrain", controller);
    g.starrain->get<platform::ParticleSystem>()->loop = true;
    // A new texture is made on each pass. The pixels are the same, but the four fields hold
    // different pointers and can be told apart by comparing them.
    for (auto field : {&game::chakraTex2, &game::chakraTex3, &game::chakraTex4, &game::chakraTex5})
        g.*field =
            std::make_shared<platform::Texture>("power", 1, 1, std::vector<std::uint8_t>{255, 255, 255, 255});
    Object& bar = plain(w, "progressbar1");
    bar.add<platform::RectTransform>();
    g.progressbar1 = &bar;
    g.coinMat = platform::Material::create("coin");

    // The shadow label is made before the score component is wired, so it already exists when that
    // component's table of references is applied.
    Object& shadow = plain(w, "scoreshadow");
    shadow.add<platform::Text>().text = "12";
    Object& display = plain(w, "currentscore");
    display.add<platform::Text>().text = "12";
    hoofbeat::wireSceneRefs(w, display.add<hoofbeat::score>());
    g.currentscore = &display;

    // The pool's maker: the track objects the contact rules take and give back.
    hoofbeat::registerTrackTemplates(w);
    // Thirty units along x from the horse, so an object placed at the spawner does not touch the
    // horse by itself.
    Object& spawnerObj = plain(w, "spawner0");
    spawnerObj.transform().localPosition = {hoofbeat::runner_layout::x + 30, 0.8f, 0};
    auto& sp = spawnerObj.add<hoofbeat::spawner>();
    sp.maingame = &controller;
    sp.popuplatePool = true;
    sp.level = 0;

    Object& ground = plain(w, "ground");
    // Centred at -0.5 with a height of 1, the box has its top face at -0.5 + 0.5 = 0.
    ground.transform().localPosition = {0, -0.5f, 0};
    ground.add<platform::BoxCollider>().size = {60, 1, 6};
    ground.add<hoofbeat::groundscript>().floor = groundFloor;

    namespace layout = hoofbeat::runner_layout;
    Object& o = w.createObject("horse");
    o.transform().localPosition = {layout::x, layout::standY, 0};
    o.add<platform::MeshRenderer>(platform::Mesh::quad({3, 2}), platform::Material::create("horse"));
    hoofbeat::addRunnerBody(o);
    auto& anim = o.add<hoofbeat::ImageSequenceSingleTexture>();
    anim.folderName = "Sequence1";
    anim.imageSequenceName = "horse";
    anim.numberOfFrames = 6;

    auto& h = o.add<hoofbeat::horse>();
    // The one spawner stands in for the ground spawner; the rest is wired by the horse's table.
    h.spawner0 = &spawnerObj;
    for (const char* name : {"dust1", "landingParticle", "blastinto2", "crash", "pickup", "pickup2"})
        effect(w, name, o);
    // The field belongs to the controller, but the effect is a child of the horse, so it moves
    // with the runner.
    g.doublejumpParticle = &effect(w, "doublejumpParticle", o);
    plain(w, "flare", &o).add<platform::Light>(platform::LightType::Point).intensity = 0.3f;
    plain(w, "audiotarget", &o).transform().localPosition = {0, 0, -1};
    plain(w, "SuperbeamBox", &o).setActive(false);
    h.jump = platform::AudioClip::silence("jump", 0.2f);
    h.thud = platform::AudioClip::silence("thud", 0.2f);
    h.sweep = platform::AudioClip::silence("sweep", 0.2f);
    for (auto [field, name] : {std::pair{&hoofbeat::horse::gold, "gold"},
                               {&hoofbeat::horse::diamond, "diamond"},
                               {&hoofbeat::horse::neigh, "neigh"},
                               {&hoofbeat::horse::penalty, "penalty"},
                               {&hoofbeat::horse::lamp, "lamp"}})
        h.*field = platform::AudioClip::silence(name, 0.2f);
    // Runs once the horse's effects, light and other children exist, because the table refers to
    // them.
    hoofbeat::wireSceneRefs(w, h);
    // The controller was created before the horse, so its reference back can only be set here.
    g.horse = &o;
}

}  // namespace

// The services are added in the order the header declares the members, before any scene can load.
// The floor value is captured by copy, so every load() builds the same ground.
RunnerWorld::RunnerWorld(int groundFloor, std::uint64_t seed)
    : TestWorld(testConfig(seed)),
      physics(addService(std::make_unique<platform::PhysicsWorld>())),
      audio(addService(platform::AudioService::create(*this, false))),
      input(addService(std::make_unique<platform::Input>(*this))),
      services(platform::GameServices::install(*this)) {
    registerScene("runner", [groundFloor](platform::World& w) { buildRunnerScene(w, groundFloor); });
}

void RunnerWorld::load() {
    loadScene("runner");
    steps(1);
}

// Rounding keeps a quotient such as 49.9999 at 50 frames where truncation would lose one. Less
// than half a step runs no frame. The divisor is this class's constant, which hides
// TestWorld::step.
void RunnerWorld::seconds(double s) { steps(static_cast<int>(std::lround(s / step))); }

game& RunnerWorld::run() const { return *obj("maingame").get<game>(); }
hoofbeat::horse& RunnerWorld::runner() const { return *obj("horse").get<hoofbeat::horse>(); }
hoofbeat::ImageSequenceSingleTexture& RunnerWorld::animator() const {
    return *obj("horse").get<hoofbeat::ImageSequenceSingleTexture>();
}
platform::Rigidbody& RunnerWorld::body() const { return *obj("horse").get<platform::Rigidbody>(); }

Object& RunnerWorld::obj(std::string_view name) const {
    Object* o = find(name);
    if (!o) ADD_FAILURE() << "no object named " << name;
    return *o;
}

platform::ParticleSystem& RunnerWorld::fx(std::string_view name) const {
    return *obj(name).get<platform::ParticleSystem>();
}

// Sends no input and only lets frames pass. The state is checked before each step, so a runner
// already on the ground costs no frame, and the last check covers a landing in the 400th.
bool RunnerWorld::landed() {
    for (int i = 0; i < 400; ++i) {
        if (runner().state == hoofbeat::RunnerState::Running) return true;
        steps(1);
    }
    return runner().state == hoofbeat::RunnerState::Running;
}

// Relies on the pool adding the object it hands out at the end of the used list; the size
// comparison shows that one was really taken.
Object& RunnerWorld::take(std::string_view kind) {
    auto& s = *obj("spawner0").get<hoofbeat::spawner>();
    const std::size_t before = hoofbeat::spawner::usedList().size();
    s.GetFromPool(kind);
    EXPECT_GT(hoofbeat::spawner::usedList().size(), before) << "no free " << kind;
    return *hoofbeat::spawner::usedList().back();
}

// Calls the handler directly, without a physics step, so its effects are there on return and the
// object need not be moved to the horse. The assertion leaves only this function; the calling test
// goes on.
void RunnerWorld::touch(Object& trackObject) {
    Object* volume = trackObject.findChild("volume");
    ASSERT_NE(volume, nullptr);
    runner().onTriggerEnter(*volume->get<platform::Collider>());
}

bool RunnerWorld::onTrack(const Object& trackObject) const {
    const auto& used = hoofbeat::spawner::usedList();
    return std::find(used.begin(), used.end(), &trackObject) != used.end();
}

// Both use the component's number, not the label's text, and setting it does not itself redraw the
// label.
int RunnerWorld::score() const { return obj("currentscore").get<hoofbeat::score>()->currentscore; }
void RunnerWorld::setScore(int value) { obj("currentscore").get<hoofbeat::score>()->currentscore = value; }
std::string RunnerWorld::banner() const { return obj("messagebox").get<platform::Text>()->text; }
std::string RunnerWorld::label(std::string_view name) const { return obj(name).get<platform::Text>()->text; }
// Counts each icon's own active flag, giving 0 to 3.
int RunnerWorld::hearts() const {
    return int(obj("heart1").activeSelf()) + int(obj("heart2").activeSelf()) +
           int(obj("heart3").activeSelf());
}

// Angles above 180 wrap to negative, so 350 becomes -10, while exactly 180 stays 180.
float RunnerWorld::yaw() const {
    const float y = obj("horse").transform().localEulerAngles().y;
    return y > 180.0f ? y - 360.0f : y;
}

}  // namespace testing_support
