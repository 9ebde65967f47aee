// The one JSON line a headless run prints at its end. Its keys are an interface: only ever add.
#pragma once

#include <cstdint>
#include <string>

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

std::string headlessReport(platform::World& world, const RunFigures& figures);

}  // namespace hoofbeat
