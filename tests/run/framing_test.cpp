// The jump stays on screen: the highest the runner's picture rises over every timing of the second
// and third taps, projected through the scene's camera at the phones' widths, lies inside the view,
// and so does the runner standing on the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/render/camera.hpp"
#include "program/game_services.hpp"
#include "scene/main_scene.hpp"
#include "scene/runner_scene.hpp"
#include "support/runner_world.hpp"
#include "support/test_world.hpp"

namespace {

using testing_support::RunnerWorld;
namespace layout = hoofbeat::runner_layout;

// The runner's height above where it stands at the top of a jump tapped at these times (seconds
// after the first tap), with the triple-jump boost.
float peak(const std::vector<float>& laterTaps) {
    RunnerWorld w;
    w.load();
    w.seconds(0.3);
    w.run().triplejumpallowed = true;
    const float ground = w.obj("horse").transform().position().y;
    w.run().chakraBtn();
    float top = ground;
    std::size_t next = 0;
    for (int i = 1; i < 250; ++i) {
        if (next < laterTaps.size() && i * RunnerWorld::step >= laterTaps[next] - 1e-4f) {
            w.run().chakraBtn();
            ++next;
        }
        w.steps(1);
        top = std::max(top, w.obj("horse").transform().position().y);
    }
    return top - ground;
}

struct Peaks {
    float single, double_, triple;
};

// The highest of each kind over a grid of tap times: a careful player taps at the top, a nervous
// one at once.
const Peaks& peaks() {
    static const Peaks p = [] {
        Peaks r{peak({}), 0, 0};
        for (float t2 = 0.02f; t2 < 1.0f; t2 += 0.08f) {
            r.double_ = std::max(r.double_, peak({t2}));
            for (float t3 = t2 + 0.02f; t3 < t2 + 1.0f; t3 += 0.15f)
                r.triple = std::max(r.triple, peak({t2, t3}));
        }
        return r;
    }();
    return p;
}

struct Aspect {
    const char* name;
    int width, height;
};

class JumpFraming : public testing::TestWithParam<Aspect> {};

TEST_P(JumpFraming, EveryJumpPeaksInsideTheView) {
    testing_support::TestWorld w;
    hoofbeat::addGameServices(w, false);
    hoofbeat::registerMainScene(w);
    w.loadScene("main");
    w.step(1);
    platform::Camera* camera = platform::Camera::current(w);
    ASSERT_NE(camera, nullptr);
    const platform::Vec3 horse = w.find("horse")->transform().position();
    const platform::Vec2 window(float(GetParam().width), float(GetParam().height));
    const float half = layout::pictureSize.x / 2, up = layout::pictureSize.y / 2;

    // The picture's corners, standing and at each peak; the score strip along the top (a tenth of
    // the height) is left clear.
    for (float rise : {0.0f, peaks().single, peaks().double_, peaks().triple}) {
        for (float dx : {-half, half}) {
            const platform::Vec3 top =
                camera->worldToScreenPoint(horse + platform::Vec3(dx, rise + up, 0), window);
            const platform::Vec3 feet =
                camera->worldToScreenPoint(horse + platform::Vec3(dx, rise - up, 0), window);
            EXPECT_GT(top.y, window.y * 0.1f) << "rise " << rise;
            EXPECT_LT(feet.y, window.y) << "rise " << rise;
            EXPECT_GT(top.x, 0.0f);
            EXPECT_LT(top.x, window.x);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PhoneWidths, JumpFraming,
                         testing::Values(Aspect{"4x3", 1024, 768}, Aspect{"16x9", 1280, 720},
                                         Aspect{"2x1", 1440, 720}, Aspect{"19_5x9", 2340, 1080}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JumpHeights, NoTapTimingLiftsADoubleJumpFarAboveOneTappedAtTheTop) {
    // Tapped at once, the second push adds to the first's speed; the runner's fastest rise keeps
    // that from throwing it higher than the careful double jump.
    const float atTheTop = peak({0.5f});
    EXPECT_LT(peaks().double_, atTheTop + 0.3f);
    EXPECT_GT(peaks().single, 3.6f);
}

}  // namespace
