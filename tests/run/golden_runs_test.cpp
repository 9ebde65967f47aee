// The known-good runs of golden_runs.txt, played in this build: each row's headless JSON line
// (less its wall-clock keys) must be the one the file holds, to the character. A change that
// means to alter play writes the file again with `make golden-runs` and says why in its commit.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "program/modes.hpp"
#include "run/class_wide_state.hpp"

namespace {

struct Row {
    std::uint64_t seed = 0;
    std::string driver;  // bot, none or tap-every=S
    double seconds = 0;
    std::string line;
    std::string text;  // the row as written, for the messages
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.text; }

const char* const rowsFile = HOOFBEAT_SOURCE_DIR "/tests/run/golden_runs.txt";

// Every row of the file; a row that cannot be read becomes one with no driver, which fails.
std::vector<Row> rows() {
    std::vector<Row> out;
    std::ifstream file(rowsFile);
    for (std::string text; std::getline(file, text);) {
        if (text.empty() || text.front() == '#') continue;
        Row row;
        row.text = text;
        std::istringstream words(text);
        if (!(words >> row.seed >> row.driver >> row.seconds >> row.line)) row.driver.clear();
        out.push_back(row);
    }
    return out;
}

// The figures of the machine (keys with "wall" in them) taken out, as the file keeps the line.
std::string withoutWallClock(const std::string& line) {
    static const std::regex wall(R"re("[a-z_]*wall[a-z_]*":[^,}]*,?)re");
    return std::regex_replace(line, wall, "");
}

class GoldenRuns : public testing::TestWithParam<Row> {
protected:
    // The class-wide state lives as long as the process; each row starts as a fresh program.
    void SetUp() override { hoofbeat::resetClassWideState(); }
    void TearDown() override { hoofbeat::resetClassWideState(); }
};

TEST_P(GoldenRuns, PrintTheLineTheFileKeeps) {
    const Row& row = GetParam();
    hoofbeat::ProgramOptions options;
    options.headless = true;
    options.seed = row.seed;
    options.seedGiven = true;
    options.seconds = row.seconds;
    if (row.driver == "bot")
        options.bot = true;
    else if (row.driver.rfind("tap-every=", 0) == 0)
        options.tapEvery = std::stod(row.driver.substr(10));
    else
        ASSERT_EQ(row.driver, "none") << "a row of " << rowsFile << " that cannot be read: " << row.text;
    std::string line;
    ASSERT_EQ(hoofbeat::runHeadless(options, &line), 0);
    EXPECT_EQ(withoutWallClock(line), row.line)
        << "seed " << row.seed << ", " << row.driver << ", " << row.seconds
        << " s: if the change means to alter play, `make golden-runs` writes the file again";
}

TEST(GoldenRunsFile, HoldsRowsOfEachDriver) {
    int bot = 0, tap = 0, none = 0;
    for (const Row& row : rows()) {
        bot += row.driver == "bot";
        tap += row.driver.rfind("tap-every=", 0) == 0;
        none += row.driver == "none";
    }
    EXPECT_GE(bot, 1);
    EXPECT_GE(tap, 1);
    EXPECT_GE(none, 1);
}

std::string rowName(const testing::TestParamInfo<Row>& info) {
    std::string name = "seed" + std::to_string(info.param.seed) + "_" + info.param.driver + "_" +
                       std::to_string(static_cast<int>(info.param.seconds)) + "s";
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Kept, GoldenRuns, testing::ValuesIn(rows()), rowName);

}  // namespace
