// A ghost's path: the horse of a recorded run, from its first tap to its end, worked out by
// replaying the run headless in a world of its own before the run it races starts.
#pragma once

#include <memory>
#include <string>

#include "program/recording.hpp"
#include "runner/daily_ghost.hpp"

namespace hoofbeat {

// The path of this run (a recording of one run, or the first run of a launch's). The game's
// class-wide state is put back as it was, so the world playing now goes on untouched. Null,
// with the reason in *why, when the run never started.
std::shared_ptr<const GhostPath> ghostPathOf(const Recording& run, std::string* why = nullptr);

}  // namespace hoofbeat
