#include "server/replay_check.hpp"

#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "common/daily.hpp"
#include "platform/core/world.hpp"
#include "platform/services/game_services.hpp"
#include "program/recording.hpp"
#include "program/session.hpp"
#include "program/version.hpp"
#include "program/world_services.hpp"
#include "runner/gpgs_ids.hpp"
#include "scene/main_scene.hpp"

namespace hoofbeat::server {

using nlohmann::json;

namespace {

// Every achievement the game can report, so that a replay's unlocks can be read back.
constexpr const char* everyAchievement[] = {
    GPGSIds::achievement_money_grows_on_spirit_trees,
    GPGSIds::achievement_money_money_money,
    GPGSIds::achievement_young_blood,
    GPGSIds::achievement_youll_probably_get_fired_from_work,
    GPGSIds::achievement_dont_drive_while_playing_this_award,
    GPGSIds::achievement_mobile_master_race_award,
    GPGSIds::achievement_lepricon_gold,
    GPGSIds::achievement_you_deserve_a_snack,
    GPGSIds::achievement_gold_plate,
    GPGSIds::achievement_business_class_soul,
    GPGSIds::achievement_bank_man,
    GPGSIds::achievement_zorbax_level,
    GPGSIds::achievement_quimbly_pimpin,
    GPGSIds::achievement_scroodge_award,
    GPGSIds::achievement_wave_man,
    GPGSIds::achievement_spirit_runner,
    GPGSIds::achievement_wave_musician,
    GPGSIds::achievement_zombie_apocalypse_survivor,
    GPGSIds::achievement_buffer_overflow,
    GPGSIds::achievement_starving_artist,
    GPGSIds::achievement_pumpkin_pie,
    GPGSIds::achievement_coin_doubler,
    GPGSIds::achievement_one_punch_man,
};

// The first two lines name the format and the program; nullopt when they are this server's (or
// are not there at all, which the reader refuses as damage).
std::optional<std::string> otherVersion(const std::string& text) {
    const std::size_t first = text.find('\n');
    if (first == std::string::npos) return std::nullopt;
    const std::string format = text.substr(0, first);
    const std::string magic = "hoofbeat-recording ";
    if (format.rfind(magic, 0) != 0) return std::nullopt;
    if (format != magic + std::to_string(recordingFormat))
        return "recording format " + format.substr(magic.size(), 16) + "; this server reads format " +
               std::to_string(recordingFormat);
    const std::size_t second = text.find('\n', first + 1);
    const std::string program = text.substr(first + 1, second == std::string::npos ? 64 : second - first - 1);
    if (program.rfind("program ", 0) == 0 && program.substr(8) != programVersion())
        return "made by version " + program.substr(8, 32) + "; this server replays " + programVersion();
    return std::nullopt;
}

// The day whose daily run every run of the recording is, or 0: only such a recording goes on that
// day's board, so each of its rows is a run on the same track.
int dailyDayOf(const Recording& recording) {
    const int day = recording.header.day;
    if (day == 0) return 0;
    const std::uint64_t seed = dailySeed(day);
    for (std::size_t i = 0, n = runsIn(recording); i < n; ++i) {
        const std::optional<Recording> run = runOf(recording, i);
        if (!run || run->header.seed != seed) return 0;
    }
    return day;
}

bool injected(const std::string& source) { return source.rfind("inject", 0) == 0; }

ReplayVerdict judge(const std::string& text, const ReplayLimits& limits) {
    // Another format or program version is its own refusal (the client is out of date, or the
    // server is), told apart from damage before the reader refuses both alike.
    if (auto other = otherVersion(text)) return ReplayVerdict::refused("other_version", *other);
    std::string why;
    std::optional<Recording> recording = parseRecording(text, &why);
    if (!recording) return ReplayVerdict::refused("unreadable", why);
    const RecordingHeader& h = recording->header;
    if (h.mode != "window")
        return ReplayVerdict::refused("not_interactive",
                                      "recorded in " + h.mode + " mode; only play in a window counts");
    if (recording->frames.size() > limits.maxFrames)
        return ReplayVerdict::refused("too_long", std::to_string(recording->frames.size()) +
                                                      " frames; this server replays at most " +
                                                      std::to_string(limits.maxFrames));
    if (recording->result.empty())
        return ReplayVerdict::refused("unreadable", "the recording holds no result line");
    ReplayVerdict verdict;
    for (const Happening& happening : recording->happenings) {
        if (happening.kind != Happening::Kind::Input) continue;
        if (injected(happening.event.source))
            return ReplayVerdict::refused(
                "injected_input", "presses of the built-in bot or tapper (" + happening.event.source + ")");
        if (happening.event.kind == platform::Input::EventKind::Focus && !happening.event.flag)
            ++verdict.focusLosses;
    }
    for (std::uint32_t units : recording->frames)
        verdict.recordedSeconds += double(units) / frameUnitsPerSecond;

    platform::WorldConfig config;
    config.seed = h.seed;
    config.headless = true;
    config.echoLog = false;
    platform::World world(config);
    // The day it was played on: a daily run replays that day's track and rules.
    if (h.day) world.app().setToday(h.day);
    if (!addWorldServices(world, false, {}, &why, h.services, h.ads))
        return ReplayVerdict::refused("replay_failed", why);
    registerMainScene(world);
    world.loadScene("main");
    Session session(world);
    restoreSettings(world, h.settings);
    session.replay(*recording);
    for (std::size_t i = 0; i < recording->frames.size() && !world.app().quitRequested(); ++i)
        session.runFrame(session.nextFrameUnits(headlessFrameUnits));
    verdict.result = withoutWallTime(session.finish(0));
    // The frames are held against the recording's count, and the rest of the line against its
    // result line, less what counts from the launch a run was cut from (see runResultOf).
    if (session.framesRun() != recording->frames.size() ||
        runResultOf(verdict.result) != runResultOf(recording->result))
        return [&] {
            ReplayVerdict refused =
                ReplayVerdict::refused("result_differs", "the replay ended with " + verdict.result);
            refused.result = verdict.result;
            return refused;
        }();

    const json line = json::parse(verdict.result, nullptr, false);
    if (!line.is_object()) return ReplayVerdict::refused("replay_failed", "the replay's line is not JSON");
    verdict.score = line.value("score", std::int64_t(0));
    verdict.ended = line.value("ended", false);
    if (auto* services = world.service<platform::GameServices>()) {
        for (const char* id : everyAchievement)
            if (services->unlocked(id)) verdict.achievements.emplace_back(id);
        // A recording of several runs reported each one's score; the board keeps the best.
        if (auto best = services->bestScore(GPGSIds::leaderboard_topscore); best && *best > verdict.score)
            verdict.score = *best;
    }
    verdict.dailyDay = dailyDayOf(*recording);
    verdict.accepted = true;
    return verdict;
}

}  // namespace

ReplayVerdict ReplayVerdict::refused(std::string reason, std::string message) {
    ReplayVerdict v;
    v.reason = std::move(reason);
    v.message = std::move(message);
    return v;
}

std::string ReplayVerdict::toJson() const {
    json j = {{"accepted", accepted},
              {"reason", reason},
              {"message", message},
              {"result", result},
              {"score", score},
              {"ended", ended},
              {"recorded_seconds", recordedSeconds},
              {"focus_losses", focusLosses},
              {"achievements", achievements},
              {"daily_day", dailyDay}};
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

ReplayVerdict ReplayVerdict::fromJson(const std::string& text) {
    const json j = json::parse(text, nullptr, false);
    if (!j.is_object()) return refused("replay_failed", "the replay's worker answered nothing readable");
    ReplayVerdict v;
    try {
        v.accepted = j.at("accepted").get<bool>();
        v.reason = j.at("reason").get<std::string>();
        v.message = j.at("message").get<std::string>();
        v.result = j.at("result").get<std::string>();
        v.score = j.at("score").get<std::int64_t>();
        v.ended = j.at("ended").get<bool>();
        v.recordedSeconds = j.at("recorded_seconds").get<double>();
        v.focusLosses = j.at("focus_losses").get<int>();
        v.achievements = j.at("achievements").get<std::vector<std::string>>();
        v.dailyDay = j.at("daily_day").get<int>();
    } catch (const std::exception&) {
        return refused("replay_failed", "the replay's worker answered nothing readable");
    }
    return v;
}

ReplayVerdict checkRecording(const std::string& text, const ReplayLimits& limits) {
    try {
        return judge(text, limits);
    } catch (const std::exception& e) {
        return ReplayVerdict::refused("replay_failed", std::string("the replay failed: ") + e.what());
    }
}

}  // namespace hoofbeat::server
