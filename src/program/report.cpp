#include "program/report.hpp"

#include <cstdio>

#include "common/settings_keys.hpp"
#include "platform/core/world.hpp"
#include "presentation/score.hpp"
#include "run/game.hpp"
#include "runner/achievements.hpp"
#include "runner/horse.hpp"
#include "track/spawner.hpp"

namespace hoofbeat {

namespace {
class JsonLine {
public:
    void add(const char* key, std::uint64_t v) { raw(key, std::to_string(v)); }
    void add(const char* key, int v) { raw(key, std::to_string(v)); }
    void add(const char* key, double v, int decimals) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
        raw(key, buf);
    }
    void add(const char* key, bool v) { raw(key, v ? "true" : "false"); }
    void add(const char* key, const std::string& v) {
        std::string quoted = "\"";
        for (char c : v) {
            if (c == '"' || c == '\\') quoted += '\\';
            if (static_cast<unsigned char>(c) < 0x20) continue;
            quoted += c;
        }
        raw(key, quoted + "\"");
    }
    std::string str() const { return "{" + body_ + "}"; }

private:
    void raw(const char* key, const std::string& value) {
        if (!body_.empty()) body_ += ',';
        body_ += '"';
        body_ += key;
        body_ += "\":";
        body_ += value;
    }
    std::string body_;
};
}  // namespace

std::string headlessReport(platform::World& world, const RunFigures& figures) {
    JsonLine json;
    json.add("frames", figures.frames);
    json.add("seconds", figures.seconds, 3);
    json.add("seed", figures.seed);
    json.add("errors", static_cast<std::uint64_t>(world.log().count(platform::LogLevel::Error)));
    json.add("wall_seconds", figures.wallSeconds, 3);
    // The track's pool: where its objects are at the end, and how many moved each way.
    json.add("pool_free", static_cast<std::uint64_t>(spawner::freeList().size()));
    json.add("pool_used", static_cast<std::uint64_t>(spawner::usedList().size()));
    json.add("pool_takes", spawner::takes);
    json.add("pool_returns", spawner::returns);
    // The run: the theme on show at the end, the saved top score and the coin balance.
    const platform::Object* controller = world.find("maingame");
    const game* run = controller ? controller->get<game>() : nullptr;
    json.add("theme", std::string(text(run ? run->backgroundname : Theme::None)));
    json.add("topscore", world.store().get(settingskeys::Score));
    json.add("coins", game::allcoins);
    // The runner: jumps made (every tap that pushed), landings after a jump, its state at the end.
    const platform::Object* runnerObject = world.find("horse");
    const horse* runner = runnerObject ? runnerObject->get<horse>() : nullptr;
    json.add("jumps", runner ? runner->jumps : 0);
    json.add("landings", runner ? runner->landings : 0);
    json.add("state", runner ? std::string(text(runner->state)) : std::string());
    // The run's score, lives left, its wave and whether it ended.
    const platform::Object* scoreObject = run ? run->currentscore : nullptr;
    const score* display = scoreObject ? scoreObject->get<score>() : nullptr;
    json.add("score", display ? display->currentscore : 0);
    json.add("lives", run ? run->lives : 0);
    json.add("wave", run ? run->level : 0);
    json.add("ended", game::ended);
    // Achievements unlocked on this installation: their saved keys at 1.
    json.add("achievements", achievementsUnlocked(world));
    return json.str();
}

}  // namespace hoofbeat
