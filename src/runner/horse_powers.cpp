// The four chakra powers and the power bar.
#include "common/look.hpp"
#include "platform/core/world.hpp"
#include "platform/ui/rect_transform.hpp"
#include "presentation/image_sequence_single_texture.hpp"
#include "run/game.hpp"
#include "runner/horse.hpp"
#include "track/spawner.hpp"

namespace hoofbeat {

namespace {
// The dark power's tint of the coins, from its 8-bit colour.
constexpr platform::Colour darkCoinTint{138.0f / 255.0f, 221.0f / 255.0f, 149.0f / 255.0f, 1.0f};
}  // namespace

// Shared by the four powers: the colour and the particles apply even when there is no animator,
// and only the frame sequence is skipped then.
void horse::showPower(platform::Colour look, const char* folder, int frames) {
    setColour(look);
    if (ImageSequenceSingleTexture* a = animator()) {
        a->folderName = folder;
        a->numberOfFrames = frames;
        a->resetFolder();
    }
    look::playParticles(blastinto2);
}

void horse::DarkChakra() {
    ResetThings3();
    game* g = run();
    // Without a run the multiplier and coin tint are skipped, but the look and the timed end below
    // still happen.
    if (g) {
        g->multiplier = true;
        look::setActive(g->multiplierGUI, true);
        look::setMaterialColour(g->coinMat, darkCoinTint);
    }
    showPower({1, 1, 1, opaque}, "Sequence4", 4);
    endPower(darkchakratime, false);
}

void horse::GhostChakra() {
    // Comes first, as in each power, so that nothing it resets can undo the flag set next.
    ResetThings3();
    ghostmode = true;
    showPower({1, 1, 1, seeThrough}, "Sequence3", 4);
    endPower(ghostchakratime, false);
}

void horse::CrownChakra() {
    ResetThings3();
    if (spawner* s = poolOf_(spawner0)) s->goldrushmode = true;
    showPower({1, 1, 1, opaque}, "Sequence2", 6);
    endPower(crownchakratime, false);
}

void horse::FireChakra() {
    ResetThings3();
    showPower({1, 1, 1, opaque}, "Sequence5", 3);
    superbeamMode = true;
    DelaySuperbeamBox(0.2f);
    // The fire power leaves an earlier power's end routine pending: that one still ends it.
    endPower(firechakratime, true);
}

// Bar and reset share one duration, so they finish together: a base of 10 with an extra of 6 gives
// both 16.
void horse::endPower(float baseTime, bool keepEndRoutines) {
    game* g = run();
    const float d = baseTime + (g ? g->extraCharkatime : 0.0f);
    chakrabar(d);
    // Has to precede ResetThings(d), or the end just scheduled could be stopped too.
    if (!keepEndRoutines) stopRoutines(resetThingsRoutine);
    ResetThings(d);
}

// The tween runs linearly from powerBarWidth to 0, messaging each width to this object; at half
// the time the bar is half as wide.
void horse::chakrabar(float time) {
    game* g = run();
    Object* bar = g ? g->progressbar1 : nullptr;
    if (!bar) return;
    bar->setActive(true);
    platform::TweenOptions o;
    o.time = time;
    o.ease = platform::Ease::Linear;
    o.target = &object();
    o.message = changeChakrabarMessage;
    world().tweens().value(*bar, powerBarWidth, 0.0f, o);
}

// Looks the bar up afresh on each call and does nothing if the run, bar or its rectangle is
// absent.
void horse::changeChakrabar(float size) {
    game* g = run();
    if (platform::RectTransform* r =
            g && g->progressbar1 ? g->progressbar1->get<platform::RectTransform>() : nullptr)
        r->setSize(size, powerBarHeight);
}

}  // namespace hoofbeat
