/*
 * Keeps put-off loads in a vector in the order added; the end of each frame scans it from the
 * front and runs the first one allowed.
 */
#include "platform/core/later_loads.hpp"

#include <utility>

namespace platform {

void LaterLoads::add(Load load) { loads_.push_back(std::move(load)); }

std::vector<std::string> LaterLoads::waiting() const {
    std::vector<std::string> names;
    names.reserve(loads_.size());
    for (const Load& l : loads_) names.push_back(l.name);
    return names;
}

void LaterLoads::endOfFrame(World&) {
    for (std::size_t i = 0; i < loads_.size(); ++i) {
        Load& l = loads_[i];
        // An unset wanted counts as not wanted; calling it empty would throw.
        if (held_ && !(l.wanted && l.wanted())) continue;
        // An unready load is passed over, so a later one may run before it.
        if (!l.ready()) continue;
        // Out of the list before it runs: a load may add another.
        Load run = std::move(l);
        loads_.erase(loads_.begin() + static_cast<std::ptrdiff_t>(i));
        run.run();
        ++done_;
        return;
    }
}

void LaterLoads::sceneUnloading(World&) {
    std::erase_if(loads_, [](const Load& l) { return l.ofScene; });
}

}  // namespace platform
