// The notice that progress is not being saved is read where the player looks during a run: at
// every window shape from 4:3 to 21:9 it lies inside the window, over the play area under the
// score and above the runner, and covers none of the controls, the score, the coins, the hearts
// or the banner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/camera.hpp"
#include "platform/ui/image.hpp"
#include "run/game.hpp"
#include "scene/runner_scene.hpp"
#include "support/window_shape_scene.hpp"

namespace {

using hoofbeat::game;
using platform::Object;
using platform::Vec2;
using platform::Vec3;
namespace layout = hoofbeat::runner_layout;

using Size = testing_support::WindowShape;
using Box = testing_support::ScreenBox;

using SaveNoticeLayout = testing_support::WindowShapeScene;

TEST_P(SaveNoticeLayout, IsReadOverThePlayAreaAndCoversNothingOfTheRun) {
    firstTap();
    ASSERT_TRUE(g->matchStarted);
    showPowerButtons();
    // Saves stop reaching the disk (here, the page's copy of it): the notice shows.
    w.store().noteCopyFailed("a test refused it");
    w.step(30);
    Object* notice = w.find("savewarning");
    Object* plate = w.find("savewarningplate");
    ASSERT_NE(notice, nullptr);
    ASSERT_NE(plate, nullptr);
    ASSERT_TRUE(notice->activeInHierarchy());
    ASSERT_TRUE(plate->get<platform::Image>()->enabled());
    const Box shown = box(*plate);
    EXPECT_GE(shown.lo.x, 0);
    EXPECT_GE(shown.lo.y, 0);
    EXPECT_LE(shown.hi.x, window.x);
    EXPECT_LE(shown.hi.y, window.y);
    // Centred, in the upper half, under the score.
    EXPECT_NEAR((shown.lo.x + shown.hi.x) / 2, window.x / 2, 2);
    EXPECT_LT(shown.hi.y, window.y / 2);
    EXPECT_GT(shown.lo.y, box(*g->currentscore).lo.y);

    // The runner, in window pixels through the camera at rest: the notice is read above it, and
    // the ground it runs on stays in sight below.
    const platform::Camera* camera = platform::Camera::current(w);
    ASSERT_NE(camera, nullptr);
    const Vec3 runner = w.find("horse")->transform().position();
    const Vec3 corner = camera->worldToScreenPoint(
        {runner.x - layout::pictureSize.x / 2, runner.y + layout::pictureSize.y / 2, 0}, window);
    EXPECT_LT(shown.hi.y, corner.y) << "the notice reaches down to " << shown.hi.y << ", the runner up to "
                                    << corner.y;
    const Vec3 ground = camera->worldToScreenPoint({runner.x, 0, -0.5f}, window);
    EXPECT_LT(shown.hi.y, ground.y);

    g->messagebox->setActive(true);  // the banner at its widest
    std::vector<const Object*> others = {g->messagebox, w.find("scoregauge"), g->coinsbox, g->heart1,
                                         g->pausebutton};
    for (const Object* o : controls()) others.push_back(o);
    for (const Object* o : others) {
        ASSERT_NE(o, nullptr);
        const Box b = box(*o);
        EXPECT_FALSE(shown.overlaps(b)) << "the notice covers " << o->name();
    }
}

INSTANTIATE_TEST_SUITE_P(FourThreeToTwentyOneNine, SaveNoticeLayout,
                         testing::Values(Size{"w1280x720", 1280, 720}, Size{"w844x390", 844, 390},
                                         Size{"w1688x780", 1688, 780}, Size{"w2340x1080", 2340, 1080},
                                         Size{"w960x720", 960, 720}, Size{"w1680x720", 1680, 720}),
                         testing_support::shapeName);

}  // namespace
