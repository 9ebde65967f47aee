// The track in the scene "main", two minutes into a started match: the pool stays whole every
// frame and every take is matched by a return or an object still on the track.
#include <gtest/gtest.h>

#include "platform/physics/physics_world.hpp"
#include "run/game.hpp"
#include "scene/main_scene.hpp"
#include "scene/track_scene.hpp"
#include "support/track_world.hpp"
#include "track/spawner.hpp"

using namespace testing_support;
using hoofbeat::spawner;

TEST(TrackRun, TwoMinutesKeepThePoolWhole) {
    TestWorld w;
    w.addService(std::make_unique<platform::PhysicsWorld>());
    hoofbeat::registerMainScene(w);
    w.loadScene("main");
    w.step(1);
    platform::Object* maingame = w.find("maingame");
    ASSERT_NE(maingame, nullptr);
    auto* run = maingame->get<hoofbeat::game>();
    ASSERT_EQ(run->spawners.size(), 2u);
    run->matchStarted = true;

    int framesChecked = 0;
    std::size_t mostInUse = 0;
    std::string fault;
    const int frames = 120 * 60;
    for (int i = 0; i < frames && fault.empty(); ++i) {
        w.step(1);
        // The track is under test, not the runner: keep the run going whatever it touches.
        run->lives = 1000;
        fault = TrackWorld::poolFault();
        mostInUse = std::max(mostInUse, spawner::usedList().size());
        ++framesChecked;
    }
    EXPECT_EQ(fault, "") << "at frame " << framesChecked;
    EXPECT_EQ(spawner::takes, spawner::returns + spawner::usedList().size());
    EXPECT_GT(spawner::returns, 100u);
    EXPECT_GT(mostInUse, 5u);
    // Nothing lingers: every object in use is still on its way towards the gates.
    for (auto* o : spawner::usedList())
        EXPECT_GT(o->transform().position().x, hoofbeat::track_layout::farGateX - 6) << o->name();
}
