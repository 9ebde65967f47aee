// This process's part of a temporary file's name. WebAssembly under node gives every process the
// same pid and has no fork, so there a random number drawn once per process stands in for it.
#pragma once

#include <random>
#include <string>

#include <unistd.h>

namespace hoofbeat {

inline std::string processToken() {
#if defined(__EMSCRIPTEN__)
    static const std::string token = [] {
        std::random_device entropy;
        return "w" + std::to_string(entropy()) + std::to_string(entropy());
    }();
    return token;
#else
    return std::to_string(::getpid());
#endif
}

}  // namespace hoofbeat
