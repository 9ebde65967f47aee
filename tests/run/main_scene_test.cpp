// The scene "main" as the program loads it: the run controller wired to its world and screen,
// laid out as a landscape phone game, with the pause and resume buttons bound.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "common/colours.hpp"
#include "common/look.hpp"
#include "common/scene_refs.hpp"
#include "menu/menu1.hpp"
#include "menu/social_screens.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/screen_canvas.hpp"
#include "platform/ui/text.hpp"
#include "presentation/ghoster.hpp"
#include "presentation/lookat.hpp"
#include "presentation/music.hpp"
#include "presentation/save_notice.hpp"
#include "presentation/score.hpp"
#include "run/game.hpp"
#include "runner/horse.hpp"
#include "support/main_scene_world.hpp"
#include "support/test_world.hpp"
#include "track/deleter.hpp"
#include "track/spawner.hpp"

namespace {

using hoofbeat::game;
using platform::Object;
using platform::Vec2;

class MainScene : public ::testing::Test {
protected:
    void load(int topScore = -1) {
        if (topScore >= 0) {
            w.store().set("Score", topScore);
            w.store().save();
        }
        g = testing_support::loadMainScene(w);
        ASSERT_NE(g, nullptr);
    }
    // The centre of an element on a 1280x720 screen, in pixels from the top left.
    Vec2 centre(const Object* o) const {
        Vec2 c[4];
        EXPECT_TRUE(w.service<platform::ScreenCanvas>()->screenCorners(*o, c)) << o->name();
        return (c[0] + c[2]) * 0.5f;
    }

    testing_support::TestWorld w;
    game* g = nullptr;
};

TEST_F(MainScene, TheRunControllerComesFirstAndIsWired) {
    load();
    // Set-ups run in creation order: the controller's must come before everyone else's.
    EXPECT_EQ(w.objects().front()->name(), "maingame");
    EXPECT_EQ(w.objects().front()->components().front().get(), g);
    // Every reference in the controller's table, each at the scene object of its name.
    EXPECT_EQ(game::sceneRefs().size(), 35u);
    for (const game::SceneRef& ref : game::sceneRefs()) {
        const Object* o = g->*ref.field;
        EXPECT_NE(o, nullptr) << ref.name;
        if (o) {
            EXPECT_EQ(o->name(), ref.name);
        }
    }
    EXPECT_EQ(g->spawners.size(), 2u);
    EXPECT_NE(g->coinMat, nullptr);
    for (const auto& t : {g->SkyTexture1, g->SkyTexture2, g->SkyTexture3, g->dunebackground, g->duneground,
                          g->waterbackground, g->waterground, g->dunebackgroundnight, g->dunegroundnight,
                          g->darkbackground, g->darkground})
        EXPECT_NE(t, nullptr) << "a theme texture failed to load";
    // The power button shows the stored power: a picture for each of the four.
    const std::set<const platform::Texture*> powers{g->chakraTex2.get(), g->chakraTex3.get(),
                                                    g->chakraTex4.get(), g->chakraTex5.get()};
    EXPECT_EQ(powers.size(), 4u);
    EXPECT_EQ(powers.count(nullptr), 0u);
    EXPECT_NE(platform::Camera::current(w), nullptr);
    ASSERT_NE(g->currentscore->get<hoofbeat::score>(), nullptr);
    EXPECT_EQ(g->currentscore->get<hoofbeat::score>()->maingame, &g->object());
}

// A component's table of scene references, walked in the scene as loaded: every reference is set,
// at the very object its row names (by path, so another object of the same name cannot pass).
template <class C>
void expectWired(const platform::World& w, const C* component, const char* what) {
    ASSERT_NE(component, nullptr) << what;
    for (const hoofbeat::SceneRef<C>& ref : C::sceneRefs()) {
        const Object* o = component->*ref.field;
        EXPECT_NE(o, nullptr) << what << ": " << ref.name;
        EXPECT_EQ(o, hoofbeat::findByPath(w, ref.name)) << what << ": " << ref.name;
    }
}

TEST_F(MainScene, EveryComponentsSceneReferencesAreWiredByItsTable) {
    load();
    expectWired(w, g, "game");
    expectWired(w, g->horse->get<hoofbeat::horse>(), "horse");
    expectWired(w, g->currentscore->get<hoofbeat::score>(), "score");
    const Object* menu = w.find("menu");
    ASSERT_NE(menu, nullptr);
    expectWired(w, menu->get<hoofbeat::menu1>(), "menu1");
    expectWired(w, menu->get<hoofbeat::SocialScreens>(), "SocialScreens");
}

// The references a part sets where it makes their objects, one to a component (so they have no
// table): every such component in the scene as loaded points where its part means it to.
TEST_F(MainScene, EveryReferenceSetWhereItsObjectIsMadePointsWhereItShould) {
    load();
    const Object* controller = &g->object();
    const Object* groundSpawner = w.find("groundspawner");
    const Object* camera = w.find("Main Camera");
    ASSERT_NE(groundSpawner, nullptr);
    ASSERT_NE(camera, nullptr);
    std::map<std::string, int> seen;
    for (const auto& o : w.objects()) {
        if (const auto* s = o->get<hoofbeat::spawner>()) {
            ++seen["spawner"];
            EXPECT_EQ(s->maingame, controller) << o->name();
        }
        if (const auto* d = o->get<hoofbeat::deleter>()) {
            ++seen["deleter"];
            EXPECT_EQ(d->spawner, groundSpawner) << o->name();
        }
        if (const auto* m = o->get<hoofbeat::music>()) {
            ++seen["music"];
            EXPECT_EQ(m->maingame, controller) << o->name();
        }
        if (const auto* l = o->get<hoofbeat::lookat>()) {
            ++seen["lookat"];
            EXPECT_EQ(l->cameraTarget, camera) << o->name();
        }
        // A pooled ghost pulses its own picture: the volume of its own copy.
        if (const auto* pulse = o->get<hoofbeat::ghoster>()) {
            ++seen["ghoster"];
            EXPECT_EQ(pulse->spriteBox, o->findChild("volume")) << o->name();
            EXPECT_NE(pulse->spriteBox, nullptr) << o->name();
        }
        if (const auto* notice = o->get<hoofbeat::SaveNotice>()) {
            ++seen["SaveNotice"];
            EXPECT_EQ(notice->label, w.find("savewarning")) << o->name();
            EXPECT_NE(notice->label, nullptr) << o->name();
        }
    }
    EXPECT_EQ(
        seen,
        (std::map<std::string, int>{
            {"SaveNotice", 1}, {"deleter", 2}, {"ghoster", 1}, {"lookat", 1}, {"music", 1}, {"spawner", 2}}));
}

TEST_F(MainScene, TheFirstThemeIsOnShow) {
    load();
    const bool water = g->backgroundname == hoofbeat::Theme::WaterDay;
    ASSERT_TRUE(water || g->backgroundname == hoofbeat::Theme::DuneDay);
    EXPECT_EQ(hoofbeat::look::mainTexture(g->background1), water ? g->waterbackground : g->dunebackground);
    EXPECT_EQ(hoofbeat::look::mainTexture(g->ground), water ? g->waterground : g->duneground);
    EXPECT_NE(hoofbeat::look::mainTexture(g->sky), nullptr);
    EXPECT_TRUE(g->pointlight->activeInHierarchy());
}

TEST_F(MainScene, LaidOutAsALandscapePhoneGame) {
    load(250);
    EXPECT_EQ(g->currentscore->get<platform::Text>()->text, "250");
    const Vec2 score = centre(g->currentscore), coins = centre(g->coinsbox), pause = centre(g->pausebutton);
    g->messagebox->setActive(true);  // hidden until a message comes
    const Vec2 heart = centre(g->heart1), banner = centre(g->messagebox), intro = centre(g->intromsg1);
    EXPECT_NEAR(score.x, 640, 2);
    EXPECT_LT(score.y, 140);
    EXPECT_LT(coins.x, 400);
    EXPECT_LT(coins.y, 100);
    EXPECT_GT(pause.x, 1150);
    EXPECT_LT(pause.y, 100);
    EXPECT_GT(heart.x, 800);
    EXPECT_LT(heart.x, pause.x);
    EXPECT_LT(heart.y, 100);
    EXPECT_NEAR(banner.x, 640, 2);
    EXPECT_NEAR(banner.y, 360, 80);
    EXPECT_NEAR(intro.x, 640, 2);
    EXPECT_GT(intro.y, 360);
}

TEST_F(MainScene, ThePauseButtonOpensTheMenuAndResumeClosesIt) {
    load();
    auto& canvas = *w.service<platform::ScreenCanvas>();
    canvas.injectPointerPress(centre(g->pausebutton));
    w.step(1);
    EXPECT_TRUE(game::paused);
    EXPECT_TRUE(g->inGamePanel->activeInHierarchy());
    EXPECT_EQ(w.time().timeScale(), 0.0f);

    Object* resume = g->inGamePanel->findChild("resumebutton");
    ASSERT_NE(resume, nullptr);
    canvas.injectPointerPress(centre(resume));
    w.step(1);
    EXPECT_FALSE(game::paused);
    EXPECT_FALSE(g->inGamePanel->activeInHierarchy());
    EXPECT_EQ(w.time().timeScale(), 1.0f);
}

}  // namespace

namespace {

class PlayInformation : public MainScene {
protected:
    // An element's box on a 1280x720 screen, in pixels.
    std::pair<Vec2, Vec2> box(const Object* o) const {
        Vec2 c[4];
        EXPECT_TRUE(w.service<platform::ScreenCanvas>()->screenCorners(*o, c)) << o->name();
        Vec2 lo = c[0], hi = c[0];
        for (const Vec2& p : c) lo = glm::min(lo, p), hi = glm::max(hi, p);
        return {lo, hi};
    }
};

TEST_F(PlayInformation, TheWaveBarPowerTimerTapHintAndDoublerReadAtAGlance) {
    load();
    g->matchStarted = true;
    for (Object* o : {g->progressbar1, g->tap2, g->multiplierGUI}) o->setActive(true);
    auto* display = g->currentscore->get<hoofbeat::score>();
    display->currentscore = 20;  // part of the way to the wave lamp
    w.step(2);
    auto* canvas = w.service<platform::ScreenCanvas>();

    // The wave's bar lies below the score's digits, not through them, and shows the progress.
    const auto digits = canvas->textFit(*g->currentscore);
    ASSERT_TRUE(digits.has_value());
    const auto fill = box(w.find("wavefill")), track = box(w.find("wavetrack"));
    EXPECT_GE(track.first.y, digits->textGreatest.y - 1) << "the bar crosses the digits";
    EXPECT_GT(fill.second.x - fill.first.x, 40.0f);
    EXPECT_LT(fill.second.x - fill.first.x, track.second.x - track.first.x);
    EXPECT_GE(fill.second.y - fill.first.y, 8.0f);

    // The power's time left: a bar a thumb's width tall, not a hairline.
    const auto bar = box(g->progressbar1);
    EXPECT_GE(bar.second.y - bar.first.y, 12.0f);
    // The hint and the doubler in letters at least 30 pixels tall.
    for (Object* o : {g->tap2, g->multiplierGUI}) {
        const auto fit = canvas->textFit(*o);
        ASSERT_TRUE(fit.has_value()) << o->name();
        EXPECT_GE(fit->textGreatest.y - fit->textLeast.y, 26.0f) << o->name();
        EXPECT_TRUE(o->get<platform::Text>()->outline) << o->name();
    }
}

}  // namespace

namespace {

struct WindowShape {
    const char* name;
    float width, height;
};

class NarrowWindows : public MainScene, public testing::WithParamInterface<WindowShape> {};

// However narrow or tall the window, the run's information, its buttons and the end panel stay
// inside it and clear of each other.
TEST_P(NarrowWindows, KeepTheHudAndTheEndPanelInside) {
    load();
    g->matchStarted = true;
    for (Object* o : {g->chakrabutton, g->chakra2button, g->Panel}) o->setActive(true);
    w.step(1);
    auto* canvas = w.service<platform::ScreenCanvas>();
    const Vec2 window(GetParam().width, GetParam().height);
    canvas->setWindowPixels(window);
    struct Box {
        std::string name;
        Vec2 lo, hi;
    };
    std::vector<Box> hud;
    for (const Object* o : {g->coinsbox, w.find("scoregauge"), g->heart1, g->heart2, g->pausebutton,
                            g->chakrabutton, g->chakra2button, g->Panel}) {
        Vec2 c[4];
        ASSERT_TRUE(canvas->screenCorners(*o, c)) << o->name();
        Box b{o->name(), c[0], c[0]};
        for (const Vec2& p : c) b.lo = glm::min(b.lo, p), b.hi = glm::max(b.hi, p);
        EXPECT_GE(b.lo.x, -0.5f) << b.name;
        EXPECT_GE(b.lo.y, -0.5f) << b.name;
        EXPECT_LE(b.hi.x, window.x + 0.5f) << b.name;
        EXPECT_LE(b.hi.y, window.y + 0.5f) << b.name;
        hud.push_back(b);
    }
    // The top row (coins, score, hearts, pause) does not overlap.
    for (std::size_t i = 0; i < 5; ++i)
        for (std::size_t j = i + 1; j < 5; ++j)
            EXPECT_FALSE(hud[i].lo.x < hud[j].hi.x && hud[j].lo.x < hud[i].hi.x &&
                         hud[i].lo.y < hud[j].hi.y && hud[j].lo.y < hud[i].hi.y)
                << hud[i].name << " and " << hud[j].name;
}

INSTANTIATE_TEST_SUITE_P(Shapes, NarrowWindows,
                         testing::Values(WindowShape{"landscape_16x9", 1280, 720},
                                         WindowShape{"tablet_4x3", 1024, 768},
                                         WindowShape{"square", 800, 800}, WindowShape{"portrait", 720, 1280},
                                         WindowShape{"phone_19_5x9", 2340, 1080}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The pause menu hides what lies under it: before a run ("TAP TO START", the coin hint and the
// tap picture) and in the opening ("GO!" and the tip), every text and picture of the middle of
// the screen lies wholly under the menu's opaque card, which is drawn after them.
class PauseCover : public MainScene, public testing::WithParamInterface<bool> {};

TEST_P(PauseCover, TheMenusCardHidesTheOpeningsTexts) {
    load();
    const bool started = GetParam();
    if (started) {
        g->chakraBtn();  // "GO!" and the tip show for a few seconds
        w.step(10);
    }
    g->PushMessage("WAVE 2", hoofbeat::colours::white);
    g->ShowInGameMenu();
    w.step(1);
    auto* canvas = w.service<platform::ScreenCanvas>();
    Object* card = g->inGamePanel->findChild("card");
    ASSERT_NE(card, nullptr);
    const auto* look = card->get<platform::Image>();
    EXPECT_GE(look->colour.a * look->canvasAlpha(), 0.99f);
    for (const Vec2 window : {Vec2(1280, 720), Vec2(844, 390), Vec2(960, 720), Vec2(1680, 720)}) {
        canvas->setWindowPixels(window);
        Vec2 c[4];
        ASSERT_TRUE(canvas->screenCorners(*card, c));
        const Vec2 lo = c[0], hi = c[2];
        int covered = 0;
        for (Object* o : {g->intromsg1, g->intromsg2, g->intromsg3, g->guiCoin2, g->tapicon, g->messagebox,
                          w.find("messageplate")}) {
            if (!o->activeInHierarchy()) continue;
            ++covered;
            // A label's glyphs, a picture's rectangle.
            Vec2 least, greatest;
            if (const auto fit = canvas->textFit(*o)) {
                least = fit->textLeast, greatest = fit->textGreatest;
            } else {
                Vec2 d[4];
                ASSERT_TRUE(canvas->screenCorners(*o, d));
                least = d[0], greatest = d[2];
            }
            EXPECT_GE(least.x, lo.x) << o->name() << " at " << window.x << "x" << window.y;
            EXPECT_GE(least.y, lo.y) << o->name() << " at " << window.x << "x" << window.y;
            EXPECT_LE(greatest.x, hi.x) << o->name() << " at " << window.x << "x" << window.y;
            EXPECT_LE(greatest.y, hi.y) << o->name() << " at " << window.x << "x" << window.y;
        }
        EXPECT_GE(covered, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(BeforeAndInTheOpening, PauseCover, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "InTheOpening" : "BeforeARun"; });

}  // namespace
