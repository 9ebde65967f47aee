#include "fuzz_target.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "common/process_token.hpp"

namespace stress {

void fuzzFail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

namespace {

// Asked again at exit, where a forked child is another process.
std::filesystem::path scratchPath() {
    return std::filesystem::temp_directory_path() / ("hoofbeat-fuzz-" + hoofbeat::processToken());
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
