/*
 * Checks where elements land on the screen and in which order they draw, by building canvases in a
 * UiWorld and reading the quads of the list that draw() returns. Layout works in canvas units, 720
 * to the window's height with y going up, whereas quads are in window pixels with y going down, so
 * expected heights are flipped. Drawing uses the state of the moment: a change of scale, activity
 * or enabled state shows in the next draw() without another step().
 */
#include <gtest/gtest.h>

#include "ui_fixture.hpp"

using namespace platform;
using ui_testing::UiWorld;

namespace {
// Corner 0 is the top left and corner 2 the bottom right; two opposite corners are enough to fix
// an upright rectangle.
void expectCorners(const ScreenQuad& q, Vec2 topLeft, Vec2 bottomRight) {
    EXPECT_NEAR(q.corners[0].x, topLeft.x, 1e-3f);
    EXPECT_NEAR(q.corners[0].y, topLeft.y, 1e-3f);
    EXPECT_NEAR(q.corners[2].x, bottomRight.x, 1e-3f);
    EXPECT_NEAR(q.corners[2].y, bottomRight.y, 1e-3f);
}
}  // namespace

// The scale is the window's height divided by 720, and a wider window only moves the anchors. At
// 1920x1080 the scale is 1.5, so 200x100 becomes 300x150 around (960, 540), from (810, 465) to
// (1110, 615).
TEST(Layout, AnchorsPivotSizeAndPositionScaleWithTheWindowHeight) {
    struct Case {
        const char* what;
        // Anchors are fractions of the parent, and sizeDelta is added to the span between them.
        // The bottom strip spans 1280 units, so -40 leaves 1240, from 20 to 1260.
        Vec2 anchorMin, anchorMax, pivot, sizeDelta, position;
        Vec2 window;
        Vec2 topLeft, bottomRight;  // window pixels
    };
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {200, 100},
         {0, 0},
         {1280, 720},
         {540, 310},
         {740, 410}},
        {"centred, 1080p",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {200, 100},
         {0, 0},
         {1920, 1080},
         {810, 465},
         {1110, 615}},
        {"top right corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {100, 50},
         {-10, -10},
         {1280, 720},
         {1170, 10},
         {1270, 60}},
        {"top right, wide window",
         {1, 1},
         {1, 1},
         {1, 1},
         {100, 50},
         {-10, -10},
         {2560, 720},
         {2450, 10},
         {2550, 60}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {-40, 30}, {0, 5}, {1280, 720}, {20, 685}, {1260, 715}},
        {"stretched, half scale",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-100, -100},
         {0, 0},
         {640, 360},
         {25, 25},
         {615, 335}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiWorld w;
        Object& o = w.createObject("e", &w.root);
        auto& rt = o.add<RectTransform>();
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.sizeDelta = c.sizeDelta;
        rt.anchoredPosition = c.position;
        o.add<Image>();
        w.step();
        auto list = w.draw(c.window);
        // Stops the test before the index below can read from an empty list.
        ASSERT_EQ(list.quads().size(), 1u);
        expectCorners(list.quads()[0], c.topLeft, c.bottomRight);
    }
}

TEST(Layout, SizeSetFromCodeKeepsAnchorsAndPivot) {
    UiWorld w;
    Object& bar = w.element("power bar", 100, 600, 300, 3);
    bar.add<Image>();
    auto& rt = *bar.get<RectTransform>();
    rt.setSize(150, 3);
    EXPECT_EQ(rt.size(), Vec2(150, 3));
    EXPECT_EQ(rt.sizeDelta, Vec2(150, 3));
    w.step();
    // The bottom-left corner stays at (100, 600) and only the right edge moves, from 400 to 250.
    // Flipped, the bottom is 720 - 600 = 120 and the top 720 - 603 = 117.
    expectCorners(w.draw().quads()[0], {100, 117}, {250, 120});

    // With stretched anchors the size still comes out as asked.
    Object& strip = w.element("strip", 0, 0, 0, 0);
    auto& srt = *strip.get<RectTransform>();
    srt.anchorMin = {0, 0};
    srt.anchorMax = {0.5f, 1};
    // These anchors span 640x720 of the canvas, so a size of 300x20 has to be stored as a
    // sizeDelta of -340 by -700. size() gives the new value at once, before a step.
    srt.setSize(300, 20);
    EXPECT_EQ(srt.size(), Vec2(300, 20));
    EXPECT_EQ(srt.sizeDelta, Vec2(300 - 640, 20 - 720));
    // A width alone keeps the height as laid out.
    srt.setWidth(100);
    EXPECT_EQ(srt.size(), Vec2(100, 20));
    EXPECT_EQ(srt.sizeDelta, Vec2(100 - 640, 20 - 720));
}

TEST(Layout, ChildrenLayOutInTheirParentAndTheTransformAppliesAboutThePivot) {
    UiWorld w;
    Object& panel = w.element("panel", 100, 100, 400, 200);
    Object& child = w.createObject("child", &panel);
    auto& rt = child.add<RectTransform>();
    rt.anchorMin = rt.anchorMax = {1, 1};  // the panel's top right
    rt.pivot = {0.5f, 0.5f};
    rt.sizeDelta = {40, 40};
    child.add<Image>();
    w.step();
    // Centre at (500, 300) canvas units: window pixels (500, 420).
    expectCorners(w.draw().quads()[0], {480, 400}, {520, 440});

    // Doubling about the centred pivot keeps the centre at (500, 420) and widens 40 to 80, hence
    // 460 to 540 across.
    child.transform().localScale = {2, 2, 1};
    expectCorners(w.draw().quads()[0], {460, 380}, {540, 460});
    // The child follows its parent. Moving 20 down in canvas units adds 20 to the window's y, so
    // the centre goes to (510, 440).
    panel.transform().translate({10, -20, 0});
    expectCorners(w.draw().quads()[0], {470, 400}, {550, 480});
    // The tween applies its starting scale immediately, and that scale replaces the 2 instead of
    // multiplying it: 40 * 1.2 = 48, from 486 to 534.
    w.tweens().scaleFrom(child, 1.2f, 1.2f, TweenOptions{});
    expectCorners(w.draw().quads()[0], {486, 416}, {534, 464});
}

TEST(Layout, ElementsDrawInHierarchyOrderAndInactiveOnesNot) {
    UiWorld w;
    Object& a = w.element("a", 0, 0, 10, 10);
    a.add<Image>().colour = {1, 0, 0, 1};
    Object& a1 = w.element("a1", 0, 0, 10, 10, &a);
    a1.add<Image>().colour = {0, 1, 0, 1};
    Object& b = w.element("b", 0, 0, 10, 10);
    b.add<Image>().colour = {0, 0, 1, 1};
    w.step();
    auto colours = [&] {
        std::vector<Colour> out;
        // Kept in a named variable because quads() refers into the list, which has to outlive the
        // loop.
        const ScreenDrawList list = w.draw();
        for (const ScreenQuad& q : list.quads()) out.push_back(q.colour);
        return out;
    };
    EXPECT_EQ(colours(), (std::vector<Colour>{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}}));
    // Deactivating the parent takes its child a1 out of the drawing too, leaving only b.
    a.setActive(false);
    EXPECT_EQ(colours(), (std::vector<Colour>{{0, 0, 1, 1}}));
    a.setActive(true);
    // Disabling an image hides just that image; its object and the others draw as before.
    a1.get<Image>()->setEnabled(false);
    EXPECT_EQ(colours(), (std::vector<Colour>{{1, 0, 0, 1}, {0, 0, 1, 1}}));

    // A second canvas with a higher sorting order draws over the first.
    Object& top = w.createObject("Overlay");
    top.add<Canvas>().sortingOrder = 1;
    w.element("o", 0, 0, 10, 10, &top).add<Image>().colour = {1, 1, 1, 1};
    // Now the fixture's canvas, at 2, lies above the overlay, at 1. The list runs from back to
    // front, so the overlay's white square comes first.
    w.root.get<Canvas>()->sortingOrder = 2;
    w.step();
    EXPECT_EQ(colours().front(), (Colour{1, 1, 1, 1}));
}

TEST(Layout, RawImageShowsItsTextureRectangle) {
    UiWorld w;
    Object& o = w.element("clouds", 0, 0, 1280, 720);
    auto& raw = o.add<RawImage>();
    // Two by two pixels at four bytes each make the 16 bytes.
    raw.texture = std::make_shared<Texture>("sky", 2, 2, std::vector<std::uint8_t>(16, 255));
    // The rectangle counts v from the bottom, as x, y, width and height. Flipped, its top edge is
    // 1 - 0.5 = 0.5 and its bottom edge 1 - 0 = 1. A u of 0.25 + 2 = 2.25 is passed on unclamped.
    raw.uvRect = {0.25f, 0.0f, 2.0f, 0.5f};
    w.step();
    const ScreenQuad q = w.draw().quads().at(0);
    EXPECT_EQ(q.texture, raw.texture);
    // Top-left, top-right, bottom-right, bottom-left; quads count v from the texture's top.
    EXPECT_EQ(q.uv[0], Vec2(0.25f, 0.5f));
    EXPECT_EQ(q.uv[1], Vec2(2.25f, 0.5f));
    EXPECT_EQ(q.uv[2], Vec2(2.25f, 1.0f));
    EXPECT_EQ(q.uv[3], Vec2(0.25f, 1.0f));
}

// Canvases draw by sorting order, and canvases of the same order in the order they were made.
TEST(Layout, CanvasesDrawBySortingOrderTiesInCreationOrder) {
    struct Case {
        const char* what;
        std::vector<int> orders;   // of canvases 1, 2, ... as made (the fixture's own is 0)
        std::vector<float> drawn;  // the red of each canvas's square, canvas n being n / 10
    };
    // In the last case canvas 2 comes first at -1, then the fixture's own canvas and canvas 4 at
    // 0, then canvases 1 and 3 at 2. Within each tie the earlier-made canvas comes first.
    const Case cases[] = {
        {"all equal", {0, 0, 0}, {0.0f, 0.1f, 0.2f, 0.3f}},
        {"reversed", {3, 2, 1}, {0.0f, 0.3f, 0.2f, 0.1f}},
        {"ties among others", {2, -1, 2, 0}, {0.2f, 0.0f, 0.4f, 0.1f, 0.3f}},
    };
    for (const Case& c : cases) {
        UiWorld w;
        // The fixture's canvas exists before the loop makes the others, so it leads any tie at
        // order 0.
        w.element("own", 0, 0, 10, 10).add<Image>().colour = {0, 0, 0, 1};
        for (std::size_t i = 0; i < c.orders.size(); ++i) {
            Object& canvas = w.createObject("canvas" + std::to_string(i + 1));
            canvas.add<Canvas>().sortingOrder = c.orders[i];
            w.element("square", 0, 0, 10, 10, &canvas).add<Image>().colour = {float(i + 1) / 10, 0, 0, 1};
        }
        w.step();
        std::vector<float> drawn;
        const ScreenDrawList list = w.draw();
        for (const ScreenQuad& q : list.quads()) drawn.push_back(q.colour.r);
        // The sizes must match before the loop below indexes both vectors.
        ASSERT_EQ(drawn.size(), c.drawn.size()) << c.what;
        for (std::size_t i = 0; i < drawn.size(); ++i)
            EXPECT_FLOAT_EQ(drawn[i], c.drawn[i]) << c.what << " #" << i;
    }
}
