// What every benchmark's world shares: no log lines on the terminal while it measures.
#pragma once

#include "platform/core/world.hpp"

namespace bench {

inline platform::WorldConfig quietConfig() {
    platform::WorldConfig c;
    c.echoLog = false;
    return c;
}

}  // namespace bench
