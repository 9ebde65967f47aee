// The ghost: the horse of a recorded run on the same track (the day's best, or a recording the
// program was given), running beside the player's, see-through. Its path is worked out before
// the run starts by replaying that run headless; here it is only followed. It has no body, no
// collider and no sound, draws nothing from the game's random source and writes nothing: the
// run plays the same with it or without it. Where its run ended before the player's, it stays
// where it fell, carried off with the track, and fades.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/render/material.hpp"

namespace hoofbeat {

using platform::Object;

// Where the recorded run's horse was, from the first tap on.
struct GhostPath {
    struct Pose {
        double time = 0;  // game time since the first tap
        platform::Vec3 position{0.0f};
    };
    std::uint64_t seed = 0;   // the track it ran on: the ghost races only runs of this seed
    std::vector<Pose> poses;  // in time order, the first at the first tap (0)
    bool ended = false;       // its run ended (at the last pose)
};

class DailyGhost : public platform::Component {
public:
    // The path of the coming runs' ghost, set by the program between runs (never in a frame);
    // null: no ghost.
    static inline std::shared_ptr<const GhostPath> path;

    Object* maingame = nullptr;
    // The player's horse, whose picture the ghost shows.
    Object* horse = nullptr;
    // How far to the side of the player's horse (away from the camera) it runs.
    platform::Vec3 offset{0.0f, 0.0f, 1.2f};
    // The track's pace along x at speed 1, which carries a fallen ghost off.
    float travelX = -10.0f;
    // How see-through it is, and how long it takes to fade once its run has ended.
    float alpha = 0.6f;
    float fadeSeconds = 1.5f;

    void start() override;
    void lateUpdate() override;

    // Where the ghost is `t` seconds after the first tap (between poses, in a straight line).
    static platform::Vec3 poseAt(const GhostPath& path, double t);

private:
    std::shared_ptr<const GhostPath> racing_;
    platform::MaterialPtr look_;
    platform::MaterialPtr horseLook_;
    double startedAt_ = -1;  // game time of the player's first tap
    double fellAt_ = -1;     // game time the ghost's run ended, in the player's run
    float carried_ = 0;      // how far the track has carried the fallen ghost
};

}  // namespace hoofbeat
