/*
 * Shows the run's score on this object's label and copies the text to a drop shadow. start resets
 * the score and puts the stored best run on display; update leaves it there until currentscore
 * differs from oldscore. Each change then rewrites the text, and if no pop is running it starts
 * one and moves the flood mask.
 */
#include "presentation/score.hpp"

#include <cstdint>
#include <string>

#include "common/colours.hpp"
#include "common/look.hpp"
#include "common/run_state.hpp"
#include "common/settings_keys.hpp"
#include "platform/core/world.hpp"

namespace hoofbeat {

std::span<const SceneRef<score>> score::sceneRefs() {
    static constexpr SceneRef<score> rows[] = {{"scoreshadow", &score::scoreshadower},
                                               {"scorefloodmask", &score::scorefloodmask},
                                               {"maingame", &score::maingame}};
    return rows;
}

namespace {
constexpr float popScale = 1.1f;
constexpr float popTime = 0.2f;
}  // namespace

void score::start() {
    currentscore = 0;
    look::setTextColour(&object(), scorecolor);
    look::setText(&object(), "0");
    look::setText(scoreshadower, "0");
    // Until the first tap the display shows the best run so far.
    platform::SettingsStore& store = world().store();
    if (store.hasKey(settingskeys::Score)) {
        const std::string top = std::to_string(store.get(settingskeys::Score));
        look::setText(&object(), top);
        look::setText(scoreshadower, top);
    }
}

void score::update() {
    // Both are 0 at first, so the top score stays on display until the first point.
    if (currentscore == oldscore) return;
    look::setTextColour(&object(), currentscore < oldscore ? colours::dangerRed : scorecolor);
    look::setText(&object(), std::to_string(currentscore));
    oldscore = currentscore;
    look::setText(scoreshadower, look::text(&object()));

    // A change during a running pop only updates the number; the mask catches up with the next pop.
    platform::TweenEngine& tweens = world().tweens();
    if (tweens.count(object()) > 0) return;
    const platform::TweenOptions pop = look::tween(popTime, platform::Ease::Spring);
    tweens.scaleFrom(object(), popScale, popScale, pop);
    if (scoreshadower) tweens.scaleFrom(*scoreshadower, popScale, popScale, pop);

    const RunState* run = runOf_(maingame);
    if (!run || !scorefloodmask) return;
    // Added in 64 bits, since the sum of two large ints could overflow. Past the wave's threshold
    // the mask keeps its height.
    if (std::int64_t(currentscore) > std::int64_t(run->scoreSwitchAt) + run->levelsize) return;
    scorefloodmask->transform().localPosition.y =
        static_cast<float>(floodMaskHeight(currentscore, run->scoreSwitchAt, run->levelsize));
}

void score::SetColor(platform::Colour col) {
    look::setTextColour(&object(), col);
    scorecolor = col;
}

int score::floodMaskHeight(int score, int switchAt, int levelSize) {
    // In 64 bits: a long run's score times 85 would pass the 32-bit range.
    const long long rise = (static_cast<long long>(score) - switchAt) * 85 / levelSize;
    // With the wave begun at 100 and 50 long, a score of 120 gives 20 * 85 / 50 = 34, so -39.
    return static_cast<int>(rise - 73);
}

}  // namespace hoofbeat
