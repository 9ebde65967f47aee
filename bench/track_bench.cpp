// The track's hot paths: one spawn tick, one take and one return, and a minute of track at
// steady state (movers, spawning, gates and physics) per frame.
#include <benchmark/benchmark.h>

#include "support/track_world.hpp"
#include "track/deleter.hpp"

using namespace testing_support;
using hoofbeat::spawner;

namespace {

void quiet(TrackWorld& w) {
    hoofbeat::game::paused = false;
    hoofbeat::game::ended = false;
}

// Hands every object in use back, so that each iteration starts from a whole free list.
void returnAll(spawner& s) {
    while (!spawner::usedList().empty()) s.ReturnToPool(spawner::usedList().back());
}

}  // namespace

static void BM_SpawnTick(benchmark::State& state) {
    TrackWorld w;
    quiet(w);
    spawner& s = *w.floorSpawner;
    int n = 0;
    for (auto _ : state) {
        s.Spawn();
        if (++n % 8 == 0) {
            state.PauseTiming();
            returnAll(s);
            s.counter = 1 + n % 150;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_SpawnTick);

static void BM_TakeAndReturn(benchmark::State& state) {
    TrackWorld w;
    spawner& s = *w.groundSpawner;
    // The last kind in the free list: the longest scan a take can make.
    for (auto _ : state) {
        s.GetFromPool("shurikan");
        s.ReturnToPool(spawner::usedList().back());
    }
    state.counters["pairs"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TakeAndReturn);

// The track with its gates, the run controller pacing spawns: a minute is simulated first, then
// each iteration is one frame.
static void BM_TrackFrameAtSteadyState(benchmark::State& state) {
    TrackWorld w;
    quiet(w);
    auto gate = [&](const char* name, float x, bool floors) {
        platform::Object& g = w.box(name, {x, 6, 0}, {2, 20, 12}, true);
        auto& d = g.add<hoofbeat::deleter>();
        d.spawner = &w.groundSpawner->object();
        d.deleteFloor = floors;
    };
    gate("deleter", hoofbeat::track_layout::nearGateX, false);
    gate("floordeleter", hoofbeat::track_layout::farGateX, true);
    w.run->spawners = {&w.groundSpawner->object(), &w.floorSpawner->object()};
    w.run->matchStarted = true;
    for (int i = 0; i < 60 * 60; ++i) w.frame(frameLength);
    for (auto _ : state) w.frame(frameLength);
    state.counters["in_use"] = static_cast<double>(spawner::usedList().size());
    state.counters["returns"] = static_cast<double>(spawner::returns);
}
BENCHMARK(BM_TrackFrameAtSteadyState)->Unit(benchmark::kMicrosecond);
