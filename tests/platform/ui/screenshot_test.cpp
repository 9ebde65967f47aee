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

// A label with an outline fades as one picture: inside each glyph the faded label shows the text
// colour over the background, never the outline's dark through it.
TEST(Screenshot, AnOutlinedLabelFadesAsOnePicture) {
    DrawnWorld w;
    if (!w.renderer) return;
    const Colour background{0.2f, 0.5f, 0.9f, 1}, yellow{1, 0.92f, 0.02f, 1};
    w.element("background", 0, 0, 1280, 720).add<Image>().colour = background;
    Object& label = w.element("label", 140, 160, 1000, 400);
    Text& text = label.add<Text>();
    text.text = "WAVE 2";
    text.fontSize = 200;
    text.alignment = TextAnchor::MiddleCenter;
    text.colour = yellow;
    text.outline = true;
    text.outlineColour = black;
    text.outlineDistance = {4, 4};
    w.step();

    // The glyphs' insides: pixels that show the text colour itself at full opacity.
    const FrameImage full = testing_support::captureFrame(w);
    std::vector<std::pair<int, int>> inside;
    for (int y = 0; y < full.height; y += 2)
        for (int x = 0; x < full.width; x += 2)
            if (testing_support::closeColour(full.pixel(x, y), yellow, 0.02f)) inside.push_back({x, y});
    ASSERT_GT(inside.size(), 200u);

    for (float alpha : {0.25f, 0.5f, 0.75f}) {
        SCOPED_TRACE(alpha);
        text.crossFadeAlpha(alpha, 0);
        w.step();
        const FrameImage faded = testing_support::captureFrame(w);
        int outside = 0;
        for (auto [x, y] : inside) {
            const Colour c = faded.pixel(x, y);
            const auto between = [](float v, float a, float b) {
                return v >= std::min(a, b) - 0.03f && v <= std::max(a, b) + 0.03f;
            };
            if (!between(c.r, background.r, yellow.r) || !between(c.g, background.g, yellow.g) ||
                !between(c.b, background.b, yellow.b))
                ++outside;
        }
        EXPECT_EQ(outside, 0) << "of " << inside.size() << " pixels inside the glyphs";
        // And it really is the mix the alpha asks for, at a pixel deep inside.
        const auto [x, y] = inside[inside.size() / 2];
        const Colour c = faded.pixel(x, y);
        EXPECT_NEAR(c.r, background.r + (yellow.r - background.r) * alpha, 0.05f);
        EXPECT_NEAR(c.b, background.b + (yellow.b - background.b) * alpha, 0.05f);
    }
}
