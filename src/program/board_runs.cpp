/*
 * Takes a recording's text through three stages: parsing it, picking the run whose seed is the
 * day's, and working out that run's ghost path. Racing needs all three and touches the ghost, time
 * scale and scene only after the last succeeds, so a refusal leaves the game as it was. Callers
 * may pass a null why.
 */
#include "program/board_runs.hpp"

#include "common/daily.hpp"
#include "common/settings_keys.hpp"
#include "platform/core/world.hpp"
#include "program/ghost_path.hpp"
#include "runner/daily_ghost.hpp"

namespace hoofbeat {

std::optional<Recording> boardRecording(platform::World& world, const std::string& text, std::string* why) {
    std::string error;
    std::optional<Recording> recording = parseRecording(text, &error);
    if (!recording) {
        world.log().warning("a run from the board cannot be played: " + error);
        // The choice rests on the parser's wording: an error containing "version" gets the first
        // message, so rewording those errors changes what the player reads.
        if (why)
            *why = error.find("version") != std::string::npos ? "THAT RUN WAS PLAYED ON ANOTHER VERSION"
                                                              : "THAT RUN CANNOT BE READ";
    }
    return recording;
}

std::optional<Recording> dailyRunOf(const Recording& recording, int day) {
    const std::uint64_t seed = dailySeed(day);
    // An index that yields no run is skipped, and the first match wins: if runs 1 and 2 both
    // match, run 1 is returned.
    for (std::size_t i = 0; i < runsIn(recording); ++i)
        if (std::optional<Recording> run = runOf(recording, i); run && run->header.seed == seed) return run;
    return std::nullopt;
}

bool raceBoardRun(platform::World& world, const std::string& text, std::string* why) {
    const int today = world.app().today();
    if (today == 0) {
        if (why) *why = "THE GAME DOES NOT KNOW TODAY'S DATE";
        return false;
    }
    if (world.store().get(settingskeys::GhostOff) == 1) {
        if (why) *why = "GHOSTS ARE OFF: SWITCH GHOST ON TO RACE";
        return false;
    }
    const std::optional<Recording> recording = boardRecording(world, text, why);
    // boardRecording has already filled *why.
    if (!recording) return false;
    const std::optional<Recording> run = dailyRunOf(*recording, today);
    if (!run) {
        if (why) *why = "THAT RUN IS NOT ON TODAY'S TRACK";
        return false;
    }
    std::string error;
    std::shared_ptr<const GhostPath> path = ghostPathOf(*run, &error);
    if (!path) {
        world.log().warning("a run from the board cannot be raced: " + error);
        if (why) *why = "THAT RUN HAS NO GHOST TO RACE";
        return false;
    }
    // Between runs: the next scene load starts today's run with this ghost beside it.
    DailyGhost::path = std::move(path);
    world.time().setTimeScale(1);
    // Reuses the day read at the start, so track and ghost share a seed even if midnight passes
    // meanwhile.
    world.app().loadScene("main", dailySeed(today));
    return true;
}

}  // namespace hoofbeat
