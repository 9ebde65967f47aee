// The headless JSON line is an interface: the same options give the same line (wall time aside),
// and every key the README's table documents is in it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "program/modes.hpp"
#include "program/recording.hpp"
#include "support/test_world.hpp"

namespace {

// The keys of the README's table of the JSON line: its rows "| `key` | meaning |".
std::vector<std::string> readmeKeys() {
    std::ifstream readme(HOOFBEAT_SOURCE_DIR "/README.md");
    std::vector<std::string> keys;
    bool inTable = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.find("The JSON line is an interface") != std::string::npos) inTable = true;
        if (!inTable) continue;
        if (!keys.empty() && line.rfind('|', 0) != 0) break;
        if (line.rfind("| `", 0) != 0) continue;
        const auto end = line.find('`', 3);
        if (end != std::string::npos) keys.push_back(line.substr(3, end - 3));
    }
    return keys;
}

TEST(HeadlessLine, TheSameOptionsGiveTheSameLineWithEveryDocumentedKey) {
    std::string lines[2];
    for (std::string& line : lines) {
        hoofbeat::ProgramOptions options;
        options.seed = 7;
        options.frames = 900;
        options.tapEvery = 0.45;
        options.dataDir = testing_support::freshTempDir("headless-line").string();
        ASSERT_EQ(hoofbeat::runHeadless(options, &line), 0);
    }
    EXPECT_EQ(hoofbeat::withoutWallTime(lines[0]), hoofbeat::withoutWallTime(lines[1]));
    EXPECT_EQ(lines[0].front(), '{');
    EXPECT_EQ(lines[0].back(), '}');

    const std::vector<std::string> keys = readmeKeys();
    EXPECT_GE(keys.size(), 20u) << "the README's table of the JSON line was not found";
    for (const std::string& key : keys)
        EXPECT_NE(lines[0].find("\"" + key + "\":"), std::string::npos)
            << key << " missing from " << lines[0];
}

}  // namespace
