// The thumbs' controls leave the lane clear: at every window shape from 4:3 to 21:9 no control
// shown during a run covers the strip that runs from the runner to the right edge, from the
// ground up to the highest thing the track carries; and every control of the menus (the intro's,
// the pause menu's and the end panel's) lies inside the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/camera.hpp"
#include "run/game.hpp"
#include "scene/runner_scene.hpp"
#include "scene/track_scene.hpp"
#include "support/window_shape_scene.hpp"

namespace {

using hoofbeat::game;
using platform::Object;
using platform::Vec2;
using platform::Vec3;
namespace layout = hoofbeat::runner_layout;
namespace track = hoofbeat::track_layout;

using Size = testing_support::WindowShape;
using Box = testing_support::ScreenBox;

// The highest thing on the track: a blocker as tall as a cactus on the highest floor tile.
constexpr float laneTop = track::floorSpawnerY + 4.0f + 0.5f + 2.6f;

class ControlsLayout : public testing_support::WindowShapeScene {
protected:
    // The lane in window pixels, seen through the camera at rest.
    Box lane() {
        const platform::Camera* camera = platform::Camera::current(w);
        EXPECT_NE(camera, nullptr);
        const Vec3 runner = w.find("horse")->transform().position();
        const float behind = runner.x - layout::pictureSize.x / 2;
        // The lowest edge is the near side of the track's things (half a unit before the runner).
        const Vec3 ground = camera->worldToScreenPoint({behind, 0, -0.5f}, window);
        const Vec3 top = camera->worldToScreenPoint({behind, laneTop, 0.5f}, window);
        return {{ground.x, top.y}, {window.x, ground.y}};
    }
    void expectInside(const char* state) {
        const auto shown = controls();
        EXPECT_FALSE(shown.empty()) << state;
        for (const Object* o : shown) {
            const Box b = box(*o);
            EXPECT_GE(b.lo.x, -0.5f) << state << ": " << o->name();
            EXPECT_GE(b.lo.y, -0.5f) << state << ": " << o->name();
            EXPECT_LE(b.hi.x, window.x + 0.5f) << state << ": " << o->name();
            EXPECT_LE(b.hi.y, window.y + 0.5f) << state << ": " << o->name();
        }
    }
};

TEST_P(ControlsLayout, NoControlOfTheRunCoversTheLane) {
    firstTap();
    ASSERT_TRUE(g->matchStarted);
    showPowerButtons();
    w.step(30);  // the tap button's pop is over
    const Box road = lane();
    // The lane is a good part of the screen: from about a third across, from well up to near the foot.
    EXPECT_LT(road.lo.x, window.x * 0.45f);
    EXPECT_GT(road.hi.y - road.lo.y, window.y * 0.5f);
    std::vector<const Object*> inPlay = controls();
    // With them the pictures that come with the buttons.
    for (Object* o : {g->chakrabuttonClone, g->tap2}) inPlay.push_back(o);
    for (const Object* o : inPlay) {
        const Box b = box(*o);
        EXPECT_FALSE(b.overlaps(road)) << o->name() << " at " << b.lo.x << "," << b.lo.y << " - " << b.hi.x
                                       << "," << b.hi.y << " crosses the lane " << road.lo.x << ","
                                       << road.lo.y << " - " << road.hi.x << "," << road.hi.y;
        EXPECT_GE(b.lo.x, -0.5f) << o->name();
        EXPECT_LE(b.hi.x, window.x + 0.5f) << o->name();
        EXPECT_LE(b.hi.y, window.y + 0.5f) << o->name();
    }
    // Large enough for a thumb: the tap and power buttons at least a ninth of the height across.
    for (Object* o : {g->chakrabutton, g->chakra2button}) {
        const Box b = box(*o);
        EXPECT_GE(b.hi.y - b.lo.y, window.y / 9) << o->name();
        EXPECT_GE(b.hi.x - b.lo.x, window.y / 9) << o->name();
    }
}

TEST_P(ControlsLayout, EveryMenuControlLiesInsideTheWindow) {
    w.step(1);
    expectInside("intro");
    firstTap();
    g->ShowInGameMenu();
    w.step(1);
    expectInside("pause");
    g->HideInGameMenu();
    game::ended = true;
    g->Panel->setActive(true);
    w.step(1);
    expectInside("end");
}

INSTANTIATE_TEST_SUITE_P(FourThreeToTwentyOneNine, ControlsLayout,
                         testing::Values(Size{"w1280x720", 1280, 720}, Size{"w1194x672", 1194, 672},
                                         Size{"w1688x780", 1688, 780}, Size{"w2340x1080", 2340, 1080},
                                         Size{"w960x720", 960, 720}, Size{"w1680x720", 1680, 720}),
                         testing_support::shapeName);

}  // namespace
