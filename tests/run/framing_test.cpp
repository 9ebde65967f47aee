// The jump stays on screen: the highest the runner's picture rises over every timing of the second
// and third taps, projected through the scene's camera at the phones' widths, lies inside the view,
// and so does the runner standing on the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/render/camera.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "scene/runner_scene.hpp"
#include "support/main_scene_world.hpp"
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
    ASSERT_NE(testing_support::loadMainScene(w), nullptr);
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

// What a ray from the camera through a screen point meets first: the ground plane or the backdrop
// (both drawn in every theme), or neither, so that the far sky or the clear colour shows.
enum class Meets { Ground, Backdrop, Neither };

struct Surface {
    platform::Vec3 min, max;  // world bounds
};

Surface boundsOf(platform::World& w, const char* name) {
    platform::Object* o = w.find(name);
    EXPECT_NE(o, nullptr) << name;
    const auto* r = o ? o->get<platform::MeshRenderer>() : nullptr;
    if (!r) return {};
    const platform::Vec3 at = o->transform().position();
    return {at + r->mesh()->boundsMin(), at + r->mesh()->boundsMax()};
}

Meets meets(const platform::Camera& camera, platform::Vec2 ndc, float aspect, const Surface& ground,
            const Surface& backdrop) {
    const platform::Mat4 inv = glm::inverse(camera.projectionMatrix(aspect) * camera.viewMatrix());
    auto unproject = [&](float z) {
        const platform::Vec4 p = inv * platform::Vec4(ndc.x, ndc.y, z, 1.0f);
        return platform::Vec3(p) / p.w;
    };
    const platform::Vec3 from = unproject(-1), dir = unproject(1) - from;
    float best = 1e30f;
    Meets what = Meets::Neither;
    if (dir.y < 0) {
        const float t = (ground.max.y - from.y) / dir.y;
        const platform::Vec3 p = from + dir * t;
        if (p.x >= ground.min.x && p.x <= ground.max.x && p.z >= ground.min.z && p.z <= ground.max.z)
            best = t, what = Meets::Ground;
    }
    if (dir.z > 0) {
        const float t = (backdrop.min.z - from.z) / dir.z;
        const platform::Vec3 p = from + dir * t;
        if (t < best && p.x >= backdrop.min.x && p.x <= backdrop.max.x && p.y >= backdrop.min.y &&
            p.y <= backdrop.max.y)
            what = Meets::Backdrop;
    }
    return what;
}

class WorldCover : public testing::TestWithParam<Aspect> {};

TEST_P(WorldCover, GroundAndBackdropFillTheWholeView) {
    testing_support::TestWorld w;
    ASSERT_NE(testing_support::loadMainScene(w), nullptr);
    const platform::Camera* camera = platform::Camera::current(w);
    ASSERT_NE(camera, nullptr);
    const Surface ground = boundsOf(w, "ground"), backdrop = boundsOf(w, "background1");
    const float aspect = float(GetParam().width) / float(GetParam().height);
    int uncovered = 0;
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) {
            const platform::Vec2 ndc(-1.0f + 0.2f * float(i), -1.0f + 0.2f * float(j));
            if (meets(*camera, ndc, aspect, ground, backdrop) == Meets::Neither) {
                ++uncovered;
                ADD_FAILURE() << "nothing drawn at " << ndc.x << ", " << ndc.y;
            }
        }
    EXPECT_EQ(uncovered, 0);
}

INSTANTIATE_TEST_SUITE_P(FourThreeToTwentyOneNine, WorldCover,
                         testing::Values(Aspect{"4x3", 1024, 768}, Aspect{"16x9", 1280, 720},
                                         Aspect{"19_5x9", 2340, 1080}, Aspect{"21x9", 2520, 1080},
                                         Aspect{"portrait_9x16", 720, 1280}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JumpHeights, NoTapTimingLiftsADoubleJumpFarAboveOneTappedAtTheTop) {
    // Tapped at once, the second push adds to the first's speed; the runner's fastest rise keeps
    // that from throwing it higher than the careful double jump.
    const float atTheTop = peak({0.5f});
    EXPECT_LT(peaks().double_, atTheTop + 0.3f);
    EXPECT_GT(peaks().single, 3.6f);
}

}  // namespace
