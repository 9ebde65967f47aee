#include "run/game.hpp"

#include <string>

#include "common/buttons.hpp"
#include "common/look.hpp"
#include "common/settings_keys.hpp"
#include "platform/core/later_loads.hpp"
#include "platform/core/world.hpp"
#include "presentation/scroll.hpp"
#include "track/mover.hpp"
#include "track/spawner.hpp"

namespace hoofbeat {

namespace keys = settingskeys;

std::span<const game::SceneRef> game::sceneRefs() {
    static constexpr SceneRef rows[] = {{"horse", &game::horse},
                                        {"background1", &game::background1},
                                        {"ground", &game::ground},
                                        {"pointlight", &game::pointlight},
                                        {"sky", &game::sky},
                                        {"transitionParticles", &game::transitionParticles},
                                        {"doublejumpParticle", &game::doublejumpParticle},
                                        {"boomParticles", &game::boomParticles},
                                        {"starrain", &game::starrain},
                                        {"coinsbox", &game::coinsbox},
                                        {"currentscore", &game::currentscore},
                                        {"heart1", &game::heart1},
                                        {"heart2", &game::heart2},
                                        {"heart3", &game::heart3},
                                        {"pausebutton", &game::pausebutton},
                                        {"tapicon", &game::tapicon},
                                        {"intromsg1", &game::intromsg1},
                                        {"intromsg2", &game::intromsg2},
                                        {"intromsg3", &game::intromsg3},
                                        {"guiCoin2", &game::guiCoin2},
                                        {"messagebox", &game::messagebox},
                                        {"messageboxParticles", &game::messageboxParticles},
                                        {"chakrabutton", &game::chakrabutton},
                                        {"chakrabuttonClone", &game::chakrabuttonClone},
                                        {"chakra2button", &game::chakra2button},
                                        {"tap2", &game::tap2},
                                        {"progressbar1", &game::progressbar1},
                                        {"multiplierGUI", &game::multiplierGUI},
                                        {"lamppickup", &game::lamppickup},
                                        {"arrowicon", &game::arrowicon},
                                        {"Panel", &game::Panel},
                                        {"score", &game::score},
                                        {"maxscore", &game::maxscore},
                                        {"newtopscore", &game::newtopscore},
                                        {"inGamePanel", &game::inGamePanel}};
    return rows;
}

void game::start() {
    platform::World& w = world();
    w.app().setKeepScreenAwake(true);
    w.app().setTargetFrameRate(60);

    platform::SettingsStore& store = w.store();
    if (!store.hasKey(keys::Score)) {
        store.set(keys::Score, 0);
        store.save();
    }
    if (store.hasKey(keys::Coins)) {
        allcoins = store.get(keys::Coins);
        look::setText(coinsbox, std::to_string(allcoins));
    } else {
        // The coin box keeps the text the scene gave it.
        store.set(keys::Coins, 0);
        store.save();
        allcoins = 0;
    }

    look::setActive(newtopscore, false);
    look::setActive(Panel, false);
    look::setActive(inGamePanel, false);

    updatetimer = 1;
    paused = false;
    ended = false;

    // A run opens by day in the dunes or on the water, never at night or in the dark.
    if (w.random().range(1, 3) == 2)
        setWaterground();
    else
        setbackgroundDuneDay();

    // Only 1 counts as on: a fresh installation reads 0 until the menu creates the keys, and the
    // menu then sets both flags again, so the order of the two set-ups does not matter.
    musicON = store.get(keys::Music) == 1;
    sfxON = store.get(keys::SFX) == 1;

    setTrackSpeed(startingSpeed);

    look::setActive(intromsg1, true);
    look::setActive(intromsg2, false);
    look::setActive(intromsg3, false);
    look::setActive(guiCoin2, true);
    look::setActive(messagebox, false);

    if (pausebutton)
        w.tweens().scaleFrom(*pausebutton, 1.05f, 1.05f,
                             look::tween(0.7f, platform::Ease::Linear, platform::Loop::PingPong));

    look::setActive(chakra2button, false);
    currentChakra = Power::None;
    look::setActive(tap2, false);

    look::setMaterialColour(coinMat, platform::colours::white);

    look::setActive(progressbar1, false);
    look::setActive(lamppickup, false);
}

void game::update() {
    platform::World& w = world();
    // Files read after the first frame wait while a run is on, where a read would stall a frame.
    if (auto* later = w.service<platform::LaterLoads>()) later->hold(matchStarted && !paused && !ended);
    // Phones have only the screen's buttons; elsewhere a controller (or the keyboard, which
    // feeds the same named buttons) may tap, fire and open the menu.
    const bool controller = !w.app().isPhone();
    auto pressed = [&](platform::Input::Key button) { return controller && look::buttonDown(w, button); };

    if (pressed(buttons::tapKey)) chakraBtn();
    if (!matchStarted) return;

    if (pressed(buttons::menuKey)) {
        if (ended) return;
        if (paused)
            HideInGameMenu();
        else
            ShowInGameMenu();
    }
    if (paused) return;

    if (pressed(buttons::powerKey)) chakra2Btn();

    // One start of each per frame: the scheduler keeps only the earliest, so the work happens
    // once per wait and the next wait starts in the frame after it.
    const float spawnDelay = updatetimer;
    startRoutine(spawnRoutine, spawnDelay, KeepEarliest, [this, spawnDelay] { Spawn(spawnDelay); });
    startRoutine(ticktockRoutine, ticktockDelay, KeepEarliest, [this] { Ticktock(ticktockDelay); });
}

bool game::onMessage(std::string_view message, float) {
    if (message == disableChakraMessage) {
        disableChakra();
        return true;
    }
    return false;
}

void game::setTrackSpeed(float speed) {
    mover::movingspeed = speed;
    scroll::movingspeed = speed;
}

void game::raiseTrackSpeed(float step) {
    mover::movingspeed += step;
    scroll::movingspeed += step;
}

void game::pause() {
    paused = true;
    world().time().setTimeScale(0);
}

void game::unpause() {
    paused = false;
    world().time().setTimeScale(1);
}

void game::ShowInGameMenu() {
    if (ended) return;
    pause();
    look::setActive(inGamePanel, true);
}

void game::HideInGameMenu() {
    unpause();
    look::setActive(inGamePanel, false);
}

void game::showHearts(int count) {
    if (count < 0 || count > 3) return;
    look::setActive(heart1, count >= 1);
    look::setActive(heart2, count >= 2);
    look::setActive(heart3, count >= 3);
}

// The routines below run once their wait has passed (the frame tick started them with it).

void game::Spawn(float) {
    for (Object* o : spawners)
        if (spawner* s = o ? o->get<spawner>() : nullptr) s->Spawn();
    stopRoutines(spawnRoutine);
}

void game::Ticktock(float) {
    if (updatetimer > 0.4f) updatetimer -= 0.01f;
    if (mover::movingspeed <= 1.3f) raiseTrackSpeed(0.005f);
    stopRoutines(ticktockRoutine);
}

void game::HideTip(float) {
    look::setActive(intromsg1, false);
    look::setActive(intromsg2, false);
    look::setActive(intromsg3, false);
    look::setActive(guiCoin2, false);
    look::stopParticles(starrain);
    stopRoutines(hideTipRoutine);
}

}  // namespace hoofbeat
