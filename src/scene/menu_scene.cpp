// The menu: during the intro the boosts store down the left edge, the settings and game-services
// controls down the right edge and credits, rate-us and quit along the bottom, clear of the
// coins, score, hearts, pause button and the tap button; the restart and coin-bonus buttons on
// the end panel and a restart button in the pause menu; and, on a canvas above the screen, the
// credits and the game services' leaderboard and achievements screens.
#include <functional>

#include "menu/daily_run.hpp"
#include "menu/menu1.hpp"
#include "menu/social_screens.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/core/world.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/toggle.hpp"
#include "presentation/active_with.hpp"
#include "run/game.hpp"
#include "scene/scene_helpers.hpp"
#include "scene/scene_parts.hpp"

namespace hoofbeat {

using platform::Object;
using platform::Vec2;
using platform::Vec3;
using scene::Place;

namespace {

constexpr Vec2 leftEdge{0, 0.5f}, rightEdge{1, 0.5f}, bottom{0.5f, 0}, middle{0.5f, 0.5f};
constexpr platform::Colour dim{0, 0, 0, 0.7f};
constexpr platform::Colour boxColour{0.08f, 0.1f, 0.18f, 0.9f};
constexpr Vec2 itemSize{250, 88};
constexpr platform::Colour rowBack{0.05f, 0.08f, 0.16f, 0.85f};
constexpr platform::Colour lockedMark{0.18f, 0.2f, 0.28f, 1};
constexpr platform::Colour lockedTitle{0.62f, 0.64f, 0.7f, 1};
constexpr platform::Colour boughtShade{0.1f, 0.3f, 0.12f, 1};
constexpr Vec2 rowSize{250, 56};

// An element that spans its whole parent, so that edge anchors inside it follow a wide window.
Object& fill(platform::World& w, const char* name, Object& parent) {
    Object& o = w.createObject(name, &parent);
    auto& r = o.add<platform::RectTransform>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {0, 0};
    return o;
}

// A full-screen dimmed layer that takes every press, for panels that sit over the game.
Object& cover(platform::World& w, const char* name, Object& parent) {
    Object& o = fill(w, name, parent);
    auto& img = o.add<platform::Image>();
    img.colour = dim;
    img.raycastTarget = true;
    return o;
}

// The world point that shows at this canvas position (1280x720 reference, from the centre), a
// few units in front of the camera: the store's effects burst there, around their controls.
Vec3 inFrontOf(const Object* camera, Vec2 fromCentre) {
    if (!camera) return Vec3(0.0f);
    constexpr float depth = 8.0f;
    const float unitsPerPixel = depth * 0.57735027f / 360.0f;  // tan(30 degrees): the 60 degree view
    const platform::Transform& t = camera->transform();
    return t.position() + t.forward() * depth + t.right() * (fromCentre.x * unitsPerPixel) +
           t.up() * (fromCentre.y * unitsPerPixel);
}

Object& sparkles(platform::World& w, scene::Textures& tex, const char* name, Vec3 at, int count,
                 const char* sprite, platform::Colour colour) {
    Object& o = w.createObject(name);
    o.transform().localPosition = at;
    auto& p = o.add<platform::ParticleSystem>();
    scene::burst(p, count, 0.4f, {1.5f, 4.0f}, {0.15f, 0.4f}, {0.4f, 0.9f});
    p.startColour = colour;
    p.colourOverLifeEnd = {1, 1, 1, 0};
    p.material()->mainTexture = tex(sprite);
    p.material()->renderMode = platform::RenderMode::Additive;
    return o;
}

// An on/off row with a checkmark that shows while on. With onChange the row is the toggle: a
// press flips it and calls onChange. Without, the row is a button calling onPress and the toggle
// only shows a state the menu keeps; it sits on an element of no size, as a toggle takes the
// presses that land on it (even one that cannot be changed) and the whole row must reach the
// button. Returns the object carrying the toggle.
Object& toggleRow(platform::World& w, scene::Textures& tex, const char* name, Object& parent, Vec2 at,
                  const char* text, std::function<void(bool)> onChange,
                  std::function<void()> onPress = nullptr) {
    Object& row = scene::image(w, name, parent, {rightEdge, at, rowSize}, tex("ui/button"));
    row.get<platform::Image>()->raycastTarget = true;
    Object& box = scene::image(w, "box", row, {{0, 0.5f}, {34, 0}, {36, 36}}, nullptr, boxColour);
    Object& check = scene::image(w, "check", box, {middle, {0, 2}, {40, 40}}, tex("ui/tick"));
    scene::label(w, "label", row, {middle, {26, 0}, {180, 56}}, text, 26, platform::colours::white,
                 platform::TextAnchor::MiddleLeft);
    Object& holder = onPress ? scene::element(w, "state", row, {middle, {0, 0}, {0, 0}}) : row;
    auto& toggle = holder.add<platform::Toggle>();
    toggle.graphic = &check;
    if (onPress) {
        toggle.interactable = false;
        row.add<platform::Button>().onClick = std::move(onPress);
    } else {
        toggle.onValueChanged = std::move(onChange);
    }
    return holder;
}

// One store item: icon, name, price and the tick mark that shows once it is bought.
void storeItem(platform::World& w, scene::Textures& tex, const char* name, Object& parent, float y,
               const char* title, int price, const char* icon, std::function<void()> onClick) {
    Object& b = scene::image(w, name, parent, {leftEdge, {150, y}, itemSize}, tex("ui/button"));
    b.get<platform::Image>()->raycastTarget = true;
    b.add<platform::Button>().onClick = std::move(onClick);
    scene::image(w, "icon", b, {{0, 0.5f}, {44, 0}, {58, 58}}, tex(icon));
    scene::label(w, "title", b, {middle, {34, 15}, {170, 34}}, title, 22, platform::colours::white,
                 platform::TextAnchor::MiddleLeft);
    // For sale: the coin and the price. Bought: the tick where the coin was and "NEXT RUN" where
    // the price was, since a boost lasts for the coming run only.
    Object& coin = scene::image(w, "coin", b, {middle, {-37, -17}, {26, 26}}, tex("ui/coin"));
    const std::string cost = std::to_string(price);
    Object& priceLabel = scene::label(w, "price", b, {middle, {44, -17}, {130, 32}}, cost.c_str(), 24,
                                      colours::yellow, platform::TextAnchor::MiddleLeft);
    Object& tick = scene::image(w, "tick", b, {middle, {-37, -17}, {32, 32}}, tex("ui/tick"));
    tick.setActive(false);
    Object& nextRun = scene::label(w, "nextrun", b, {middle, {54, -17}, {140, 32}}, "NEXT RUN", 22,
                                   platform::colours::white, platform::TextAnchor::MiddleLeft);
    auto& nextRunText = *nextRun.get<platform::Text>();
    nextRunText.outline = true;
    nextRunText.outlineColour = boughtShade;
    nextRunText.outlineDistance = {2, 2};
    nextRun.setActive(false);
    auto& swap = b.add<ActiveWith>();
    swap.other = &tick;
    swap.whileActive = {&nextRun};
    swap.whileInactive = {&coin, &priceLabel};
}

// A panel over the game with a title, a close button, and room for its content.
Object& dialog(platform::World& w, scene::Textures& tex, const char* name, Object& canvas, Vec2 size,
               const char* title, std::function<void()> onClose) {
    Object& layer = cover(w, name, canvas);
    Object& panel = scene::image(w, "panel", layer, {middle, {0, 0}, size}, tex("ui/panel"));
    panel.get<platform::Image>()->raycastTarget = true;
    scene::label(w, "title", panel, {{0.5f, 1}, {0, -50}, {size.x - 40, 70}}, title, 50, colours::yellow);
    scene::labelledButton(w, "closebutton", panel, {{0.5f, 0}, {0, 58}, {220, 70}}, tex("ui/button"), "CLOSE",
                          32, std::move(onClose));
    return layer;
}

}  // namespace

void buildMenu(platform::World& w, game& run) {
    scene::Textures tex(w);
    Object& holder = w.createObject("menu");
    menu1& m = holder.add<menu1>();
    auto& screens = holder.add<SocialScreens>();

    m.gameIdAndroid = "hoofbeat-android";
    m.packageId = "com.hoofbeat.game";
    m.coinSplah = scene::clip(w, "sounds/coinsplash");

    Object* screenRoot = w.find("screen");
    if (!screenRoot) return;

    // --- the intro's settings and store ---------------------------------------------------------
    Object& intro = fill(w, "intromenu", *screenRoot);

    scene::label(w, "storetitle", intro, {leftEdge, {150, 194}, {250, 40}}, "BOOSTS", 34, colours::yellow);
    auto& subtitle = *scene::label(w, "storesubtitle", intro, {leftEdge, {150, 160}, {250, 28}},
                                   "FOR THE NEXT RUN", 21, colours::yellow)
                          .get<platform::Text>();
    subtitle.outline = true;
    subtitle.outlineColour = {0.1f, 0.05f, 0.2f, 1};
    subtitle.outlineDistance = {2, 2};
    scene::image(w, "powerupStar", intro, {leftEdge, {252, 194}, {40, 40}}, tex("ui/star")).setActive(false);

    storeItem(w, tex, "lifebutton", intro, 100, "EXTRA LIFE", m.lifecost, "ui/heart",
              [&m] { m.lifeButton(); });
    storeItem(w, tex, "chakrabutton", intro, 0, "MAGIC +6 S", m.chakracost, "ui/chakraTex2",
              [&m] { m.chakraButton(); });
    storeItem(w, tex, "tapbutton", intro, -100, "TRIPLE JUMP", m.tapcost, "ui/taphint",
              [&m] { m.tapButton(); });

    Object& message = scene::label(w, "storeMessage", intro, {middle, {0, -30}, {900, 60}}, "", 40);
    auto& messageText = *message.get<platform::Text>();
    messageText.outline = true;
    messageText.outlineColour = {0.1f, 0.05f, 0.2f, 1};
    messageText.outlineDistance = {2, 2};
    message.setActive(false);

    toggleRow(w, tex, "musictoggle", intro, {-150, 175}, "MUSIC", [&m](bool) { m.toggleMusic(); });
    toggleRow(w, tex, "sfxtoggle", intro, {-150, 110}, "SOUND", [&m](bool) { m.toggleSFX(); });
    // The sign-in control is a button; its toggle only shows the wish, kept by the menu.
    toggleRow(w, tex, "logintoggle", intro, {-150, 45}, "SIGN IN", nullptr, [&m] { m.SocialLogin(); });
    scene::labelledButton(w, "leaderboardbutton", intro, {rightEdge, {-150, -20}, rowSize}, tex("ui/button"),
                          "LEADERBOARD", 26, [&m] { m.showLeaderboards(); });
    scene::labelledButton(w, "achievementsbutton", intro, {rightEdge, {-150, -85}, rowSize}, tex("ui/button"),
                          "ACHIEVEMENTS", 26, [&m] { m.showAchievements(); });

    // The daily run: the day's track for everyone, and whether a ghost of the best run races on it.
    auto& daily = holder.add<DailyRun>();
    daily.maingame = &run.object();
    Object& dailyButton =
        scene::labelledButton(w, "dailybutton", intro, {leftEdge, {150, -180}, rowSize}, tex("ui/button"),
                              "DAILY RUN", 26, [&daily] { daily.DailyButton(); });
    daily.buttonLabel = dailyButton.findChild("label");
    daily.ghostToggle = &toggleRow(w, tex, "ghosttoggle", intro, {-150, -150}, "GHOST",
                                   [&daily](bool on) { daily.toggleGhost(on); });
    daily.caption =
        &scene::label(w, "dailycaption", intro, {middle, {0, 75}, {560, 40}}, "", 30, colours::yellow);
    if (auto* t = daily.caption->get<platform::Text>()) {
        t->outline = true;
        t->outlineColour = {0.1f, 0.05f, 0.2f, 1};
        t->outlineDistance = {2, 2};
        t->minFontSize = 16;
    }

    scene::labelledButton(w, "creditsbutton", intro, {bottom, {-230, 40}, {200, 56}}, tex("ui/button"),
                          "CREDITS", 26, [&m] { m.openCreditPanel(); });
    scene::labelledButton(w, "rateusbutton", intro, {bottom, {0, 40}, {200, 56}}, tex("ui/button"), "RATE US",
                          26, [&m] { m.rateUs(); });
    scene::labelledButton(w, "quitbutton", intro, {bottom, {230, 40}, {200, 56}}, tex("ui/button"), "QUIT",
                          26, [&m] { m.QuitMe(); });

    // The store's effects burst in the world just in front of the camera, around their items.
    const Object* cam = w.find("Main Camera");
    sparkles(w, tex, "lifeParticle", inFrontOf(cam, {-490, 100}), 30, "particles/sparkle",
             {1, 0.5f, 0.55f, 1});
    sparkles(w, tex, "chakraParticle", inFrontOf(cam, {-490, 0}), 30, "particles/sparkle",
             {0.6f, 0.7f, 1, 1});
    sparkles(w, tex, "tapParticle", inFrontOf(cam, {-490, -100}), 30, "particles/sparkle",
             {0.6f, 1, 0.7f, 1});
    sparkles(w, tex, "coinsParticle", inFrontOf(cam, {-530, 312}), 40, "particles/star", colours::yellow);

    // --- the end panel: restart (now and then after a video) and the video's coin bonus ----------
    if (Object* panel = run.Panel) {
        scene::labelledButton(w, "restartbutton", *panel, {middle, {-150, -170}, {260, 72}}, tex("ui/button"),
                              "RESTART", 34, [&m] { m.watchAd2(); });
        Object& bonus =
            scene::labelledButton(w, "doublecoinsButton", *panel, {middle, {150, -170}, {260, 72}},
                                  tex("ui/button"), "x2 COINS", 32, [&m] { m.watchAd(); });
        if (auto* r = bonus.findChild("label")->get<platform::RectTransform>()) r->anchoredPosition.y = 9;
        scene::label(w, "hint", bonus, {middle, {0, -21}, {260, 26}}, "WATCH A VIDEO", 21, colours::yellow);
        // The new total sits right of its coin, where the button was, shrinking if it must.
        Object& total = scene::element(w, "bonusCoinsScore", *panel, {middle, {180, -170}, {200, 72}});
        scene::image(w, "coin", total, {{0, 0.5f}, {-10, 0}, {48, 48}}, tex("ui/coin"));
        auto& totalText = total.add<platform::Text>();
        totalText.text = "0";
        totalText.fontSize = 40;
        totalText.minFontSize = 16;
        totalText.alignment = platform::TextAnchor::MiddleCenter;
        totalText.colour = menu1::bonusColour;
        totalText.outline = true;
        total.setActive(false);
        // Under the panel, clear of its own lines.
        daily.standing = &scene::label(w, "dailystanding", *panel, {middle, {0, -262}, {760, 44}}, "", 30,
                                       colours::yellow);
        if (auto* t = daily.standing->get<platform::Text>()) {
            t->outline = true;
            t->outlineColour = {0.1f, 0.05f, 0.2f, 1};
            t->outlineDistance = {2, 2};
            t->minFontSize = 16;
        }
        daily.standing->setActive(false);
    }
    // --- the pause menu: restart at once ----------------------------------------------------------
    if (Object* menu = run.inGamePanel)
        scene::labelledButton(w, "restartbutton", *menu, {middle, {0, -130}, {320, 96}}, tex("ui/button"),
                              "RESTART", 44, [&m] { m.LoadLevel1Button(); });

    // --- over the whole screen: credits and the game services' screens ---------------------------
    Object& top = w.createObject("menuCanvas");
    top.add<platform::Canvas>().sortingOrder = 10;

    Object& credits =
        dialog(w, tex, "creditPanel", top, {760, 480}, "CREDITS", [&m] { m.closeCreditPanel(); });
    scene::label(
        w, "lines", *credits.findChild("panel"), {middle, {0, 10}, {700, 240}},
        "A HOOFBEAT PRODUCTION\n\nGAME, ART, SOUND AND MUSIC\nBY THE HOOFBEAT TEAM\n\nFONT: DEJAVU SANS", 28,
        platform::colours::white);
    credits.setActive(false);

    // The leaderboard: with a server, two columns (the top scores and today's daily board), each
    // its top rows and then the rows around the player's own; a chosen row can be watched, and
    // one of today's raced. With the local profile alone, the player's best in the middle.
    Object& board = dialog(w, tex, "leaderboardPanel", top, {1160, 660}, "LEADERBOARD",
                           [&screens] { screens.closeScreens(); });
    Object& boardPanel = *board.findChild("panel");
    scene::label(w, "lines", boardPanel, {middle, {0, 0}, {1000, 60}}, "", 40, colours::yellow);
    for (int b = 0; b < 2; ++b) {
        Object& column = scene::element(w, b == 0 ? "topboard" : "dailyboard", boardPanel,
                                        {middle, {b == 0 ? -270.0f : 270.0f, 0}, {520, 420}});
        auto& caption = *scene::label(w, "caption", column, {middle, {0, 188}, {520, 40}},
                                      b == 0 ? "TOP SCORE" : "TODAY", 30)
                             .get<platform::Text>();
        caption.minFontSize = 16;
        scene::label(w, "empty", column, {middle, {0, 96}, {520, 40}}, "", 26, lockedTitle).setActive(false);
        // Between the top rows and the rows around the player's own: a short rule.
        scene::image(w, "gap", column, {middle, {0, 140.0f - 42.0f * 5.0f + 11.0f}, {240, 4}}, nullptr,
                     lockedTitle)
            .setActive(false);
        for (int i = 0; i < SocialScreens::rowsPerBoard; ++i) {
            static constexpr const char* names[] = {"row1", "row2", "row3", "row4",
                                                    "row5", "row6", "row7", "row8"};
            Object& row = scene::image(w, names[i], column,
                                       {middle, {0, 140.0f - 42.0f * float(i)}, {520, 38}}, nullptr, rowBack);
            row.get<platform::Image>()->raycastTarget = true;
            row.add<platform::Button>().onClick = [&screens, b, i] { screens.chooseRow(b, i); };
            scene::label(w, "rank", row, {{0, 0.5f}, {44, 0}, {76, 40}}, "", 26, colours::yellow,
                         platform::TextAnchor::MiddleRight);
            auto& name = *scene::label(w, "name", row, {{0, 0.5f}, {236, 0}, {264, 40}}, "", 26,
                                       platform::colours::white, platform::TextAnchor::MiddleLeft)
                              .get<platform::Text>();
            name.minFontSize = 14;
            auto& score = *scene::label(w, "score", row, {{1, 0.5f}, {-80, 0}, {140, 40}}, "", 26,
                                        colours::yellow, platform::TextAnchor::MiddleRight)
                               .get<platform::Text>();
            score.minFontSize = 14;
        }
        column.setActive(false);
    }
    auto& boardMessage =
        *scene::label(w, "message", boardPanel, {{0.5f, 0}, {0, 110}, {1080, 32}}, "", 24, colours::yellow)
             .get<platform::Text>();
    boardMessage.minFontSize = 14;
    board.findChild("panel")->findChild("message")->setActive(false);
    if (auto* r = boardPanel.findChild("closebutton")->get<platform::RectTransform>())
        r->anchoredPosition.x = 420;
    scene::labelledButton(w, "namebutton", boardPanel, {{0.5f, 0}, {-420, 58}, {220, 70}}, tex("ui/button"),
                          "YOUR NAME", 26, [&screens] { screens.openNameEntry(); })
        .setActive(false);
    scene::labelledButton(w, "watchbutton", boardPanel, {{0.5f, 0}, {-140, 58}, {220, 70}}, tex("ui/button"),
                          "WATCH", 32, [&screens] { screens.watchChosen(); })
        .setActive(false);
    scene::labelledButton(w, "racebutton", boardPanel, {{0.5f, 0}, {140, 58}, {220, 70}}, tex("ui/button"),
                          "RACE", 32, [&screens] { screens.raceChosen(); })
        .setActive(false);

    // The name the boards show: typed on the keys here (a touch screen's) or on a keyboard.
    Object& names =
        dialog(w, tex, "namePanel", top, {1160, 660}, "YOUR NAME", [&screens] { screens.cancelName(); });
    Object& namesPanel = *names.findChild("panel");
    scene::label(w, "entry", namesPanel, {{0.5f, 1}, {0, -128}, {800, 56}}, "", 44, platform::colours::white);
    auto& hint =
        *scene::label(w, "hint", namesPanel, {{0.5f, 1}, {0, -178}, {1080, 32}}, "", 24, colours::yellow)
             .get<platform::Text>();
    hint.minFontSize = 14;
    if (auto* cancel = namesPanel.findChild("closebutton")) {
        if (auto* r = cancel->get<platform::RectTransform>()) r->anchoredPosition.x = -200;
        if (Object* l = cancel->findChild("label")) l->get<platform::Text>()->text = "CANCEL";
    }
    scene::labelledButton(w, "savebutton", namesPanel, {{0.5f, 0}, {200, 58}, {220, 70}}, tex("ui/button"),
                          "SAVE", 32, [&screens] { screens.saveName(); });
    static constexpr const char* keyRows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    for (int r = 0; r < 4; ++r) {
        const std::string keys = keyRows[r];
        const float y = 75.0f - 80.0f * float(r);
        const float first = -450.0f + (r == 2 ? 50.0f : 0.0f);
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const char c = keys[k];
            const std::string keyName = std::string("key") + c;
            const std::string text(1, c);
            scene::labelledButton(w, keyName.c_str(), namesPanel,
                                  {middle, {first + 100.0f * float(k), y}, {92, 68}}, tex("ui/button"),
                                  text.c_str(), 32, [&screens, c] { screens.typeKey(c); });
        }
    }
    scene::labelledButton(w, "keyspace", namesPanel, {middle, {310, -165}, {190, 68}}, tex("ui/button"),
                          "SPACE", 28, [&screens] { screens.typeKey(' '); });
    scene::labelledButton(w, "keydelete", namesPanel, {middle, {470, -165}, {110, 68}}, tex("ui/button"),
                          "DEL", 28, [&screens] { screens.typeKey('\b'); });
    names.setActive(false);

    Object& achievements = dialog(w, tex, "achievementsPanel", top, {1160, 660}, "ACHIEVEMENTS",
                                  [&screens] { screens.closeScreens(); });
    // A page of eight achievements of one kind in two columns of four, each a row with a clear
    // mark (a tick on green when unlocked, an empty dark box when not), its title and its rule;
    // the pages turn with the buttons beside CLOSE.
    Object& list = *achievements.findChild("panel");
    scene::label(w, "pagecaption", list, {{0.5f, 1}, {0, -100}, {1000, 36}}, "", 26, colours::yellow);
    for (int i = 0; i < SocialScreens::rowsPerPage; ++i) {
        static constexpr const char* names[] = {"row1", "row2", "row3", "row4",
                                                "row5", "row6", "row7", "row8"};
        const float x = i < 4 ? -284.0f : 284.0f, y = 150.0f - 100.0f * float(i % 4);
        Object& row = scene::image(w, names[i], list, {middle, {x, y}, {548, 92}}, nullptr, rowBack);
        scene::image(w, "mark", row, {{0, 0.5f}, {40, 0}, {56, 56}}, nullptr, lockedMark);
        scene::image(w, "tick", row, {{0, 0.5f}, {40, 0}, {48, 48}}, tex("ui/tick"));
        auto& title = *scene::label(w, "title", row, {{0, 0.5f}, {312, 19}, {468, 42}}, "", 30,
                                    platform::colours::white, platform::TextAnchor::MiddleLeft)
                           .get<platform::Text>();
        title.minFontSize = 16;
        auto& rule = *scene::label(w, "rule", row, {{0, 0.5f}, {312, -21}, {468, 34}}, "", 25,
                                   colours::yellow, platform::TextAnchor::MiddleLeft)
                          .get<platform::Text>();
        rule.minFontSize = 15;
    }
    scene::labelledButton(w, "previousbutton", list, {{0.5f, 0}, {-300, 58}, {220, 70}}, tex("ui/button"),
                          "< BACK", 30, [&screens] { screens.turnPage(-1); });
    scene::labelledButton(w, "nextbutton", list, {{0.5f, 0}, {300, 58}, {220, 70}}, tex("ui/button"),
                          "NEXT >", 30, [&screens] { screens.turnPage(1); });
}

}  // namespace hoofbeat
