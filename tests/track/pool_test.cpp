// The shared object pool: what set-up makes, what takes place where, and what returns undo.
#include <gtest/gtest.h>

#include "platform/audio/audio_service.hpp"
#include "platform/audio/audio_source.hpp"
#include "support/track_world.hpp"

using namespace testing_support;
using hoofbeat::mover;
using hoofbeat::spawner;
using hoofbeat::track_layout::spawnX;
using platform::Object;
using platform::Vec3;

namespace {

// Compares axis by axis with an absolute slack of 1e-4, because the expected points are float sums
// such as 4.5f + 7. The checks don't stop the test, so a wrong point reports each axis that is
// off.
void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

}  // namespace

TEST(Pool, SetUpMakesAllObjectsInKindOrderAllOffAndFree) {
    TrackWorld w;
    // Kept as a vector because its order is part of the check: the free list must hold the kinds
    // in this sequence. The copies add up to the 58 asserted below.
    const std::vector<std::pair<std::string, int>> kinds = {
        {"gold", 19}, {"badgold", 5}, {"diamond", 5}, {"health", 1},  {"ghost", 1},
        {"lamp", 1},  {"lamp2", 1},   {"barrel", 4},  {"cactus", 4},  {"trunk", 4},
        {"floor", 9}, {"ufo", 1},     {"pumpkin", 1}, {"shurikan", 2}};
    const std::map<std::string, std::string> names = {
        {"gold", "coinprefab(Clone)"},       {"badgold", "badcoinprefab(Clone)"},
        {"diamond", "diamondprefab(Clone)"}, {"health", "heartprefab(Clone)"},
        {"ghost", "ghostprefab(Clone)"},     {"lamp", "lampprefab(Clone)"},
        {"lamp2", "lamp2prefab(Clone)"},     {"barrel", "barrelprefab(Clone)"},
        {"cactus", "cactusprefab(Clone)"},   {"trunk", "trunkprefab(Clone)"},
        {"floor", "floor(Clone)"},           {"ufo", "ufoprefab(Clone)"},
        {"pumpkin", "pumpkinprefab(Clone)"}, {"shurikan", "shurikanprefab(Clone)"}};
    // Fatal on purpose: the loop below indexes the free list up to 57, and a shorter list would be
    // read past its end.
    ASSERT_EQ(w.freeList().size(), 58u);
    EXPECT_TRUE(w.usedList().empty());
    // Runs on across the kinds instead of restarting, so gold is expected at 0 to 18, badgold at
    // 19 to 23, diamond at 24 to 28 and so on.
    std::size_t i = 0;
    for (const auto& [tag, copies] : kinds) {
        for (int n = 0; n < copies; ++n, ++i) {
            Object* o = w.freeList()[i];
            SCOPED_TRACE(tag);
            EXPECT_EQ(o->tag(), tag);
            EXPECT_EQ(o->name(), names.at(tag));
            EXPECT_FALSE(o->activeSelf());
            EXPECT_EQ(o->parent(), &w.floorSpawner->object());
            ASSERT_NE(o->get<mover>(), nullptr);
            EXPECT_TRUE(o->get<mover>()->enabled());
            // The volume the gates and contact rules see: on the tile itself, else on a child.
            if (tag == "floor") {
                EXPECT_NE(o->get<platform::Collider>(), nullptr);
            } else {
                // Stops the test before children()[0] is read on an object without children.
                ASSERT_GE(o->children().size(), 1u);
                auto* volume = o->children()[0]->get<platform::Collider>();
                ASSERT_NE(volume, nullptr);
                EXPECT_TRUE(volume->isTrigger);
            }
            // Comparing the two truth values checks both directions: the star and the ghost must
            // have a source, and the other kinds must not.
            EXPECT_EQ(o->get<platform::AudioSource>() != nullptr, tag == "shurikan" || tag == "ghost");
        }
    }
    EXPECT_EQ(w.poolFault(), "");
}

TEST(Pool, EmptyPlacesNothingOnEitherSpawner) {
    TrackWorld w;
    // The draw count is compared as well as the list, since a take that used up a random number
    // would shift the draws of whatever comes after it.
    const auto draws = w.random().draws();
    w.floorSpawner->GetFromPool("empty");
    w.groundSpawner->GetFromPool("empty");
    EXPECT_TRUE(w.usedList().empty());
    EXPECT_EQ(w.random().draws(), draws);
}

TEST(Pool, WaveLampAlreadyOutPlacesNothingOnAFloorSpawner) {
    TrackWorld w;
    // One pair per tile: first its height above the spawner, then its width.
    w.random().script({0, 0.5});
    w.floorSpawner->GetFromPool("lamp2");
    EXPECT_EQ(w.usedTags(), (std::vector<std::string>{"floor", "lamp2"}));
    EXPECT_TRUE(spawner::lamp2spawned);
    // No draws are scripted for this take because it should stop before laying a tile; the list
    // stays at the first tile and its lamp.
    w.floorSpawner->GetFromPool("lamp2");
    EXPECT_EQ(w.usedList().size(), 2u);

    // Returning the wave lamp clears the mark, and the next take lays it again.
    Object* lampObj = w.usedList()[1];
    // Handed back through the other spawner than the one that took it: the lists and the lamp mark
    // are shared, so either spawner can do the return.
    w.groundSpawner->ReturnToPool(lampObj);
    EXPECT_FALSE(spawner::lamp2spawned);
    w.random().script({0, 0.5});
    w.floorSpawner->GetFromPool("lamp2");
    // Two tiles, because returning the lamp did not return the tile it rode, and the second take
    // laid a tile of its own. The tags come sorted, not in the order of use.
    EXPECT_EQ(w.usedTags(), (std::vector<std::string>{"floor", "floor", "lamp2"}));
}

TEST(Pool, ItemsOnAFloorSpawnerRideATileWithTheirMoverOff) {
    TrackWorld w;
    w.random().script({2, 0.5});
    w.floorSpawner->GetFromPool("barrel");
    // The tags are sorted, so barrel comes first here, while in the list itself the tile goes in
    // before its rider.
    ASSERT_EQ(w.usedTags(), (std::vector<std::string>{"barrel", "floor"}));
    Object* tile = w.usedList()[0];
    Object* barrel = w.usedList()[1];
    EXPECT_EQ(tile->tag(), "floor");
    EXPECT_TRUE(tile->activeSelf());
    EXPECT_EQ(tile->parent(), &w.floorSpawner->object());
    expectNear(tile->transform().position(), {spawnX, 4.5f + 2, 0});
    EXPECT_FLOAT_EQ(tile->transform().localScale.x, 0.5f);
    EXPECT_EQ(barrel->parent(), tile);
    expectNear(barrel->transform().position(), tile->transform().position());
    // The tile's mover already carries its child along; with its own mover on as well, the barrel
    // would move relative to the tile instead of riding it.
    EXPECT_FALSE(barrel->get<mover>()->enabled());
    EXPECT_TRUE(tile->get<mover>()->enabled());
}

// One row of the table: the state before the second take, and the world height its tile must get.
struct TileHeightCase {
    const char* name;
    bool lamp2ready;
    int wave;
    float previous;  // the last tile's height, laid by a first take; < 0: none laid
    float expected;
};

class TileHeight : public ::testing::TestWithParam<TileHeightCase> {};

TEST_P(TileHeight, FollowsTheWaveLampOrTheDraw) {
    const TileHeightCase& c = GetParam();
    TrackWorld w;
    // Raises the spawner to 8, so drawn heights count from there: a draw of 3 gives a tile at 11.
    w.floorSpawner->object().transform().localPosition.y = 8;
    if (c.previous >= 0) {
        // Turns the wanted world height back into a draw: 12 needs a draw of 4, and 9 a draw of 1.
        w.random().script({c.previous - 8, 0.5});
        w.floorSpawner->GetFromPool("barrel");
    }
    // Set after the first take, so that the lamp state and the wave given by the case bear on the
    // second tile alone.
    w.run->lamp2ready = c.lamp2ready;
    w.run->level = c.wave;
    // The same draw in every case, so a result of 11 shows that the draw decided the height and
    // any other result that it did not. Leftover draws are not checked.
    w.random().script({3, 0.5});
    w.floorSpawner->GetFromPool("trunk");
    // The tile is second from the end, just before its trunk, whether or not a first take put a
    // tile and barrel ahead of it.
    Object* tile = w.usedList()[w.usedList().size() - 2];
    ASSERT_EQ(tile->tag(), "floor");
    EXPECT_FLOAT_EQ(tile->transform().position().y, c.expected);
}

// With the lamp due in waves 1 to 3 the height follows the last tile: 12 drops to 9, and both 10
// and 9 go down by one. In wave 4, or with no lamp due, the draw gives 8 + 3 = 11.
INSTANTIATE_TEST_SUITE_P(Pool, TileHeight,
                         ::testing::Values(TileHeightCase{"DueFromTwelveStepsToNine", true, 2, 12, 9},
                                           TileHeightCase{"DueFromTenStepsDownOne", true, 3, 10, 9},
                                           TileHeightCase{"DueFromNineStepsToEight", true, 3, 9, 8},
                                           TileHeightCase{"DueOnAFreshSpawnerRaisedTo7_3", true, 1, -1, 7.3f},
                                           TileHeightCase{"DueAtWaveFourDrawsAgain", true, 4, 12, 11},
                                           TileHeightCase{"NotDueDraws", false, 1, 12, 11}),
                         [](const auto& info) { return std::string(info.param.name); });

// The length is the number drawn for the row; the offsets are the coins' x distances from the
// anchor, in the order the coins are taken.
struct RowCase {
    int length;
    std::vector<float> offsets;
};

class CoinRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(CoinRow, SpreadsDistinctCoinsAroundTheAnchor) {
    const RowCase& c = GetParam();
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        TrackWorld w;
        hoofbeat::spawner& s = level == 0 ? *w.groundSpawner : *w.floorSpawner;
        // A floor spawner draws the tile's height and width before the row length; the ground
        // spawner lays no tile and draws the length alone.
        if (level == 1)
            w.random().script({0, 0.5, static_cast<double>(c.length)});
        else
            w.random().script({static_cast<double>(c.length)});
        s.GetFromPool("gold");
        EXPECT_EQ(w.random().scriptedLeft(), 0u);
        std::vector<Object*> coins;
        for (Object* o : w.usedList())
            if (o->tag() == "gold") coins.push_back(o);
        ASSERT_EQ(coins.size(), c.offsets.size());
        // Coins on the ground hang from the spawner itself, while on the floor they hang from the
        // tile, which is first in the used list.
        Object& anchor = level == 0 ? s.object() : *w.usedList()[0];
        // The first free coins in list order, each once.
        for (std::size_t i = 0; i < coins.size(); ++i) {
            EXPECT_EQ(coins[i]->parent(), &anchor);
            EXPECT_EQ(coins[i]->get<mover>()->enabled(), level == 0);
            EXPECT_NEAR(coins[i]->transform().position().x - anchor.transform().position().x, c.offsets[i],
                        1e-4f);
            for (std::size_t j = 0; j < i; ++j) EXPECT_NE(coins[i], coins[j]);
        }
        EXPECT_EQ(w.freeList().front()->tag(), "gold");
        // Objects only change lists: a row of three on the floor uses four with its tile, leaving
        // 54 free.
        EXPECT_EQ(w.freeList().size(), 58u - w.usedList().size());
        EXPECT_EQ(w.poolFault(), "");
    }
}

// Neighbours stand 3 apart. A row of two is not centred: it stands at -1 and 2.
INSTANTIATE_TEST_SUITE_P(Pool, CoinRow,
                         ::testing::Values(RowCase{1, {0}}, RowCase{2, {-1, 2}}, RowCase{3, {-3, 0, 3}}));

TEST(Pool, AShortRowKeepsTheDrawnOffsets) {
    TrackWorld w;
    // Hold back all but one coin: the row of three places one, at its first offset.
    for (int i = 0; i < 18; ++i) {
        w.random().script({1});
        w.groundSpawner->GetFromPool("gold");
    }
    w.random().script({3});
    w.groundSpawner->GetFromPool("gold");
    Object* last = w.usedList().back();
    EXPECT_EQ(w.usedList().size(), 19u);
    // The offset is that of the first coin in a row of three, -3, and not the 0 a row of one would
    // have.
    EXPECT_NEAR(last->transform().position().x, spawnX - 3, 1e-4f);
    w.random().script({3});
    w.groundSpawner->GetFromPool("gold");
    EXPECT_EQ(w.usedList().size(), 19u);
}

TEST(Pool, GoldRushCoinHomesFromTheSpawnerUntilReturned) {
    TrackWorld w;
    w.floorSpawner->goldrushmode = true;
    // Tile height and width, then dy and dx of the coin.
    w.random().script({1, 0.5, 7, -4});
    w.floorSpawner->GetFromPool("gold");
    EXPECT_EQ(w.random().scriptedLeft(), 0u);
    ASSERT_EQ(w.usedTags(), (std::vector<std::string>{"floor", "gold"}));
    Object* coin = w.usedList()[1];
    EXPECT_EQ(coin->parent(), &w.floorSpawner->object());
    // The offsets count from the spawner, not from the tile: the tile is at 4.5 + 1 = 5.5, yet the
    // coin is at 4.5 + 7 = 11.5.
    expectNear(coin->transform().position(), {spawnX - 4, 4.5f + 7, 0});
    auto* m = coin->get<mover>();
    EXPECT_TRUE(m->enabled());
    EXPECT_TRUE(m->homeinmode);
    EXPECT_EQ(m->target, w.horse);

    w.groundSpawner->ReturnToPool(coin);
    // The coin will be handed out again, so homing must not carry over into its next use.
    EXPECT_FALSE(m->homeinmode);
    EXPECT_FALSE(coin->activeSelf());
    EXPECT_EQ(coin->parent(), &w.groundSpawner->object());
    expectNear(coin->transform().position(), w.groundSpawner->object().transform().position());
    EXPECT_EQ(w.freeList().back(), coin);
}

TEST(Pool, TravellersGoBackToTheSpawnerWithTheirMoverOn) {
    for (const char* kind : {"shurikan", "ghost", "ufo", "pumpkin"}) {
        SCOPED_TRACE(kind);
        TrackWorld w;
        platform::AudioService::install(w, false);
        // A static switch that outlives the world, so it is turned on before the take and off
        // again at the end of each round.
        hoofbeat::game::sfxON = true;
        w.random().script({4, 0.5});
        w.floorSpawner->GetFromPool(kind);
        ASSERT_EQ(w.usedList().size(), 2u);
        Object* o = w.usedList()[1];
        EXPECT_EQ(o->tag(), kind);
        EXPECT_EQ(o->parent(), &w.floorSpawner->object());
        // The tile was drawn 4 higher, at 8.5, but the traveller starts at the spawner's own
        // height of 4.5.
        expectNear(o->transform().position(), {spawnX, 4.5f, 0});
        EXPECT_TRUE(o->get<mover>()->enabled());
        if (auto* sound = o->get<platform::AudioSource>()) {
            EXPECT_TRUE(sound->isPlaying());
        }
        hoofbeat::game::sfxON = false;
    }
}

TEST(Pool, NoFreeObjectOfAKindPlacesOnlyTheTile) {
    TrackWorld w;
    // Tile draws for both takes: the second take still lays its tile although the one ufo is
    // already out.
    w.random().script({0, 0.5, 0, 0.5});
    w.floorSpawner->GetFromPool("ufo");
    w.floorSpawner->GetFromPool("ufo");
    EXPECT_EQ(w.usedTags(), (std::vector<std::string>{"floor", "floor", "ufo"}));
}

// A coin's volume reaching a gate while the runner touches it returns it twice in one step.
TEST(Pool, ASecondReturnLeavesTheListsAsTheyAre) {
    TrackWorld w;
    w.random().script({1});
    w.groundSpawner->GetFromPool("gold");
    Object* coin = w.usedList()[0];
    w.groundSpawner->ReturnToPool(coin);
    // A copy, not a reference, so the later comparison is with the list as it stood after the
    // first return.
    const auto freeBefore = w.freeList();
    const auto returnsBefore = spawner::returns;
    // Goes through the other spawner, so a return that was wrongly carried out would also show as
    // a changed parent.
    w.floorSpawner->ReturnToPool(coin);
    EXPECT_EQ(w.freeList(), freeBefore);
    EXPECT_TRUE(w.usedList().empty());
    EXPECT_EQ(coin->parent(), &w.groundSpawner->object());
    EXPECT_EQ(spawner::returns, returnsBefore);
    // And an object that was never pooled is not taken in.
    Object& stranger = w.createObject("stranger");
    w.groundSpawner->ReturnToPool(&stranger);
    EXPECT_EQ(w.freeList(), freeBefore);
    EXPECT_EQ(w.poolFault(), "");
    // All nineteen coins can still be handed out, each once.
    for (int i = 0; i < 19; ++i) {
        w.random().script({1});
        w.groundSpawner->GetFromPool("gold");
    }
    EXPECT_EQ(w.usedList().size(), 19u);
    EXPECT_EQ(w.poolFault(), "");
}

// With every floor tile out on the track, an item that would ride a tile has nothing to ride:
// placed at the floor spawner with its mover off it would stand there for the rest of the run,
// lost to the pool (and a wave lamp so lost would hold back every later wave).
TEST(Pool, NoFreeTileOnAFloorSpawnerPlacesNoRider) {
    for (const char* kind : {"gold", "barrel", "lamp2"}) {
        SCOPED_TRACE(kind);
        TrackWorld w;
        // Nine rounds use up the nine floor tiles made at set-up.
        for (int i = 0; i < 9; ++i) {
            w.random().script({0, 0.5});
            w.floorSpawner->GetFromPool("empty-handed");  // a kind with no object: only the tile
        }
        ASSERT_EQ(w.usedList().size(), 9u);
        const auto used = w.usedList();
        const auto freeBefore = w.freeList();
        w.floorSpawner->GetFromPool(kind);
        EXPECT_EQ(w.usedList(), used);
        EXPECT_EQ(w.freeList(), freeBefore);
        EXPECT_FALSE(spawner::lamp2spawned);
        EXPECT_EQ(w.poolFault(), "");

        // Once a tile is back, the same take lays it with its rider again.
        w.groundSpawner->ReturnToPool(used[0]);
        // The 1 is the row length, which matters for gold; the barrel and the lamp need just the
        // tile's two draws.
        w.random().script({0, 0.5, 1});
        w.floorSpawner->GetFromPool(kind);
        // Eight tiles still out, plus the tile laid again and its rider.
        EXPECT_EQ(w.usedList().size(), 10u);
        EXPECT_EQ(w.usedList().back()->tag(), kind);
        EXPECT_EQ(w.usedList().back()->parent(), w.usedList()[w.usedList().size() - 2]);
        EXPECT_EQ(spawner::lamp2spawned, std::string(kind) == "lamp2");
    }
}

// Travellers move by their own mover from the spawner, so they need no tile and still come.
TEST(Pool, NoFreeTileOnAFloorSpawnerStillSendsTravellers) {
    TrackWorld w;
    for (int i = 0; i < 9; ++i) {
        w.random().script({0, 0.5});
        w.floorSpawner->GetFromPool("empty-handed");
    }
    w.floorSpawner->GetFromPool("ufo");
    // Nine tiles and the ufo; fatal because the last entry is read next.
    ASSERT_EQ(w.usedList().size(), 10u);
    Object* ufo = w.usedList().back();
    EXPECT_EQ(ufo->tag(), "ufo");
    EXPECT_EQ(ufo->parent(), &w.floorSpawner->object());
    EXPECT_TRUE(ufo->get<mover>()->enabled());
}
