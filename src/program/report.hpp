// The one JSON line a headless run prints at its end. Its keys are an interface: only ever add.
#pragma once

#include <cstdint>
#include <string>

#include "program/json_line.hpp"

namespace platform {
class World;
}

namespace hoofbeat {

struct RunFigures {
    std::uint64_t frames = 0;
    double seconds = 0;
    std::uint64_t seed = 1;
    double wallSeconds = 0;
};

// The line's figures as a document, keys in the line's order; and the line itself.
Json headlessFigures(platform::World& world, const RunFigures& figures);
std::string headlessReport(platform::World& world, const RunFigures& figures);

}  // namespace hoofbeat
