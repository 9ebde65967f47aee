#include "program/report.hpp"

#include "common/settings_keys.hpp"
#include "platform/core/world.hpp"
#include "presentation/score.hpp"
#include "run/game.hpp"
#include "runner/achievements.hpp"
#include "runner/horse.hpp"
#include "track/spawner.hpp"

namespace hoofbeat {

Json headlessFigures(platform::World& world, const RunFigures& figures) {
    Json json = Json::object();
    json["frames"] = figures.frames;
    json["seconds"] = figures.seconds;
    json["seed"] = figures.seed;
    json["errors"] = static_cast<std::uint64_t>(world.log().count(platform::LogLevel::Error));
    json["wall_seconds"] = figures.wallSeconds;
    // The track's pool: where its objects are at the end, and how many moved each way.
    json["pool_free"] = static_cast<std::uint64_t>(spawner::freeList().size());
    json["pool_used"] = static_cast<std::uint64_t>(spawner::usedList().size());
    json["pool_takes"] = spawner::takes;
    json["pool_returns"] = spawner::returns;
    // The run: the theme on show at the end, the saved top score and the coin balance.
    const platform::Object* controller = world.find("maingame");
    const game* run = controller ? controller->get<game>() : nullptr;
    json["theme"] = std::string(text(run ? run->backgroundname : Theme::None));
    json["topscore"] = world.store().get(settingskeys::Score);
    json["coins"] = game::allcoins;
    // The runner: jumps made (every tap that pushed), landings after a jump, its state at the end.
    const platform::Object* runnerObject = world.find("horse");
    const horse* runner = runnerObject ? runnerObject->get<horse>() : nullptr;
    json["jumps"] = runner ? runner->jumps : 0;
    json["landings"] = runner ? runner->landings : 0;
    json["state"] = runner ? std::string(text(runner->state)) : std::string();
    // The run's score, lives left, its wave and whether it ended.
    const platform::Object* scoreObject = run ? run->currentscore : nullptr;
    const score* display = scoreObject ? scoreObject->get<score>() : nullptr;
    json["score"] = display ? display->currentscore : 0;
    json["lives"] = run ? run->lives : 0;
    json["wave"] = run ? run->level : 0;
    json["ended"] = game::ended;
    // Achievements unlocked on this installation: their saved keys at 1.
    json["achievements"] = achievementsUnlocked(world);
    return json;
}

std::string headlessReport(platform::World& world, const RunFigures& figures) {
    return jsonLine(headlessFigures(world, figures));
}

}  // namespace hoofbeat
