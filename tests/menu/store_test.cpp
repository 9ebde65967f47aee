// The run-boost store: prices, refusals, the boosts, the coin balance and its saved copy, the
// message line and its fade, and the all-three achievement.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "common/look.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/ui/screen_canvas.hpp"
#include "platform/ui/text.hpp"
#include "run/game.hpp"
#include "runner/gpgs_ids.hpp"
#include "support/main_scene_world.hpp"
#include "support/menu_world.hpp"

namespace {

using hoofbeat::game;
using hoofbeat::menu1;
using testing_support::MenuWorld;

// A menu with this many coins saved before the scene loads.
void loadWithCoins(MenuWorld& w, int coins) {
    // The balance is read from the store as the scene loads, so the coins must be saved first;
    // setting them afterwards would leave the game with the old count.
    w.store().set("Coins", coins);
    w.store().save();
    w.load();
}

// 1 is fully visible and 0 faded out. The message object stays active after its fade, so shown()
// can't tell a faded message from a visible one and the fade tests read this instead.
float messageAlpha(const MenuWorld& w) { return hoofbeat::look::crossFadeAlpha(&w.obj("storeMessage")); }

constexpr platform::Colour red{1, 0, 0, 1};

// One row of the price table: the coins saved before the load, the buttons pressed in order, and
// what is left afterwards. Only the last press's message and colours are checked, so a row with
// two presses says nothing about the first message.
struct PurchaseCase {
    const char* name;
    int coins;
    std::vector<const char*> presses;
    int coinsAfter;
    std::string lastMessage;
    bool lastRefused;
};

class Purchases : public ::testing::TestWithParam<PurchaseCase> {};

TEST_P(Purchases, TakeThePriceOrRefuse) {
    const PurchaseCase& c = GetParam();
    MenuWorld w;
    loadWithCoins(w, c.coins);
    // All the presses happen in one scene, so a later one meets the balance and the boosts the
    // earlier ones left.
    for (const char* press : c.presses) w.click(press);
    // The balance lives in three places that must agree after every press: the static count, the
    // saved copy and the number in the coin box.
    EXPECT_EQ(game::allcoins, c.coinsAfter);
    EXPECT_EQ(w.store().get("Coins"), c.coinsAfter);
    EXPECT_EQ(w.text("coinsbox"), std::to_string(c.coinsAfter));
    EXPECT_TRUE(w.shown("storeMessage"));
    EXPECT_EQ(w.text("storeMessage"), c.lastMessage);
    const auto& message = *w.obj("storeMessage").get<platform::Text>();
    if (c.lastRefused) {
        EXPECT_EQ(message.colour, red);
        EXPECT_EQ(message.outlineColour, (platform::Colour{1, 1, 1, 1}));
    } else {
        // The scene's own colours, taken at creation.
        EXPECT_EQ(message.colour, (platform::Colour{0.2f, 0.4f, 0.9f, 1}));
        EXPECT_EQ(message.outlineColour, (platform::Colour{0.1f, 0.1f, 0.1f, 1}));
    }
}

// The prices are 300 for the life, 600 for the magic and 900 for the triple jump. LifeTwice starts
// with 1000 and still has 700 after the first press, more than the price, yet the second is
// refused because the boost is already bought; TripleTwice is left with exactly 900 and is refused
// too. AllThree pays 300 + 600 + 900 = 1800 and ends at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Purchases,
    ::testing::Values(
        PurchaseCase{"LifeShortByOne", 299, {"lifebutton"}, 299, "NOT ENOUGH COINS!!", true},
        PurchaseCase{"LifeExactly", 300, {"lifebutton"}, 0, "MAX LIFE BOOST !!", false},
        PurchaseCase{"LifeTwice", 1000, {"lifebutton", "lifebutton"}, 700, "NOT ENOUGH COINS!!", true},
        PurchaseCase{"Magic", 600, {"chakrabutton"}, 0, "EXTRA MAGIC TIME !!", false},
        PurchaseCase{"MagicShort", 599, {"chakrabutton"}, 599, "NOT ENOUGH COINS!!", true},
        PurchaseCase{"Triple", 950, {"tapbutton"}, 50, "TRIPLE JUMP ENABLED !!", false},
        PurchaseCase{"TripleTwice", 1800, {"tapbutton", "tapbutton"}, 900, "NOT ENOUGH COINS!!", true},
        PurchaseCase{"AllThree",
                     1800,
                     {"lifebutton", "chakrabutton", "tapbutton"},
                     0,
                     "TRIPLE JUMP ENABLED !!",
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Store, TheExtraLifeGivesThreeLivesAndShowsTheThirdHeartTurnedLikeTheOthers) {
    MenuWorld w;
    loadWithCoins(w, 300);
    w.click("lifebutton");
    game& g = w.controller();
    EXPECT_EQ(g.extraHeart, 1);
    // A run without the boost has 2 lives, as the refusal test below checks.
    EXPECT_EQ(g.lives, 3);
    EXPECT_TRUE(w.shown("heart3"));
    EXPECT_EQ(w.obj("heart3").transform().localRotation, w.obj("heart2").transform().localRotation);
    // The tick takes the place of the life object, so one goes as the other comes.
    EXPECT_FALSE(w.shown(&menu1::lifeObject));
    EXPECT_TRUE(w.shown(&menu1::lifeCheckSprite));
    EXPECT_TRUE(w.shown("powerupStar"));
    EXPECT_TRUE(w.obj("lifeParticle").get<platform::ParticleSystem>()->isPlaying());
    EXPECT_TRUE(w.obj("coinsParticle").get<platform::ParticleSystem>()->isPlaying());
    // The coin sound, at the camera, at half volume.
    const auto& shots = w.service<platform::AudioService>()->oneShots();
    // Checked before back(), which is undefined on an empty list.
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(shots.back().volume, 0.5f);
    EXPECT_EQ(shots.back().position, w.obj("Main Camera").transform().position());
}

TEST(Store, EachBoostSetsItsField) {
    MenuWorld w;
    // Exactly 600 + 900, so both purchases go through and the life boost must stay untouched.
    loadWithCoins(w, 1500);
    w.click("chakrabutton");
    w.click("tapbutton");
    EXPECT_EQ(w.controller().extraCharkatime, 6.0f);
    EXPECT_TRUE(w.controller().triplejumpallowed);
    EXPECT_EQ(w.controller().extraHeart, 0);
    EXPECT_TRUE(w.shown(&menu1::chakraCheckSprite));
    EXPECT_TRUE(w.shown(&menu1::tapCheckSprite));
    EXPECT_FALSE(w.shown(&menu1::lifeCheckSprite));
}

TEST(Store, ARefusalTakesNothingAndChangesNothingElse) {
    MenuWorld w;
    // One coin short of the life's price, so each value below must be what the load left.
    loadWithCoins(w, 299);
    w.click("lifebutton");
    EXPECT_EQ(w.controller().extraHeart, 0);
    EXPECT_EQ(w.controller().lives, 2);
    EXPECT_FALSE(w.shown("heart3"));
    EXPECT_FALSE(w.shown(&menu1::lifeCheckSprite));
    EXPECT_FALSE(w.shown("powerupStar"));
    EXPECT_TRUE(w.service<platform::AudioService>()->oneShots().empty());
}

TEST(Store, PressesWhilePausedAreIgnoredWithoutAMessage) {
    MenuWorld w;
    loadWithCoins(w, 1000);
    w.controller().pause();
    // The menu's methods are called directly, so the pause check in them is what is tested and not
    // whether a click gets through. With 1000 coins either boost could be paid for, so only the
    // pause can stop the purchase.
    w.menu().lifeButton();
    w.menu().tapButton();
    EXPECT_EQ(game::allcoins, 1000);
    EXPECT_FALSE(w.shown("storeMessage"));
}

TEST(Store, SoundIsSilentWithSoundEffectsOff) {
    MenuWorld w;
    // Not saved here: loadWithCoins saves it together with the coins before the scene loads.
    w.store().set("SFX", 0);
    loadWithCoins(w, 300);
    w.click("lifebutton");
    EXPECT_EQ(w.controller().lives, 3);
    EXPECT_TRUE(w.service<platform::AudioService>()->oneShots().empty());
}

// The message shown by a second press fades 1 s after the first press; the second press's own
// wait ends with no fade of its own.
TEST(Store, TheMessageFadesOneSecondAfterTheFirstOfTwoPresses) {
    MenuWorld w;
    // 100 coins are below every price, so both presses are refused and only the message is in
    // play.
    loadWithCoins(w, 100);
    w.menu().lifeButton();
    w.run(0.5);
    w.menu().chakraButton();
    // 0.9 s after the first press, so the fade has not begun.
    w.run(0.4);
    EXPECT_FLOAT_EQ(messageAlpha(w), 1.0f);
    w.run(0.2);  // 1.1 s after the first press: fading
    EXPECT_LT(messageAlpha(w), 1.0f);
    // 1.5 s after the first press and 1 s after the second: the fade is complete and the second
    // press's wait has run out as well.
    w.run(0.4);
    EXPECT_FLOAT_EQ(messageAlpha(w), 0.0f);
    EXPECT_FALSE(w.menu().hasRoutine(menu1::hideMessageRoutine));
    // Faded, not hidden.
    EXPECT_TRUE(w.shown("storeMessage"));
}

TEST(Store, EveryPressShowsTheMessageAgainFromNothing) {
    MenuWorld w;
    loadWithCoins(w, 100);
    w.menu().lifeButton();
    // Long enough for the wait and the whole fade, so the next press starts from an invisible
    // message.
    w.run(2.0);
    ASSERT_FLOAT_EQ(messageAlpha(w), 0.0f);
    w.menu().lifeButton();
    // Part way through the fade-in: the lower bound shows that the message is coming back, the
    // upper one that it started again from nothing instead of jumping to full.
    w.run(0.15);
    EXPECT_GT(messageAlpha(w), 0.2f);
    EXPECT_LT(messageAlpha(w), 0.8f);
}

TEST(Store, BuyingAllThreeWhileSignedInReportsOnceEver) {
    MenuWorld w(testing_support::startSignedIn());
    // Enough for all three boosts twice, 2 x 1800, as the second scene buys them again.
    loadWithCoins(w, 3600);
    w.click("tapbutton");
    w.click("lifebutton");
    // Two of three boosts are not enough; the flag is set, and saved at once, by the press that
    // completes the set.
    EXPECT_EQ(w.store().get("achv23"), 0);
    w.click("chakrabutton");
    EXPECT_EQ(w.store().get("achv23"), 1);
    EXPECT_FALSE(w.store().hasUnsavedChanges());
    w.step(2);
    EXPECT_TRUE(w.client().unlocked(hoofbeat::GPGSIds::achievement_one_punch_man));
    // Taken after the first report has arrived, so that any report from the second scene would
    // raise the count.
    const int reports = w.client().reportsMade();

    // A new scene: the boosts are gone, can be bought again, and report nothing.
    w.load();
    EXPECT_EQ(w.controller().extraHeart, 0);
    EXPECT_FALSE(w.controller().triplejumpallowed);
    for (const char* b : {"lifebutton", "chakrabutton", "tapbutton"}) w.click(b);
    // An empty balance proves that the second round was really bought, so the missing report is
    // due to the saved flag and not to a refusal.
    EXPECT_EQ(game::allcoins, 0);
    w.step(2);
    EXPECT_EQ(w.client().reportsMade(), reports);
}

TEST(Store, SignedOutTheAchievementWaitsForALaterLoad) {
    MenuWorld w(testing_support::signInEnds(platform::SignInOutcome::Cancelled));
    loadWithCoins(w, 3600);
    for (const char* b : {"lifebutton", "chakrabutton", "tapbutton"}) w.click(b);
    // All three are bought but nobody is signed in, so the flag stays 0 and a later scene can
    // still earn the achievement.
    EXPECT_EQ(w.store().get("achv23"), 0);

    // Set before the load, because the load itself starts the next sign-in.
    w.client().setSignInOutcome(platform::SignInOutcome::Success);
    w.load();
    w.step(2);
    ASSERT_TRUE(w.client().isSignedIn());
    for (const char* b : {"lifebutton", "chakrabutton", "tapbutton"}) w.click(b);
    EXPECT_EQ(w.store().get("achv23"), 1);
}

// A price from the scene below zero must not let the balance run past the largest value.
TEST(Store, TheBalanceStaysInRange) {
    MenuWorld w;
    loadWithCoins(w, INT_MAX - 5);
    // Set after the load, on the menu the scene has just built. Taking a price of -100 adds 100:
    // INT_MAX - 5 + 100 would overflow by 95, so the balance must stop at INT_MAX, in the count
    // and in the saved copy.
    w.menu().lifecost = -100;
    w.click("lifebutton");
    EXPECT_EQ(game::allcoins, INT_MAX);
    EXPECT_EQ(w.store().get("Coins"), INT_MAX);
}

}  // namespace

namespace {

// The store says what a boost is for: the coming run only. A bought item swaps its price for
// "NEXT RUN" beside its tick, clear of its name; a press on it again pops it and says so.
TEST(StoreLooks, ABoughtBoostShowsNextRunAndAnswersASecondPress) {
    testing_support::TestWorld w;
    w.store().set("Coins", 2000);
    w.store().save();
    game* g = testing_support::loadMainScene(w);
    ASSERT_NE(g, nullptr);
    auto& menu = *w.find("menu")->get<menu1>();
    auto& canvas = *w.service<platform::ScreenCanvas>();
    const auto click = [&](platform::Object& o) {
        canvas.click(o);
        w.step(1);
    };
    EXPECT_EQ(w.find("storesubtitle")->get<platform::Text>()->text, "FOR THE NEXT RUN");
    platform::Object& button = *w.find("tapbutton");
    // Looked up inside the button, as the mark and the price belong to one item.
    platform::Object* nextRun = button.findChild("nextrun");
    platform::Object* price = button.findChild("price");
    ASSERT_NE(nextRun, nullptr);
    ASSERT_NE(price, nullptr);
    EXPECT_FALSE(nextRun->activeInHierarchy());
    EXPECT_TRUE(price->activeInHierarchy());

    click(button);
    w.step(1);
    EXPECT_TRUE(g->triplejumpallowed);
    EXPECT_TRUE(menu.tapCheckSprite->activeInHierarchy());
    EXPECT_TRUE(nextRun->activeInHierarchy());
    EXPECT_EQ(nextRun->get<platform::Text>()->text, "NEXT RUN");
    EXPECT_FALSE(price->activeInHierarchy());

    // The tick and the mark stay clear of the item's name.
    for (const platform::Vec2 window : {platform::Vec2(1280, 720), platform::Vec2(844, 390)}) {
        canvas.setWindowPixels(window);
        const auto title = canvas.textFit(*button.findChild("title"));
        ASSERT_TRUE(title.has_value());
        for (const platform::Object* o : {static_cast<const platform::Object*>(menu.tapCheckSprite),
                                          static_cast<const platform::Object*>(nextRun)}) {
            platform::Vec2 c[4];
            ASSERT_TRUE(canvas.screenCorners(*o, c));
            // c[0] is the corner with the least x and y, c[2] the one with the greatest. Two
            // rectangles are clear of each other once they are apart along one axis; edges that
            // just touch count as apart.
            const bool apart = c[2].x <= title->textLeast.x || c[0].x >= title->textGreatest.x ||
                               c[2].y <= title->textLeast.y || c[0].y >= title->textGreatest.y;
            EXPECT_TRUE(apart) << o->name() << " covers the name at " << window.x << "x" << window.y;
        }
        // The name, the mark and the price fit inside their button.
        for (const char* part : {"title", "nextrun"}) {
            const auto fit = canvas.textFit(*button.findChild(part));
            ASSERT_TRUE(fit.has_value()) << part;
            platform::Vec2 b[4];
            ASSERT_TRUE(canvas.screenCorners(button, b));
            EXPECT_GE(fit->textLeast.x, b[0].x) << part;
            EXPECT_LE(fit->textGreatest.x, b[2].x) << part;
        }
    }

    // Without this wait the first purchase's message could still be visible, and the alpha check
    // below would pass without the second press.
    w.step(120);  // the message has faded
    // The loop above ended at 844x390.
    canvas.setWindowPixels({1280, 720});
    click(button);
    EXPECT_EQ(w.tweens().count(button), 1) << "a press on a bought boost pops it";
    w.step(5);
    EXPECT_TRUE(menu.storeMessage->activeInHierarchy());
    EXPECT_GT(hoofbeat::look::crossFadeAlpha(menu.storeMessage), 0.0f);
    // Paid for once: 2000 - 900 = 1100, so the second press took nothing.
    EXPECT_EQ(game::allcoins, 2000 - 900);
}

}  // namespace
