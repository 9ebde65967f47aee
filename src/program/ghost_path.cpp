/*
 * Replays the first run of a recording in a temporary headless world and notes the horse's
 * position after each frame in which the match is on. Both worlds share the game's class-wide
 * state, so it is saved, reset, used by the replay and then put back, in that order.
 */
#include "program/ghost_path.hpp"

#include "platform/core/world.hpp"
#include "program/options.hpp"
#include "program/session.hpp"
#include "program/world_services.hpp"
#include "run/class_wide_state.hpp"
#include "run/game.hpp"
#include "scene/main_scene.hpp"

namespace hoofbeat {

std::shared_ptr<const GhostPath> ghostPathOf(const Recording& recording, std::string* why) {
    const std::optional<Recording> run = runOf(recording, 0);
    if (!run) {
        if (why) *why = "the recording holds no run";
        return nullptr;
    }
    // From here to the two restoring lines there must be no return, or the world being played
    // would keep the replay's state.
    ClassWideState before = saveClassWideState();
    auto racing = std::move(DailyGhost::path);
    DailyGhost::path = nullptr;  // no ghost within the ghost's own run
    resetClassWideState();

    auto path = std::make_shared<GhostPath>();
    path->seed = run->header.seed;
    {
        platform::WorldConfig config;
        config.seed = run->header.seed;
        config.headless = true;
        config.echoLog = false;
        platform::World world(config);
        world.app().setToday(run->header.day);
        addWorldServices(world, false, {}, nullptr, run->header.services, run->header.ads);
        registerMainScene(world);
        world.loadScene("main");
        restoreSettings(world, run->header.settings);
        Session session(world);
        session.replay(*run);
        double startedAt = -1;
        for (std::uint64_t i = 0; i < run->frames.size() && !world.app().quitRequested(); ++i) {
            session.runFrame(session.nextFrameUnits(headlessFrameUnits));
            const platform::Object* controller = world.find("maingame");
            const game* g = controller ? controller->get<game>() : nullptr;
            if (!g || !g->horse || !g->matchStarted) continue;
            const double now = world.time().time();
            if (startedAt < 0) startedAt = now;
            // Times count from the first noted frame: clock readings of 2.50 and 2.52 become 0 and
            // 0.02. The frame that ends the run is noted too, before the loop stops.
            path->poses.push_back({now - startedAt, g->horse->transform().position()});
            if (gamestate::ended) {
                path->ended = true;
                break;
            }
        }
    }
    // The replay's world and session are already destroyed here, so their destructors cannot
    // disturb the restored state.
    restoreClassWideState(std::move(before));
    DailyGhost::path = std::move(racing);
    if (path->poses.empty()) {
        if (why) *why = "its run never started";
        return nullptr;
    }
    return path;
}

}  // namespace hoofbeat
