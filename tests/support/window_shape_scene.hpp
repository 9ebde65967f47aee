// The scene "main" in a window of a given shape, for tests of where things lie on screen: boxes
// in window pixels, the controls shown, the first tap of a run.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/ui/screen_canvas.hpp"
#include "support/test_world.hpp"

namespace hoofbeat {
class game;
}

namespace testing_support {

struct WindowShape {
    const char* name;
    float width, height;
};

// A rectangle in window pixels.
struct ScreenBox {
    platform::Vec2 lo, hi;
    bool overlaps(const ScreenBox& o) const {
        return lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y;
    }
};

// The shape's name, as the name of the test's case.
std::string shapeName(const testing::TestParamInfo<WindowShape>& info);

// Loads "main" with its screen canvas at the shape's size in pixels.
class WindowShapeScene : public testing::TestWithParam<WindowShape> {
protected:
    void SetUp() override;

    platform::ScreenCanvas& canvas() const { return *w.service<platform::ScreenCanvas>(); }
    // The object's rectangle on screen (the box around its four corners).
    ScreenBox box(const platform::Object& o) const;
    // Every active button and toggle but the whole-screen tap area.
    std::vector<const platform::Object*> controls() const;
    // The first tap of the run, in the upper middle of the window, and two frames after it.
    void firstTap();
    // The power button and the tap hint beside it shown, as once a power is stored.
    void showPowerButtons();

    TestWorld w;
    hoofbeat::game* g = nullptr;
    platform::Vec2 window;
};

}  // namespace testing_support
