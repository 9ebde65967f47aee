#include "fuzz_target.hpp"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace stress {

void fuzzFail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

const std::filesystem::path& scratchDir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("hoofbeat-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        // Removed at exit; a crash leaves it for the reproducer's files.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(
                std::filesystem::temp_directory_path() / ("hoofbeat-fuzz-" + std::to_string(::getpid())), ec);
        });
        return d;
    }();
    return dir;
}

}  // namespace stress
