/*
 * Sets up the menu's daily-run texts when the scene starts, then waits for the run to end to say
 * how its score compares with the day's best. That best is read once at the start, so the closing
 * line compares with the record as it stood before this run. The button reloads the scene, with
 * the day's seed or without one, and the fresh scene works out its day again.
 */
#include "menu/daily_run.hpp"

#include "common/daily.hpp"
#include "common/game_state.hpp"
#include "common/settings_keys.hpp"
#include "platform/core/world.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/toggle.hpp"
#include "presentation/score.hpp"
#include "run/game.hpp"

namespace hoofbeat {

namespace {
void setText(Object* o, const std::string& text) {
    if (auto* t = o ? o->get<platform::Text>() : nullptr) t->text = text;
}
}  // namespace

std::string DailyRun::standingText(int score, bool hadBest, int best) {
    if (!hadBest) return "TODAY'S FIRST DAILY RUN: " + std::to_string(score) + " TO BEAT";
    if (score > best)
        return "NEW DAILY BEST! " + std::to_string(score) + " (WAS " + std::to_string(best) + ")";
    if (score == best) return "DAILY BEST EQUALLED: " + std::to_string(best);
    // Only a lower score gets here, so the difference is positive: 100 against 120 gives "DAILY
    // BEST 120: 20 SHORT".
    return "DAILY BEST " + std::to_string(best) + ": " + std::to_string(best - score) + " SHORT";
}

void DailyRun::start() {
    platform::World& w = world();
    day_ = dailyDayOf(w);
    setText(buttonLabel, day_ ? "USUAL RUN" : "DAILY RUN");
    // The setting stores "off", so an absent key, read as 0, shows the toggle on.
    if (auto* t = ghostToggle ? ghostToggle->get<platform::Toggle>() : nullptr)
        t->setIsOnWithoutNotify(w.store().get(settingskeys::GhostOff) != 1);
    if (standing) standing->setActive(false);
    if (auto best = day_ ? dailyBest(w.store(), day_, false) : std::nullopt) {
        hadBest_ = true;
        best_ = best->score;
    }
    if (caption) {
        caption->setActive(day_ != 0);
        setText(caption,
                "DAILY RUN " + dateText(day_) + (hadBest_ ? "   BEST " + std::to_string(best_) : ""));
    }
}

void DailyRun::update() {
    // told_ lets the result be written once, not on every frame after the end.
    if (!day_ || told_ || !gamestate::ended) return;
    told_ = true;
    const game* run = maingame ? maingame->get<game>() : nullptr;
    const Object* display = run ? run->currentscore : nullptr;
    const score* s = display ? display->get<score>() : nullptr;
    setText(standing, standingText(s ? s->currentscore : 0, hadBest_, best_));
    if (standing) standing->setActive(true);
}

void DailyRun::DailyButton() {
    if (gamestate::paused) return;
    platform::World& w = world();
    const int today = w.app().today();
    // Without a known date there is no track to pick, so the press does nothing.
    if (today == 0) return;
    w.time().setTimeScale(1);
    if (day_)
        w.app().loadScene("main");
    else
        w.app().loadScene("main", dailySeed(today));
}

void DailyRun::toggleGhost(bool on) {
    world().store().set(settingskeys::GhostOff, on ? 0 : 1);
    world().store().save();
}

}  // namespace hoofbeat
