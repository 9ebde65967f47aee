// The screen canvas's per-frame work: building the draw list of a game-sized screen (labels with
// outlines, images, buttons) and hit-testing a burst of presses.
#include <benchmark/benchmark.h>

#include "bench_world.hpp"

#include <string>

#include "platform/core/world.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/screen_canvas.hpp"
#include "platform/ui/text.hpp"

using namespace platform;

namespace {

// Sets up a world holding one canvas with seventy widgets, then times two calls on its screen
// canvas. Both benchmarks make their own ScreenWorld ahead of the timed loop, so creating objects
// is not measured. The constructor also runs one frame of the world before either loop asks the
// screen canvas for anything.
struct ScreenWorld {
    ScreenWorld() : world(bench::quietConfig()), screen(ScreenCanvas::install(world)) {
        Object& root = world.createObject("Canvas");
        root.add<Canvas>();
        // About what the game's screen holds: 30 labels, 30 images, 10 buttons.
        for (int i = 0; i < 30; ++i) {
            Object& label = place(root, "label" + std::to_string(i), i);
            Text& t = label.add<Text>();
            t.text = "SCORE " + std::to_string(1000 + i * 37);
            t.fontSize = 28;
            t.outline = i % 2 == 0;
            place(root, "image" + std::to_string(i), i).add<Image>();
        }
        for (int i = 0; i < 10; ++i)
            place(root, "button" + std::to_string(i), i).add<Button>().onClick = [] {};
        world.frame(1.0f / 60.0f);
    }
    static Object& place(Object& root, std::string name, int i) {
        Object& o = root.world().createObject(std::move(name), &root);
        auto& rt = o.add<RectTransform>();
        // Six columns 200 apart and rows 120 apart: i = 29 gives column 5, row 4, so (500, 180). A
        // label, an image and a button with the same i land on the same spot.
        rt.anchoredPosition = {float(i % 6) * 200 - 500, float(i / 6) * 120 - 300};
        rt.sizeDelta = {180, 60};
        return o;
    }
    // Must stay above screen: members are built in declaration order, and install() is handed this
    // world.
    World world;
    ScreenCanvas& screen;
};

void BM_UiBuildScreen(benchmark::State& state) {
    ScreenWorld w;
    ScreenDrawList list;
    for (auto _ : state) {
        list.clear();
        w.screen.buildScreen(list, {1920, 1080});
        benchmark::DoNotOptimize(list.quads().data());
    }
    // Read after the loop, so it counts the quads of the last build.
    state.counters["quads"] = double(list.quads().size());
}
BENCHMARK(BM_UiBuildScreen);

void BM_UiHitTestTenPresses(benchmark::State& state) {
    ScreenWorld w;
    // One iteration covers all ten presses, from (0, 0) diagonally to (1080, 630).
    for (auto _ : state)
        for (int i = 0; i < 10; ++i)
            benchmark::DoNotOptimize(w.screen.hitTest({float(i * 120), float(i * 70)}));
}
BENCHMARK(BM_UiHitTestTenPresses);

}  // namespace
