/*
 * Reads and writes files whole in binary mode, so bytes pass unchanged, and runs a recording
 * through the program's own headless mode.
 */
#include "support/recording_runs.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "program/modes.hpp"
#include "program/options.hpp"

namespace testing_support {

// A file that cannot be opened gives an empty string, just like an empty file.
std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string replayHeadless(const std::filesystem::path& file, std::optional<std::uint64_t> frames) {
    hoofbeat::ProgramOptions opt;
    opt.replay = file.string();
    opt.frames = frames;
    std::string line;
    EXPECT_EQ(hoofbeat::runHeadless(opt, &line), 0);
    return line;
}

}  // namespace testing_support
