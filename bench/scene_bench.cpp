// The whole game's scene "main" as the program builds it: a rendered frame at 1280x720
// offscreen, with the heap allocations it makes through operator new (our code and the standard
// library's, not the driver's own malloc calls).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/render/window.hpp"
#include "program/world_services.hpp"
#include "scene/main_scene.hpp"

namespace {
std::atomic<std::uint64_t> allocations{0};
// Out of line, so that the compiler does not pair the frees below with the news it sees.
[[gnu::noinline]] void release(void* p) noexcept { std::free(p); }
}  // namespace

// Counted for the whole benchmark program; one relaxed increment costs nothing beside malloc.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace {
std::unique_ptr<platform::World> gameWorld(bool display, std::string& error) {
    // The game's own art from the build, as the program beside it finds it: without it every
    // surface would draw plain white.
    setenv("HOOFBEAT_ASSETS", HOOFBEAT_BUILD_ASSETS, 0);
    platform::WorldConfig config;
    config.echoLog = false;
    config.headless = !display;
    config.seed = 7;
    auto world = std::make_unique<platform::World>(config);
    platform::WindowConfig window;
    window.offscreen = true;
    window.vsync = false;
    if (!hoofbeat::addWorldServices(*world, display, window, &error)) return nullptr;
    hoofbeat::registerMainScene(*world);
    world->loadScene("main");
    return world;
}
}  // namespace

// The menu screen with the horse running behind it, as a player first sees it.
static void BM_GameRenderedFrame(benchmark::State& state) {
    std::string error;
    auto world = gameWorld(true, error);
    if (!world) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 120; ++i) world->frame(1.0f / 60);
    const std::uint64_t before = allocations.load();
    for (auto _ : state) world->frame(1.0f / 60);
    state.counters["allocs_per_frame"] =
        double(allocations.load() - before) / double(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_GameRenderedFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

// A frame of play: the first tap starts the run and a tap every 0.45 s keeps the horse jumping,
// as the README's fixed run does.
struct Play {
    platform::World& world;
    platform::Input* input = world.service<platform::Input>();
    double nextTap = 1.0;
    void frame() {
        if (input && world.time().time() + 1e-9 >= nextTap) {
            input->pressKey("joystick button 0");
            nextTap += 0.45;
        }
        world.frame(1.0f / 60);
    }
};

// Frames of play after ten seconds of it, with the allocations each frame makes. The fixed run
// ends inside its minute, so the headless figure holds end-panel frames too: the aims table
// weighs the live frame with hoofbeat_benchplay instead.
static void playFrames(benchmark::State& state, bool rendered) {
    std::string error;
    auto world = gameWorld(rendered, error);
    if (!world) {
        state.SkipWithError(error.c_str());
        return;
    }
    Play play{*world};
    for (int i = 0; i < 600; ++i) play.frame();
    const std::uint64_t before = allocations.load();
    for (auto _ : state) play.frame();
    state.counters["allocs_per_frame"] =
        double(allocations.load() - before) / double(std::max<std::int64_t>(1, state.iterations()));
}

// The whole game headless in play: a minute of frames after ten seconds.
static void BM_GameHeadlessPlayFrame(benchmark::State& state) { playFrames(state, false); }
BENCHMARK(BM_GameHeadlessPlayFrame)->Unit(benchmark::kMicrosecond)->Iterations(3600);

// The same play rendered at 1280x720 offscreen: the track, the pickups and the HUD over the
// world, ten seconds after ten seconds.
static void BM_GameRenderedPlayFrame(benchmark::State& state) { playFrames(state, true); }
BENCHMARK(BM_GameRenderedPlayFrame)->Unit(benchmark::kMillisecond)->Iterations(600);
