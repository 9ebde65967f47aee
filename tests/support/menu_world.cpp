/*
 * Builds a small "main" scene by hand, with the run controller, the menu and the screen elements
 * they use, and lets tests press and read it by object name. The constructor installs the services
 * and registers a builder; the objects do not exist until load() runs that builder and steps one
 * frame, so load() comes before the accessors, the readers and click(). The controller's
 * references are assigned directly in the builder, while the menu's are filled from its own table
 * at the end.
 */
#include "support/menu_world.hpp"

#include <gtest/gtest.h>

#include <string>

#include "common/scene_refs.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/screen_canvas.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/toggle.hpp"

namespace testing_support {

using hoofbeat::game;
using hoofbeat::menu1;
using platform::Object;

namespace {

Object& element(platform::World& w, const char* name, Object* parent) {
    Object& o = w.createObject(name, parent);
    o.add<platform::RectTransform>();
    return o;
}

Object* label(platform::World& w, const char* name, Object* parent, const char* text = "") {
    Object& o = element(w, name, parent);
    o.add<platform::Text>().text = text;
    return &o;
}

Object* button(platform::World& w, const char* name, Object* parent, std::function<void()> onClick) {
    Object& o = element(w, name, parent);
    o.add<platform::Image>();
    o.add<platform::Button>().onClick = std::move(onClick);
    return &o;
}

Object* toggle(platform::World& w, const char* name, Object* parent, std::function<void(bool)> onChange) {
    Object& o = element(w, name, parent);
    o.add<platform::Image>();
    o.add<platform::Toggle>().onValueChanged = std::move(onChange);
    return &o;
}

Object* particles(platform::World& w, const char* name) {
    Object& o = w.createObject(name);
    o.add<platform::ParticleSystem>().bursts = {{0.0f, 5}};
    return &o;
}

// A store item as the scene lays it out: a button with its icon, and its tick hidden until bought.
void storeItem(platform::World& w, const char* name, Object& parent, std::function<void()> onClick) {
    // The part names "icon" and "tick" repeat in each store item, so one of them is told apart by
    // its path, as in "lifebutton/tick", not by its bare name.
    Object* item = button(w, name, &parent, std::move(onClick));
    element(w, "icon", item);
    element(w, "tick", item).setActive(false);
}

// A screen element at a path ("parent/child"), making each part that is missing.
void makePath(platform::World& w, std::string_view path) {
    // Walks the path one part at a time. The first part is looked up in the whole world, later
    // ones among the children of the part before. For "intromenu/extra/icon" with just intromenu
    // present, extra is made under it and icon under extra; a first part that is not found becomes
    // an object without a parent.
    Object* at = nullptr;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string part(path.substr(0, slash));
        Object* next = at ? at->findChild(part) : w.find(part);
        at = next ? next : &element(w, part.c_str(), at);
        // The last part has no slash: substr(0, npos) has then taken all that was left, and the
        // path is emptied here to end the loop.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
}

}  // namespace

MenuWorld::MenuWorld(MenuWorldConfig config) {
    addService(platform::AudioService::create(*this, false));
    platform::ScreenCanvas::install(*this);
    input_ = &platform::Input::install(*this);
    client_ = &platform::GameServices::install(*this, config.services);
    ads_ = &platform::AdService::install(*this, config.ads);

    // The builder runs later, when the scene is loaded, and gets the world as its argument, so it
    // captures nothing. The services above are in place by then, which the clip loading inside
    // relies on.
    registerScene("main", [](platform::World& w) {
        Object& controller = w.createObject("maingame");
        game& run = controller.add<game>();

        Object& screen = w.createObject("screen");
        screen.add<platform::Canvas>();
        run.coinsbox = label(w, "coinsbox", &screen, "0");
        run.heart1 = &element(w, "heart1", &screen);
        run.heart2 = &element(w, "heart2", &screen);
        run.heart2->transform().setLocalEulerAngles({0, 0, 12});
        run.heart3 = &element(w, "heart3", &screen);
        run.heart3->setActive(false);
        run.Panel = &element(w, "Panel", &screen);
        run.score = label(w, "score", run.Panel, "0");
        run.inGamePanel = &element(w, "inGamePanel", &screen);
        Object* shown = label(w, "currentscore", &screen, "0");
        auto& display = shown->add<hoofbeat::score>();
        // The score display is given the controller's object, not its game component.
        display.maingame = &controller;
        run.currentscore = shown;

        Object& camera = w.createObject("Main Camera");
        camera.transform().localPosition = {0, 4.5f, -19.5f};
        auto& music = camera.add<platform::AudioSource>();
        music.loop = true;
        if (auto* audio = w.service<platform::AudioService>())
            music.clip = audio->loadClip("sounds/coinsplash");

        Object& holder = w.createObject("menu");
        menu1& m = holder.add<menu1>();
        // Capturing m by reference binds to the menu component itself, not to the local name, so
        // the handlers stay valid after the builder returns, for as long as that component lives.
        button(w, "doublecoinsButton", run.Panel, [&m] { m.watchAd(); });
        label(w, "bonusCoinsScore", run.Panel)->setActive(false);
        button(w, "restartbutton", run.Panel, [&m] { m.watchAd2(); });
        element(w, "creditPanel", &screen).setActive(false);
        Object& intro = element(w, "intromenu", &screen);
        // The toggle's new value is dropped: the menu is told that a change happened, not which
        // state the toggle is now in. A test of both should read the toggle through toggleOn().
        toggle(w, "musictoggle", &intro, [&m](bool) { m.toggleMusic(); });
        toggle(w, "sfxtoggle", &intro, [&m](bool) { m.toggleSFX(); });
        // The sign-in is a button; its toggle only shows the wish, on a part of its own as in the
        // scene.
        Object* login = button(w, "loginbutton", &intro, [&m] { m.SocialLogin(); });
        Object& loginRow = w.createObject("logintoggle", login);
        w.createObject("state", &loginRow).add<platform::Toggle>().interactable = false;
        storeItem(w, "lifebutton", intro, [&m] { m.lifeButton(); });
        storeItem(w, "chakrabutton", intro, [&m] { m.chakraButton(); });
        storeItem(w, "tapbutton", intro, [&m] { m.tapButton(); });
        element(w, "powerupStar", &intro).setActive(false);
        // These are made without a parent, so they stand outside the canvas, and hiding a panel
        // does not hide them.
        for (const char* name : {"lifeParticle", "chakraParticle", "tapParticle", "coinsParticle"})
            particles(w, name);
        Object* storeMessage = label(w, "storeMessage", &intro);
        auto& message = *storeMessage->get<platform::Text>();
        message.colour = {0.2f, 0.4f, 0.9f, 1};
        message.outline = true;
        message.outlineColour = {0.1f, 0.1f, 0.1f, 1};
        storeMessage->setActive(false);
        if (auto* audio = w.service<platform::AudioService>())
            m.coinSplah = audio->loadClip("sounds/coinsplash");
        m.gameIdAndroid = "test-game";
        m.packageId = "com.example.test";

        // Every reference the menu declares gets an object where its row says, then the menu is
        // wired by its table as the scene wires it: a new row needs nothing here.
        for (const hoofbeat::SceneRef<menu1>& row : menu1::sceneRefs())
            if (!hoofbeat::findByPath(w, row.name)) makePath(w, row.name);
        // Comes after the loop, so that each row's path already leads to an object when the menu
        // is wired.
        hoofbeat::wireSceneRefs(w, m);
    });
}

void MenuWorld::load() {
    loadScene("main");
    step(1);
}

menu1& MenuWorld::menu() const { return *find("menu")->get<menu1>(); }
game& MenuWorld::controller() const { return *find("maingame")->get<game>(); }
hoofbeat::score& MenuWorld::scoreDisplay() const { return *find("currentscore")->get<hoofbeat::score>(); }

Object& MenuWorld::obj(std::string_view name) const {
    Object* o = find(name);
    EXPECT_NE(o, nullptr) << "no object " << name;
    return *o;
}

// Asks about the whole chain of parents: an active icon inside a store item counts as hidden while
// intromenu is off.
bool MenuWorld::shown(std::string_view name) const { return obj(name).activeInHierarchy(); }

// Takes a pointer to one of the menu's fields and reads it at the time of the call, so it checks
// the object the menu really holds, whatever its name. An empty field fails the test and counts as
// not shown.
bool MenuWorld::shown(Object* menu1::*ref) const {
    const Object* o = menu().*ref;
    EXPECT_NE(o, nullptr) << "a menu reference is empty";
    return o && o->activeInHierarchy();
}

// Searches below the named object too, because the toggle may sit on a child: for "loginbutton" it
// is on logintoggle's child "state".
bool MenuWorld::toggleOn(std::string_view name) const {
    const auto* t = obj(name).getInChildren<platform::Toggle>(true);
    EXPECT_NE(t, nullptr) << name;
    return t && t->isOn();
}

// Unlike toggleOn(), this looks at the named object alone. Without a text there, the test fails
// and the result is an empty string.
std::string MenuWorld::text(std::string_view name) const {
    const auto* t = obj(name).get<platform::Text>();
    EXPECT_NE(t, nullptr) << name;
    return t ? t->text : "";
}

// Presses through the screen canvas instead of calling onClick directly, then runs one frame, so a
// test can read the outcome straight after.
void MenuWorld::click(std::string_view name) {
    service<platform::ScreenCanvas>()->click(obj(name));
    step(1);
}

}  // namespace testing_support
