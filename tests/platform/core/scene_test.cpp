#include <gtest/gtest.h>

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
        c.startRoutine("Later", 0.5f, [&] { ++routines; });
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
