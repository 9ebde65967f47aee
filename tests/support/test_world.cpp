/*
 * Makes temporary paths and headless world settings for tests, and advances a world by a number of
 * frames, by a span of unscaled time or until a condition holds.
 */
#include "support/test_world.hpp"

#include <cstdlib>

#include <unistd.h>

#include "common/process_token.hpp"

namespace testing_support {

std::filesystem::path tempPath(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("hoofbeat-" + hoofbeat::processToken() + "-" + name);
}

std::filesystem::path freshTempDir(const std::string& name) {
    const std::filesystem::path dir = tempPath(name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

platform::WorldConfig testConfig(std::uint64_t seed) {
    platform::WorldConfig config;
    config.seed = seed;
    config.storePath = ":memory:";
    config.headless = true;
    config.echoLog = std::getenv("HOOFBEAT_TEST_LOG") != nullptr;
    return config;
}

void TestWorld::step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) frame(dt);
}

void TestWorld::run(double seconds, float dt) {
    // The small allowance keeps a sum that rounding leaves a hair under the target from costing
    // one more frame.
    const double end = time().unscaledTime() + seconds - 1e-9;
    while (time().unscaledTime() < end) frame(dt);
}

bool TestWorld::stepUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        frame(frameLength);
    }
    // The loop checks before each frame, so the last frame still needs its own check.
    return pred();
}

}  // namespace testing_support
