// The run controller's set-up: the saved keys, the sound flags, the coin balance and a clean
// start for every run in the process.
#include <gtest/gtest.h>

#include "platform/render/material.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/ui/text.hpp"
#include "presentation/scroll.hpp"
#include "support/run_world.hpp"
#include "track/mover.hpp"

namespace {

using hoofbeat::game;
using testing_support::RunWorld;

struct StoreCase {
    const char* what;
    std::vector<std::pair<const char*, int>> saved;
    int coins;
    const char* coinsText;
    bool music;
    bool sfx;
};

class SetupFromStore : public ::testing::TestWithParam<StoreCase> {};

TEST_P(SetupFromStore, KeysFlagsAndCoins) {
    const StoreCase& c = GetParam();
    RunWorld w;
    for (auto [key, value] : c.saved) w.store().set(key, value);
    w.store().save();
    w.load();

    EXPECT_TRUE(w.store().hasKey("Score"));
    EXPECT_TRUE(w.store().hasKey("Coins"));
    EXPECT_FALSE(w.store().hasUnsavedChanges()) << "created keys are saved at once";
    EXPECT_EQ(game::allcoins, c.coins);
    EXPECT_EQ(w.store().get("Coins"), c.coins);
    EXPECT_EQ(w.obj("coinsbox").get<platform::Text>()->text, c.coinsText);
    EXPECT_EQ(game::musicON, c.music);
    EXPECT_EQ(game::sfxON, c.sfx);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetupFromStore,
    ::testing::Values(
        // A fresh installation: the run controller creates its two keys; the sound keys are the
        // menu's, so until the menu's set-up has made them the sound stays off.
        StoreCase{"fresh", {}, 0, "scene text", false, false},
        // The menu's set-up ran first (or an earlier launch): its keys hold 1, so both are on.
        StoreCase{"menu first", {{"Music", 1}, {"SFX", 1}, {"Social", 1}}, 0, "scene text", true, true},
        StoreCase{
            "saved", {{"Score", 250}, {"Coins", 120}, {"Music", 0}, {"SFX", 1}}, 120, "120", false, true},
        // Only 1 means on.
        StoreCase{"odd values", {{"Coins", 7}, {"Music", 2}, {"SFX", -1}}, 7, "7", false, false}),
    [](const auto& info) {
        std::string n = info.param.what;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST(Setup, ScoreKeyKeepsASavedTopScore) {
    RunWorld w;
    w.store().set("Score", 250);
    w.store().save();
    w.load();
    EXPECT_EQ(w.store().get("Score"), 250);
}

TEST(Setup, ShowsTheIntroAndHidesThePanels) {
    RunWorld w;
    w.load();
    for (const char* hidden : {"newtopscore", "Panel", "inGamePanel", "intromsg2", "intromsg3", "messagebox",
                               "chakra2button", "tap2", "progressbar1", "lamppickup"})
        EXPECT_FALSE(w.shown(hidden)) << hidden;
    for (const char* shown : {"intromsg1", "guiCoin2", "pausebutton", "tapicon"})
        EXPECT_TRUE(w.shown(shown)) << shown;
    EXPECT_EQ(w.controller().currentChakra, hoofbeat::Power::None);
    EXPECT_EQ(w.controller().coinMat->colour, platform::colours::white);
    EXPECT_TRUE(w.app().keepScreenAwake());
    EXPECT_EQ(w.time().targetFrameRate(), 60);
    // The pause button pulses for the whole scene.
    EXPECT_EQ(w.tweens().count(w.obj("pausebutton")), 1);
    w.run(5.0);
    EXPECT_EQ(w.tweens().count(w.obj("pausebutton")), 1);
}

TEST(Setup, TheTipsGoThreeSecondsAfterTheFirstTapStartsThem) {
    RunWorld w;
    w.load();
    game& g = w.controller();
    g.intromsg2->setActive(true);
    g.intromsg3->setActive(true);
    auto& rain = *w.obj("starrain").get<platform::ParticleSystem>();
    rain.loop = true;
    rain.play();
    // As the first tap starts it.
    g.startRoutine("HideTip", game::hideTipDelay, platform::Component::KeepEarliest,
                   [&g] { g.HideTip(game::hideTipDelay); });
    w.run(2.9);
    EXPECT_TRUE(w.shown("intromsg1"));
    EXPECT_TRUE(rain.isEmitting());
    w.run(0.2);
    for (const char* gone : {"intromsg1", "intromsg2", "intromsg3", "guiCoin2"})
        EXPECT_FALSE(w.shown(gone)) << gone;
    EXPECT_FALSE(rain.isEmitting());
}

TEST(Setup, ASecondRunInTheSameProcessStartsClean) {
    RunWorld w;
    w.store().set("Coins", 40);
    w.store().save();
    w.load();
    w.controller().matchStarted = true;
    w.run(3.0);

    // Whatever the first run left behind...
    game::paused = true;
    game::ended = true;
    game::allcoins = 999;
    hoofbeat::mover::movingspeed = 1.2f;
    hoofbeat::scroll::movingspeed = 1.25f;
    w.time().setTimeScale(1);  // as the restart button does before it loads the scene

    w.load();
    EXPECT_FALSE(game::paused);
    EXPECT_FALSE(game::ended);
    EXPECT_EQ(game::allcoins, 40);
    EXPECT_FLOAT_EQ(hoofbeat::mover::movingspeed, 0.85f);
    EXPECT_FLOAT_EQ(hoofbeat::scroll::movingspeed, 0.85f);
    EXPECT_FALSE(w.controller().matchStarted);
    EXPECT_FLOAT_EQ(w.controller().spawnInterval(), 1.0f);
    EXPECT_EQ(w.controller().level, 1);
    EXPECT_EQ(w.controller().levelsize, 33);
}

}  // namespace
