// The engine core's hot paths: one frame of a game-sized scene, and routine bookkeeping.
#include <benchmark/benchmark.h>

#include "bench_world.hpp"

#include "platform/core/world.hpp"

using namespace platform;

namespace {

// Moves its object a little every frame, as the track's movers do.
struct Mover : Component {
    void update() override { object().transform().translate({-0.187f * world().time().deltaTime(), 0, 0}); }
};

// Starts a routine of one name every frame, as the run controller does.
struct Ticker : Component {
    int index = 0;
    void update() override {
        static const char* names[] = {"Spawn", "Ticktock", "checkMusic", "PlayLoop", "PatternSwitch",
                                      "R5",    "R6",       "R7",         "R8",       "R9"};
        startRoutine(names[index], 1000.0f, KeepEarliest, [] {});
    }
};

}  // namespace

// 200 objects with a component each, 10 pending routines, 5 running tweens.
static void BM_FrameOf200Objects(benchmark::State& state) {
    World world(bench::quietConfig());
    for (int i = 0; i < 200; ++i) world.createObject("o" + std::to_string(i)).add<Mover>();
    for (int i = 0; i < 10; ++i) world.createObject("t" + std::to_string(i)).add<Ticker>().index = i;
    TweenOptions forever;
    forever.time = 0.5f;
    forever.loop = Loop::PingPong;
    for (int i = 0; i < 5; ++i) world.tweens().scaleFrom(*world.objects()[i], 1.2f, 1.2f, forever);
    world.frame(1.0f / 60);
    for (auto _ : state) world.frame(1.0f / 60);
    state.counters["routines"] = static_cast<double>(world.routines().pending());
}
BENCHMARK(BM_FrameOf200Objects)->Unit(benchmark::kMicrosecond);

static void BM_RoutineStartAndStop(benchmark::State& state) {
    World world(bench::quietConfig());
    struct Holder : Component {};
    auto& h = world.createObject("h").add<Holder>();
    for (auto _ : state) {
        h.startRoutine("DelaySuperbeamBox", 0.2f, platform::Component::KeepEarliest, [] {});
        h.stopRoutines("DelaySuperbeamBox");
    }
}
BENCHMARK(BM_RoutineStartAndStop);
