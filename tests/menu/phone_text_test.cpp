// Every text of the scene "main" a player must read is at least 11 CSS pixels tall on a phone
// held sideways (844x390) and on a 2340x1080 screen: its letters stand at least as tall as capitals
// drawn at 11 pixels, as laid out (a text that shrinks to fit its frame counts at the size it
// shrinks to). Texts filled in during play are given a long number first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/canvas.hpp"
#include "platform/ui/screen_canvas.hpp"
#include "platform/ui/text.hpp"
#include "support/main_scene_world.hpp"
#include "support/test_world.hpp"

namespace {

TEST(PhoneText, EveryTextIsAtLeastElevenPixelsOnAPhone) {
    testing_support::TestWorld w;
    ASSERT_NE(testing_support::loadMainScene(w), nullptr);
    auto* canvas = w.service<platform::ScreenCanvas>();
    ASSERT_NE(canvas, nullptr);
    std::vector<std::string> small;
    int measured = 0;
    platform::Object* probe = nullptr;
    const platform::Canvas* root = nullptr;
    for (const auto& o : w.objects()) {
        if (!root) root = o->get<platform::Canvas>();
        if (!probe && o->get<platform::Text>()) probe = o.get();
    }
    ASSERT_TRUE(probe && root);
    for (const platform::Vec2 window : {platform::Vec2(844, 390), platform::Vec2(2340, 1080)}) {
        canvas->setWindowPixels(window);
        // How tall capitals at 11 pixels stand, drawn the same way.
        auto& t = *probe->get<platform::Text>();
        const std::string keptText = t.text;
        const float keptSize = t.fontSize, keptLeast = t.minFontSize;
        t.text = "LIFE";  // flat capitals: no round letter stands over the line
        t.fontSize = 11.0f / root->scaleFactor(window);
        t.minFontSize = 0;
        const auto reference = canvas->textFit(*probe);
        t.text = keptText;
        t.fontSize = keptSize;
        t.minFontSize = keptLeast;
        ASSERT_TRUE(reference.has_value());
        // Glyphs land on whole pixels: a pixel either way is the same size.
        const float least = reference->textGreatest.y - reference->textLeast.y - 1.0f;
        for (const auto& o : w.objects()) {
            auto* text = o->get<platform::Text>();
            if (!text) continue;
            // Shown as a number during play (scores, coin counts): a long one.
            const bool empty = text->text.empty();
            if (empty) text->text = "12345";
            const auto fit = canvas->textFit(*o);
            if (empty) text->text.clear();
            if (!fit) continue;
            ++measured;
            const float tall = fit->textGreatest.y - fit->textLeast.y;
            if (tall < least)
                small.push_back(o->name() + " \"" + text->text + "\" " + std::to_string(tall) + " px at " +
                                std::to_string(int(window.x)));
        }
    }
    EXPECT_GT(measured, 40);
    EXPECT_TRUE(small.empty()) << [&] {
        std::string all;
        for (const auto& s : small) all += "\n  " + s;
        return all;
    }();
}

}  // namespace
