// The run-boost store: three boosts for the coming run, each bought once per scene load with the
// saved coins; buying all three unlocks an achievement.
#include <string>

#include "common/coins.hpp"
#include "common/look.hpp"
#include "common/sound.hpp"
#include "menu/menu1.hpp"
#include "platform/core/world.hpp"
#include "platform/ui/text.hpp"
#include "run/game.hpp"
#include "runner/achievements.hpp"

namespace hoofbeat {

namespace {

constexpr platform::Colour refusedText{1, 0, 0, 1};
constexpr platform::Colour refusedOutline{1, 1, 1, 1};
constexpr float coinVolume = 0.5f;
constexpr float ownedPop = 1.15f;
constexpr float ownedPopTime = 0.3f;

void setOutline(Object* o, platform::Colour colour) {
    if (auto* t = o ? o->get<platform::Text>() : nullptr) t->outlineColour = colour;
}

}  // namespace

// One boost as data, so that buy runs the same steps for all three. owned and apply are plain
// function pointers: the lambdas given for them can capture nothing and reach the run through
// their parameter.
struct menu1::Item {
    int price;
    bool (*owned)(const game&);
    void (*apply)(game&);
    Object* tick;
    Object* effect;
    const char* text;
    bool life;
};

void menu1::lifeButton() {
    buy({lifecost, [](const game& g) { return g.extraHeart != 0; },
         [](game& g) {
             g.extraHeart = 1;
             g.lives = 3;
         },
         lifeCheckSprite, lifeParticle, "MAX LIFE BOOST !!", true});
}

// The extra time doubles as the mark of ownership: any value but 0 counts as bought.
void menu1::chakraButton() {
    buy({chakracost, [](const game& g) { return g.extraCharkatime != 0; },
         [](game& g) { g.extraCharkatime = 6; }, chakraCheckSprite, chakraParticle, "EXTRA MAGIC TIME !!",
         false});
}

void menu1::tapButton() {
    buy({tapcost, [](const game& g) { return g.triplejumpallowed; },
         [](game& g) { g.triplejumpallowed = true; }, tapCheckSprite, tapParticle, "TRIPLE JUMP ENABLED !!",
         false});
}

// Drops the message to invisible at once, then fades it in over messageFadeTime. Without the first
// step, a message still on show from an earlier press would not fade in anew.
void menu1::showStoreMessage() {
    look::setActive(storeMessage, true);
    look::crossFade(storeMessage, 0.0f, 0.0f);
    look::crossFade(storeMessage, 1.0f, messageFadeTime);
}

void menu1::buy(const Item& item) {
    if (game::paused) return;
    game* g = run();
    if (!g) return;
    platform::World& w = world();

    if (game::allcoins < item.price || item.owned(*g)) {
        // A bought boost answers a press on it too: its button pops, showing its "NEXT RUN" mark.
        platform::Object* button = item.tick ? item.tick->parent() : nullptr;
        if (item.owned(*g) && button && w.tweens().count(*button) == 0)
            w.tweens().scaleFrom(*button, ownedPop, ownedPop,
                                 look::tween(ownedPopTime, platform::Ease::Spring));
        showStoreMessage();
        look::setTextColour(storeMessage, refusedText);
        setOutline(storeMessage, refusedOutline);
        look::setText(storeMessage, "NOT ENOUGH COINS!!");
        startRoutine(hideMessageRoutine, hideMessageDelay, KeepEarliest,
                     [this] { hideMessage(hideMessageDelay); });
        return;
    }

    sound::oneShot(w, coinSplah, camera, coinVolume);
    if (item.life) look::setActive(lifeObject, false);
    look::setActive(item.tick, true);
    look::playParticles(item.effect);
    look::playParticles(coinsParticle);
    look::setActive(powerupStar, true);

    showStoreMessage();
    look::setTextColour(storeMessage, backupmessageboxcolor);
    setOutline(storeMessage, backupmessageoutlinecolor);
    look::setText(storeMessage, item.text);

    item.apply(*g);
    // The balance covers the price (checked above), so it never goes below 0.
    bankCoins(w.store(), g->coinsbox, -static_cast<long long>(item.price), CoinSave::IfKept);

    if (item.life && g->heart3) {
        g->showHearts(3);  // the store is open before the first tap, with the first two on
        if (lifeObjectRef) g->heart3->transform().localRotation = lifeObjectRef->transform().localRotation;
    }

    startRoutine(hideMessageRoutine, hideMessageDelay, KeepEarliest,
                 [this] { hideMessage(hideMessageDelay); });
    checkAll3Powerups();
}

void menu1::hideMessage(float) {
    look::crossFade(storeMessage, 0.0f, messageFadeTime);
    stopRoutines(hideMessageRoutine);
}

void menu1::checkAll3Powerups() {
    const game* g = run();
    if (!g) return;
    // Signed in, "achv23" still 0 and all three owned: reported once, then the key is saved.
    evaluateAllBoostsAchievement(world(), g->triplejumpallowed, g->extraCharkatime, g->extraHeart);
}

}  // namespace hoofbeat
