// A headless world with the screen canvas and input, and a quick way to lay out elements.
#pragma once

#include <string>
#include <vector>

#include "platform/input/input.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/raw_image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/screen_canvas.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/toggle.hpp"
#include "support/test_world.hpp"

namespace ui_testing {

struct UiWorld : testing_support::TestWorld {
    UiWorld()
        : input(platform::Input::install(*this)),
          screen(platform::ScreenCanvas::install(*this)),
          root(createObject("Canvas")) {
        root.add<platform::Canvas>();
    }

    // An element with its bottom-left corner at (x, y) canvas units (y up) and the given size.
    platform::Object& element(const std::string& name, float x, float y, float w, float h,
                              platform::Object* parent = nullptr) {
        platform::Object& o = createObject(name, parent ? parent : &root);
        auto& rt = o.add<platform::RectTransform>();
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.pivot = {0, 0};
        rt.anchoredPosition = {x, y};
        rt.sizeDelta = {w, h};
        return o;
    }
    // A button with an image, recording its name in `clicks` when clicked.
    platform::Object& button(const std::string& name, float x, float y, float w, float h,
                             platform::Object* parent = nullptr) {
        platform::Object& o = element(name, x, y, w, h, parent);
        o.add<platform::Image>();
        o.add<platform::Button>().onClick = [this, name] { clicks.push_back(name); };
        return o;
    }
    // A press at canvas units (y up) on the 1280x720 headless window.
    void pressAt(float x, float y) { input.injectPointerPress({x, 720.0f - y}); }

    platform::ScreenDrawList draw(platform::Vec2 window = {1280, 720}) {
        platform::ScreenDrawList list;
        screen.buildScreen(list, window);
        return list;
    }

    platform::Input& input;
    platform::ScreenCanvas& screen;
    platform::Object& root;
    std::vector<std::string> clicks;
};

}  // namespace ui_testing
