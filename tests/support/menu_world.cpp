/*
 * Builds a menu, a run controller and the objects both point at in code, and lets tests drive them
 * by object name. The constructor adds the services and registers the scene's builder; load() runs
 * that builder and one frame. A click goes through the screen canvas to a callback the builder
 * tied to a menu method, and a frame follows so that its effects can be read. Scene objects are
 * looked up afresh on each call, so a reload is picked up, while the service pointers are kept
 * from construction.
 */
#include "support/menu_world.hpp"

#include <gtest/gtest.h>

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

// The base of the label, button and toggle helpers. The rectangle is added first, before the
// component that draws or takes clicks.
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

// The callback is moved into the button and kept there, so whatever it refers to must live as long
// as the button can be clicked.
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

// Unlike the screen elements these objects have no parent and no rectangle, and one burst entry is
// all that is set on them.
Object* particles(platform::World& w, const char* name) {
    Object& o = w.createObject(name);
    o.add<platform::ParticleSystem>().bursts = {{0.0f, 5}};
    return &o;
}

}  // namespace

MenuWorld::MenuWorld(MenuWorldConfig config) {
    addService(platform::AudioService::create(*this, false));
    platform::ScreenCanvas::install(*this);
    input_ = &platform::Input::install(*this);
    client_ = &platform::GameServices::install(*this, config.services);
    ads_ = &platform::AdService::install(*this, config.ads);

    // The builder runs at each load of the scene and not here. It captures nothing from the
    // constructor and works only on the world it is handed, so every load starts from the same
    // state.
    registerScene("main", [](platform::World& w) {
        Object& controller = w.createObject("maingame");
        game& run = controller.add<game>();

        Object& screen = w.createObject("screen");
        screen.add<platform::Canvas>();
        run.coinsbox = label(w, "coinsbox", &screen, "0");
        run.heart1 = &element(w, "heart1", &screen);
        run.heart2 = &element(w, "heart2", &screen);
        // This heart is also the menu's lifeObjectRef further down. The tilt gives it a rotation
        // different from that of lifeObject, which is left as created.
        run.heart2->transform().setLocalEulerAngles({0, 0, 12});
        run.heart3 = &element(w, "heart3", &screen);
        run.heart3->setActive(false);
        run.Panel = &element(w, "Panel", &screen);
        run.score = label(w, "score", run.Panel, "0");
        run.inGamePanel = &element(w, "inGamePanel", &screen);
        // One object plays two parts: it is the controller's currentscore and the menu's scoreIn.
        // The label inside the end panel, run.score, is the menu's scoreOut.
        Object* shown = label(w, "currentscore", &screen, "0");
        auto& display = shown->add<hoofbeat::score>();
        display.maingame = &controller;
        run.currentscore = shown;

        Object& camera = w.createObject("Main Camera");
        camera.transform().localPosition = {0, 4.5f, -19.5f};
        auto& music = camera.add<platform::AudioSource>();
        music.loop = true;
        // Without an audio service the clip stays unset and the scene is still built.
        if (auto* audio = w.service<platform::AudioService>())
            music.clip = audio->loadClip("sounds/coinsplash");

        Object& holder = w.createObject("menu");
        menu1& m = holder.add<menu1>();
        m.camera = &camera;
        m.maingame = &controller;
        m.scoreIn = shown;
        m.scoreOut = run.score;
        // The lambda holds a reference to the menu component, as do the callbacks below, so none
        // of them may be called once this menu is gone.
        m.doublecoinsButton = button(w, "doublecoinsButton", run.Panel, [&m] { m.watchAd(); });
        m.bonusCoinsScore = label(w, "bonusCoinsScore", run.Panel);
        m.bonusCoinsScore->setActive(false);
        // No field keeps this button, nor the login, life, chakra and tap buttons, so a test
        // reaches them by name.
        button(w, "restartbutton", run.Panel, [&m] { m.watchAd2(); });
        m.creditPanel = &element(w, "creditPanel", &screen);
        m.creditPanel->setActive(false);
        m.intromenu = &element(w, "intromenu", &screen);
        // The toggle's new value is dropped, because the menu's method takes no argument and has
        // to find the state for itself.
        m.toggleMusicObj = toggle(w, "musictoggle", m.intromenu, [&m](bool) { m.toggleMusic(); });
        m.toggleSFXObj = toggle(w, "sfxtoggle", m.intromenu, [&m](bool) { m.toggleSFX(); });
        Object* login = button(w, "loginbutton", m.intromenu, [&m] { m.SocialLogin(); });
        m.loginToggle = &w.createObject("logintoggle", login);
        // The toggle only shows a state; the button around it is what calls SocialLogin.
        m.loginToggle->add<platform::Toggle>().interactable = false;
        button(w, "lifebutton", m.intromenu, [&m] { m.lifeButton(); });
        button(w, "chakrabutton", m.intromenu, [&m] { m.chakraButton(); });
        button(w, "tapbutton", m.intromenu, [&m] { m.tapButton(); });
        m.lifeObject = &element(w, "lifeObject", m.intromenu);
        m.lifeObjectRef = run.heart2;
        // Each pair holds the address of a menu field and an object name. Writing through the
        // pointer fills the field itself, and the object then starts hidden.
        for (auto [field, name] :
             {std::pair{&m.lifeCheckSprite, "lifeCheckSprite"},
              std::pair{&m.chakraCheckSprite, "chakraCheckSprite"},
              std::pair{&m.tapCheckSprite, "tapCheckSprite"}, std::pair{&m.powerupStar, "powerupStar"}}) {
            *field = &element(w, name, m.intromenu);
            (*field)->setActive(false);
        }
        m.lifeParticle = particles(w, "lifeParticle");
        m.chakraParticle = particles(w, "chakraParticle");
        m.tapParticle = particles(w, "tapParticle");
        m.coinsParticle = particles(w, "coinsParticle");
        m.storeMessage = label(w, "storeMessage", m.intromenu);
        auto& message = *m.storeMessage->get<platform::Text>();
        message.colour = {0.2f, 0.4f, 0.9f, 1};
        message.outline = true;
        message.outlineColour = {0.1f, 0.1f, 0.1f, 1};
        m.storeMessage->setActive(false);
        if (auto* audio = w.service<platform::AudioService>())
            m.coinSplah = audio->loadClip("sounds/coinsplash");
        m.gameIdAndroid = "test-game";
        m.packageId = "com.example.test";
    });
}

void MenuWorld::load() {
    loadScene("main");
    step(1);
}

// These three follow the results of find() and get() without a check, so load() must have been
// called first.
menu1& MenuWorld::menu() const { return *find("menu")->get<menu1>(); }
game& MenuWorld::controller() const { return *find("maingame")->get<game>(); }
hoofbeat::score& MenuWorld::scoreDisplay() const { return *find("currentscore")->get<hoofbeat::score>(); }

Object& MenuWorld::obj(std::string_view name) const {
    Object* o = find(name);
    EXPECT_NE(o, nullptr) << "no object " << name;
    return *o;
}

// An object counts as shown only if its parents are active too. A button inside Panel, for
// example, is not shown while Panel is off, whatever its own flag says.
bool MenuWorld::shown(std::string_view name) const { return obj(name).activeInHierarchy(); }

// An object without a toggle fails the test and reads as off.
bool MenuWorld::toggleOn(std::string_view name) const {
    const auto* t = obj(name).get<platform::Toggle>();
    EXPECT_NE(t, nullptr) << name;
    return t && t->isOn();
}

// Returns a copy, so the text can be compared with a later one after the label has changed.
std::string MenuWorld::text(std::string_view name) const {
    const auto* t = obj(name).get<platform::Text>();
    EXPECT_NE(t, nullptr) << name;
    return t ? t->text : "";
}

void MenuWorld::click(std::string_view name) {
    service<platform::ScreenCanvas>()->click(obj(name));
    step(1);
}

}  // namespace testing_support
