// A figure with its spread as benchmark counters: NAME (the median), NAME_lo and NAME_hi (the
// least and the most of the runs), which the aims table prints beside each other.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "pinned.hpp"

namespace bench {

inline void setSpread(benchmark::State& state, const std::string& name, const Spread& s) {
    if (s.runs == 0) return;
    state.counters[name] = s.median;
    state.counters[name + "_lo"] = s.least;
    state.counters[name + "_hi"] = s.most;
}

}  // namespace bench
