// Spawn ticks driven by a scripted random source: each case lists the draws of one tick in the
// order the rules make them, and the kinds it puts on the track.
#include <gtest/gtest.h>

#include "support/track_world.hpp"

using namespace testing_support;
using hoofbeat::spawner;

namespace {

struct TickCase {
    const char* name;
    int level;  // 0 ground, 1 floor spawner
    int counter;
    std::vector<double> draws;
    std::vector<std::string> taken;  // sorted
    int wave = 1;
    const char* theme = "duneday";
    bool lampDue = false;
    bool goldRush = false;
};

class Tick : public ::testing::TestWithParam<TickCase> {};

TEST_P(Tick, TakesWhatTheRulesGive) {
    const TickCase& c = GetParam();
    TrackWorld w;
    spawner& s = c.level == 0 ? *w.groundSpawner : *w.floorSpawner;
    s.counter = c.counter;
    s.goldrushmode = c.goldRush;
    w.run->level = c.wave;
    w.run->backgroundname = hoofbeat::themeNamed(c.theme);
    w.run->lamp2ready = c.lampDue;
    for (double d : c.draws) w.random().script({d});
    const auto drawsBefore = w.random().draws();
    s.Spawn();
    EXPECT_EQ(w.random().scriptedLeft(), 0u) << "fewer draws than scripted";
    EXPECT_EQ(w.random().draws() - drawsBefore, c.draws.size());
    EXPECT_EQ(w.usedTags(), c.taken);
    EXPECT_EQ(s.counter, c.counter + 1);
    EXPECT_EQ(w.poolFault(), "");
}

using V = std::vector<std::string>;

// Ground: r, then k (blocker) or f, g (item), then the take's own draws (row length c).
// Floor: d first; a tile's height and width come before the item's draws.
INSTANTIATE_TEST_SUITE_P(
    Spawn, Tick,
    ::testing::Values(
        TickCase{"FirstTickBarrelTooEarly", 0, 1, {1, 1}, V{}}, TickCase{"Barrel", 0, 2, {1, 1}, V{"barrel"}},
        TickCase{"TrunkTooEarly", 0, 40, {1, 2}, V{}}, TickCase{"Trunk", 0, 41, {1, 2}, V{"trunk"}},
        TickCase{"Cactus", 0, 81, {1, 3}, V{"cactus"}},
        TickCase{"DarkThemeUfoWithoutPumpkinDraw", 0, 5, {1, 4}, V{"ufo"}, 5, "dark"},
        TickCase{"PumpkinFromWaveFive", 0, 5, {1, 4, 11}, V{"pumpkin"}, 5},
        TickCase{"PumpkinDrawMadeBeforeWaveFive", 0, 5, {1, 4, 11}, V{}, 4},
        TickCase{"AboveHundredAlwaysBlockerDue", 0, 101, {3, 1}, V{"barrel"}},
        TickCase{"GroundCoinRow", 0, 10, {2, 3, 2, 2}, V{"gold", "gold"}},
        TickCase{"FloorDampsTheBlocker", 1, 10, {1, 1, 1, 1, 0, 0.5, 1}, V{"floor", "gold"}},
        TickCase{"FloorBlockerTick", 1, 10, {0, 1, 1, 0, 0.5}, V{"barrel", "floor"}},
        TickCase{"GroundOnlyCoinOnFloorIsNothing", 1, 10, {2, 2, 3, 1}, V{}},
        TickCase{"FloorOnlyCoin", 1, 10, {1, 2, 8, 2, 0, 0.5, 1}, V{"floor", "gold"}},
        TickCase{"FloorOnlyCoinOnGroundIsNothing", 0, 10, {2, 8, 2}, V{}},
        TickCase{"CactusTooEarly", 0, 80, {1, 3}, V{}},
        TickCase{"DiamondOnGroundIsNothing", 0, 21, {2, 10, 2}, V{}, 2},
        TickCase{"DiamondBeforeWaveTwoIsNothing", 1, 21, {1, 2, 10, 2}, V{}},
        TickCase{"LampNeedsGOne", 0, 26, {2, 12, 2}, V{}, 3},
        TickCase{"HeartBeforeWaveFourIsNothing", 0, 31, {2, 16, 1}, V{}, 3},
        TickCase{"ThirteenIsNothing", 0, 100, {2, 13, 1}, V{}, 5},
        TickCase{"Nineteen_EmptyLaysNoTile", 1, 10, {0, 2, 19, 1}, V{}},
        TickCase{"BadCoin", 0, 11, {2, 11, 2}, V{"badgold"}},
        TickCase{"BadCoinTooEarlyIsNothing", 0, 10, {2, 11, 2}, V{}},
        TickCase{"GroundStar", 0, 51, {2, 14, 1}, V{"shurikan"}},
        TickCase{"FloorStar", 1, 76, {0, 2, 15, 1, 0, 0.5}, V{"floor", "shurikan"}},
        TickCase{"FloorGhost", 1, 101, {1, 1, 20, 1, 0, 0.5}, V{"floor", "ghost"}},
        TickCase{"GhostNeedsGOne", 1, 101, {1, 1, 20, 2}, V{}},
        TickCase{"Diamond", 1, 21, {1, 2, 10, 2, 0, 0.5}, V{"diamond", "floor"}, 2},
        TickCase{"Lamp", 0, 26, {2, 12, 1}, V{"lamp"}, 3},
        TickCase{"Heart", 0, 31, {2, 16, 1}, V{"health"}, 4},
        TickCase{"WaveLampDueOnFloor", 1, 10, {1, 2, 16, 1, 0, 0.5}, V{"floor", "lamp2"}, 4, "duneday", true},
        TickCase{"WaveLampDueOnGroundIsNothing", 0, 10, {2, 1, 1}, V{}, 1, "duneday", true},
        TickCase{"WaveLampDueStillLetsAStarThrough", 0, 51, {2, 14, 1}, V{"shurikan"}, 1, "duneday", true},
        TickCase{"GoldRush",
                 0,
                 10,
                 {2, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 0, 1},
                 V{"badgold", "gold", "gold", "gold", "gold", "gold", "gold"},
                 1,
                 "duneday",
                 false,
                 true},
        TickCase{"GoldRushNoBadCoin",
                 0,
                 10,
                 {1, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 0, 2},
                 V{"gold", "gold", "gold", "gold", "gold", "gold"},
                 1,
                 "duneday",
                 false,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Spawn, TheTickAfterABlockerTickIsAnItemTick) {
    TrackWorld w;
    spawner& s = *w.groundSpawner;
    EXPECT_EQ(s.counter, 1);
    // First tick at counter 1: a blocker tick that takes nothing (barrels need 2).
    w.random().script({1, 1});
    s.Spawn();
    EXPECT_TRUE(w.usedList().empty());
    // A first draw of 1 is drawn again from 1 to 2 while the last tick was a blocker tick.
    w.random().script({1, 1, 1, 2, 1, 1, 1});
    s.Spawn();
    EXPECT_EQ(w.random().scriptedLeft(), 0u);
    EXPECT_EQ(w.usedTags(), (V{"gold"}));
    EXPECT_EQ(s.counter, 3);
}

TEST(Spawn, AboveAHundredBlockerAndItemTicksAlternateExactly) {
    TrackWorld w;
    spawner& s = *w.groundSpawner;
    s.counter = 101;
    // Without a script: every tick's kind is decided by the rules alone.
    std::vector<bool> blocker;
    for (int i = 0; i < 40; ++i) {
        const auto before = w.usedList().size();
        const auto draws = w.random().draws();
        s.Spawn();
        bool tookBlocker = false;
        for (std::size_t j = before; j < w.usedList().size(); ++j) {
            const std::string& t = w.usedList()[j]->tag();
            tookBlocker |= t == "barrel" || t == "trunk" || t == "cactus" || t == "pumpkin";
        }
        // A blocker tick draws r and k (and maybe the pumpkin draw); an item tick at least r, a
        // redraw, f and g.
        blocker.push_back(tookBlocker || w.random().draws() - draws <= 3);
        for (auto* o : std::vector(w.usedList())) s.ReturnToPool(o);
    }
    for (std::size_t i = 0; i < blocker.size(); ++i) EXPECT_EQ(blocker[i], i % 2 == 0) << i;
}

TEST(Spawn, PausedTickChangesNothing) {
    TrackWorld w;
    hoofbeat::game::paused = true;
    const auto draws = w.random().draws();
    w.groundSpawner->Spawn();
    w.floorSpawner->Spawn();
    hoofbeat::game::paused = false;
    EXPECT_EQ(w.random().draws(), draws);
    EXPECT_EQ(w.groundSpawner->counter, 1);
    EXPECT_TRUE(w.usedList().empty());
}

TEST(Spawn, SetUpClearsGoldRushAndTheWaveLampMark) {
    spawner::lamp2spawned = true;
    TrackWorld w;
    EXPECT_FALSE(spawner::lamp2spawned);
    EXPECT_FALSE(w.floorSpawner->goldrushmode);
    EXPECT_EQ(w.floorSpawner->counter, 1);
}

}  // namespace
