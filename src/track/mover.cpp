#include "track/mover.hpp"

#include "common/game_state.hpp"
#include "platform/core/world.hpp"

namespace hoofbeat {

void mover::update() {
    if (gamestate::paused || gamestate::ended) return;
    const float dt = world().time().deltaTime();
    platform::Transform& t = object().transform();
    if (!homeinmode) {
        newaxe = {axe.x * dt * movingspeed * 1.1f, 0.0f, 0.0f};
        t.translate(newaxe, platform::Space::Self);
        return;
    }
    newaxe = {axe.x * 1.3f * dt, axe.y * dt, axe.z * dt};
    t.translate(newaxe, platform::Space::Self);
    if (!target) return;
    // A fixed nudge per frame, not per second: the flock settles at the runner's height faster
    // the more frames a second run (twice as fast at 60 as at 30).
    const float goal = target->transform().position().y;
    platform::Vec3 p = t.position();
    if (goal < p.y)
        p.y -= 0.005f;
    else if (goal > p.y)
        p.y += 0.005f;
    else
        return;
    t.setPosition(p);
}

}  // namespace hoofbeat
