// The jump stays on screen: over every timing of the second and third taps, the runner's picture,
// projected through the scene's camera as it follows the jump, lies inside the view at the
// phones' widths, and so does the runner standing on the ground; the camera moves without a jolt.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/render/camera.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "presentation/camera_follow.hpp"
#include "scene/runner_scene.hpp"
#include "support/main_scene_world.hpp"
#include "support/runner_world.hpp"
#include "support/test_world.hpp"

namespace {

using testing_support::RunnerWorld;
namespace layout = hoofbeat::runner_layout;

// The runner's flight, step by step: its height above where it stands and its rise, from the
// first tap (with the triple-jump boost) to a second after the landing, with later taps at these
// times (seconds after the first tap).
struct Sample {
    float height, rise;
};

std::vector<Sample> flight(const std::vector<float>& laterTaps) {
    RunnerWorld w;
    w.load();
    w.seconds(0.3);
    w.run().triplejumpallowed = true;
    const float ground = w.obj("horse").transform().position().y;
    w.run().chakraBtn();
    std::vector<Sample> out;
    std::size_t next = 0;
    int afterLanding = 0;
    for (int i = 1; i < 800 && afterLanding < 50; ++i) {
        if (next < laterTaps.size() && i * RunnerWorld::step >= laterTaps[next] - 1e-4f) {
            w.run().chakraBtn();
            ++next;
        }
        w.steps(1);
        out.push_back({w.obj("horse").transform().position().y - ground, w.body().velocity().y});
        if (w.runner().landings > 0) ++afterLanding;
    }
    return out;
}

// Every kind of jump over a grid of tap times: a careful player taps at the top, a nervous one
// at once; the quickest taps throw the runner highest.
const std::vector<std::vector<Sample>>& flights() {
    static const std::vector<std::vector<Sample>> all = [] {
        std::vector<std::vector<Sample>> r{flight({})};
        for (float t2 = 0.02f; t2 < 1.0f; t2 += 0.08f) {
            r.push_back(flight({t2}));
            for (float t3 = t2 + 0.02f; t3 < t2 + 1.0f; t3 += 0.15f) r.push_back(flight({t2, t3}));
        }
        return r;
    }();
    return all;
}

struct Aspect {
    const char* name;
    int width, height;
};

class JumpFraming : public testing::TestWithParam<Aspect> {};

// The camera follows each flight as the scene's does; the runner's picture stays below the score
// strip along the top (a tenth of the height) and its hooves above the bottom edge throughout,
// and the camera is back where it stood once the runner has landed.
TEST_P(JumpFraming, EveryJumpStaysInsideTheFollowingView) {
    testing_support::TestWorld w;
    ASSERT_NE(testing_support::loadMainScene(w), nullptr);
    platform::Camera* camera = platform::Camera::current(w);
    ASSERT_NE(camera, nullptr);
    const auto* follower = camera->object().get<hoofbeat::CameraFollow>();
    ASSERT_NE(follower, nullptr);
    platform::Transform& view = camera->object().transform();
    const platform::Vec3 rest = view.localPosition;
    const platform::Vec3 horse = w.find("horse")->transform().position();
    const platform::Vec2 window(float(GetParam().width), float(GetParam().height));
    const float half = layout::pictureSize.x / 2, up = layout::pictureSize.y / 2;

    float highest = 0;
    for (const auto& f : flights()) {
        hoofbeat::JumpFollow follow(follower->keepBelow(), follower->smoothTime);
        for (const Sample& s : f) {
            const float rise = follow.step(horse.y + s.height + up, s.rise, RunnerWorld::step);
            highest = std::max(highest, rise);
            view.localPosition = rest + platform::Vec3(0, rise, 0);
            for (float dx : {-half, half}) {
                const platform::Vec3 top =
                    camera->worldToScreenPoint(horse + platform::Vec3(dx, s.height + up, 0), window);
                const platform::Vec3 feet =
                    camera->worldToScreenPoint(horse + platform::Vec3(dx, s.height - up, 0), window);
                ASSERT_GT(top.y, window.y * 0.1f) << "height " << s.height << ", camera up " << rise;
                ASSERT_LT(feet.y, window.y) << "height " << s.height;
                ASSERT_GT(top.x, 0.0f);
                ASSERT_LT(top.x, window.x);
            }
        }
        EXPECT_EQ(follow.offset(), 0.0f) << "the camera settles back after the landing";
    }
    // The highest jumps do need the camera: they climb far past the view at rest.
    EXPECT_GT(highest, 10.0f);
    view.localPosition = rest;
}

INSTANTIATE_TEST_SUITE_P(PhoneWidths, JumpFraming,
                         testing::Values(Aspect{"4x3", 1024, 768}, Aspect{"16x9", 1280, 720},
                                         Aspect{"2x1", 1440, 720}, Aspect{"19_5x9", 2340, 1080}),
                         [](const auto& info) { return std::string(info.param.name); });

// No jolt: step to step the camera's speed changes by less than half of what the second push
// gives the runner at once, and around the landing, where the runner stops dead, hardly at all;
// it never sinks below its own place.
TEST(JumpFollowing, TheCameraSpeedsUpAndSlowsDownSmoothly) {
    testing_support::TestWorld w;
    ASSERT_NE(testing_support::loadMainScene(w), nullptr);
    const auto* follower = w.find("Main Camera")->get<hoofbeat::CameraFollow>();
    ASSERT_NE(follower, nullptr);
    const float standTop = w.find("horse")->transform().position().y + layout::pictureSize.y / 2;
    const float dt = RunnerWorld::step;
    const float push = 2300 * dt / layout::mass;
    for (const auto& f : flights()) {
        hoofbeat::JumpFollow follow(follower->keepBelow(), follower->smoothTime);
        float lastSpeed = 0, lastRise = 0;
        for (const Sample& s : f) {
            follow.step(standTop + s.height, s.rise, dt);
            EXPECT_GE(follow.offset(), 0.0f);
            const float change = std::abs(follow.speed() - lastSpeed);
            ASSERT_LT(change, push / 2) << "a jolt at height " << s.height << " rising " << s.rise;
            // The landing: the runner's fall ends within a step.
            if (lastRise < -5 && std::abs(s.rise) < 1) {
                ASSERT_LT(change, 0.5f) << "a jolt at the landing";
            }
            lastSpeed = follow.speed();
            lastRise = s.rise;
        }
    }
}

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

}  // namespace
