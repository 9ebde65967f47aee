// The balancing simulation: runs over worker processes give one line each, and the report is one
// well-formed page holding one SVG chart per figure.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "program/balance_report.hpp"
#include "program/run_record.hpp"
#include "program/simulation.hpp"
#include "support/browser_build.hpp"
#include "support/test_world.hpp"

namespace {

using testing_support::tempPath;

// A strict little XML reader: tags nest and close, attributes are quoted, entities are the five
// of XML or numeric. Counts the elements by name and keeps the data-figure of each svg.
struct XmlCheck {
    bool ok = true;
    std::string why;
    std::map<std::string, int> elements;
    std::vector<std::string> figures;
};

// Walks the text once with i at the start of the current token and j running ahead inside a tag.
// Each branch moves i past its token and continues, and the first fault ends the walk, so elements
// and figures then hold only what came before it.
XmlCheck checkXml(const std::string& s) {
    XmlCheck r;
    std::vector<std::string> open;
    std::size_t i = 0;
    // Captures i by reference, so the position in the message is the start of the faulty token,
    // even when j has run far past it. It hands back a copy of the result for the caller to return
    // at once.
    auto bad = [&](const std::string& why) {
        r.ok = false;
        r.why = why + " at " + std::to_string(i);
        return r;
    };
    while (i < s.size()) {
        if (s[i] == '&') {
            const std::size_t semi = s.find(';', i);
            if (semi == std::string::npos) return bad("an unended entity");
            const std::string name = s.substr(i + 1, semi - i - 1);
            // A numeric entity needs only the # and one more character, so &#60; passes, while
            // HTML's own &nbsp; is refused because XML does not define it.
            if (name != "amp" && name != "lt" && name != "gt" && name != "quot" && name != "apos" &&
                !(name.size() > 1 && name[0] == '#'))
                return bad("an unknown entity &" + name + ";");
            i = semi + 1;
            continue;
        }
        if (s[i] != '<') {
            ++i;
            continue;
        }
        // Must come before the test for "<!", which a comment also matches: that branch stops at
        // the first '>', which may lie inside the comment.
        if (s.compare(i, 4, "<!--") == 0) {
            const std::size_t end = s.find("-->", i);
            if (end == std::string::npos) return bad("an unended comment");
            i = end + 3;
            continue;
        }
        if (s.compare(i, 2, "<!") == 0 || s.compare(i, 2, "<?") == 0) {
            const std::size_t end = s.find('>', i);
            if (end == std::string::npos) return bad("an unended declaration");
            i = end + 1;
            continue;
        }
        // With '<' as the last character, i + 1 equals the size, where a const string yields a
        // null character; the name then stays empty and the tag is refused below.
        const bool closing = s[i + 1] == '/';
        std::size_t j = i + (closing ? 2 : 1);
        std::string name;
        while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '-' || s[j] == ':'))
            name += s[j++];
        if (name.empty()) return bad("a tag without a name");
        if (closing) {
            while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
            if (j >= s.size() || s[j] != '>') return bad("a bad end tag");
            // Only the innermost open element may close: in <b><i></b> the top of the stack is i,
            // so the end tag b fails.
            if (open.empty() || open.back() != name)
                return bad("</" + name + "> closes " + (open.empty() ? "nothing" : open.back()));
            open.pop_back();
            i = j + 1;
            continue;
        }
        ++r.elements[name];
        std::string figure;
        while (true) {
            while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
            if (j >= s.size()) return bad("an unended tag");
            if (s[j] == '>' || s.compare(j, 2, "/>") == 0) break;
            std::string attr;
            while (j < s.size() && s[j] != '=' && !std::isspace(static_cast<unsigned char>(s[j])) &&
                   s[j] != '>')
                attr += s[j++];
            // The name loop also stops at a space or '>', so an attribute without a value, or with
            // a space before its '=', ends here as a fault.
            if (j >= s.size() || s[j] != '=' || j + 1 >= s.size() || s[j + 1] != '"')
                return bad("attribute " + attr + " unquoted");
            // Here j is on the '=', so the value starts at j + 2. For a="x" with j = 1, the
            // closing quote is at 4 and the value has 4 - 1 - 2 = 1 character.
            const std::size_t end = s.find('"', j + 2);
            if (end == std::string::npos) return bad("an unended attribute");
            const std::string value = s.substr(j + 2, end - j - 2);
            if (value.find('<') != std::string::npos) return bad("'<' in an attribute");
            if (name == "svg" && attr == "data-figure") figure = value;
            j = end + 1;
        }
        // Pushed even when no data-figure was found, so an unnamed chart shows up as an empty
        // entry and spoils the comparison with the expected figures.
        if (name == "svg") r.figures.push_back(figure);
        // A self-closed element was counted above but never goes on the stack, since no end tag
        // will follow; its "/>" takes two characters.
        if (s[j] == '>') {
            open.push_back(name);
            i = j + 1;
        } else {
            i = j + 2;
        }
    }
    if (!open.empty()) return bad("<" + open.back() + "> never closed");
    return r;
}

TEST(Simulation, ARunRecordsTheWavesHitsAndPaceOfABotRun) {
    const hoofbeat::RunRecord r = hoofbeat::simulateRun(2, 45);
    EXPECT_EQ(r.seed, 2u);
    EXPECT_FALSE(r.failed);
    EXPECT_GT(r.playSeconds, 10);
    EXPECT_GT(r.jumps, 5);
    EXPECT_FALSE(r.speed.empty());
    EXPECT_EQ(r.speed.size(), r.spawnInterval.size());
    // A run that ends in wave 3 has two entries here, one for each wave before the last.
    EXPECT_EQ(r.waveSeconds.size(), static_cast<std::size_t>(r.wave - 1));
    // Its line is the headless line with the simulation's keys after it, and reads back.
    EXPECT_EQ(r.line.rfind("{\"frames\":", 0), 0u) << r.line;
    const auto back = hoofbeat::parseRunRecordLine(r.line);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->score, r.score);
    EXPECT_EQ(back->hits.size(), r.hits.size());
    EXPECT_EQ(back->powers.size(), r.powers.size());
}

TEST(Simulation, WorkersGiveALinePerRunAndTheReportHoldsAChartPerFigure) {
    SKIP_IN_BROWSER_BUILD("no fork in WebAssembly, so no workers");
    const auto report = tempPath("report.html");
    hoofbeat::SimulationOptions options;
    options.runs = 3;
    options.firstSeed = 4;
    options.jobs = 2;
    options.seconds = 25;
    options.report = report.string();
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(hoofbeat::runSimulation(options), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();

    std::istringstream lines(out);
    std::vector<std::uint64_t> seeds;
    for (std::string line; std::getline(lines, line);) {
        // Every captured line must parse, so any other text on standard output during the
        // simulation fails the test.
        const auto r = hoofbeat::parseRunRecordLine(line);
        ASSERT_TRUE(r.has_value()) << line;
        EXPECT_FALSE(r->failed) << line;
        seeds.push_back(r->seed);
    }
    EXPECT_EQ(seeds, (std::vector<std::uint64_t>{4, 5, 6})) << "one line a run, in the order of the seeds";

    std::ifstream in(report);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string html = text.str();
    const XmlCheck xml = checkXml(html);
    ASSERT_TRUE(xml.ok) << xml.why;
    EXPECT_EQ(html.find("<script"), std::string::npos);
    // Compares positions: the first address from the body on must be the page's first mention of
    // the SVG namespace.
    EXPECT_EQ(html.find("http://", html.find("<body")), html.find("http://www.w3.org/2000/svg"))
        << "nothing fetched: the only addresses are the SVG namespace";
    std::vector<std::string> expected(std::begin(hoofbeat::reportFigures), std::end(hoofbeat::reportFigures));
    // Compares whole lists, so a missing, repeated or reordered chart fails as well as a misnamed
    // one.
    EXPECT_EQ(xml.figures, expected);
    // Three runs from seed 4 end at 4 + 3 - 1 = 6.
    EXPECT_NE(html.find("Seeds</th><td>4 to 6"), std::string::npos);
    std::filesystem::remove(report);
}

TEST(Simulation, TheReportOfNoGoodRunStillParses) {
    hoofbeat::RunRecord failed;
    failed.seed = 9;
    failed.failed = true;
    // The <&> must reach the page escaped: left raw, its '<' would be read as a tag without a
    // name.
    failed.failure = "killed by signal 11 <&>";
    hoofbeat::ReportSettings settings;
    settings.version = "0.1.0";
    settings.runs = 1;
    settings.firstSeed = 9;
    const XmlCheck xml = checkXml(hoofbeat::balanceReport({failed}, settings));
    EXPECT_TRUE(xml.ok) << xml.why;
    // Even with no good run to draw from, each figure still gets its svg element.
    EXPECT_EQ(xml.figures.size(), std::size(hoofbeat::reportFigures));
}

}  // namespace
