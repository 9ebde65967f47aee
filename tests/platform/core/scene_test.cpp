#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "support/test_world.hpp"

using namespace platform;
using testing_support::TestWorld;

namespace {
struct Counter : Component {
    static inline int classWide = 0;  // as the game's class-wide variables
    int own = 0;
    int starts = 0;
    void start() override { ++starts; }
    void update() override {
        ++own;
        ++classWide;
    }
};
// The draws a scene's set-up makes, load after load.
struct Drawer : Component {
    static inline std::vector<int> draws;
    void start() override { draws.push_back(world().random().range(0, 1000000)); }
};
}  // namespace

TEST(Scenes, ReloadKeepsClassWideValuesAndRebuildsComponents) {
    TestWorld w;
    Counter::classWide = 0;
    int builds = 0;
    w.registerScene("main", [&](World& world) {
        ++builds;
        world.createObject("counter").add<Counter>();
    });
    w.loadScene("main");
    w.step(5);
    Counter* first = w.find("counter")->get<Counter>();
    EXPECT_EQ(first->own, 5);

    w.app().loadScene("main");  // carried out at the start of the next frame
    EXPECT_EQ(w.find("counter")->get<Counter>(), first);
    w.step(1);
    Counter* second = w.find("counter")->get<Counter>();
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(second->own, 1);
    EXPECT_EQ(second->starts, 1);
    EXPECT_EQ(Counter::classWide, 6);
    EXPECT_EQ(w.objects().size(), 1u);
}

TEST(Scenes, UnloadDropsRoutinesTweensAndOwnedCallbacks) {
    TestWorld w;
    int routines = 0, callbacks = 0;
    w.registerScene("main", [&](World& world) {
        auto& c = world.createObject("c").add<Counter>();
        c.startRoutine("Later", 0.5f, platform::Component::KeepEarliest, [&] { ++routines; });
        TweenOptions slow;
        slow.time = 5;
        world.tweens().scaleFrom(c.object(), 2, 2, slow);
    });
    w.loadScene("main");
    w.step(1);
    Component* old = w.find("c")->get<Counter>();
    // A callback that, in the input stage, posts one owned by the old scene and asks for a reload.
    w.post([&] {
        w.post([&] { ++callbacks; }, old);
        w.post([&] { ++callbacks; });
        w.loadScene("main");
    });
    w.run(1.0);
    EXPECT_EQ(callbacks, 1);              // the ownerless one
    EXPECT_EQ(routines, 1);               // the second scene's only
    EXPECT_EQ(w.tweens().running(), 1u);  // the second scene's only
}

TEST(Scenes, UnknownSceneIsRefusedWithAnError) {
    TestWorld w;
    w.loadScene("nowhere");
    w.step();
    EXPECT_TRUE(w.log().contains(LogLevel::Error, "nowhere"));
    EXPECT_EQ(w.sceneName(), "");
}

TEST(Scenes, EachLoadSeedsItsRunSoItsDrawsFollowFromItsSeedAlone) {
    const auto drawsOf = [](std::uint64_t seed, const std::vector<std::optional<std::uint64_t>>& loads) {
        TestWorld w(testing_support::testConfig(seed));
        Drawer::draws.clear();
        w.registerScene("main", [](World& world) { world.createObject("d").add<Drawer>(); });
        std::vector<std::uint64_t> seeds;
        for (const auto& runSeed : loads) {
            w.loadScene("main", runSeed);
            const std::uint64_t pending = w.pendingRunSeed();
            w.step(1);
            EXPECT_EQ(w.runSeed(), pending);
            seeds.push_back(w.runSeed());
            // Draws in play between loads change nothing of the next run's.
            for (int i = 0; i < 7; ++i) w.random().value();
        }
        return std::make_pair(Drawer::draws, seeds);
    };
    const auto [plain, plainSeeds] = drawsOf(5, {std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(plainSeeds[0], 5u);
    EXPECT_EQ(plainSeeds[1], World::nextChainSeed(5));
    EXPECT_EQ(plainSeeds[2], World::nextChainSeed(plainSeeds[1]));
    // A run given its own seed draws as the chain's run of that seed, and leaves the chain where
    // it was: the run after it is the one that would have come next.
    const auto [mixed, mixedSeeds] = drawsOf(5, {std::nullopt, plainSeeds[2], std::nullopt});
    EXPECT_EQ(mixed[1], plain[2]);
    EXPECT_EQ(mixedSeeds[2], plainSeeds[1]);
    EXPECT_EQ(mixed[2], plain[1]);
    // The third run of a launch alone, from its seed, draws what it drew in the launch.
    const auto [alone, aloneSeeds] = drawsOf(plainSeeds[2], {std::nullopt});
    EXPECT_EQ(alone[0], plain[2]);
}
