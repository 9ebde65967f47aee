// The renderer on a scene like the game's (60 textured objects, particles, 20 screen elements) at
// 1280x720 offscreen: whole frames a second, and the CPU time of one frame's draw submission.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/core/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/render_settings.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/screen_draw.hpp"
#include "platform/render/window_loop.hpp"

using namespace platform;

namespace {

// Builds one lit, animated scene in code, warms it up, and times it in two ways: as whole world
// frames, and as bare draw calls on the renderer with nothing moving. Scene's constructor does all
// the set-up, so both benchmarks get the same content. When the display cannot be installed, it
// stops early and leaves the renderer null with a message in error; each benchmark must test for
// that before its loop. Textures are generated here, so no image files are needed.
TexturePtr checker(const std::string& name, Colour a, Colour b) {
    constexpr int n = 64;
    std::vector<std::uint8_t> px(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Squares are 8 pixels wide, which makes 8 by 8 of them: pixel (0, 0) has sum 0 and
            // takes b, pixel (8, 0) has sum 1 and takes a.
            const Colour c = ((x / 8 + y / 8) % 2) ? a : b;
            std::uint8_t* p = &px[static_cast<std::size_t>((y * n + x) * 4)];
            // The cast cuts off the fraction, so 0.5 becomes 127; components must lie within 0 to
            // 1 to fit the byte.
            p[0] = static_cast<std::uint8_t>(c.r * 255);
            p[1] = static_cast<std::uint8_t>(c.g * 255);
            p[2] = static_cast<std::uint8_t>(c.b * 255);
            // The colour's own alpha is ignored. See-through objects get their alpha from the
            // material's colour instead.
            p[3] = 255;
        }
    return std::make_shared<Texture>(name, n, n, std::move(px));
}

// Turns and bobs its object, as the track's pickups do.
struct Spinner : Component {
    // Offset in radians, set to the object's index so that the objects do not bob in step.
    float phase = 0;
    // The turn adds up frame by frame, 1.5 degrees at 1/60 s. The height is computed afresh from
    // world time, so it cannot drift: it stays between 0.2 and 0.8 and replaces whatever y the
    // object was given.
    void update() override {
        object().transform().rotate({0, 90 * world().time().deltaTime(), 0});
        object().transform().localPosition.y =
            0.5f + 0.3f * std::sin(static_cast<float>(world().time().time()) * 3 + phase);
    }
};

// Twenty screen elements: a few panels, icons and glyph-atlas quads.
struct Hud : Service, ScreenLayer {
    TexturePtr icon = checker("icon", {1, 1, 0, 1}, {1, 0.5f, 0, 1});
    void buildScreen(ScreenDrawList& out, Vec2 size) override {
        for (int i = 0; i < 20; ++i) {
            ScreenQuad q;
            // Two rows of ten, spaced by the screen's width. At 1280x720 the step is 124, so
            // element 13 sits at x = 20 + 3 * 124 = 392 in the lower row, y = 640.
            const float x = 20.0f + (i % 10) * (size.x - 40) / 10, y = i < 10 ? 20.0f : size.y - 80;
            q.corners[0] = {x, y};
            q.corners[1] = {x + 100, y};
            q.corners[2] = {x + 100, y + 60};
            q.corners[3] = {x, y + 60};
            q.colour = {1, 1, 1, i % 3 ? 1.0f : 0.6f};
            // Textured and plain quads alternate, so neighbours in the list never share the same
            // texture state.
            if (i % 2) q.texture = icon;
            out.add(q);
        }
    }
};

struct Scene {
    std::unique_ptr<World> world;
    // Points into the world, which owns it, so it is valid only as long as this Scene. Null means
    // that the set-up failed.
    Renderer* renderer = nullptr;
    std::string error;

    Scene() {
        WorldConfig config;
        config.echoLog = false;
        config.headless = false;
        world = std::make_unique<World>(config);
        WindowConfig window;
        window.offscreen = true;
        // Waiting for a screen refresh would cap the frame rate and hide the real cost of a frame.
        window.vsync = false;
        if (!installDisplay(*world, window, &error)) return;
        renderer = world->service<Renderer>();
        World& w = *world;
        w.addService(std::make_unique<Hud>());

        Object& cam = w.createObject("camera");
        cam.transform().localPosition = {0, 4, -14};
        cam.transform().setEulerAngles({12, 0, 0});
        cam.add<Camera>();
        Object& sun = w.createObject("sun");
        sun.transform().setEulerAngles({50, -30, 0});
        sun.add<Light>(LightType::Directional);
        for (int i = 0; i < 2; ++i) {
            Object& lamp = w.createObject("lamp");
            lamp.transform().localPosition = {i ? 4.0f : -4.0f, 2, 0};
            lamp.add<Light>(LightType::Point).range = 8;
        }
        RenderSettings::of(w).ambientColour = {0.3f, 0.3f, 0.35f, 1};

        auto ground = Material::create("ground", colours::white,
                                       checker("ground", {0.4f, 0.7f, 0.3f, 1}, {0.3f, 0.6f, 0.2f, 1}));
        ground->mainTextureScale = {8, 8};
        ground->setFloat("_Shininess", 0.3f);
        w.createObject("ground").add<MeshRenderer>(Mesh::plane({40, 40}), ground);

        MaterialPtr mats[4] = {
            Material::create("coin", colours::white, checker("coin", {1, 0.8f, 0, 1}, {0.8f, 0.6f, 0, 1})),
            Material::create("crate", colours::white,
                             checker("crate", {0.6f, 0.4f, 0.2f, 1}, {0.5f, 0.3f, 0.1f, 1})),
            Material::create("stone", colours::white,
                             checker("stone", {0.6f, 0.6f, 0.6f, 1}, {0.4f, 0.4f, 0.4f, 1})),
            Material::create("ghost", {1, 1, 1, 0.5f},
                             checker("ghost", {0.7f, 0.8f, 1, 1}, {0.5f, 0.6f, 1, 1})),
        };
        // Only the ghost material, whose colour has alpha 0.5, is blended; the other three keep
        // their render mode.
        mats[3]->renderMode = RenderMode::Transparent;
        for (auto& m : mats) m->twoSided = true;
        // The game's shapes: slabs and crates, pictures on quads, low coins.
        MeshPtr meshes[3] = {Mesh::box(), Mesh::quad(), Mesh::cylinder(0.5f, 0.2f, 12)};
        for (int i = 0; i < 60; ++i) {
            Object& o = w.createObject("thing" + std::to_string(i));
            // Six rows of ten; i / 10 is meant as integer division. Object 37 lands at x = 7 * 1.6
            // - 7.2 = 4 and z = 3 * 3 = 9.
            o.transform().localPosition = {static_cast<float>(i % 10) * 1.6f - 7.2f, 0.5f,
                                           static_cast<float>(i / 10) * 3.0f};
            // 3 shapes and 4 materials share no factor, so all 12 pairings occur, five times each;
            // 15 objects are transparent.
            o.add<MeshRenderer>(meshes[i % 3], mats[i % 4]);
            o.add<Spinner>().phase = static_cast<float>(i);
        }
        for (int i = 0; i < 3; ++i) {
            Object& fx = w.createObject("sparks");
            fx.transform().localPosition = {static_cast<float>(i) * 4 - 4, 1, 2};
            fx.transform().setEulerAngles({-90, 0, 0});
            auto& ps = fx.add<ParticleSystem>();
            ps.loop = true;
            // With a lifetime of 1 s, 100 a second settles at about 100 live particles per
            // emitter, 300 in all.
            ps.rateOverTime = 100;
            ps.startLifetime = 1.0f;
            ps.startSpeed = 3.0f;
            ps.startSize = 0.3f;
            ps.gravityModifier = 0.5f;
            ps.colourOverLifeEnd = {1, 0.3f, 0, 0};
            ps.material()->renderMode = i == 0 ? RenderMode::Transparent : RenderMode::Additive;
            ps.material()->mainTexture = checker("spark", {1, 1, 1, 1}, {1, 1, 0.5f, 1});
            ps.playOnAwake = true;
        }
        // Two simulated seconds, longer than a particle lives, so measuring starts with the
        // particle count already level. This runs outside the timed loops.
        for (int i = 0; i < 120; ++i) w.frame(1.0f / 60);
    }
};

}  // namespace

// Whole frames (update, draw, present) at 1280x720 on the software renderer.
static void BM_RenderGameLikeFrame(benchmark::State& state) {
    Scene scene;
    if (!scene.renderer) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    double submit = 0, wall = 0;
    for (auto _ : state) {
        // The step is fixed whatever the frame really took, so a slow machine simulates the same
        // motion per frame as a fast one.
        scene.world->frame(1.0f / 60);
        // Added up inside the loop because the stats are read anew for each frame; the sums are
        // divided by the iterations below.
        submit += scene.renderer->stats().submitMs;
        wall += scene.renderer->stats().drawWallMs;
    }
    // The last frame's pixels force the software renderer to finish what was queued.
    benchmark::DoNotOptimize(scene.renderer->captureFrame().rgba.data());
    const auto& s = scene.renderer->stats();
    // kIsRate divides by the elapsed time, which UseRealTime makes wall time: 600 frames in 10 s
    // report 60.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["submit_ms"] = submit / static_cast<double>(state.iterations());
    state.counters["draw_wall_ms"] = wall / static_cast<double>(state.iterations());
    // This and the next two counters are taken from the stats after the loop, not averaged over
    // the frames.
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["particles"] = s.particlesDrawn;
    state.counters["screen_quads"] = s.screenQuads;
}
BENCHMARK(BM_RenderGameLikeFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// One frame's draw submission alone (sorting, state, uniforms, draw calls), without presenting.
static void BM_RenderSubmitOnly(benchmark::State& state) {
    Scene scene;
    if (!scene.renderer) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    double submit = 0;
    for (auto _ : state) {
        // The world is not stepped, so every iteration draws the scene just as the warm-up left
        // it.
        scene.renderer->draw();
        submit += scene.renderer->stats().submitMs;
    }
    // In milliseconds, while the benchmark's own time column is in microseconds: 0.25 here stands
    // for 250 there.
    state.counters["submit_ms"] = submit / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RenderSubmitOnly)->Unit(benchmark::kMicrosecond);
