// The menu in the scene "main": wired, laid out clear of the run's own controls, the restart
// buttons on the end and pause panels, and the game services' screens.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "menu/menu1.hpp"
#include "menu/social_screens.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/screen_canvas.hpp"
#include "platform/ui/text.hpp"
#include "presentation/score.hpp"
#include "run/game.hpp"
#include "runner/gpgs_ids.hpp"
#include "runner/horse.hpp"
#include "support/main_scene_world.hpp"
#include "support/test_world.hpp"
#include "track/spawner.hpp"

namespace {

using hoofbeat::game;
using hoofbeat::menu1;
using platform::Object;
using platform::Vec2;

struct Box {
    Vec2 min, max;
    bool overlaps(const Box& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
};

platform::GameServicesConfig signedIn() {
    platform::GameServicesConfig c;
    c.startSignedIn = true;
    return c;
}

class MenuScene : public ::testing::Test {
protected:
    void load(platform::GameServicesConfig services = {}) {
        g = testing_support::loadMainScene(w, services);
        m = w.find("menu")->get<menu1>();
        ASSERT_NE(g, nullptr);
        ASSERT_NE(m, nullptr);
    }
    platform::ScreenCanvas& canvas() const { return *w.service<platform::ScreenCanvas>(); }
    Box box(const Object& o) const {
        Vec2 c[4];
        EXPECT_TRUE(canvas().screenCorners(o, c)) << o.name();
        return {c[0], c[2]};
    }
    Object& child(Object* parent, const char* name) const {
        Object* o = parent ? parent->findChild(name) : nullptr;
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    void click(Object& o) {
        canvas().click(o);
        w.step(1);
    }

    testing_support::TestWorld w;
    game* g = nullptr;
    menu1* m = nullptr;
};

TEST_F(MenuScene, TheMenuIsWired) {
    load();
    for (const Object* o :
         {m->camera,          m->maingame,    m->scoreIn,        m->scoreOut,          m->doublecoinsButton,
          m->bonusCoinsScore, m->creditPanel, m->toggleMusicObj, m->toggleSFXObj,      m->lifeCheckSprite,
          m->lifeParticle,    m->lifeObject,  m->lifeObjectRef,  m->chakraCheckSprite, m->chakraParticle,
          m->tapCheckSprite,  m->tapParticle, m->coinsParticle,  m->storeMessage,      m->powerupStar,
          m->loginToggle,     m->intromenu})
        EXPECT_NE(o, nullptr);
    EXPECT_NE(m->coinSplah, nullptr);
    EXPECT_FALSE(m->gameIdAndroid.empty());
    EXPECT_EQ(m->scoreIn, g->currentscore);
    EXPECT_EQ(m->scoreOut, g->score);
    EXPECT_TRUE(m->doublecoinsButton->isDescendantOf(*g->Panel));
    EXPECT_TRUE(w.service<platform::AdService>()->isInitialized());
}

// Every control of the intro menu sits clear of the coins, the score, the hearts, the pause
// button and the tap button, and of each other.
TEST_F(MenuScene, TheIntroControlsCoverNoneOfTheRunsOwn) {
    load();
    // Shown later in a run: they must stay clear too.
    for (Object* later : {g->chakrabutton, g->chakra2button, g->heart3}) later->setActive(true);
    std::vector<Box> run;
    for (const Object* o : {g->coinsbox, w.find("coinicon"), w.find("scoregauge"), g->heart1, g->heart2,
                            g->heart3, g->pausebutton, g->chakrabutton, g->chakra2button})
        run.push_back(box(*o));
    std::vector<std::pair<std::string, Box>> controls;
    for (Object* c : m->intromenu->children())
        if (c->activeSelf()) controls.push_back({c->name(), box(*c)});
    ASSERT_GE(controls.size(), 12u);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Box& b = controls[i].second;
        EXPECT_GE(b.min.x, 0.0f) << controls[i].first;
        EXPECT_LE(b.max.x, 1280.0f) << controls[i].first;
        EXPECT_GE(b.min.y, 0.0f) << controls[i].first;
        EXPECT_LE(b.max.y, 720.0f) << controls[i].first;
        for (const Box& r : run) EXPECT_FALSE(b.overlaps(r)) << controls[i].first;
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            if (controls[i].first == "storeMessage" || controls[j].first == "storeMessage") continue;
            EXPECT_FALSE(b.overlaps(controls[j].second)) << controls[i].first << " " << controls[j].first;
        }
    }
}

TEST_F(MenuScene, AStoreButtonTakesThePressInsteadOfStartingTheRun) {
    w.store().set("Coins", 300);
    w.store().save();
    load();
    Vec2 c = (box(*w.find("lifebutton")).min + box(*w.find("lifebutton")).max) * 0.5f;
    canvas().injectPointerPress(c);
    w.step(1);
    EXPECT_FALSE(g->matchStarted);
    EXPECT_EQ(g->lives, 3);
    EXPECT_EQ(game::allcoins, 0);
}

TEST_F(MenuScene, TheIntroMenuLeavesAtTheFirstTap) {
    load();
    EXPECT_TRUE(m->intromenu->activeInHierarchy());
    // The arrow towards the wave lamp shows only in play (it would peek out behind the menu).
    const auto* arrow = g->arrowicon->get<platform::MeshRenderer>();
    EXPECT_FALSE(arrow->enabled());
    canvas().injectPointerPress({640, 300});
    w.step(2);
    EXPECT_TRUE(g->matchStarted);
    EXPECT_FALSE(m->intromenu->activeInHierarchy());
    EXPECT_TRUE(arrow->enabled());
}

// Players press where they see a control: anywhere on a settings row, its tick box included.
TEST_F(MenuScene, APressAnywhereOnASettingsRowFlipsItsSetting) {
    load();
    const auto centre = [this](const Object& o) {
        const Box b = box(o);
        return (b.min + b.max) * 0.5f;
    };
    for (auto [row, key] :
         {std::pair{"musictoggle", "Music"}, {"sfxtoggle", "SFX"}, {"logintoggle", "Social"}}) {
        Object* r = w.find(row);
        ASSERT_NE(r, nullptr) << row;
        for (const char* part : {"box", "label"}) {
            const int before = w.store().get(key);
            canvas().injectPointerPress(centre(child(r, part)));
            w.step(1);
            EXPECT_EQ(w.store().get(key), 1 - before) << row << " pressed on its " << part;
        }
    }
}

// However the run starts, a press anywhere no other control takes jumps: on the tap button, on
// empty sky or ground, over the score, a heart or the coin count. The pause and power buttons keep
// theirs.
TEST_F(MenuScene, OnceTheRunIsOnAPressAnywhereFreeJumpsHoweverItStarted) {
    auto& input = platform::Input::install(w);
    for (bool byKeyboard : {false, true}) {
        SCOPED_TRACE(byKeyboard ? "started from the keyboard" : "started with a press");
        load();
        if (byKeyboard)
            input.pressKey("joystick button 0");
        else
            canvas().injectPointerPress({640, 300});
        w.step(2);
        ASSERT_TRUE(g->matchStarted);
        auto* runner = g->horse->get<hoofbeat::horse>();
        const auto centre = [this](const Object* o) {
            const Box b = box(*o);
            return (b.min + b.max) * 0.5f;
        };
        for (Vec2 spot : {centre(g->chakrabutton), Vec2{640, 300}, Vec2{40, 680}, Vec2{1200, 400},
                          centre(g->currentscore), centre(g->heart1), centre(g->coinsbox)}) {
            w.run(1.5);  // back on the ground
            ASSERT_EQ(runner->state, hoofbeat::RunnerState::Running);
            const int jumps = runner->jumps;
            canvas().injectPointerPress(spot);
            w.step(1);
            EXPECT_EQ(runner->jumps, jumps + 1) << "a press at " << spot.x << ", " << spot.y;
        }

        // The power button fires the power and does not jump.
        w.run(1.5);
        g->currentChakra = hoofbeat::Power::Ghost;
        g->chakra2button->setActive(true);
        const int jumps = runner->jumps;
        canvas().injectPointerPress(centre(g->chakra2button));
        w.step(1);
        EXPECT_TRUE(runner->ghostmode);
        EXPECT_EQ(runner->jumps, jumps);

        // The pause button pauses.
        canvas().injectPointerPress(centre(g->pausebutton));
        w.step(1);
        EXPECT_TRUE(game::paused);
        EXPECT_EQ(runner->jumps, jumps);
        g->HideInGameMenu();
    }
}

// Losing the window's focus mid-run pauses it with the in-game menu; before the first tap and
// after the end it changes nothing.
TEST_F(MenuScene, ARunInProgressPausesWhenTheWindowLosesFocus) {
    auto& input = platform::Input::install(w);
    load();
    const auto away = [&] {
        input.injectFocus(false);
        w.step(1);
        input.injectFocus(true);
        w.step(1);
    };
    away();
    EXPECT_FALSE(g->paused) << "before the first tap";
    canvas().injectPointerPress({640, 300});
    w.step(2);
    ASSERT_TRUE(g->matchStarted);
    away();
    EXPECT_TRUE(g->paused);
    EXPECT_TRUE(g->inGamePanel->activeInHierarchy());
    g->HideInGameMenu();
    g->ended = true;
    away();
    EXPECT_FALSE(g->paused) << "after the end";
}

TEST_F(MenuScene, ThePauseMenusRestartReloadsWithGameTimeRunning) {
    load();
    g->matchStarted = true;
    g->ShowInGameMenu();
    w.step(1);
    const auto loads = w.scenesLoaded();
    click(child(g->inGamePanel, "restartbutton"));
    w.step(1);
    EXPECT_EQ(w.scenesLoaded(), loads + 1);
    EXPECT_EQ(w.time().timeScale(), 1.0f);
    EXPECT_FALSE(game::paused);
}

TEST_F(MenuScene, TheRunsButtonsHideOverTheEndPanel) {
    load();
    canvas().injectPointerPress({640, 300});
    w.step(2);
    ASSERT_TRUE(g->matchStarted);
    const auto shown = [](const Object* o) { return o->get<platform::Image>()->enabled(); };
    EXPECT_TRUE(shown(g->pausebutton));
    EXPECT_TRUE(shown(g->chakrabutton));
    game::ended = true;
    g->Panel->setActive(true);
    w.step(1);
    for (const Object* o : {g->pausebutton, g->chakrabutton, g->chakrabuttonClone})
        EXPECT_FALSE(shown(o)) << o->name();
}

// Over the panel the pictures stay hidden frame after frame, whatever turns one back on or comes
// under a tip meanwhile, and show again once the panel goes.
TEST_F(MenuScene, TheRunsPicturesStayHiddenOverTheEndPanelWhateverTurnsThemOn) {
    load();
    canvas().injectPointerPress({640, 300});
    w.step(2);
    ASSERT_TRUE(g->matchStarted);
    game::ended = true;
    g->Panel->setActive(true);
    w.step(3);
    auto* pause = g->pausebutton->get<platform::Image>();
    ASSERT_FALSE(pause->enabled());
    Object& loose = w.createObject("loosePart");
    auto& looseImage = loose.add<platform::Image>();
    w.step(3);
    // One at a time, each after frames in which nothing changed.
    pause->setEnabled(true);
    w.step(1);
    EXPECT_FALSE(pause->enabled());
    w.step(3);
    auto& added = g->intromsg3->add<platform::Image>();
    w.step(1);
    EXPECT_FALSE(added.enabled());
    w.step(3);
    loose.setParent(g->guiCoin2, false);
    w.step(1);
    EXPECT_FALSE(looseImage.enabled());
    g->Panel->setActive(false);
    w.step(1);
    for (const platform::Image* shown : {pause, &added, &looseImage}) EXPECT_TRUE(shown->enabled());
}

// A run over in its first seconds: the opening's tips and the arrow towards the wave lamp would
// run through the panel.
TEST_F(MenuScene, TheOpeningsTipsAndTheLampArrowHideOverTheEndPanel) {
    load();
    canvas().injectPointerPress({640, 300});
    w.step(2);
    ASSERT_TRUE(g->matchStarted);
    const auto shown = [](const Object* o) {
        const auto* t = o->get<platform::Text>();
        return o->activeInHierarchy() && t && t->enabled();
    };
    const auto* arrow = w.find("arrowicon")->get<platform::MeshRenderer>();
    ASSERT_TRUE(shown(g->intromsg2));
    ASSERT_TRUE(shown(g->intromsg3));
    EXPECT_TRUE(arrow->enabled());
    game::ended = true;
    g->Panel->setActive(true);
    w.step(1);
    for (const Object* o : {g->intromsg1, g->intromsg2, g->intromsg3}) EXPECT_FALSE(shown(o)) << o->name();
    EXPECT_FALSE(arrow->enabled());
}

TEST_F(MenuScene, TheEndPanelsRestartReloads) {
    load();
    game::ended = true;
    g->Panel->setActive(true);
    w.time().setTimeScale(0);
    const auto loads = w.scenesLoaded();
    w.random().script({2});
    click(child(g->Panel, "restartbutton"));
    w.step(1);
    EXPECT_EQ(w.scenesLoaded(), loads + 1);
    EXPECT_FALSE(game::ended);
}

TEST_F(MenuScene, TheCoinBonusShowsTheNewTotalWhereItsButtonWas) {
    load();
    game::ended = true;
    g->Panel->setActive(true);
    g->currentscore->get<hoofbeat::score>()->currentscore = 12;
    game::allcoins = 30;
    click(*m->doublecoinsButton);
    w.run(3.2);
    EXPECT_FALSE(m->doublecoinsButton->activeSelf());
    EXPECT_TRUE(m->bonusCoinsScore->activeInHierarchy());
    EXPECT_EQ(m->bonusCoinsScore->get<platform::Text>()->text, "42");
    EXPECT_EQ(g->score->get<platform::Text>()->text, "24");
}

// Wherever coins are banked (a purchase, the end of a run, the video bonus) the coin box shows
// the new balance, the one saved and the one the end panel's bonus line shows; it kept the
// balance of the run's start through the end panel and the bonus.
TEST_F(MenuScene, TheCoinBoxShowsTheBalanceWheneverCoinsAreBanked) {
    w.store().set("Coins", 350);
    w.store().save();
    load();
    const auto coinBox = [this] { return g->coinsbox->get<platform::Text>()->text; };
    EXPECT_EQ(coinBox(), "350");

    click(*w.find("lifebutton"));  // a purchase
    EXPECT_EQ(coinBox(), "50");
    EXPECT_EQ(w.store().get("Coins"), 50);

    w.service<platform::Input>()->pressKey("joystick button 0");
    w.step(2);
    ASSERT_TRUE(g->matchStarted);
    g->currentscore->get<hoofbeat::score>()->currentscore = 40;
    g->lives = 1;
    auto* runner = g->horse->get<hoofbeat::horse>();
    runner->spawner0->get<hoofbeat::spawner>()->GetFromPool("barrel");
    Object* barrel = nullptr;
    for (Object* o : hoofbeat::spawner::usedList())
        if (o->tag() == "barrel") barrel = o;
    ASSERT_NE(barrel, nullptr);
    runner->onTriggerEnter(*barrel->findChild("volume")->get<platform::Collider>());  // the end of a run
    ASSERT_TRUE(game::ended);
    EXPECT_EQ(coinBox(), "90");
    EXPECT_EQ(w.store().get("Coins"), 90);

    m->doCoinMagic();  // the video bonus, paid
    EXPECT_EQ(coinBox(), "130");
    EXPECT_EQ(w.store().get("Coins"), 130);
    EXPECT_EQ(m->bonusCoinsScore->get<platform::Text>()->text, "130");
}

TEST_F(MenuScene, CreditsOpenOverEverythingAndClose) {
    load();
    click(*w.find("creditsbutton"));
    EXPECT_TRUE(m->creditPanel->activeInHierarchy());
    // A press on the covered game reaches nothing underneath.
    canvas().injectPointerPress({640, 300});
    w.step(1);
    EXPECT_FALSE(g->matchStarted);
    click(child(m->creditPanel, "closebutton"));
    EXPECT_FALSE(m->creditPanel->activeInHierarchy());
}

// The keyboard and a controller tap through whatever panel is open (a press of the pointer
// meets the panel): the run starts, and the panel goes with the rest of the intro instead of
// staying over the run.
class OpenPanelAtTheFirstTap : public MenuScene, public ::testing::WithParamInterface<const char*> {};

TEST_P(OpenPanelAtTheFirstTap, ATapFromTheKeysStartsTheRunAndClosesThePanel) {
    load(signedIn());
    click(*w.find(GetParam()));
    w.step(1);
    Object* panels[] = {m->creditPanel, w.find("leaderboardPanel"), w.find("achievementsPanel")};
    for (Object* p : panels) ASSERT_NE(p, nullptr);
    ASSERT_TRUE(
        std::any_of(std::begin(panels), std::end(panels), [](Object* p) { return p->activeInHierarchy(); }));
    w.service<platform::Input>()->pressKey("joystick button 0");
    w.step(2);
    EXPECT_TRUE(g->matchStarted);
    for (Object* p : panels) EXPECT_FALSE(p->activeInHierarchy()) << p->name();
    // Once the run is on, a screen asked for again opens as before.
    w.service<platform::GameServices>()->showAchievements();
    w.step(2);
    EXPECT_TRUE(w.find("achievementsPanel")->activeInHierarchy());
}

INSTANTIATE_TEST_SUITE_P(MenuScene, OpenPanelAtTheFirstTap,
                         ::testing::Values("creditsbutton", "leaderboardbutton", "achievementsbutton"));

TEST_F(MenuScene, TheLeaderboardScreenShowsTheBestScore) {
    load(signedIn());
    auto* client = w.service<platform::GameServices>();
    client->reportScore(hoofbeat::GPGSIds::leaderboard_topscore, 321, nullptr);
    click(*w.find("leaderboardbutton"));
    w.step(1);
    Object* panel = w.find("leaderboardPanel");
    ASSERT_TRUE(panel->activeInHierarchy());
    EXPECT_NE(child(panel, "lines").get<platform::Text>()->text.find("321"), std::string::npos);
    click(child(panel, "closebutton"));
    EXPECT_FALSE(panel->activeInHierarchy());
}

TEST_F(MenuScene, TheAchievementsScreenListsAllWithTheUnlockedMarked) {
    load(signedIn());
    auto* client = w.service<platform::GameServices>();
    client->reportProgress(hoofbeat::GPGSIds::achievement_coin_doubler, 100, nullptr);
    click(*w.find("achievementsbutton"));
    w.step(1);
    Object* panel = w.find("achievementsPanel");
    ASSERT_TRUE(panel->activeInHierarchy());
    Object& list = child(panel, "panel");
    EXPECT_NE(child(&list, "pagecaption").get<platform::Text>()->text.find("1 OF 3   1 OF 23 UNLOCKED"),
              std::string::npos);
    auto* canvas = w.service<platform::ScreenCanvas>();
    std::set<std::string> titles;
    int ticks = 0;
    for (int page = 0; page < hoofbeat::SocialScreens::pageCount(); ++page) {
        if (page > 0) click(child(&list, "nextbutton"));
        for (int i = 1; i <= hoofbeat::SocialScreens::rowsPerPage; ++i) {
            Object& row = child(&list, ("row" + std::to_string(i)).c_str());
            if (!row.activeInHierarchy()) continue;
            const std::string title = child(&row, "title").get<platform::Text>()->text;
            const std::string rule = child(&row, "rule").get<platform::Text>()->text;
            titles.insert(title);
            EXPECT_FALSE(rule.empty()) << title;
            const bool done = child(&row, "tick").activeInHierarchy();
            ticks += done;
            EXPECT_EQ(done, title == "COIN DOUBLER") << title;
            // The coin rows say the rule as it is checked: the total at the end of a run that did
            // not beat the best score.
            if (rule.find("COINS,") != std::string::npos) {
                EXPECT_NE(rule.find("AS A RUN ENDS"), std::string::npos) << rule;
                EXPECT_NE(rule.find("NO NEW BEST"), std::string::npos) << rule;
            }
            // Readable on a phone held sideways: capitals at least 8 pixels tall (a long title
            // shrinks to fit its row), 12 at 1280x720, inside the row.
            for (const Vec2 window : {Vec2(1280, 720), Vec2(844, 390)}) {
                canvas->setWindowPixels(window);
                const Box frame = box(row);
                for (const char* part : {"title", "rule"}) {
                    const auto fit = canvas->textFit(child(&row, part));
                    ASSERT_TRUE(fit.has_value()) << title;
                    EXPECT_GE(fit->textGreatest.y - fit->textLeast.y, window.y < 400 ? 8.0f : 12.0f)
                        << title << " " << part << " at " << window.x;
                    EXPECT_GE(fit->textLeast.x, frame.min.x) << title << " " << part;
                    EXPECT_LE(fit->textGreatest.x, frame.max.x) << title << " " << part;
                }
                EXPECT_GE(frame.min.y, 0.0f);
                EXPECT_LE(frame.max.y, window.y);
            }
            canvas->setWindowPixels({1280, 720});
        }
    }
    EXPECT_EQ(titles.size(), 23u);
    EXPECT_EQ(ticks, 1);
    for (const char* fragment : {"YOULL ", "DONT ", "LEPRICON", "SCROODGE"})
        for (const std::string& t : titles) EXPECT_EQ(t.find(fragment), std::string::npos) << t;
    EXPECT_EQ(titles.count("YOU'LL PROBABLY GET FIRED FROM WORK"), 1u);
    // The pages turn round.
    click(child(&list, "nextbutton"));
    EXPECT_EQ(w.find("menu")->get<hoofbeat::SocialScreens>()->page(), 0);
    click(child(&list, "previousbutton"));
    EXPECT_EQ(w.find("menu")->get<hoofbeat::SocialScreens>()->page(), 2);
}

// Every label's text stays inside its rectangle, with the largest numbers the game can hold: the
// screen has no word wrap, so a text that runs out overlaps its neighbours.
TEST_F(MenuScene, EveryTextStaysInsideItsLabelEvenWithTheLargestNumbers) {
    const std::string largest = std::to_string(INT32_MAX);
    w.store().set("Coins", INT32_MAX);  // the coin box shows them from the start
    w.store().set("Score", INT32_MAX);  // and the score display the top score until the first tap
    w.store().save();
    load(signedIn());
    w.service<platform::GameServices>()->reportScore(hoofbeat::GPGSIds::leaderboard_topscore, INT32_MAX,
                                                     nullptr);
    // The end panel's numbers and the bonus total are written there at the end of a run.
    for (Object* label : {g->score, g->maxscore, m->bonusCoinsScore})
        label->get<platform::Text>()->text = largest;

    std::vector<std::string> runningOut;
    const auto check = [&](const char* when) {
        for (const auto& o : w.objects()) {
            const auto fit = canvas().textFit(*o);
            if (!fit) continue;
            const Vec2 out = glm::max(fit->rectLeast - fit->textLeast, fit->textGreatest - fit->rectGreatest);
            if (out.x > 2 || out.y > 2)
                runningOut.push_back(std::string(when) + ": " + o->name() + " \"" +
                                     o->get<platform::Text>()->text.substr(0, 40) + "\"");
        }
    };
    check("intro");
    for (const char* boost : {"lifebutton", "chakrabutton", "tapbutton"}) {
        click(*w.find(boost));
        check(boost);
    }
    click(*w.find("leaderboardbutton"));
    w.step(1);
    check("leaderboard");
    click(*w.find("achievementsbutton"));
    w.step(1);
    check("achievements");
    EXPECT_THAT(runningOut, ::testing::IsEmpty());
}

}  // namespace
