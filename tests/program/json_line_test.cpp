// The program's JSON lines: a line read and written again is the same bytes, figures keep their
// fixed decimals, the wall time comes out as a key and not as text, and a damaged line is read
// without trusting its shape.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "program/json_line.hpp"
#include "program/recording.hpp"
#include "program/run_record.hpp"

namespace {

using hoofbeat::Json;
using hoofbeat::jsonLine;
using hoofbeat::parseJsonLine;

TEST(JsonLine, ALineTheProgramWritesReadsBackToTheSameBytes) {
    const char* const lines[] = {
        // a headless line
        R"({"frames":600,"seconds":10.000,"seed":1,"errors":0,"wall_seconds":0.012,"pool_free":58,)"
        R"("pool_used":0,"pool_takes":0,"pool_returns":0,"theme":"duneday","topscore":0,"coins":0,)"
        R"("jumps":0,"landings":0,"state":"running","score":0,"lives":2,"wave":1,"ended":false,"achievements":0})",
        // a run record, with lists of figures and of objects, and the largest seed
        R"({"seed":18446744073709551615,"bot_taps":70,"play_seconds":120.000,"wave_seconds":[44.500,85.417],)"
        R"("end_by":"","hits":[{"kind":"Barrel","wave":2,"time":57.033,"ended":true,"unavoidable":false}],)"
        R"("powers":[{"kind":"dark","time":105.217,"seconds":7.017,"gain":42,"met":0}],)"
        R"("speed":[0.8500,1.0350],"spawn_interval":[1.0000,0.3900]})",
        // empty lists, a negative count, a negative zero, texts that need escaping
        R"({"wave_seconds":[],"hits":[],"lives":-1,"time":-0.000,"failure":"killed by \"signal\" 9\\ \n"})",
        R"({})",
    };
    for (const char* line : lines) {
        const auto document = parseJsonLine(line);
        ASSERT_TRUE(document.has_value()) << line;
        EXPECT_EQ(jsonLine(*document), line);
    }
}

TEST(JsonLine, FiguresKeepTheDecimalsOfTheirKey) {
    struct Case {
        const char* key;
        double value;
        const char* written;
    };
    const Case cases[] = {
        {"seconds", 10.0, R"({"seconds":10.000})"},
        {"wall_seconds", 0.0004, R"({"wall_seconds":0.000})"},
        {"time", 1234.56789, R"({"time":1234.568})"},
        {"speed", 0.85, R"({"speed":0.8500})"},
        {"spawn_interval", 1.0, R"({"spawn_interval":1.0000})"},
        // not finite: JSON has no such number
        {"seconds", std::numeric_limits<double>::quiet_NaN(), R"({"seconds":null})"},
        {"play_seconds", std::numeric_limits<double>::infinity(), R"({"play_seconds":null})"},
        // a key without fixed decimals: the library's shortest exact form
        {"ratio", 0.1, R"({"ratio":0.1})"},
    };
    for (const Case& c : cases) {
        Json document = Json::object();
        document[c.key] = c.value;
        EXPECT_EQ(jsonLine(document), c.written) << c.key;
    }
    // The numbers of a list take the list's key, in objects inside lists too.
    Json lists = Json::object();
    lists["speed"] = {0.85, 1.0};
    lists["hits"] = Json::array({Json::object({{"time", 2.5}, {"wave", 2}})});
    EXPECT_EQ(jsonLine(lists), R"({"speed":[0.8500,1.0000],"hits":[{"time":2.500,"wave":2}]})");
}

TEST(JsonLine, TheWallTimeComesOutAsAKeyWhereverItStands) {
    struct Case {
        const char* line;
        const char* without;
    };
    const Case cases[] = {
        {R"({"frames":1,"wall_seconds":0.012,"seed":1})", R"({"frames":1,"seed":1})"},
        {R"({"wall_seconds":0.012,"seed":1})", R"({"seed":1})"},
        {R"({"seed":1,"wall_seconds":0.012})", R"({"seed":1})"},
        {R"({"wall_seconds":0.012})", R"({})"},
        {R"({"frames":1,"seed":1})", R"({"frames":1,"seed":1})"},
        // a text that reads like the key is a text, and a key of an inner object is not the line's
        {R"({"end_by":"\"wall_seconds\":1,","wall_seconds":2.000,"seed":1})",
         R"({"end_by":"\"wall_seconds\":1,","seed":1})"},
        {R"({"hits":[{"wall_seconds":1.000}],"wall_seconds":2.000})", R"({"hits":[{"wall_seconds":1.000}]})"},
        // what is not a line is given back as it came
        {"not json", "not json"},
        {R"([1,2])", R"([1,2])"},
    };
    for (const Case& c : cases) EXPECT_EQ(hoofbeat::withoutWallTime(c.line), c.without) << c.line;
}

TEST(JsonLine, TextsOfAnyBytesComeOutAsJsonThatReadsBack) {
    const std::string texts[] = {"plain", "a \"quoted\" \\ back", std::string("tab\tnul\0end", 11),
                                 "caf\xc3\xa9", "cut \xc3"};
    for (const std::string& text : texts) {
        Json document = Json::object();
        document["end_by"] = text;
        const std::string line = jsonLine(document);
        const auto back = parseJsonLine(line);
        ASSERT_TRUE(back.has_value()) << line;
        if (text != "cut \xc3") {
            EXPECT_EQ(hoofbeat::textAt(*back, "end_by"), text) << line;
        }
    }
}

TEST(JsonLine, TextThatIsNotOneValueOrNestsTooDeepIsRefused) {
    const std::string refused[] = {"",
                                   "{",
                                   R"({"a":1} trailing)",
                                   R"({"a":1,})",
                                   "{'a':1}",
                                   std::string(40, '[') + std::string(40, ']')};
    for (const std::string& text : refused) EXPECT_FALSE(parseJsonLine(text).has_value()) << text;
    EXPECT_TRUE(parseJsonLine(std::string(8, '[') + std::string(8, ']')).has_value());
}

TEST(JsonLine, ARunRecordOfTheWrongShapeReadsAsDefaultsWithoutFailing) {
    struct Case {
        const char* line;
        int score;
        int wave;
        std::size_t hits;
    };
    const Case cases[] = {
        {R"({"score":"many","wave":[],"hits":5,"powers":{"a":1},"speed":"fast"})", 0, 1, 0},
        {R"({"score":1e300,"wave":-1e300,"hits":[1,"x",null]})", 2147483647, -2147483647 - 1, 3},
        {R"({"seed":-4,"score":12.9,"wave":3,"hits":[{"kind":7,"time":"late"}]})", 12, 3, 1},
    };
    for (const Case& c : cases) {
        const auto r = hoofbeat::parseRunRecordLine(c.line);
        ASSERT_TRUE(r.has_value()) << c.line;
        EXPECT_EQ(r->score, c.score) << c.line;
        EXPECT_EQ(r->wave, c.wave) << c.line;
        EXPECT_EQ(r->hits.size(), c.hits) << c.line;
        EXPECT_EQ(r->seed, 0u) << c.line;
        EXPECT_TRUE(r->speed.empty()) << c.line;
    }
    EXPECT_FALSE(hoofbeat::parseRunRecordLine(R"([{"score":1}])").has_value());
    EXPECT_EQ(hoofbeat::parseRunRecordLine(R"({"seed":18446744073709551615})")->seed, 18446744073709551615u);
}

TEST(JsonLine, ARunRecordAddsItsKeysAfterTheHeadlessLinesInOrder) {
    hoofbeat::RunRecord r;
    r.taps = 3;
    r.playSeconds = 12.5;
    r.waveSeconds = {10};
    r.hits.push_back({"Barrel", 1, 12.25, true, false});
    r.endBy = "Barrel";
    r.speed = {0.85};
    r.spawnInterval = {1};
    const auto base = parseJsonLine(R"({"frames":2,"seconds":0.033,"score":4})");
    ASSERT_TRUE(base.has_value());
    EXPECT_EQ(
        hoofbeat::runRecordLine(r, *base),
        R"({"frames":2,"seconds":0.033,"score":4,"bot_taps":3,"play_seconds":12.500,"wave_seconds":[10.000],)"
        R"("end_by":"Barrel","hits":[{"kind":"Barrel","wave":1,"time":12.250,"ended":true,"unavoidable":false}],)"
        R"("powers":[],"speed":[0.8500],"spawn_interval":[1.0000]})");
    r.failed = true;
    r.failure = "killed by signal 9";
    const std::string failed = hoofbeat::runRecordLine(r, Json::object({{"seed", 7}}));
    EXPECT_EQ(failed.rfind(R"({"seed":7,"bot_taps":3,)", 0), 0u) << failed;
    EXPECT_NE(failed.find(R"(,"failure":"killed by signal 9"})"), std::string::npos) << failed;
}

}  // namespace
