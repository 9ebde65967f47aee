// No unavoidable hit: whatever the two spawners draw on one tick, some tap time carries the real
// runner body past a ground blocker with the floating layer (a floor tile at every height the
// pool can lay, or a ghost or throwing star of the floor spawner) right above it; and at the
// densest pace, where a ground throwing star can come on the tick between two ground blockers,
// a jump and a second tap carry it past all three. And the wave lamp, whose tile floats above a
// single jump, still lies within a single jump's reach.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "run/class_wide_state.hpp"
#include "runner/groundscript.hpp"
#include "scene/runner_scene.hpp"
#include "scene/track_scene.hpp"
#include "support/runner_world.hpp"
#include "track/mover.hpp"

namespace {

using testing_support::RunnerWorld;
namespace layout = hoofbeat::runner_layout;
namespace track = hoofbeat::track_layout;

struct Overhead {
    std::string kind;  // "floor", "ghost" or "shurikan", as the floor spawner takes them
    float height;      // its origin's height
};

// Every height the floor spawner can give a tile: its own height plus 0 to 4, and the wave lamp's
// tiles between 7.3 and 9; its ghosts and throwing stars fly at its own height.
std::vector<Overhead> overheads() {
    std::vector<Overhead> all;
    for (int k = 0; k <= 4; ++k) all.push_back({"floor", track::floorSpawnerY + float(k)});
    for (float h : {7.3f, 8.15f, 9.0f}) all.push_back({"floor", h});
    all.push_back({"ghost", track::floorSpawnerY});
    all.push_back({"shurikan", track::floorSpawnerY});
    return all;
}

struct Crossing {
    std::string blocker;  // a kind the ground spawner lays: "barrel", "trunk", "cactus", "shurikan"
    Overhead overhead;
    float speed;  // the track speed factor: the run's slowest and fastest
};

std::string describe(const Crossing& c) {
    return c.blocker + "_under_" + c.overhead.kind + "_at_" + std::to_string(int(c.overhead.height * 100)) +
           "_speed_" + std::to_string(int(c.speed * 1000));
}

std::string caseName(const testing::TestParamInfo<Crossing>& info) { return describe(info.param); }

void PrintTo(const Crossing& c, std::ostream* out) { *out << describe(c); }

std::vector<Crossing> crossings() {
    std::vector<Crossing> all;
    for (const char* blocker : {"barrel", "trunk", "cactus", "shurikan"})
        for (const Overhead& o : overheads())
            for (float speed : {0.85f, 1.305f}) all.push_back({blocker, o, speed});
    return all;
}

// Where the blocker starts ahead of the runner: it arrives about a second later.
constexpr float lead = 12.0f;

// One try: both objects taken from the pool as the spawners take them, moved close, the runner
// tapping once at tapTime. Whether the runner got past without losing a life.
bool clears(const Crossing& c, float tapTime) {
    RunnerWorld w;
    w.load();
    w.seconds(0.3);  // standing on the ground
    hoofbeat::mover::movingspeed = c.speed;
    const float startX = layout::x + lead;

    platform::Object& blocker = w.take(c.blocker);
    blocker.transform().setPosition({startX, track::groundSpawnerY, 0});
    platform::Object& above = w.take(c.overhead.kind);
    above.transform().setPosition({startX, c.overhead.height, 0});
    if (c.overhead.kind == "floor") {
        above.transform().localScale = {0.6f, 1, 1};  // the widest tile
        above.add<hoofbeat::groundscript>();
    }

    w.run().matchStarted = true;  // no first-tap extras: only the jump matters here
    const int lives = w.run().lives;
    const int tapStep = static_cast<int>(tapTime / RunnerWorld::step + 0.5f);
    for (int i = 0; blocker.transform().position().x > layout::x - 4.0f && i < 600; ++i) {
        if (i == tapStep) w.run().chakraBtn();
        w.steps(1);
        if (w.run().lives != lives || hoofbeat::game::ended) return false;
    }
    return true;
}

// The tap time that clears, tried from the likeliest (the runner at its top as the blocker
// arrives) outwards; nullopt when none in the second before arrival does.
std::optional<float> clearingTap(const Crossing& c) {
    const float travel = -track::travelX * 1.1f * c.speed;
    const float arrival = lead / travel;
    const float best = arrival - 0.45f;
    for (int i = 0; i <= 50; ++i) {
        const float offset = (i % 2 ? 1.0f : -1.0f) * float((i + 1) / 2) * 0.02f;
        const float t = best + offset;
        if (t < 0 || t > arrival) continue;
        if (clears(c, t)) return t;
    }
    return std::nullopt;
}

class FairTrack : public testing::TestWithParam<Crossing> {
protected:
    void TearDown() override { hoofbeat::resetClassWideState(); }
};

TEST_P(FairTrack, SomeTapTimeClearsTheBlocker) {
    const std::optional<float> tap = clearingTap(GetParam());
    EXPECT_TRUE(tap.has_value()) << "no tap time clears it";
}

INSTANTIATE_TEST_SUITE_P(EveryHeightAndBlocker, FairTrack, testing::ValuesIn(crossings()), caseName);

// The densest pace: spawn ticks the shortest wait apart, a ground blocker on every second tick and,
// on the tick between, at times a throwing star of the ground spawner. No single jump lands in
// time between the three; a jump and a second tap in the air carry the runner over them all.
constexpr float shortestTick = 0.39f;

struct DenseRun {
    std::string first, then;  // the blockers before and after the star
    float speed;
};

std::string describe(const DenseRun& c) {
    return c.first + "_star_" + c.then + "_speed_" + std::to_string(int(c.speed * 1000));
}

void PrintTo(const DenseRun& c, std::ostream* out) { *out << describe(c); }

std::vector<DenseRun> denseRuns() {
    std::vector<DenseRun> all;
    for (const char* first : {"barrel", "trunk", "cactus"})
        for (const char* then : {"barrel", "trunk", "cactus"})
            for (float speed : {0.95f, 1.305f}) all.push_back({first, then, speed});
    return all;
}

// One try: the blocker, the star a tick behind it and the next blocker a tick behind that, the
// runner tapping at tap1 and tap2. Whether it got past all three without losing a life.
bool clearsDenseRun(const DenseRun& c, float tap1, float tap2) {
    RunnerWorld w;
    w.load();
    w.seconds(0.3);
    hoofbeat::mover::movingspeed = c.speed;
    const float tick = shortestTick * -track::travelX * 1.1f * c.speed;
    const float startX = layout::x + lead;
    platform::Object& first = w.take(c.first);
    first.transform().setPosition({startX, track::groundSpawnerY, 0});
    platform::Object& star = w.take("shurikan");
    star.transform().setPosition({startX + tick, track::groundSpawnerY, 0});
    platform::Object& then = w.take(c.then);
    then.transform().setPosition({startX + 2 * tick, track::groundSpawnerY, 0});

    w.run().matchStarted = true;
    const int lives = w.run().lives;
    const int step1 = static_cast<int>(tap1 / RunnerWorld::step + 0.5f);
    const int step2 = static_cast<int>(tap2 / RunnerWorld::step + 0.5f);
    for (int i = 0; then.transform().position().x > layout::x - 4.0f && i < 900; ++i) {
        if (i == step1 || i == step2) w.run().chakraBtn();
        w.steps(1);
        if (w.run().lives != lives || hoofbeat::game::ended) return false;
    }
    return true;
}

class DensePace : public testing::TestWithParam<DenseRun> {
protected:
    void TearDown() override { hoofbeat::resetClassWideState(); }
};

TEST_P(DensePace, AJumpAndASecondTapClearThemAll) {
    const DenseRun& c = GetParam();
    const float arrival = lead / (-track::travelX * 1.1f * c.speed);
    // From the likeliest (the jump well before the first blocker, the second tap near its top)
    // outwards.
    bool cleared = false;
    for (int i = 0; !cleared && i <= 12; ++i) {
        const float tap1 = arrival - 0.78f + (i % 2 ? 1.0f : -1.0f) * float((i + 1) / 2) * 0.04f;
        for (float gap : {0.45f, 0.35f, 0.55f}) {
            cleared = clearsDenseRun(c, tap1, tap1 + gap);
            hoofbeat::resetClassWideState();
            if (cleared) break;
        }
    }
    EXPECT_TRUE(cleared) << "no jump and second tap clear the three";
}

INSTANTIATE_TEST_SUITE_P(EveryPairOfBlockers, DensePace, testing::ValuesIn(denseRuns()),
                         [](const auto& info) { return describe(info.param); });

// A single tap at tapTime under the wave lamp riding its tile at this height: whether the runner
// touched it (the wave moved on).
bool touchesWaveLamp(float height, float speed, float tapTime) {
    RunnerWorld w;
    w.load();
    w.seconds(0.3);
    hoofbeat::mover::movingspeed = speed;
    const float startX = layout::x + lead;
    platform::Object& tile = w.take("floor");
    tile.transform().setPosition({startX, height, 0});
    tile.transform().localScale = {0.6f, 1, 1};
    tile.add<hoofbeat::groundscript>();
    platform::Object& lamp = w.take("lamp2");
    lamp.transform().setPosition({startX, height, 0});
    w.run().matchStarted = true;
    const int tapStep = static_cast<int>(tapTime / RunnerWorld::step + 0.5f);
    for (int i = 0; lamp.transform().position().x > layout::x - 4.0f && i < 600; ++i) {
        if (i == tapStep) w.run().chakraBtn();
        w.steps(1);
        if (w.run().level > 1) return true;
    }
    return false;
}

struct LampCase {
    float height;  // the wave lamp's tiles float from 7.3 to 9
    float speed;
};

class WaveLampReach : public testing::TestWithParam<LampCase> {
protected:
    void TearDown() override { hoofbeat::resetClassWideState(); }
};

TEST_P(WaveLampReach, ASingleTapTouchesIt) {
    const LampCase& c = GetParam();
    const float arrival = lead / (-track::travelX * 1.1f * c.speed);
    bool touched = false;
    for (float t = arrival - 0.45f; !touched && t > arrival - 1.0f; t -= 0.04f)
        touched = touchesWaveLamp(c.height, c.speed, t);
    EXPECT_TRUE(touched);
}

INSTANTIATE_TEST_SUITE_P(EveryHeight, WaveLampReach,
                         testing::Values(LampCase{7.3f, 0.85f}, LampCase{8.15f, 0.85f}, LampCase{9.0f, 0.85f},
                                         LampCase{9.0f, 0.92f}, LampCase{9.0f, 1.305f}),
                         [](const auto& info) {
                             return "at_" + std::to_string(int(info.param.height * 100)) + "_speed_" +
                                    std::to_string(int(info.param.speed * 1000));
                         });

}  // namespace
