/*
 * Loads the main scene at the window size given by the test parameter and measures objects as
 * boxes in window pixels. SetUp must run first, since it fills the game pointer and window size
 * that the tap and button helpers use. Controls are listed as they stand at the call, so show or
 * tap first, then measure.
 */
#include "support/window_shape_scene.hpp"

#include "platform/ui/button.hpp"
#include "platform/ui/toggle.hpp"
#include "run/game.hpp"
#include "support/main_scene_world.hpp"

namespace testing_support {

std::string shapeName(const testing::TestParamInfo<WindowShape>& info) { return info.param.name; }

void WindowShapeScene::SetUp() {
    g = loadMainScene(w);
    ASSERT_NE(g, nullptr);
    window = {GetParam().width, GetParam().height};
    canvas().setWindowPixels(window);
}

ScreenBox WindowShapeScene::box(const platform::Object& o) const {
    platform::Vec2 c[4];
    EXPECT_TRUE(canvas().screenCorners(o, c)) << o.name();
    // Starts from a real corner, so the box never stretches to the origin.
    ScreenBox b{c[0], c[0]};
    for (const platform::Vec2& p : c) b.lo = glm::min(b.lo, p), b.hi = glm::max(b.hi, p);
    return b;
}

std::vector<const platform::Object*> WindowShapeScene::controls() const {
    std::vector<const platform::Object*> out;
    for (const auto& o : w.objects()) {
        if (!o->activeInHierarchy() || o->name() == "taparea") continue;
        if (o->get<platform::Button>() || o->get<platform::Toggle>()) out.push_back(o.get());
    }
    return out;
}

void WindowShapeScene::firstTap() {
    canvas().injectPointerPress({window.x * 0.5f, window.y * 0.4f});
    w.step(2);
}

void WindowShapeScene::showPowerButtons() {
    for (platform::Object* o : {g->chakra2button, g->tap2}) o->setActive(true);
}

}  // namespace testing_support
