// The notice that progress is not being saved is read where the player looks during a run: at
// every window shape from 4:3 to 21:9 it lies inside the window, over the play area under the
// score and above the runner, and covers none of the controls, the score, the coins, the hearts
// or the banner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/camera.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/screen_canvas.hpp"
#include "platform/ui/toggle.hpp"
#include "run/game.hpp"
#include "scene/runner_scene.hpp"
#include "support/main_scene_world.hpp"
#include "support/test_world.hpp"

namespace {

using hoofbeat::game;
using platform::Object;
using platform::Vec2;
using platform::Vec3;
namespace layout = hoofbeat::runner_layout;

struct Size {
    const char* name;
    float width, height;
};

struct Box {
    Vec2 lo, hi;
    bool overlaps(const Box& o) const {
        return lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y;
    }
};

class SaveNoticeLayout : public testing::TestWithParam<Size> {
protected:
    platform::ScreenCanvas& canvas() const { return *w.service<platform::ScreenCanvas>(); }
    Box box(const Object& o) const {
        Vec2 c[4];
        EXPECT_TRUE(canvas().screenCorners(o, c)) << o.name();
        Box b{c[0], c[0]};
        for (const Vec2& p : c) b.lo = glm::min(b.lo, p), b.hi = glm::max(b.hi, p);
        return b;
    }
    testing_support::TestWorld w;
};

TEST_P(SaveNoticeLayout, IsReadOverThePlayAreaAndCoversNothingOfTheRun) {
    game* g = testing_support::loadMainScene(w);
    ASSERT_NE(g, nullptr);
    const Vec2 window{GetParam().width, GetParam().height};
    canvas().setWindowPixels(window);
    canvas().injectPointerPress({window.x * 0.5f, window.y * 0.4f});  // the first tap
    w.step(2);
    ASSERT_TRUE(g->matchStarted);
    for (Object* o : {g->chakra2button, g->tap2}) o->setActive(true);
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
    for (const auto& o : w.objects())
        if (o->activeInHierarchy() && o->name() != "taparea" &&
            (o->get<platform::Button>() || o->get<platform::Toggle>()))
            others.push_back(o.get());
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
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
