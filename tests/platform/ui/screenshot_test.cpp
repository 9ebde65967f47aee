// The canvas as the renderer draws it: a label with an outline over images, read back in pixels.
#include <gtest/gtest.h>

#include "support/offscreen.hpp"
#include "ui_fixture.hpp"

using namespace platform;

namespace {
// The screen canvas and input after the display, as the game adds them.
struct DrawnWorld : testing_support::TestWorld {
    DrawnWorld() {
        renderer = testing_support::addOffscreenDisplay(*this, 640, 360);
        screen = &ScreenCanvas::install(*this);
        Input::install(*this);
        root = &createObject("Canvas");
        root->add<Canvas>();
    }
    Object& element(const std::string& name, float x, float y, float w, float h) {
        Object& o = createObject(name, root);
        auto& rt = o.add<RectTransform>();
        rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
        rt.anchoredPosition = {x, y};
        rt.sizeDelta = {w, h};
        return o;
    }
    Renderer* renderer = nullptr;
    ScreenCanvas* screen = nullptr;
    Object* root = nullptr;
};

const Colour grey{0.5f, 0.5f, 0.5f, 1}, red{1, 0, 0, 1}, green{0, 1, 0, 1}, white{1, 1, 1, 1},
    black{0, 0, 0, 1};
}  // namespace

TEST(Screenshot, ALabelWithAnOutlineOverImagesAtAFewPixels) {
    DrawnWorld w;
    if (!w.renderer) return;  // the helper has reported why
    // 640x360 is half the reference size: every canvas unit is half a pixel.
    w.element("background", 0, 0, 1280, 720).add<Image>().colour = grey;
    w.element("plain", 0, 0, 400, 300).add<Image>().colour = red;
    auto sprite = std::make_shared<Texture>(
        "green", 2, 2,
        std::vector<std::uint8_t>{0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255});
    w.element("sprite", 880, 0, 400, 300).add<Image>().sprite = sprite;
    Object& label = w.element("label", 340, 360, 600, 300);
    Text& text = label.add<Text>();
    text.text = "H";
    text.fontSize = 240;
    text.alignment = TextAnchor::MiddleCenter;
    text.colour = white;
    text.outline = true;
    text.outlineColour = black;
    text.outlineDistance = {6, 6};  // 3 pixels
    w.step();

    // Where the letter lands, from the quads the canvas hands the renderer.
    ScreenDrawList list;
    w.screen->buildScreen(list, {640, 360});
    const ScreenQuad& glyph = list.quads().back();
    const Vec2 topLeft = glyph.corners[0], bottomRight = glyph.corners[2];
    const int midY = int((topLeft.y + bottomRight.y) / 2);
    const int left = int(topLeft.x) + 1;  // the glyph box has a pixel of padding
    const int top = int(topLeft.y) + 1;

    const FrameImage frame = testing_support::captureFrame(w);
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 360);
    struct Probe {
        const char* what;
        int x, y;
        Colour expected;
    };
    const Probe probes[] = {
        {"plain image", 100, 300, red},
        {"sprite image", 540, 300, green},
        {"background", 320, 40, grey},
        {"left stem of the H", left + 5, midY, white},
        {"outline left of the stem", left - 2, midY, black},
        {"background beyond the outline", left - 10, midY, grey},
        {"gap between the stems, above the bar", int((topLeft.x + bottomRight.x) / 2), top + 8, grey},
    };
    for (const Probe& p : probes) {
        const Colour got = frame.pixel(p.x, p.y);
        EXPECT_TRUE(testing_support::closeColour(got, p.expected, 0.1f))
            << p.what << " at " << p.x << "," << p.y << ": got " << got.r << " " << got.g << " " << got.b;
    }
}
