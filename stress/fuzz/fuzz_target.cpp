#include "fuzz_target.hpp"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <unistd.h>

namespace stress {

void fuzzFail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

namespace {

// This process's part of the folder's name (asked again at exit, where a forked child is
// another process). WebAssembly under node gives every process the same pid and has no fork, so
// there a random number drawn once per process stands in for it.
std::string processToken() {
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

std::filesystem::path scratchPath() {
    return std::filesystem::temp_directory_path() / ("hoofbeat-fuzz-" + processToken());
}

}  // namespace

const std::filesystem::path& scratchDir() {
    static const std::filesystem::path dir = [] {
        auto d = scratchPath();
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        // Removed at exit; a crash leaves it for the reproducer's files.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratchPath(), ec);
        });
        return d;
    }();
    return dir;
}

}  // namespace stress
