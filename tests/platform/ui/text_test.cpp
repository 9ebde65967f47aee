#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "platform/ui/font_cache.hpp"
#include "platform/ui/text_mesh.hpp"
#include "ui_fixture.hpp"

using namespace platform;
using ui_testing::UiWorld;

namespace {
struct Box {
    Vec2 min{1e9f}, max{-1e9f};
};
Box bounds(const ScreenDrawList& list, std::size_t from = 0) {
    Box b;
    for (std::size_t i = from; i < list.quads().size(); ++i)
        for (const Vec2& c : list.quads()[i].corners) {
            b.min = glm::min(b.min, c);
            b.max = glm::max(b.max, c);
        }
    return b;
}
// A label on an element with its bottom-left corner at (x, y) canvas units, set up and stepped.
Text& label(UiWorld& w, const char* name, float x, float y, float width, float height, const char* shown,
            float size, TextAnchor alignment = TextAnchor::UpperLeft) {
    Text& text = w.element(name, x, y, width, height).add<Text>();
    text.text = shown;
    text.fontSize = size;
    text.alignment = alignment;
    w.step();
    return text;
}
}  // namespace

TEST(Text, AlignmentPlacesTheTextInItsRectangle) {
    // The rectangle spans window pixels x 340..940 and y 160..560.
    struct Case {
        TextAnchor anchor;
        int column, row;  // 0 left/top, 1 centre, 2 right/bottom
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, 0, 0},  {TextAnchor::UpperCenter, 1, 0},  {TextAnchor::UpperRight, 2, 0},
        {TextAnchor::MiddleLeft, 0, 1}, {TextAnchor::MiddleCenter, 1, 1}, {TextAnchor::MiddleRight, 2, 1},
        {TextAnchor::LowerLeft, 0, 2},  {TextAnchor::LowerCenter, 1, 2},  {TextAnchor::LowerRight, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.anchor));
        UiWorld w;
        Object& o = w.element("label", 340, 160, 600, 400);
        Text& text = o.add<Text>();
        text.text = "WAVE 2";
        text.fontSize = 40;
        text.alignment = c.anchor;
        w.step();
        const auto list = w.draw();
        ASSERT_EQ(list.quads().size(), 5u);  // one per glyph (the space has none)
        const Box b = bounds(list);
        const float width = b.max.x - b.min.x, height = b.max.y - b.min.y;
        EXPECT_GT(width, 100);
        EXPECT_LT(width, 200);
        EXPECT_GT(height, 25);
        EXPECT_LT(height, 45);
        const float centreX = (b.min.x + b.max.x) / 2, centreY = (b.min.y + b.max.y) / 2;
        if (c.column == 0) {
            EXPECT_NEAR(b.min.x, 340, 6);
        }
        if (c.column == 1) {
            EXPECT_NEAR(centreX, 640, 6);
        }
        if (c.column == 2) {
            EXPECT_NEAR(b.max.x, 940, 6);
        }
        // Capitals sit between the baseline and the ascent: a few pixels in from the box.
        if (c.row == 0) {
            EXPECT_NEAR(b.min.y, 160, 12);
        }
        if (c.row == 1) {
            EXPECT_NEAR(centreY, 360, 8);
        }
        if (c.row == 2) {
            EXPECT_NEAR(b.max.y, 560, 12);
        }
    }
}

TEST(Text, GlyphsAreBakedForTheSizeTheyDrawAtAndSitOnWholePixels) {
    for (Vec2 window : {Vec2(1280, 720), Vec2(1920, 1080), Vec2(854, 480)}) {
        SCOPED_TRACE(window.y);
        UiWorld w;
        Object& o = w.element("score", 100, 100, 400, 100);
        Text& text = o.add<Text>();
        text.text = "1234";
        text.fontSize = 30;
        w.step();
        const auto list = w.draw(window);
        ASSERT_EQ(list.quads().size(), 4u);
        for (const ScreenQuad& q : list.quads()) {
            ASSERT_TRUE(q.texture);
            EXPECT_TRUE(q.alphaMask);
            // One atlas texel per window pixel, on whole pixels.
            const float texelsWide = (q.uv[1].x - q.uv[0].x) * q.texture->width();
            const float texelsHigh = (q.uv[3].y - q.uv[0].y) * q.texture->height();
            EXPECT_NEAR(q.corners[1].x - q.corners[0].x, texelsWide, 1e-3f);
            EXPECT_NEAR(q.corners[3].y - q.corners[0].y, texelsHigh, 1e-3f);
            EXPECT_FLOAT_EQ(q.corners[0].x, std::round(q.corners[0].x));
            EXPECT_FLOAT_EQ(q.corners[0].y, std::round(q.corners[0].y));
        }
        // Digits of DejaVu Sans Bold are about 0.73 em tall.
        const Box b = bounds(list);
        EXPECT_NEAR(b.max.y - b.min.y, 30 * 0.73f * window.y / 720, 3);
    }
}

TEST(Text, TheOutlineDrawsUnderTheTextInItsOwnColourAndFadesWithItAsOnePicture) {
    UiWorld w;
    Object& o = w.element("store message", 100, 100, 400, 100);
    Text& text = o.add<Text>();
    text.text = "A";
    text.fontSize = 40;
    text.colour = {1, 1, 0, 1};
    text.outline = true;
    text.outlineColour = {0, 0, 0, 0.5f};
    text.outlineDistance = {2, 2};
    w.step();
    const auto list = w.draw();
    ASSERT_EQ(list.quads().size(), 5u);
    const ScreenQuad& body = list.quads()[4];
    EXPECT_EQ(body.colour, (Colour{1, 1, 0, 1}));
    std::vector<Vec2> offsets;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.quads()[i].colour, (Colour{0, 0, 0, 0.5f}));
        offsets.push_back(list.quads()[i].corners[0] - body.corners[0]);
    }
    std::sort(offsets.begin(), offsets.end(),
              [](Vec2 a, Vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    EXPECT_EQ(offsets, (std::vector<Vec2>{{-2, -2}, {-2, 2}, {2, -2}, {2, 2}}));

    // Faded, the five copies go as one picture of the label at the faded alpha, covering them all.
    const Box all = bounds(list);
    text.crossFadeAlpha(0.5f, 0);
    w.step();
    const auto faded = w.draw();
    ASSERT_EQ(faded.quads().size(), 1u);
    EXPECT_EQ(faded.quads()[0].colour, (Colour{1, 1, 1, 0.5f}));
    ASSERT_NE(faded.quads()[0].texture, nullptr);
    EXPECT_FALSE(faded.quads()[0].alphaMask);
    const Box picture = bounds(faded);
    EXPECT_LE(picture.min.x, all.min.x + 0.5f);
    EXPECT_LE(picture.min.y, all.min.y + 0.5f);
    EXPECT_GE(picture.max.x, all.max.x - 0.5f);
    EXPECT_GE(picture.max.y, all.max.y - 0.5f);
    // The picture is made once, not every frame of the fade.
    const Texture* made = faded.quads()[0].texture.get();
    text.crossFadeAlpha(0.3f, 0);
    w.step();
    EXPECT_EQ(w.draw().quads()[0].texture.get(), made);
}

TEST(Text, LinesBreakAtNewlinesAndUnknownCharactersStillDraw) {
    UiWorld w;
    Text& text = label(w, "credits", 0, 0, 1280, 720, "AB\nAB", 20, TextAnchor::UpperCenter);
    auto list = w.draw();
    ASSERT_EQ(list.quads().size(), 4u);
    EXPECT_NEAR(list.quads()[0].corners[0].x, list.quads()[2].corners[0].x, 1e-3f);
    const float lineStep = list.quads()[2].corners[0].y - list.quads()[0].corners[0].y;
    EXPECT_GT(lineStep, 20);
    EXPECT_LT(lineStep, 26);

    text.text = "\xE2\x98\x83 caf\xC3\xA9 \xFF";  // a snowman, Latin-1 and a broken byte
    EXPECT_EQ(w.draw().quads().size(), 6u);
}

TEST(Text, ATooWideTextShrinksToItsRectangleDownToTheLeastSize) {
    // The rectangle spans window pixels x 100..300.
    UiWorld w;
    Text& text = label(w, "coins", 100, 100, 200, 60, "12", 50, TextAnchor::MiddleLeft);
    const Box narrow = bounds(w.draw());

    // Without a least size a long number runs out of the rectangle.
    text.text = "2147483647";
    const Box overflowing = bounds(w.draw());
    EXPECT_GT(overflowing.max.x, 300);

    // With one it is drawn smaller and fits, and a text that fits keeps its size.
    text.minFontSize = 10;
    const Box fitted = bounds(w.draw());
    EXPECT_GE(fitted.min.x, 99);
    EXPECT_LE(fitted.max.x, 301);
    EXPECT_GT(fitted.max.x, 270);  // as large as fits, not smaller
    EXPECT_LT(fitted.max.y - fitted.min.y, narrow.max.y - narrow.min.y);
    text.text = "12";
    const Box kept = bounds(w.draw());
    EXPECT_NEAR(kept.max.x - kept.min.x, narrow.max.x - narrow.min.x, 0.5f);

    // Never below the least size, even if the text then still runs out.
    text.text = "2147483647";
    text.minFontSize = 45;
    EXPECT_GT(bounds(w.draw()).max.x, 300);
}

TEST(Text, BigLabelsKeepTheirSizeOnTallScreensAndResizingKeepsFewAtlases) {
    UiWorld w;
    label(w, "go", 100, 100, 1000, 400, "GO!", 110);
    // On a 2160-high screen the label wants 330-pixel glyphs, past the largest atlas: it is drawn
    // three times its 720-high size all the same.
    const Box small = bounds(w.draw({1280, 720}));
    const Box tall = bounds(w.draw({3840, 2160}));
    EXPECT_NEAR((tall.max.y - tall.min.y) / (small.max.y - small.min.y), 3.0f, 0.1f);
    EXPECT_NEAR((tall.max.x - tall.min.x) / (small.max.x - small.min.x), 3.0f, 0.1f);

    // Resizing the window through several heights, a frame at each: the atlases of heights left
    // behind are let go once they pass the budget, while the sizes a frame draws are kept.
    std::weak_ptr<Texture> first, last;
    for (float height : {480.0f, 720.0f, 1080.0f, 1440.0f}) {
        const auto list = w.draw({height * 16 / 9, height});
        ASSERT_FALSE(list.quads().empty());
        if (height == 480) first = list.quads()[0].texture;
        last = list.quads()[0].texture;
    }
    EXPECT_TRUE(first.expired()) << "the 480-high atlas is still kept";
    // Drawing the same frame again bakes nothing anew.
    const auto again = w.draw({1440.0f * 16 / 9, 1440.0f});
    EXPECT_EQ(again.quads()[0].texture, last.lock());
}

TEST(Text, ALabelIsLaidOutAgainOnlyWhenItsTextSizeRectangleOrScaleChanges) {
    struct Case {
        const char* change;
        std::function<void(Text&, RectTransform&)> apply;
        Vec2 window;
        bool laysOut;
    };
    const Vec2 usual{1280, 720};
    const Case cases[] = {
        {"nothing", [](Text&, RectTransform&) {}, usual, false},
        {"colour",
         [](Text& t, RectTransform&) {
             t.colour = {1, 0, 0, 0.5f};
         },
         usual, false},
        {"outline", [](Text& t, RectTransform&) { t.outline = true; }, usual, false},
        {"place", [](Text&, RectTransform& r) { r.anchoredPosition += Vec2(30, -12); }, usual, false},
        {"text", [](Text& t, RectTransform&) { t.text = "WAVE 3"; }, usual, true},
        {"size", [](Text& t, RectTransform&) { t.fontSize = 31; }, usual, true},
        {"least size", [](Text& t, RectTransform&) { t.minFontSize = 8; }, usual, true},
        {"spacing", [](Text& t, RectTransform&) { t.lineSpacing = 1.5f; }, usual, true},
        {"alignment", [](Text& t, RectTransform&) { t.alignment = TextAnchor::LowerRight; }, usual, true},
        {"rectangle", [](Text&, RectTransform& r) { r.sizeDelta.x += 40; }, usual, true},
        {"scale", [](Text&, RectTransform&) {}, Vec2(1920, 1080), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        UiWorld w;
        Text& text = label(w, "wave", 300, 200, 400, 120, "WAVE 2\nGO", 30, TextAnchor::MiddleCenter);
        w.draw();
        w.draw();
        const std::uint64_t before = text.layoutCache().layouts;
        EXPECT_EQ(before, 1u);
        c.apply(text, *text.object().get<RectTransform>());
        const auto drawn = w.draw(c.window);
        EXPECT_EQ(text.layoutCache().layouts - before, c.laysOut ? 1u : 0u);

        // What a label kept from before draws is what a new label with the same settings draws.
        Text& fresh = w.element("fresh", 0, 0, 10, 10).add<Text>();
        RectTransform& freshRect = *fresh.object().get<RectTransform>();
        const RectTransform& keptRect = *text.object().get<RectTransform>();
        freshRect.anchoredPosition = keptRect.anchoredPosition;
        freshRect.sizeDelta = keptRect.sizeDelta;
        fresh.text = text.text;
        fresh.fontSize = text.fontSize;
        fresh.minFontSize = text.minFontSize;
        fresh.lineSpacing = text.lineSpacing;
        fresh.alignment = text.alignment;
        fresh.colour = text.colour;
        fresh.outline = text.outline;
        const auto both = w.draw(c.window);
        ASSERT_EQ(both.quads().size(), drawn.quads().size() * 2);
        for (std::size_t i = 0; i < drawn.quads().size(); ++i) {
            const ScreenQuad &kept = both.quads()[i], &made = both.quads()[i + drawn.quads().size()];
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(kept.corners[k], made.corners[k]);
                EXPECT_EQ(kept.uv[k], made.uv[k]);
            }
            EXPECT_EQ(kept.colour, made.colour);
        }
    }
}

TEST(Text, AFontSizesMeasuresAreTheBoxesItsAtlasBakes) {
    // Text is laid out and measured from the measures alone and drawn from the atlas: each glyph
    // the atlas bakes must sit where the measures put it, at every size.
    UiWorld w;
    FontCache fonts(w.resources(), w.log());
    ASSERT_TRUE(fonts.loaded());
    for (int size : {FontCache::minPixelSize, 9, 14, 30, 84, 110, FontCache::maxPixelSize}) {
        SCOPED_TRACE(size);
        const GlyphMetrics* metrics = fonts.metrics(size);
        const GlyphAtlas* atlas = fonts.atlas(size);
        ASSERT_NE(metrics, nullptr);
        ASSERT_NE(atlas, nullptr);
        ASSERT_EQ(metrics->glyphs.size(), atlas->glyphs.size());
        for (const auto& [codepoint, baked] : atlas->glyphs) {
            SCOPED_TRACE(codepoint);
            const GlyphBox* box = metrics->glyph(codepoint);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->x0, baked.x0);
            EXPECT_EQ(box->y0, baked.y0);
            EXPECT_EQ(box->x1, baked.x1);
            EXPECT_EQ(box->y1, baked.y1);
            EXPECT_EQ(box->advance, baked.advance);
        }
        // Past the baked ranges both fall back to the question mark.
        EXPECT_EQ(metrics->glyph(0x4E2D), metrics->glyph('?'));
        EXPECT_EQ(atlas->glyph(0x4E2D), atlas->glyph('?'));
    }
}

TEST(Text, MeasuringALabelBakesNothingAndGivesTheBoxItDrawsAtFullOpacity) {
    struct Case {
        const char* name;
        const char* shown;
        float size, least;
        bool outline;
        float alpha;  // the label's colour alpha while it is measured
        Vec2 window;
    };
    const Case cases[] = {
        {"plain", "WAVE 3", 40, 0, false, 1, {1280, 720}},
        {"outlined", "MAXXX LIFE!", 84, 0, true, 1, {1280, 720}},
        {"outlined, fading in", "MAXXX LIFE!", 84, 0, true, 0.3f, {1280, 720}},
        {"outlined, unseen", "GO!", 110, 0, true, 0, {1920, 1080}},
        {"two lines", "TAP AGAIN\nTO JUMP", 38, 0, false, 1, {854, 480}},
        {"shrunk to fit", "2147483647", 90, 20, false, 1, {1280, 720}},
        {"past the largest atlas", "GO!", 110, 0, true, 1, {3840, 2160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiWorld w;
        Text& text = label(w, "label", 100, 100, 400, 160, c.shown, c.size, TextAnchor::MiddleCenter);
        text.minFontSize = c.least;
        text.outline = c.outline;
        text.outlineDistance = {3, 3};
        text.colour.a = c.alpha;
        w.screen.setWindowPixels(c.window);
        const auto fit = w.screen.textFit(text.object());
        ASSERT_TRUE(fit.has_value());
        EXPECT_EQ(text.layoutCache().uvSerial, 0u) << "measuring read places in an atlas";

        // Drawn at full opacity, its glyphs cover exactly the measured box.
        text.colour.a = 1;
        const Box drawn = bounds(w.draw(c.window));
        EXPECT_EQ(drawn.min, fit->textLeast);
        EXPECT_EQ(drawn.max, fit->textGreatest);
        // Measured again after drawing: the same box.
        const auto again = w.screen.textFit(text.object());
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(again->textLeast, fit->textLeast);
        EXPECT_EQ(again->textGreatest, fit->textGreatest);
    }
}
