/*
 * Checks the game's state after a frame and returns a description of the first rule that fails, or
 * an empty string. The checker remembers which scene load it last saw and how many checks it has
 * made since, because the pool and the run controller may still be absent at a scene's first
 * check. It therefore has to be called once per frame, by the same object throughout a session.
 */
#include "invariants.hpp"

#include <unordered_set>

#include "platform/app/log.hpp"
#include "platform/core/world.hpp"
#include "presentation/score.hpp"
#include "run/game.hpp"
#include "track/spawner.hpp"

namespace stress {

using hoofbeat::spawner;

std::string GameInvariants::check(platform::World& world) {
    if (world.scenesLoaded() != scene_) {
        scene_ = world.scenesLoaded();
        framesInScene_ = 0;
    }
    ++framesInScene_;

    if (const std::size_t errors = world.log().count(platform::LogLevel::Error); errors > 0) {
        std::string last;
        for (const auto& line : world.log().lines())
            if (line.level == platform::LogLevel::Error) last = line.text;
        return "an error was logged: " + last;
    }

    const float scale = world.time().timeScale();
    if (scale != 0.0f && scale != 1.0f) return "the time scale is " + std::to_string(scale);

    // The pool is made at the scene's set-up, before its first frame ends.
    const auto& free = spawner::freeList();
    const auto& used = spawner::usedList();
    const std::size_t pooled = free.size() + used.size();
    // An empty pool passes at a scene's first check, but a partly filled one fails even then.
    if (pooled != 0 || framesInScene_ > 1) {
        if (pooled != std::size_t(spawner::poolSize))
            return "the pool holds " + std::to_string(pooled) + " objects (" + std::to_string(free.size()) +
                   " free, " + std::to_string(used.size()) + " used), not " +
                   std::to_string(spawner::poolSize);
        // Pool pointers are compared with the living objects and not followed, so one whose object
        // is gone is reported instead of read.
        std::unordered_set<const platform::Object*> alive;
        for (const auto& o : world.objects()) alive.insert(o.get());
        std::unordered_set<const platform::Object*> seen;
        for (const auto* list : {&free, &used})
            for (const platform::Object* o : *list) {
                // One set spans both lists, so this catches a repeat within a list as well as an
                // object that is both free and used.
                if (!seen.insert(o).second) return "a pool object is in the pool's lists twice";
                if (!alive.contains(o)) return "the pool holds an object that is not in the world";
            }
    }

    const platform::Object* controller = world.find("maingame");
    const hoofbeat::game* run = controller ? controller->get<hoofbeat::game>() : nullptr;
    // Without a controller at the first check, the lives, score and coin checks below are skipped.
    if (!run) return framesInScene_ > 1 ? "the scene has no run controller" : "";
    if (run->lives < 0 || run->lives > mostLives)
        return "the run has " + std::to_string(run->lives) + " lives";
    const platform::Object* display = run->currentscore;
    const hoofbeat::score* points = display ? display->get<hoofbeat::score>() : nullptr;
    if (points && (points->currentscore < 0 || points->currentscore > mostScore))
        return "the score is " + std::to_string(points->currentscore);
    if (hoofbeat::game::allcoins < 0)
        return "the coin balance is " + std::to_string(hoofbeat::game::allcoins);
    return {};
}

}  // namespace stress
