#include "menu/menu1.hpp"

#include "common/daily.hpp"

#include "common/buttons.hpp"
#include "common/look.hpp"
#include "common/settings_keys.hpp"
#include "menu/social_screens.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/services/ad_service.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/toggle.hpp"
#include "run/game.hpp"

namespace hoofbeat {

namespace keys = settingskeys;

// The store items share their parts' names ("icon", "tick"), and the runner has a "chakrabutton"
// of its own: those rows name the path from the intro menu.
std::span<const SceneRef<menu1>> menu1::sceneRefs() {
    static constexpr SceneRef<menu1> rows[] = {{"Main Camera", &menu1::camera},
                                               {"maingame", &menu1::maingame},
                                               {"currentscore", &menu1::scoreIn},
                                               {"score", &menu1::scoreOut},
                                               {"doublecoinsButton", &menu1::doublecoinsButton},
                                               {"bonusCoinsScore", &menu1::bonusCoinsScore},
                                               {"creditPanel", &menu1::creditPanel},
                                               {"musictoggle", &menu1::toggleMusicObj},
                                               {"sfxtoggle", &menu1::toggleSFXObj},
                                               {"intromenu/lifebutton/tick", &menu1::lifeCheckSprite},
                                               {"lifeParticle", &menu1::lifeParticle},
                                               {"intromenu/lifebutton/icon", &menu1::lifeObject},
                                               {"heart2", &menu1::lifeObjectRef},
                                               {"intromenu/chakrabutton/tick", &menu1::chakraCheckSprite},
                                               {"chakraParticle", &menu1::chakraParticle},
                                               {"intromenu/tapbutton/tick", &menu1::tapCheckSprite},
                                               {"tapParticle", &menu1::tapParticle},
                                               {"coinsParticle", &menu1::coinsParticle},
                                               {"storeMessage", &menu1::storeMessage},
                                               {"powerupStar", &menu1::powerupStar},
                                               {"logintoggle/state", &menu1::loginToggle},
                                               {"intromenu", &menu1::intromenu}};
    return rows;
}

namespace {

platform::Toggle* toggleOf(Object* o) { return o ? o->get<platform::Toggle>() : nullptr; }

// The state a toggle shows; one missing from the scene reads as off.
bool isOn(Object* o) {
    const platform::Toggle* t = toggleOf(o);
    return t && t->isOn();
}

// Sets a toggle from code: the toggle's own change event must not run the operation back.
void show(Object* o, bool on) {
    if (platform::Toggle* t = toggleOf(o)) t->setIsOnWithoutNotify(on);
}

}  // namespace

game* menu1::run() const { return runOf_(maingame); }

void menu1::awake() {
    if (const auto* t = storeMessage ? storeMessage->get<platform::Text>() : nullptr) {
        backupmessageboxcolor = t->colour;
        backupmessageoutlinecolor = t->outlineColour;
    }
}

void menu1::start() {
    platform::SettingsStore& store = world().store();
    for (std::string_view key : {keys::Music, keys::SFX, keys::Social}) {
        if (store.hasKey(key)) continue;
        store.set(key, 1);
        store.save();
    }

    // Only 1 counts as on.
    game::musicON = store.get(keys::Music) == 1;
    show(toggleMusicObj, game::musicON);
    game::sfxON = store.get(keys::SFX) == 1;
    show(toggleSFXObj, game::sfxON);

    if (store.get(keys::Social) == 1) {
        show(loginToggle, true);
        SocialLogin0();
    } else {
        show(loginToggle, false);
    }

    gameId = gameIdAndroid;
    if (auto* ads = world().service<platform::AdService>(); ads && ads->isSupported())
        ads->initialize(gameId, enableTestMode);
}

void menu1::update() {
    if (auto* input = world().service<platform::Input>(); input && input->getKeyDown(buttons::backKey)) {
        QuitMe();
        return;
    }
    // The settings and the store belong to the intro: they step aside for the run, and for the
    // pause menu, which may be opened before the first tap.
    const game* g = run();
    if (!g) return;
    look::setActive(intromenu, !g->matchStarted && !game::paused && !game::ended);
    // A tap from the keys or a controller starts the run through any panel the intro opened
    // (a pointer press meets the panel instead); the panels leave with the rest of the intro.
    // Only at the start: a screen asked for later opens as before.
    if (g->matchStarted && !matchWasOn_) {
        closeCreditPanel();
        if (auto* screens = screensOf_(&object())) screens->closeScreens();
    }
    matchWasOn_ = g->matchStarted;
}

void menu1::LoadLevel1Button() {
    world().time().setTimeScale(1);
    // After a daily run, the day's track again: the player races it anew.
    world().app().loadScene("main", restartSeed(world()));
}

std::string menu1::rateUsLink(const std::string& package) { return "market://details?id=" + package; }

void menu1::rateUs() { world().app().openLink(rateUsLink(packageId)); }

void menu1::QuitMe() { world().app().quit(); }

void menu1::openCreditPanel() { look::setActive(creditPanel, true); }

void menu1::closeCreditPanel() { look::setActive(creditPanel, false); }

void menu1::toggleMusic() {
    platform::SettingsStore& store = world().store();
    auto* music = camera ? camera->get<platform::AudioSource>() : nullptr;
    if (isOn(toggleMusicObj)) {
        game::musicON = true;
        // A paused tune carries on where it stopped.
        if (music) {
            if (music->isPaused())
                music->unPause();
            else
                music->play();
        }
        store.set(keys::Music, 1);
        store.save();
    } else {
        game::musicON = false;
        store.set(keys::Music, 0);
        store.save();
        if (music) music->pause();
    }
}

void menu1::toggleSFX() {
    platform::SettingsStore& store = world().store();
    game::sfxON = isOn(toggleSFXObj);
    store.set(keys::SFX, game::sfxON ? 1 : 0);
    store.save();
}

}  // namespace hoofbeat
