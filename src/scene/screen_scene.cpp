// The screen over the world, laid out for a landscape phone at the 1280x720 reference: coins top
// left, the score top centre, hearts and the pause button top right, the banner in the middle,
// the intro below it, and the end and in-game panels on top of everything.

#include "platform/core/world.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "presentation/flood_fill.hpp"
#include "presentation/plated_text.hpp"
#include "presentation/save_notice.hpp"
#include "presentation/score.hpp"
#include "run/game.hpp"
#include "run/hidden_over_end_panel.hpp"
#include "run/pause_when_away.hpp"
#include "scene/scene_helpers.hpp"
#include "scene/scene_parts.hpp"

namespace hoofbeat {

using platform::Object;
using platform::Vec2;
using scene::Place;

namespace {

constexpr Vec2 topLeft{0, 1}, topCentre{0.5f, 1}, topRight{1, 1}, middle{0.5f, 0.5f};
constexpr platform::Colour gaugeBack{0.05f, 0.1f, 0.2f, 0.45f};
constexpr platform::Colour floodLine{0.35f, 0.85f, 1.0f, 1.0f};
constexpr platform::Colour trackBack{0.0f, 0.0f, 0.0f, 0.55f};
constexpr platform::Colour pauseDim{0, 0, 0, 0.7f};
constexpr platform::Colour pauseCard{0.05f, 0.08f, 0.16f, 1.0f};
constexpr platform::Colour bannerPlate{0.02f, 0.03f, 0.07f, 0.97f};

}  // namespace

void buildScreen(platform::World& w, game& run) {
    scene::Textures tex(w);
    Object& screen = w.createObject("screen");
    screen.add<platform::Canvas>();
    screen.add<PauseWhenAway>().run = &run;
    screen.add<HiddenOverEndPanel>().run = &run;

    // Coins, top left.
    scene::image(w, "coinicon", screen, {topLeft, {56, -48}, {60, 60}}, tex("ui/coin"));
    Object& coins = scene::label(w, "coinsbox", screen, {topLeft, {190, -48}, {200, 60}}, "0", 44,
                                 platform::colours::white, platform::TextAnchor::MiddleLeft);
    coins.get<platform::Text>()->outline = true;
    coins.get<platform::Text>()->minFontSize = 16;  // a saved fortune still fits

    // The score, top centre, with the wave's progress in a bar along the gauge's foot: the flood
    // mask itself is an unseen marker (its height is the progress), the bar fills up to it.
    Object& gauge =
        scene::image(w, "scoregauge", screen, {topCentre, {0, -68}, {240, 120}}, nullptr, gaugeBack);
    Object& mask = scene::element(w, "scorefloodmask", gauge, {middle, {0, 0}, {0, 0}});
    mask.transform().localPosition.y = -73;
    constexpr float barWidth = 216;
    scene::image(w, "wavetrack", gauge, {{0.5f, 0}, {0, 12}, {barWidth + 6, 16}}, nullptr, trackBack);
    Object& fill =
        scene::image(w, "wavefill", gauge, {{0.5f, 0}, {-barWidth / 2, 12}, {0, 10}}, nullptr, floodLine);
    fill.get<platform::RectTransform>()->pivot = {0, 0.5f};
    auto& filler = fill.add<FloodFill>();
    filler.mask = &mask;
    filler.width = barWidth;
    auto shown = scene::shadowedLabel(w, "currentscore", "scoreshadow", gauge, {middle, {0, 10}, {240, 96}},
                                      "0", 72, colours::yellow);
    // Long scores (a top score of millions) shrink rather than run out of the gauge.
    shown.text->get<platform::Text>()->minFontSize = 24;
    shown.shadow->get<platform::Text>()->minFontSize = 24;
    auto& display = shown.text->add<score>();
    display.scorecolor = colours::yellow;

    // Hearts and the pause button, top right. Two lives at the start; the third heart shows with
    // the life boost.
    Object* hearts[3];
    for (int i = 0; i < 3; ++i) {
        static constexpr const char* names[] = {"heart1", "heart2", "heart3"};
        hearts[i] = &scene::image(w, names[i], screen, {topRight, {-150.0f - 62.0f * i, -50}, {54, 54}},
                                  tex("ui/heart"));
    }
    hearts[2]->setActive(false);

    Object& pause = scene::image(w, "pausebutton", screen, {topRight, {-58, -50}, {76, 76}}, tex("ui/pause"));
    pause.get<platform::Image>()->raycastTarget = true;
    pause.add<platform::Button>().onClick = [&run] { run.ShowInGameMenu(); };

    // The intro: shown until shortly after the first tap.
    Object& coinHint = scene::element(w, "guiCoin2", screen, {middle, {0, 150}, {640, 64}});
    scene::image(w, "coin", coinHint, {{0, 0.5f}, {40, 0}, {52, 52}}, tex("ui/coin"));
    scene::label(w, "label", coinHint, {middle, {30, 0}, {560, 64}}, "EVERY POINT IS A COIN", 34);
    Object& intro1 = scene::label(w, "intromsg1", screen, {middle, {0, -120}, {900, 80}}, "TAP TO START", 60);
    Object& intro2 = scene::label(w, "intromsg2", screen, {middle, {0, -130}, {1000, 60}},
                                  "TAP AGAIN IN THE AIR TO JUMP HIGHER", 38);
    Object& intro3 =
        scene::label(w, "intromsg3", screen, {middle, {0, 170}, {600, 120}}, "GO!", 110, colours::yellow);
    for (Object* intro : {&intro1, &intro2, &intro3}) intro->get<platform::Text>()->outline = true;
    scene::image(w, "tapicon", screen, {middle, {0, -230}, {110, 110}}, tex("ui/taphint"));

    // The banner, in the middle, on a dark plate as wide as its text, so that every message
    // colour reads on every sky; its burst plays in the world just in front of the camera.
    Object& plate =
        scene::image(w, "messageplate", screen, {middle, {0, 40}, {1100, 130}}, nullptr, bannerPlate);
    plate.get<platform::Image>()->raycastTarget = false;
    Object& banner = scene::label(w, "messagebox", screen, {middle, {0, 40}, {1100, 130}}, "", 84);
    auto& bannerText = *banner.get<platform::Text>();
    bannerText.outline = true;
    bannerText.outlineDistance = {3, 3};
    plate.add<PlatedText>().label = &banner;
    Object& burst = w.createObject("messageboxParticles");
    burst.transform().localPosition = {0, 5.6f, -11};
    auto& sparks = burst.add<platform::ParticleSystem>();
    scene::burst(sparks, 40, 1.5f, {2, 5}, {0.1f, 0.3f}, {0.4f, 0.9f});
    sparks.colourOverLifeEnd = {1, 1, 1, 0};
    sparks.material()->mainTexture = tex("particles/star");
    sparks.material()->renderMode = platform::RenderMode::Additive;

    // The end of a run: the score and the best score (the restart controls belong to the menu).
    Object& panel = scene::image(w, "Panel", screen, {middle, {0, 0}, {620, 440}}, tex("ui/panel"));
    panel.get<platform::Image>()->raycastTarget = true;
    scene::label(w, "title", panel, {topCentre, {0, -60}, {600, 80}}, "RUN OVER", 60, colours::yellow);
    scene::label(w, "scorecaption", panel, {middle, {-120, 40}, {240, 50}}, "SCORE", 34);
    scene::label(w, "score", panel, {middle, {120, 40}, {240, 60}}, "0", 48)
        .get<platform::Text>()
        ->minFontSize = 16;
    scene::label(w, "maxscorecaption", panel, {middle, {-120, -30}, {240, 50}}, "BEST", 34);
    scene::label(w, "maxscore", panel, {middle, {120, -30}, {240, 60}}, "0", 48)
        .get<platform::Text>()
        ->minFontSize = 16;
    scene::label(w, "newtopscore", panel, {middle, {0, -100}, {560, 60}}, "NEW TOP SCORE!", 42,
                 colours::yellow);

    // The in-game menu: the world dimmed and stopped under it until resumed, and the menu itself
    // on a card that hides everything of the middle of the screen beneath it (the opening's
    // "TAP TO START", "GO!" and tips, the banner).
    Object& menu = scene::image(w, "inGamePanel", screen, {middle, {0, 0}, {4000, 4000}}, nullptr, pauseDim);
    menu.get<platform::Image>()->raycastTarget = true;
    scene::image(w, "card", menu, {middle, {0, -30}, {1100, 600}}, nullptr, pauseCard);
    scene::label(w, "title", menu, {middle, {0, 120}, {600, 100}}, "PAUSED", 80);
    scene::labelledButton(w, "resumebutton", menu, {middle, {0, -10}, {320, 96}}, tex("ui/button"), "RESUME",
                          44, [&run] { run.HideInGameMenu(); });

    // Over everything, across the top of the play area between the score and the banner, on a
    // plate of its own: saves have started failing. Anchored to the top, it keeps its place
    // under the score at every aspect, clear of the lane, the buttons and the runner.
    const Place noticePlace{topCentre, {0, -160}, {1100, 56}};
    Object& noticePlate = scene::image(w, "savewarningplate", screen, noticePlace, nullptr, bannerPlate);
    noticePlate.get<platform::Image>()->raycastTarget = false;
    Object& saveWarning = scene::label(w, "savewarning", screen, noticePlace, "PROGRESS IS NOT BEING SAVED",
                                       36, colours::yellow);
    saveWarning.get<platform::Text>()->outline = true;
    noticePlate.add<PlatedText>().label = &saveWarning;
    screen.add<SaveNotice>().label = &saveWarning;
}

}  // namespace hoofbeat
