// The track's hot paths: one spawn tick, one take and one return, and a minute of track at
// steady state (movers, spawning, gates and physics) per frame.
#include <benchmark/benchmark.h>

#include "bench_world.hpp"

#include "platform/core/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "run/game.hpp"
#include "scene/track_scene.hpp"
#include "track/deleter.hpp"
#include "track/spawner.hpp"

using hoofbeat::spawner;
using platform::Object;

namespace {

constexpr float frameLength = 1.0f / 60.0f;

// The run controller, the two spawners (the floor one makes the pool) and the two gates, built
// from the scene's own templates; set-ups have run.
struct TrackWorld {
    platform::World w{bench::quietConfig()};
    hoofbeat::game* run = nullptr;
    spawner* floorSpawner = nullptr;
    spawner* groundSpawner = nullptr;

    TrackWorld() {
        namespace layout = hoofbeat::track_layout;
        w.addService(std::make_unique<platform::PhysicsWorld>());
        hoofbeat::registerTrackTemplates(w);
        Object& maingame = w.createObject("maingame");
        run = &maingame.add<hoofbeat::game>();
        auto make = [&](const char* name, int level, float y, bool pool) {
            Object& o = w.createObject(name);
            o.transform().localPosition = {layout::spawnX, y, 0};
            auto& s = o.add<spawner>();
            s.maingame = &maingame;
            s.level = level;
            s.popuplatePool = pool;
            return &s;
        };
        floorSpawner = make("floorspawner", 1, layout::floorSpawnerY, true);
        groundSpawner = make("groundspawner", 0, layout::groundSpawnerY, false);
        for (auto [name, x, floors] : {std::tuple{"deleter", layout::nearGateX, false},
                                       std::tuple{"floordeleter", layout::farGateX, true}}) {
            Object& g = w.createObject(name);
            g.transform().localPosition = {x, 6, 0};
            auto& box = g.add<platform::BoxCollider>();
            box.size = {2, 20, 12};
            box.isTrigger = true;
            auto& d = g.add<hoofbeat::deleter>();
            d.spawner = &groundSpawner->object();
            d.deleteFloor = floors;
        }
        run->spawners = {&groundSpawner->object(), &floorSpawner->object()};
        w.frame(frameLength);
    }
};

// Hands every object in use back, so that each round starts from a whole free list.
void returnAll(spawner& s) {
    while (!spawner::usedList().empty()) s.ReturnToPool(spawner::usedList().back());
}

}  // namespace

static void BM_SpawnTick(benchmark::State& state) {
    TrackWorld t;
    spawner& s = *t.floorSpawner;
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
    TrackWorld t;
    spawner& s = *t.groundSpawner;
    // The last kind in the free list: the longest scan a take can make.
    for (auto _ : state) {
        s.GetFromPool("shurikan");
        s.ReturnToPool(spawner::usedList().back());
    }
    state.counters["pairs"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TakeAndReturn);

// A new wave as the runner's touch of the wave lamp starts one, as far as the track sees it: the
// wave's number, the next theme (the dark one brings its own kinds), the track's speed reset and
// the spawners' counters set back.
void nextWave(TrackWorld& t) {
    constexpr hoofbeat::Theme cycle[] = {hoofbeat::Theme::DuneDay, hoofbeat::Theme::DuneNight,
                                         hoofbeat::Theme::WaterDay, hoofbeat::Theme::Dark};
    t.run->level += 1;
    t.run->backgroundname = cycle[(t.run->level - 1) % 4];
    hoofbeat::game::setTrackSpeed(0.92f);
    t.floorSpawner->counter = 15;
    t.groundSpawner->counter = 15;
}

// The track with its gates, the run controller pacing spawns: `warmMinutes` of track are
// simulated first, a new wave every three minutes (as a long run's waves come), then each
// iteration is one frame. The iteration count is fixed (a minute of frames), so that every run
// measures the same frames and reports the same pool figures.
static void trackFrameAfter(benchmark::State& state, int warmMinutes) {
    TrackWorld t;
    t.run->matchStarted = true;
    for (long i = 0; i < 60L * 60 * warmMinutes; ++i) {
        if (i > 0 && i % (60L * 60 * 3) == 0) nextWave(t);
        t.w.frame(frameLength);
    }
    for (auto _ : state) t.w.frame(frameLength);
    state.counters["in_use"] = static_cast<double>(spawner::usedList().size());
    state.counters["returns"] = static_cast<double>(spawner::returns);
    state.counters["wave"] = t.run->level;
}

static void BM_TrackFrameAtSteadyState(benchmark::State& state) { trackFrameAfter(state, 1); }
BENCHMARK(BM_TrackFrameAtSteadyState)->Unit(benchmark::kMicrosecond)->Iterations(3600);

// The same three hours in: a late wave must cost what an early one does.
static void BM_TrackFrameThreeHoursIn(benchmark::State& state) { trackFrameAfter(state, 180); }
BENCHMARK(BM_TrackFrameThreeHoursIn)->Unit(benchmark::kMicrosecond)->Iterations(3600);
