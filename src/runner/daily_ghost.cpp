/*
 * Replays a recorded run beside the player by turning elapsed time into a position. The start step
 * decides whether this run has a ghost at all and keeps its own hold on the path; without one, the
 * per-frame step returns at once. The clock starts at the player's first tap, so both runs are
 * compared from the same moment.
 */
#include "runner/daily_ghost.hpp"

#include <algorithm>

#include "common/game_state.hpp"
#include "common/settings_keys.hpp"
#include "platform/core/world.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "run/game.hpp"
#include "track/mover.hpp"

namespace hoofbeat {

platform::Vec3 DailyGhost::poseAt(const GhostPath& p, double t) {
    if (p.poses.empty()) return platform::Vec3(0.0f);
    if (t <= p.poses.front().time) return p.poses.front().position;
    if (t >= p.poses.back().time) return p.poses.back().position;
    // Finds the first pose later than t. The two checks above put t strictly inside the recording,
    // so there is always a pose before it. With poses at 1.0 and 1.5 s, t = 1.2 gives f = 0.4.
    const auto next = std::upper_bound(p.poses.begin(), p.poses.end(), t,
                                       [](double v, const GhostPath::Pose& pose) { return v < pose.time; });
    const auto& b = *next;
    const auto& a = *(next - 1);
    const double span = b.time - a.time;
    const float f = span > 0 ? static_cast<float>((t - a.time) / span) : 1.0f;
    return a.position + (b.position - a.position) * f;
}

void DailyGhost::start() {
    platform::World& w = world();
    // Sharing ownership keeps the poses alive even if the static path is replaced while this ghost
    // still follows them.
    racing_ = path;
    const bool wanted = w.store().get(settingskeys::GhostOff) != 1;
    if (!racing_ || racing_->poses.empty() || racing_->seed != w.runSeed() || !wanted) {
        racing_.reset();
        object().setActive(false);
        return;
    }
    if (auto* r = object().get<platform::MeshRenderer>()) look_ = r->material();
    if (auto* r = horse ? horse->get<platform::MeshRenderer>() : nullptr) horseLook_ = r->material();
    if (look_) look_->colour.a = alpha;
    object().transform().setPosition(racing_->poses.front().position + offset);
}

void DailyGhost::lateUpdate() {
    if (!racing_) return;
    platform::World& w = world();
    const game* run = maingame ? maingame->get<game>() : nullptr;
    const double now = w.time().time();
    // A negative value means not started; until the tap t stays 0 and the ghost waits at its first
    // pose.
    if (startedAt_ < 0 && run && run->matchStarted) startedAt_ = now;
    const double t = startedAt_ < 0 ? 0.0 : now - startedAt_;
    platform::Vec3 at = poseAt(*racing_, t);
    if (racing_->ended && t >= racing_->poses.back().time) {
        if (fellAt_ < 0) fellAt_ = now;
        // Left behind where it fell: the track, and it with it, goes on towards -x.
        if (!gamestate::ended) carried_ += travelX * mover::movingspeed * 1.1f * w.time().deltaTime();
        // The drift is summed frame by frame because the track's speed can change; multiplying the
        // elapsed time by the current speed would make the ghost jump.
        at.x += carried_;
        // With the defaults, 0.75 s after the fall faded is 0.5 and the alpha is 0.6 * 0.5 = 0.3.
        const float faded = fadeSeconds > 0 ? static_cast<float>((now - fellAt_) / fadeSeconds) : 1.0f;
        if (look_) look_->colour.a = alpha * std::clamp(1.0f - faded, 0.0f, 1.0f);
    }
    object().transform().setPosition(at + offset);
    // The same picture as the player's horse at this moment, only see-through.
    if (look_ && horseLook_) look_->mainTexture = horseLook_->mainTexture;
}

}  // namespace hoofbeat
