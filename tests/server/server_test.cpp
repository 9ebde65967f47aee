// The server as a client meets it: the real hoofbeat-server on a loopback port, over HTTP, on
// each store (SQLite, and PostgreSQL in the throwaway cluster the test run starts), with
// recordings made by the real game.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <boost/asio.hpp>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "common/daily.hpp"
#include "server_fixture.hpp"

namespace hoofbeat::test {
namespace {

using nlohmann::json;

// Runs made instantly by the game's headless mode cannot pass the ticket's clock: these servers
// leave time out, and the tests of time set it.
const std::vector<std::string> noClock = {"--time-slack",      "100000000", "--rate-per-address",    "0",
                                          "--rate-per-player", "0",         "--accounts-per-minute", "0"};

// Three seconds of taps; two minutes of the bot, signed in (a score past 100 and an achievement).
std::string shortRun() { return gameRecording({"--seconds", "3", "--tap-every", "0.5", "--seed", "5"}); }
// The seed is what makes a bot run repeatable. The ranking test calls this twice with seed 1 and
// asserts that both submissions get the same score, which is how it makes a tie. Because it goes
// through gameRecording, the result looks like play in a window and is not refused as headless.
std::string botRun(int seed) {
    return gameRecording({"--seconds", "120", "--bot", "--signed-in", "--seed", std::to_string(seed)});
}

// Changes the first match only, and returns the text untouched when there is no match. A changed
// recording format therefore turns an edit into no edit without a word, so callers either check
// afterwards that the edit took hold or expect a verdict that the unedited recording would not
// get.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The result line a recording claims.
std::string resultOf(const std::string& recording) {
    // The marker begins with a newline so that it matches only at the start of a line.
    const std::size_t at = recording.find("\nresult ");
    if (at == std::string::npos) return "";
    // The marker is 8 characters long, and the search for the closing newline starts at at + 1 to
    // step over the marker's own. In "a\nresult {}\nend" the marker is at 1, the text starts at 9
    // and the newline is at 11, so the length is 11 - 1 - 8 = 2 and "{}" comes back.
    return recording.substr(at + 8, recording.find('\n', at + 1) - at - 8);
}

// An edited recording with the result its replay really ends with: what anyone who edits a
// recording can do, since the line is only the game's own output.
std::string resealed(const std::string& recording) {
    // The replay has to run on the edited recording, since its outcome is what the new result line
    // must state.
    std::string line = replayLine(recording);
    const std::size_t wall = line.find(",\"wall_seconds\":");
    // Cuts from the comma before the key up to the next comma or closing brace, which leaves valid
    // JSON whether the field stood in the middle or at the end: {"a":1,"wall_seconds":0.2,"b":3}
    // becomes {"a":1,"b":3}. The search starts at wall + 1 because wall itself is a comma and
    // would be found at once.
    if (wall != std::string::npos) line.erase(wall, line.find_first_of(",}", wall + 1) - wall);
    // Both newlines are part of the pattern, so the whole line is exchanged and the lines around
    // it stay as they were.
    return replaced(recording, "\nresult " + resultOf(recording) + "\n", "\nresult " + line + "\n");
}

// Compresses in one call. The output buffer is sized for the worst case beforehand, so there is no
// loop for more output, and the text must be small enough for its length to fit zlib's uInt
// counters.
std::string gzip(const std::string& text) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // zlib wrapper; Content-Encoding: gzip needs the former.
    deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound depends on the settings given to deflateInit2, so it has to come after it. With
    // at least that much room, a single deflate call with Z_FINISH can complete the stream.
    std::string out(deflateBound(&z, text.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // Trims the buffer from its worst-case size to the bytes really written. The count lives in
    // the stream, so it is read before deflateEnd releases the stream's state.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The fixture for tests that run once per store; the parameter is the store's name as
// ServerProcess::start takes it. GoogleTest builds a new fixture for each test, so each has its
// own server process and store, and boards begin empty. Tests count rows exactly and depend on
// that.
class Server : public ::testing::TestWithParam<std::string> {
protected:
    // Each test calls this first, with its own options, because the limits under test are set on
    // the command line. Only a reason that begins with "no PostgreSQL cluster" counts as a skip
    // (rfind with position 0 is a prefix test); another failure to start PostgreSQL, or a failure
    // with SQLite, is reported as a failure.
    void startWith(const std::vector<std::string>& args) {
        std::string why;
        if (!server.start(GetParam(), args, &why)) {
            if (GetParam() == "postgres" && why.rfind("no PostgreSQL cluster", 0) == 0) GTEST_SKIP() << why;
            FAIL() << why;
        }
        // Known only once the server is up, since start picks a free port. A test that restarts
        // the server has to read it again.
        port = server.port();
    }
    ServerProcess server;
    std::uint16_t port = 0;
};

// Follows one run through all the places it shows up: the reply, the board, the run's own page,
// its recording and the player's achievements. The bot's run is used because it is signed in and
// scores past 100, which the achievement at the end depends on.
TEST_P(Server, AcceptsARunItReplaysAndPutsItOnTheBoard) {
    startWith(noClock);
    const Player ann = newPlayer(port, "Ann");
    const std::string recording = botRun(1);
    const HttpReply r = submit(port, ann, "run-1", recording);
    ASSERT_EQ(r.status, 200) << r.body << server.log();
    EXPECT_EQ(jsonField(r.body, "status"), "accepted") << r.body;
    const std::string score = jsonField(r.body, "score");
    // The score in the reply is compared with the one the game itself wrote, so the server's
    // replay and the original run must agree.
    EXPECT_EQ(score, jsonField(resultOf(recording), "score"));
    const std::string id = jsonField(r.body, "id");

    const json board = json::parse(http(port, "GET", "/v1/leaderboards/topscore?limit=10").body);
    // This has to stop the test on failure: the lines below index row 0, and indexing past the end
    // of a const JSON array is undefined behaviour.
    ASSERT_EQ(board["rows"].size(), 1u);
    EXPECT_EQ(board["rows"][0]["rank"], 1);
    EXPECT_EQ(board["rows"][0]["player"], ann.id);
    EXPECT_EQ(board["rows"][0]["name"], "Ann");
    // jsonField gives the score as text while the parsed board holds a number, so the number is
    // turned into text for the comparison.
    EXPECT_EQ(std::to_string(board["rows"][0]["score"].get<long long>()), score);
    EXPECT_EQ(json::parse(http(port, "GET", "/v1/runs/" + id).body)["status"], "accepted");

    // The run can be watched: its recording comes back as it went in and the game replays it.
    const HttpReply watched = http(port, "GET", "/v1/runs/" + id + "/recording");
    ASSERT_EQ(watched.status, 200);
    EXPECT_EQ(watched.body, recording);
    // The trailing comma is part of the search text so that a score of 120 is not found inside
    // 1205.
    EXPECT_NE(replayLine(watched.body).find("\"score\":" + score + ","), std::string::npos);

    // The achievement the replay unlocked (score 100 while signed in) is the player's now.
    const json granted = json::parse(http(port, "GET", "/v1/players/" + ann.id + "/achievements").body);
    ASSERT_FALSE(granted["achievements"].empty()) << granted.dump();
    EXPECT_EQ(granted["achievements"][0]["id"], "hoofbeat.achievement.money_grows_on_spirit_trees");
    EXPECT_EQ(granted["achievements"][0]["run"], id);
}

// A forged or unplayable run never reaches the board, each for its own stated reason.
TEST_P(Server, RefusesWhatItCannotReplayToTheSameEnd) {
    // The frame limit is set low so that a short recording can exceed it. Three seconds of play
    // end at frame 180, which is 60 frames a second, so the 11-second case has about 660 frames
    // against a limit of 600, while the other recordings stay well below it.
    startWith([] {
        auto a = noClock;
        a.insert(a.end(), {"--max-frames", "600"});
        return a;
    }());
    const std::string good = shortRun();
    // Everything from the word "result" to the end of the recording; the + 1 drops the newline
    // before it. The "no result line" case takes the first line of this, with its newline, as the
    // text to delete.
    const std::string result = good.substr(good.find("\nresult ") + 1);
    struct Case {
        const char* what;
        std::string recording;
        const char* reason;
    };
    // Each case spoils one thing, so the reason can be traced to it. The two raw recordings hold
    // the same presses: as written they are refused for their headless mode, and with only the
    // mode line changed they are refused for the presses being injected. An edit that no longer
    // matched would leave a good recording, and the check for "refused" would show it.
    const std::vector<Case> cases = {
        {"a score edited upward", replaced(good, "\"score\":0,", "\"score\":900,"), "result_differs"},
        {"an input edited away", replaced(good, "tap key:32 joystick button 0\n", ""), "result_differs"},
        {"the bot's or tapper's presses",
         rawGameRecording({"--seconds", "3", "--tap-every", "0.5", "--seed", "5"}) + "", "not_interactive"},
        {"the tapper's presses in a window",
         replaced(rawGameRecording({"--seconds", "3", "--tap-every", "0.5", "--seed", "5"}),
                  "\nmode headless\n", "\nmode window\n"),
         "injected_input"},
        {"another program version", replaced(good, "\nprogram 0.1.0\n", "\nprogram 0.0.9\n"),
         "other_version"},
        {"another recording format", "hoofbeat-recording 99" + good.substr(good.find('\n')), "other_version"},
        {"more frames than the server replays", gameRecording({"--seconds", "11", "--tap-every", "0.5"}),
         "too_long"},
        {"cut short", good.substr(0, good.find("\nend ") + 1), "unreadable"},
        {"no result line", replaced(good, result.substr(0, result.find('\n') + 1), ""), "unreadable"},
        {"not a recording", "GET / HTTP/1.0\n\nhello\n", "unreadable"},
    };
    // One player serves for all the cases, so each needs a key of its own, case-1 to case-10; a
    // repeated key with another recording would be answered as a conflict instead of a verdict.
    // submit fetches a fresh ticket each time.
    const Player p = newPlayer(port);
    int n = 0;
    for (const Case& c : cases) {
        const HttpReply r = submit(port, p, "case-" + std::to_string(++n), c.recording);
        // A refusal is a verdict and not a failed request, so the HTTP status is still 200 and the
        // outcome is in the body. Requests that are themselves wrong get 4xx codes, as other tests
        // show.
        ASSERT_EQ(r.status, 200) << c.what << ": " << r.body;
        EXPECT_EQ(jsonField(r.body, "status"), "refused") << c.what;
        EXPECT_EQ(jsonField(r.body, "reason"), c.reason) << c.what << ": " << r.body;
        EXPECT_FALSE(jsonField(r.body, "message").empty()) << c.what;
        // A refused run has an id and a reason, but its recording is not handed out, unlike that
        // of an accepted run.
        EXPECT_EQ(http(port, "GET", "/v1/runs/" + jsonField(r.body, "id") + "/recording").status, 404)
            << c.what;
    }
    EXPECT_EQ(json::parse(http(port, "GET", "/v1/leaderboards/topscore").body)["rows"].size(), 0u);
}

TEST_P(Server, CountsARetryOnceAndRefusesAKeyReused) {
    startWith(noClock);
    const Player p = newPlayer(port);
    const std::string recording = shortRun();
    // The headers are built by hand because a true retry repeats the ticket as well as the key,
    // and submit would fetch a new ticket. The second request thus carries a ticket already spent,
    // and must still get the first one's answer with the same id.
    auto headers = p.auth();
    headers["Idempotency-Key"] = "same";
    headers["Run-Ticket"] = ticket(port, p);
    const HttpReply first = settled(port, http(port, "POST", "/v1/runs?wait=10", headers, recording));
    const HttpReply again = settled(port, http(port, "POST", "/v1/runs?wait=10", headers, recording));
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(jsonField(first.body, "id"), jsonField(again.body, "id"));
    // The same key for another recording is a client's fault, said as such.
    const HttpReply other = submit(port, p, "same", botRun(2));
    EXPECT_EQ(other.status, 409);
    EXPECT_EQ(jsonField(other.body, "error"), "idempotency_conflict");
}

// The order of the cases matters, since they share Ann's one ticket. Bob offers it first and is
// refused, then Ann uses it and succeeds, which shows that Bob's attempt did not spend it. Only
// after that does her second use, under a new key, have to fail.
TEST_P(Server, WantsATicketOfItsOwnForEveryRun) {
    startWith(noClock);
    const Player ann = newPlayer(port), bob = newPlayer(port);
    const std::string recording = shortRun();
    const std::string annsTicket = ticket(port, ann);
    struct Case {
        const char* what;
        std::map<std::string, std::string> headers;
        int status;
        const char* error;
    };
    // An empty ticket means that the header is left out altogether, which is answered with 400,
    // while a ticket that is present but not valid for this player gets 409.
    auto with = [&](const Player& who, const std::string& key, const std::string& t) {
        auto h = who.auth();
        h["Idempotency-Key"] = key;
        if (!t.empty()) h["Run-Ticket"] = t;
        return h;
    };
    const std::vector<Case> cases = {
        {"no ticket", with(ann, "a", ""), 400, "bad_ticket"},
        {"a ticket made up", with(ann, "b", std::string(32, 'a')), 409, "bad_ticket"},
        {"another player's ticket", with(bob, "c", annsTicket), 409, "bad_ticket"},
        {"the ticket", with(ann, "d", annsTicket), 200, ""},
        {"the ticket again, for another run", with(ann, "e", annsTicket), 409, "bad_ticket"},
        {"no key",
         [&] {
             // The ticket here is fresh and Ann's own, so the missing key is the only thing wrong
             // with the request.
             auto h = with(ann, "x", ticket(port, ann));
             h.erase("Idempotency-Key");
             return h;
         }(),
         400, "bad_idempotency_key"},
    };
    for (const Case& c : cases) {
        const HttpReply r = settled(port, http(port, "POST", "/v1/runs?wait=10", c.headers, recording));
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        // An empty error code marks the case that should succeed, whose reply has no error to
        // compare.
        if (*c.error) {
            EXPECT_EQ(jsonField(r.body, "error"), c.error) << c.what;
        }
    }
}

TEST_P(Server, KnowsAPlayerOnlyByTheWholeToken) {
    startWith(noClock);
    const Player p = newPlayer(port);
    std::string wrongSecret = p.token;
    // Picks a replacement that is sure to differ from the last character, so the token keeps its
    // length and its id and only the secret is wrong by one character.
    wrongSecret.back() = wrongSecret.back() == '0' ? '1' : '0';
    const std::vector<std::pair<const char*, std::map<std::string, std::string>>> cases = {
        {"no token", {}},
        {"another scheme", {{"Authorization", "Basic " + p.token}}},
        {"a wrong secret", {{"Authorization", "Bearer " + wrongSecret}}},
        {"only the id", {{"Authorization", "Bearer " + p.id}}},
        {"a token of an unknown player",
         {{"Authorization", "Bearer 0123456789abcdef." + std::string(64, '0')}}},
        {"a token too long", {{"Authorization", "Bearer " + p.token + "00"}}},
    };
    // All of these get the same status and error code, so the reply does not tell an unknown
    // player from a wrong secret. The valid token is tried afterwards on the same path, which
    // shows that the token alone made the difference.
    for (const auto& [what, headers] : cases) {
        const HttpReply r = http(port, "POST", "/v1/runs/start", headers);
        EXPECT_EQ(r.status, 401) << what;
        EXPECT_EQ(jsonField(r.body, "error"), "unauthorized") << what;
    }
    EXPECT_EQ(http(port, "POST", "/v1/runs/start", p.auth()).status, 201);
    // The token never reaches the log.
    EXPECT_EQ(server.log().find(p.token.substr(17)), std::string::npos);
}

TEST_P(Server, ChecksDisplayNamesAndKeepsThemUniqueWhateverTheirCase) {
    startWith(noClock);
    const Player ann = newPlayer(port), bob = newPlayer(port);
    struct Case {
        const char* what;
        std::string name;
        int status;
    };
    // The override case is written as two literals because a hex escape takes every hex digit that
    // follows: "\xAEeeL" would read the two e's as part of the escape. "Ann\xC3" ends with the
    // first byte of a two-byte UTF-8 character and lacks the second.
    const std::vector<Case> cases = {
        {"a plain name", "Ann Lee", 200},
        {"letters of other scripts", "Zoë Ωmega", 200},
        {"too short", "Al", 400},
        {"too long", std::string(25, 'a'), 400},
        {"a control character", "An\x07n", 400},
        {"a newline", "Ann\nLee", 400},
        {"a right-to-left override",
         "Ann\xE2\x80\xAE"
         "eeL",
         400},
        {"a zero-width space", "An\xE2\x80\x8Bn", 400},
        {"a space in front", " Ann", 400},
        {"two spaces", "Ann  Lee", 400},
        {"broken UTF-8", "Ann\xC3", 400},
    };
    for (const Case& c : cases) {
        // Broken UTF-8 cannot be written as JSON: it goes in as the bytes stand.
        std::string body;
        try {
            // dump() throws on text that is not valid UTF-8, which happens for the last case only.
            // The fallback puts the name between quotes without escaping, which is enough for a
            // name with no quotes, backslashes or control characters.
            body = json({{"name", c.name}}).dump();
        } catch (const json::exception&) {
            body = "{\"name\":\"" + c.name + "\"}";
        }
        const HttpReply r = http(port, "PUT", "/v1/players/" + ann.id + "/name", ann.auth(), body);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        if (c.status == 400) {
            EXPECT_EQ(jsonField(r.body, "error"), "bad_name") << c.what;
        }
    }
    // The loop's last accepted name was "Zoë Ωmega", so Ann has to take "Ann Lee" again before Bob
    // can be refused it. Without this the next request would test a name nobody holds.
    ASSERT_EQ(
        http(port, "PUT", "/v1/players/" + ann.id + "/name", ann.auth(), R"({"name":"Ann Lee"})").status,
        200);
    const HttpReply taken =
        http(port, "PUT", "/v1/players/" + bob.id + "/name", bob.auth(), R"({"name":"aNN lEE"})");
    // A name in use is a conflict (409), while Bob's attempt below to rename Ann with his own
    // token is forbidden (403). The final read makes sure that neither changed her name.
    EXPECT_EQ(taken.status, 409);
    EXPECT_EQ(jsonField(taken.body, "error"), "name_taken");
    EXPECT_EQ(http(port, "PUT", "/v1/players/" + ann.id + "/name", bob.auth(), R"({"name":"Bob"})").status,
              403);
    EXPECT_EQ(jsonField(http(port, "GET", "/v1/players/" + ann.id).body, "name"), "Ann Lee");
}

// The expected order is computed from the scores in the replies, so a change to the game's scoring
// does not break the test as long as the two assertions on scores below still hold.
TEST_P(Server, RanksBestScoresAndGivesTiesToWhoGotThereFirst) {
    startWith(noClock);
    const Player a = newPlayer(port, "Alpha"), b = newPlayer(port, "Bravo"), c = newPlayer(port, "Charlie"),
                 d = newPlayer(port, "Delta");
    // b and d send the same run, so their scores tie and b's came first; a's second, lower run
    // does not replace its first. The order expected follows from the scores the server gave.
    struct Entry {
        std::string name;
        long long score;
    };
    std::vector<Entry> expected;
    // Uses EXPECT because GoogleTest's ASSERT macros can only be used in functions that return
    // void, and this one returns the entry. Submissions happen in the order of the calls, and that
    // order decides ties.
    const auto accepted = [&](const Player& p, const char* name, const std::string& key,
                              const std::string& run) {
        const HttpReply r = submit(port, p, key, run);
        EXPECT_EQ(jsonField(r.body, "status"), "accepted") << r.body;
        return Entry{name, std::stoll(jsonField(r.body, "score"))};
    };
    expected.push_back(accepted(a, "Alpha", "1", botRun(5)));
    expected.push_back(accepted(b, "Bravo", "1", botRun(1)));
    expected.push_back(accepted(c, "Charlie", "1", botRun(4)));
    expected.push_back(accepted(d, "Delta", "1", botRun(1)));
    const Entry lower = accepted(a, "Alpha", "2", shortRun());
    // These two check the recordings, not the server: Alpha's second run must really be lower and
    // the two runs of seed 1 must really tie, or the checks that follow would prove nothing.
    ASSERT_LT(lower.score, expected[0].score);
    ASSERT_EQ(expected[1].score, expected[3].score);
    // The sort must be stable. Entries were added in order of submission, so equal scores keep
    // that order: 5, 9, 7, 9 for Alpha, Bravo, Charlie, Delta would give Bravo, Delta, Charlie,
    // Alpha. Alpha's lower run is left out of the list, since the board should hold one row per
    // player.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Entry& x, const Entry& y) { return x.score > y.score; });
    std::vector<std::string> want;
    for (const Entry& e : expected) want.push_back(e.name);

    const json top = json::parse(http(port, "GET", "/v1/leaderboards/topscore?limit=10").body);
    std::vector<std::string> order;
    for (const auto& row : top["rows"]) order.push_back(row["name"]);
    EXPECT_EQ(order, want) << top.dump();
    for (std::size_t i = 0; i < top["rows"].size(); ++i) {
        // Ranks count up row by row, even across a tie: Bravo and Delta have equal scores but
        // different ranks.
        EXPECT_EQ(top["rows"][i]["rank"], i + 1);
        EXPECT_EQ(top["rows"][i]["score"], expected[i].score);
    }

    // Delta's place, with a row either side where there is one.
    const auto deltaAt = std::find(want.begin(), want.end(), "Delta") - want.begin();
    const json around =
        json::parse(http(port, "GET", "/v1/leaderboards/topscore?around=" + d.id + "&limit=3").body);
    // deltaAt counts from 0 and ranks count from 1.
    EXPECT_EQ(around["rank"], deltaAt + 1);
    // The window starts one row above Delta, but not before the first row. With Delta last of four
    // (index 3), from is 2 and min(3, 4 - 2) = 2 rows are expected; at index 1, from is 0 and all
    // 3 rows fit.
    const auto from = std::max<std::ptrdiff_t>(0, deltaAt - 1);
    // Stops the test when the count is off, because the loop reads want[from + i] for each row
    // returned.
    ASSERT_EQ(around["rows"].size(), std::min<std::size_t>(3, want.size() - from));
    for (std::size_t i = 0; i < around["rows"].size(); ++i)
        EXPECT_EQ(around["rows"][i]["name"], want[from + i]);

    // Today's board (UTC) is the daily run's: none of these ordinary runs is on it, and a daily
    // run goes on its own day's board alone.
    EXPECT_EQ(json::parse(http(port, "GET", "/v1/leaderboards/daily?limit=10").body)["rows"].size(), 0u);
    // The date has to be the UTC one, since that is the day the server's daily board goes by when
    // no day is given.
    const std::string today = hoofbeat::dateText(hoofbeat::utcToday());
    accepted(c, "Charlie", "3", gameRecording({"--daily", today, "--seconds", "6", "--tap-every", "0.7"}));
    const json daily = json::parse(http(port, "GET", "/v1/leaderboards/daily?limit=10").body);
    ASSERT_EQ(daily["rows"].size(), 1u) << daily.dump();
    EXPECT_EQ(daily["rows"][0]["name"], "Charlie");
    // Asking for today by date must give the same rows as asking for no day at all, and a day
    // without runs gives an empty board, not an error.
    EXPECT_EQ(json::parse(http(port, "GET", "/v1/leaderboards/daily?day=" + today).body)["rows"],
              daily["rows"]);
    EXPECT_EQ(json::parse(http(port, "GET", "/v1/leaderboards/daily?day=2001-01-01").body)["rows"].size(),
              0u);

    struct Case {
        const char* target;
        int status;
    };
    // The limits 0 and 101 lie just outside the accepted range. "1e3" would slip past a parser
    // that stops at the first character it cannot read and takes the 1. For "around", text that
    // does not have the shape of an id is a bad request, while a well-formed id that is not on the
    // board is not found.
    for (const Case& c : std::vector<Case>{{"/v1/leaderboards/topscore?limit=0", 400},
                                           {"/v1/leaderboards/topscore?limit=101", 400},
                                           {"/v1/leaderboards/topscore?limit=-1", 400},
                                           {"/v1/leaderboards/topscore?limit=1e3", 400},
                                           {"/v1/leaderboards/topscore?around=nobody", 400},
                                           {"/v1/leaderboards/topscore?around=0123456789abcdef", 404},
                                           {"/v1/leaderboards/daily?day=today", 400},
                                           {"/v1/leaderboards/weekly", 404}})
        EXPECT_EQ(http(port, "GET", c.target).status, c.status) << c.target;
}

TEST_P(Server, TakesGzipAndRefusesWhatWouldNotFit) {
    startWith(noClock);
    const Player p = newPlayer(port);
    EXPECT_EQ(
        jsonField(submit(port, p, "gz", gzip(shortRun()), {{"Content-Encoding", "gzip"}}).body, "status"),
        "accepted");
    // Forty megabytes of one letter inflate from a few kilobytes: refused while inflating.
    const HttpReply bomb =
        submit(port, p, "bomb", gzip(std::string(40u << 20, 'a')), {{"Content-Encoding", "gzip"}});
    // This is 400 and not 413 because the body as sent is small; it is the inflated text,
    // 41,943,040 bytes, that does not fit. The plain body of 3,145,728 bytes below is over the
    // limit as it arrives and gets 413.
    EXPECT_EQ(bomb.status, 400);
    EXPECT_EQ(jsonField(bomb.body, "error"), "bad_recording");
    EXPECT_EQ(submit(port, p, "br", shortRun(), {{"Content-Encoding", "br"}}).status, 415);
    // Gzip is taken for recordings only: the same encoding on a request to create a player is an
    // unsupported media type.
    EXPECT_EQ(http(port, "POST", "/v1/players", {{"Content-Encoding", "gzip"}}, gzip("{}")).status, 415);
    const HttpReply big = submit(port, p, "big", std::string(3u << 20, 'a'));
    EXPECT_EQ(big.status, 413);
    EXPECT_EQ(jsonField(big.body, "error"), "too_large");
    // The length is given because the literal contains a zero byte: without it the string would
    // end after the 21 characters before the zero. With 23 the zero and the newline after it are
    // sent too.
    EXPECT_EQ(submit(port, p, "nul", std::string("hoofbeat-recording 1\n\0\n", 23)).status, 400);
}

TEST_P(Server, AnswersBadRequestsWithAReasonNeverAFault) {
    startWith(noClock);
    const Player p = newPlayer(port);
    struct Case {
        const char* what;
        const char* method;
        std::string target;
        std::string body;
        int status;
    };
    const std::vector<Case> cases = {
        {"an unknown path", "GET", "/v2/anything", "", 404},
        {"the root", "GET", "/", "", 404},
        {"a wrong method", "DELETE", "/v1/players", "", 405},
        {"a body that is not JSON", "POST", "/v1/players", "{name:", 400},
        {"a name that is not text", "POST", "/v1/players", R"({"name": 7})", 400},
        {"an unknown player", "GET", "/v1/players/0123456789abcdef", "", 404},
        {"an unknown run", "GET", "/v1/runs/0123456789abcdef", "", 404},
        {"a run id of another shape", "GET", "/v1/runs/..%2f..%2fetc", "", 404},
        {"a wait too long", "POST", "/v1/runs?wait=99999", "x", 400},
    };
    // Every case carries a real player's token and a key, so none fails for want of them. The
    // made-up ticket alone would earn a 409, as the ticket test shows, so the 400 for the long
    // wait does not come from the ticket. Each reply must have both a code for programs and a
    // message for people.
    for (const Case& c : cases) {
        auto headers = p.auth();
        headers["Idempotency-Key"] = "k";
        headers["Run-Ticket"] = std::string(32, 'b');
        const HttpReply r = http(port, c.method, c.target, headers, c.body);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        EXPECT_FALSE(jsonField(r.body, "error").empty()) << c.what << ": " << r.body;
        EXPECT_FALSE(jsonField(r.body, "message").empty()) << c.what;
    }
    // Headers past the limit, and bytes that are not HTTP.
    EXPECT_EQ(http(port, "GET", "/v1/health", {{"X-Big", std::string(20000, 'h')}}).status, 431);
    // These bytes are how a TLS handshake begins, as when a client speaks HTTPS to the plain port.
    // The server has to answer with a 400 and, as the next line checks, go on serving.
    EXPECT_NE(rawExchange(port, "\x16\x03\x01 hello\r\n\r\n").find("400"), std::string::npos);
    EXPECT_EQ(http(port, "GET", "/v1/health").status, 200);
}

TEST_P(Server, LimitsRequestsPerAddressWithRetryAfter) {
    // noClock cannot be used here, because it turns off the very limit under test.
    startWith({"--time-slack", "100000000", "--rate-per-address", "5", "--accounts-per-minute", "1"});
    int limited = 0;
    std::string retryAfter;
    // Forty requests in a row are far more than a rate of 5 allows. How many get through depends
    // on how fast the machine is, so the test asks only that some were limited and does not count
    // them.
    for (int i = 0; i < 40; ++i) {
        const HttpReply r = http(port, "GET", "/v1/health");
        if (r.status == 429) {
            ++limited;
            if (auto it = r.headers.find("retry-after"); it != r.headers.end()) retryAfter = it->second;
            EXPECT_EQ(jsonField(r.body, "error"), "rate_limited");
        }
    }
    EXPECT_GT(limited, 0);
    EXPECT_FALSE(retryAfter.empty());
}

TEST_P(Server, LimitsRequestsPerPlayerWhateverTheAddress) {
    // The address limit is off, so a 429 can only come from the player's own limit of 2. The limit
    // on new accounts is off too, since two players are made from one address.
    startWith({"--time-slack", "100000000", "--rate-per-address", "0", "--rate-per-player", "2",
               "--accounts-per-minute", "0"});
    const Player ann = newPlayer(port), bob = newPlayer(port);
    int limited = 0;
    std::string retryAfter;
    for (int i = 0; i < 20; ++i) {
        const HttpReply r = http(port, "POST", "/v1/runs/start", ann.auth());
        if (r.status == 429) {
            ++limited;
            if (auto it = r.headers.find("retry-after"); it != r.headers.end()) retryAfter = it->second;
        }
    }
    EXPECT_GT(limited, 0);
    EXPECT_FALSE(retryAfter.empty());
    // Another player from the same address is not held back by the first one's requests.
    EXPECT_EQ(http(port, "POST", "/v1/runs/start", bob.auth()).status, 201);
}

TEST_P(Server, AnswersBusyPastItsConnectionsAndRecovers) {
    // noClock also lifts the rate limits, so the repeated health checks at the end are not
    // answered with 429.
    startWith([] {
        auto a = noClock;
        a.insert(a.end(), {"--max-connections", "3"});
        return a;
    }());
    {
        // Three connections held open, sending nothing.
        boost::asio::io_context ioc;
        std::vector<boost::asio::ip::tcp::socket> held;
        for (int i = 0; i < 3; ++i) {
            held.emplace_back(ioc);
            held.back().connect({boost::asio::ip::make_address("127.0.0.1"), port});
        }
        // connect returns as soon as the kernel has completed the connection, which can be before
        // the server has accepted and counted it. Without the pause the fourth connection could
        // arrive while a place is still free.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Nothing is sent, so the 503 has to come on connecting and not in answer to a request.
        const std::string fourth = rawExchange(port, "");
        EXPECT_NE(fourth.find(" 503 "), std::string::npos) << fourth;
        EXPECT_NE(fourth.find("\"busy\""), std::string::npos) << fourth;
    }
    // Once they are closed the server takes connections again.
    std::string status;
    // The server may need a moment to notice the closed connections, so the check is repeated up
    // to 50 times with a tenth of a second between, about five seconds, and stops at the first
    // "ok".
    for (int i = 0; i < 50 && status != "ok"; ++i) {
        status = jsonField(http(port, "GET", "/v1/health").body, "status");
        if (status != "ok") std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(status, "ok");
}

TEST_P(Server, RefusesRunsWhoseTimeDoesNotMatchTheirTicket) {
    // Half a second of slack is small against the differences the test makes, two seconds or more,
    // and still leaves room for a slow machine in the run that should pass.
    startWith({"--time-slack", "0.5", "--rate-per-address", "0", "--rate-per-player", "0"});
    const Player p = newPlayer(port);
    // Both recordings are made before a ticket is taken. Running the game takes time of its own,
    // which would otherwise add to a ticket's age and blur the comparison.
    const std::string oneSecond = gameRecording({"--seconds", "1", "--tap-every", "0.5", "--seed", "2"});
    const std::string threeSeconds = shortRun();
    // Takes the ticket as an argument, where submit would fetch a new one, because the age of the
    // ticket is what each step varies.
    auto send = [&](const std::string& key, const std::string& t, const std::string& recording) {
        auto h = p.auth();
        h["Idempotency-Key"] = key;
        h["Run-Ticket"] = t;
        return settled(port, http(port, "POST", "/v1/runs?wait=10", h, recording));
    };
    // Made in no time and sent at once: three seconds of play cannot fit a ticket just taken.
    const HttpReply fast = send("fast", ticket(port, p), threeSeconds);
    EXPECT_EQ(jsonField(fast.body, "reason"), "too_fast") << fast.body;
    // One second of play over three seconds of the server's clock: slowed down.
    const std::string slowTicket = ticket(port, p);
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    // One second of play against a ticket at least three seconds old leaves two seconds
    // unexplained, well past the slack.
    const HttpReply slow = send("slow", slowTicket, oneSecond);
    EXPECT_EQ(jsonField(slow.body, "reason"), "slowed_time") << slow.body;
    // The same focus loss in the middle: the time away is allowed for.
    const std::string away =
        resealed(replaced(oneSecond, "\nframes 1000 60\n", "\nframes 1000 30\nfocus 0\nframes 1000 30\n"));
    // replaced leaves the text alone when it finds no match, so this makes sure that the focus
    // line went in. The edit splits one block of 60 frames into 30 and 30, which keeps the length
    // of play at one second; resealed then brings the result line into step with the changed
    // recording.
    ASSERT_NE(away.find("\nfocus 0\n"), std::string::npos);
    const std::string awayTicket = ticket(port, p);
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    const HttpReply awayReply = send("away", awayTicket, away);
    // Asks only that the run is not refused as slowed, which is the one thing the focus loss
    // should change.
    EXPECT_NE(jsonField(awayReply.body, "reason"), "slowed_time") << awayReply.body;
    // A second of play a second after its ticket: a player's.
    const std::string fair = ticket(port, p);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const HttpReply ok = send("fair", fair, oneSecond);
    EXPECT_EQ(jsonField(ok.body, "status"), "accepted") << ok.body;
}

// A run sent from the client's queue after the server was away says so (Run-Late): its ticket's
// age then holds the time away, and a run it would refuse as slowed is kept, off the boards. It
// still may not claim more play than its ticket lived.
TEST_P(Server, KeepsALateRunOffTheBoardsButNeverOneTooFast) {
    // Unlike the test before, this one makes six players, so the limit on new accounts has to be
    // off.
    startWith({"--time-slack", "0.5", "--rate-per-address", "0", "--rate-per-player", "0",
               "--accounts-per-minute", "0"});
    const std::string oneSecond = gameRecording({"--seconds", "1", "--tap-every", "0.5", "--seed", "2"});
    // The recording is held by reference, so the strings it names must outlive the table; both are
    // local to the test and declared before it.
    struct Case {
        const char* what;
        const char* late;  // the Run-Late header, or null for none
        bool aged;         // the ticket three seconds old, else fresh
        const std::string& recording;
        int status;
        const char* runStatus;  // or the error code of a refused request
        const char* reason;
        bool onBoard;
    };
    const std::string threeSeconds = shortRun();
    const Case cases[] = {
        {"late, after the server was away", "1", true, oneSecond, 200, "accepted", "", false},
        {"not said to be late", nullptr, true, oneSecond, 200, "refused", "slowed_time", false},
        {"said not to be late", "0", true, oneSecond, 200, "refused", "slowed_time", false},
        {"late, more play than the ticket lived", "1", false, threeSeconds, 200, "refused", "too_fast",
         false},
        {"a Run-Late of another value", "yes", true, oneSecond, 400, "bad_request", "", false},
    };
    // One player per case, so that asking a board for the rows around a player tells about that
    // case alone, and the same key can serve for all.
    std::vector<Player> players;
    std::vector<std::string> tickets;
    for (const Case& c : cases) {
        players.push_back(newPlayer(port));
        // All the old tickets are taken first so that one wait of three seconds ages them
        // together. A case that wants a fresh ticket gets an empty placeholder here and takes the
        // real one just before it submits.
        tickets.push_back(c.aged ? ticket(port, players.back()) : "");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        auto h = players[i].auth();
        h["Idempotency-Key"] = "run";
        h["Run-Ticket"] = c.aged ? tickets[i] : ticket(port, players[i]);
        if (c.late) h["Run-Late"] = c.late;
        const HttpReply r = settled(port, http(port, "POST", "/v1/runs?wait=10", h, c.recording));
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        // For a request refused outright there is no run to look at, so runStatus holds the
        // expected error code and the remaining checks are skipped.
        if (c.status != 200) {
            EXPECT_EQ(jsonField(r.body, "error"), c.runStatus) << c.what;
            continue;
        }
        EXPECT_EQ(jsonField(r.body, "status"), c.runStatus) << c.what << ": " << r.body;
        if (*c.reason) {
            EXPECT_EQ(jsonField(r.body, "reason"), c.reason) << c.what << ": " << r.body;
        }
        const bool accepted = std::string(c.runStatus) == "accepted";
        // The reply carries "late" only for a run that was accepted but kept off the boards.
        // Refused runs have no such field, and jsonField is then expected to give an empty string.
        EXPECT_EQ(jsonField(r.body, "late"), accepted && !c.onBoard ? "true" : "")
            << c.what << ": " << r.body;
        // An ordinary run: on the top board or none, never on today's (the daily run's).
        for (const char* board : {"topscore", "daily"})
            EXPECT_EQ(http(port, "GET", std::string("/v1/leaderboards/") + board + "?around=" + players[i].id)
                          .status,
                      c.onBoard && board == std::string("topscore") ? 200 : 404)
                << c.what << " on " << board;
        // The run is kept, and watched, all the same.
        if (accepted) {
            EXPECT_EQ(http(port, "GET", "/v1/runs/" + jsonField(r.body, "id") + "/recording").status, 200);
        }
    }
    // A late run whose clock fits its play is a run like any other, on the boards.
    const Player fair = newPlayer(port);
    // One second of play and a ticket one second old: the clock has nothing to forgive, so
    // although Run-Late is sent the run is not marked late and gets its place.
    const std::string fairTicket = ticket(port, fair);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    auto h = fair.auth();
    h["Idempotency-Key"] = "run";
    h["Run-Ticket"] = fairTicket;
    h["Run-Late"] = "1";
    const HttpReply r = settled(port, http(port, "POST", "/v1/runs?wait=10", h, oneSecond));
    EXPECT_EQ(jsonField(r.body, "status"), "accepted") << r.body;
    EXPECT_EQ(jsonField(r.body, "late"), "") << r.body;
    EXPECT_EQ(http(port, "GET", "/v1/leaderboards/topscore?around=" + fair.id).status, 200);
}

// A run cut from a longer launch counts its frames, seed and the pool's moves from the launch
// in its result line; only what the run itself did is held against its replay.
TEST_P(Server, JudgesARunByWhatItDidNotByTheLaunchItCameFrom) {
    startWith(noClock);
    const Player p = newPlayer(port);
    const std::string good = shortRun();
    const std::string frames = jsonField(resultOf(good), "frames");
    const std::string takes = jsonField(resultOf(good), "pool_takes");
    // An empty value would turn the patterns below into "frames":, and the like, which match
    // nothing, so the edits would be lost.
    ASSERT_FALSE(frames.empty());
    ASSERT_FALSE(takes.empty());
    // Puts a 1 in front of the number, so a count of 180 becomes 1180, as if a thousand frames had
    // gone before. The comma after it in the pattern makes sure that the whole number was matched.
    // A change to the score, by contrast, is refused as result_differs in the test of refusals.
    std::string cut = replaced(good, "\"frames\":" + frames + ",", "\"frames\":1" + frames + ",");
    cut = replaced(cut, "\"pool_takes\":" + takes + ",", "\"pool_takes\":1" + takes + ",");
    cut = replaced(cut, "\"seed\":5,", "\"seed\":991,");
    ASSERT_NE(cut, good);
    const HttpReply cutReply = submit(port, p, "cut", cut);
    EXPECT_EQ(jsonField(cutReply.body, "status"), "accepted") << cutReply.body;
}

// A recording that keeps a worker busy past its budget costs that worker, not the server.
TEST_P(Server, KillsAReplayPastItsBudgetAndServesOn) {
    startWith([] {
        auto a = noClock;
        // The frame limit is raised to 16777216 so that three million frames are not turned away
        // as too long before the replay starts; only the budget of 2 seconds is left to stop it.
        a.insert(a.end(), {"--replay-budget", "2", "--max-frames", "16777216"});
        return a;
    }());
    const Player p = newPlayer(port);
    // Hours of frames in a few bytes: far more than 2 s of replaying.
    std::string hours = shortRun();
    hours = replaced(hours, "\nframes 1000 60\n", "\nframes 1000 3000000\n");
    // The end line has to agree with the frames before it: 180 - 60 + 3000000 = 3000120. At 60
    // frames a second that is nearly 14 hours of play.
    hours = replaced(hours, "\nend 180\n", "\nend 3000120\n");
    const HttpReply r = submit(port, p, "hours", hours);
    EXPECT_EQ(jsonField(r.body, "reason"), "replay_failed") << r.body;
    EXPECT_NE(jsonField(r.body, "message").find("budget"), std::string::npos) << r.body;
    EXPECT_EQ(http(port, "GET", "/v1/health").status, 200);
    // An ordinary run straight afterwards shows that replays still work, which the health check
    // alone would not.
    EXPECT_EQ(jsonField(submit(port, p, "next", shortRun()).body, "status"), "accepted");
}

// A run answered "queued" is verified after a restart, whatever stopped the server.
TEST_P(Server, VerifiesAfterARestartWhatItHadQueued) {
    startWith(noClock);
    const Player p = newPlayer(port);
    auto h = p.auth();
    h["Idempotency-Key"] = "queued";
    h["Run-Ticket"] = ticket(port, p);
    // With wait=0 the reply does not hold on for the verdict, which gives the best chance of
    // killing the server while the run is still queued.
    const HttpReply queued = http(port, "POST", "/v1/runs?wait=0", h, botRun(3));
    // Both answers are allowed, since the replay may be done before the reply goes out. The run
    // has to be there after the restart in either case.
    ASSERT_TRUE(queued.status == 202 || queued.status == 200) << queued.body;
    const std::string id = jsonField(queued.body, "id");
    // SIGKILL cannot be caught, so the server gets no chance to save anything on its way out: what
    // it answered for must already be in the store.
    server.kill(SIGKILL);
    std::string why;
    ASSERT_TRUE(server.restart(&why)) << why;
    // The restarted server may be on another port, and every request below goes through this copy.
    port = server.port();
    std::string status;
    // Allows at least a minute, 600 tries a tenth of a second apart, for the server to pick the
    // run up again and replay two minutes of play.
    for (int i = 0; i < 600 && status != "accepted"; ++i) {
        status = jsonField(http(port, "GET", "/v1/runs/" + id).body, "status");
        if (status != "accepted") std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(status, "accepted");
    // The account made before the kill still signs in.
    EXPECT_EQ(http(port, "POST", "/v1/runs/start", p.auth()).status, 201);
}

// Creates the folders on the way and replaces a file that exists, which the web test uses to
// simulate a rebuilt page. The stream is a temporary, so the file is written and closed by the end
// of the statement and a request made next sees the new contents.
void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The page beside the API (--web): only plain paths to regular files inside the folder, each in
// the encoding the browser takes, typed, revalidated; nothing outside, whatever the path says.
TEST(ServerWeb, ServesThePageAndNothingOutsideItsFolder) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folders, and anything
    // left by an earlier process with the same id is removed first.
    const fs::path root = fs::temp_directory_path() / ("hoofbeat-web-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // The served folder lies one level below the root, so that secret.txt can sit right beside it,
    // one step up and outside.
    const fs::path site = root / "site";
    writeFile(site / "index.html", "<!doctype html>page");
    // The three versions have different texts so that the body shows which file was sent. The
    // copies are not really compressed, which does no harm: the server sends them as they stand
    // and the test's client compares the raw bytes.
    writeFile(site / "page.js", "plain js");
    writeFile(site / "page.js.br", "brotli js");
    writeFile(site / "page.js.gz", "gzip js");
    // The compressed copy of this one is dated back below to a million seconds after the epoch, in
    // January 1970. That has to happen after both files are written, since writing sets the time
    // anew.
    writeFile(site / "page.css", "new css");
    writeFile(site / "page.css.gz", "old css, gzip");
    // The length is given because the text starts with a zero byte and would otherwise be empty.
    writeFile(site / "hoofbeat.wasm", std::string("\0asm", 4));
    writeFile(site / "sub" / "a.txt", "in a folder");
    writeFile(site / ".hidden", "hidden");
    writeFile(root / "secret.txt", "secret");
    // Links are judged by where they lead and not refused as such: escape.txt and the folder link
    // "outside" lead out of the site and must give 404, while sub/link.txt points to a file within
    // it and is served.
    fs::create_symlink(root / "secret.txt", site / "escape.txt");
    fs::create_symlink("../secret.txt", site / "sub" / "up.txt");
    fs::create_symlink(root, site / "outside");
    fs::create_symlink("a.txt", site / "sub" / "link.txt");
    ::mkfifo((site / "pipe").c_str(), 0600);
    // A compressed copy older than its file is not sent.
    const timeval old[2] = {{1000000, 0}, {1000000, 0}};
    ::utimes((site / "page.css.gz").c_str(), old);

    ServerProcess server;
    std::string why;
    ASSERT_TRUE(server.start("sqlite", {"--web", site.string()}, &why)) << why;
    const std::uint16_t port = server.port();

    struct Case {
        const char* target;
        const char* accept;  // Accept-Encoding, "" for none
        int status;
        const char* body;  // "" for any
        const char* type;
        const char* encoding;
    };
    // index.html has no compressed copies, so it goes out plain whatever the browser accepts. A
    // quality of 0 means that the encoding is not acceptable, so "br;q=0, gzip;q=0.5" must get
    // gzip. In the paths %2e is a dot and %2f a slash, so the checks have to hold after decoding
    // too.
    const Case cases[] = {
        {"/", "", 200, "<!doctype html>page", "text/html; charset=utf-8", ""},
        {"/index.html", "gzip, deflate, br", 200, "<!doctype html>page", "text/html; charset=utf-8", ""},
        {"/page.js", "gzip, deflate, br", 200, "brotli js", "text/javascript; charset=utf-8", "br"},
        {"/page.js", "gzip", 200, "gzip js", "text/javascript; charset=utf-8", "gzip"},
        {"/page.js", "br;q=0, gzip;q=0.5", 200, "gzip js", "text/javascript; charset=utf-8", "gzip"},
        {"/page.js", "", 200, "plain js", "text/javascript; charset=utf-8", ""},
        {"/page.css", "gzip", 200, "new css", "text/css; charset=utf-8", ""},
        {"/hoofbeat.wasm", "", 200, "", "application/wasm", ""},
        {"/sub/a.txt", "", 200, "in a folder", "text/plain; charset=utf-8", ""},
        {"/sub/link.txt", "", 200, "in a folder", "text/plain; charset=utf-8", ""},
        {"/sub/", "", 404, "", "", ""},
        {"/../secret.txt", "", 404, "", "", ""},
        {"/%2e%2e/secret.txt", "", 404, "", "", ""},
        {"/sub/..%2f..%2fsecret.txt", "", 404, "", "", ""},
        {"/sub/%2E%2E/%2E%2E/secret.txt", "", 404, "", "", ""},
        {"/escape.txt", "", 404, "", "", ""},
        {"/sub/up.txt", "", 404, "", "", ""},
        {"/outside/secret.txt", "", 404, "", "", ""},
        {"/.hidden", "", 404, "", "", ""},
        {"/pipe", "", 404, "", "", ""},
        {"/sub", "", 404, "", "", ""},
        {"/missing.js", "", 404, "", "", ""},
        {"/page.js%00.png", "", 404, "", "", ""},
        {"/sub\\..\\..\\secret.txt", "", 404, "", "", ""},
        {"//etc/passwd", "", 404, "", "", ""},
        {"/%zz", "", 404, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + c.accept);
        std::map<std::string, std::string> headers;
        if (*c.accept) headers["Accept-Encoding"] = c.accept;
        const HttpReply r = http(port, "GET", c.target, headers);
        // A target the parser takes for no path at all is a bad request rather than a missing file.
        if (c.status == 200) {
            EXPECT_EQ(r.status, 200);
        } else {
            EXPECT_TRUE(r.status == 404 || r.status == 400) << r.status;
        }
        // Checked for every case, errors included. Several of the targets contain the word
        // themselves, so an error reply that repeated the path would fail here as well.
        EXPECT_EQ(r.body.find("secret"), std::string::npos);
        if (*c.body) {
            EXPECT_EQ(r.body, c.body);
        }
        if (c.status != 200) continue;
        EXPECT_EQ(r.headers.at("content-type"), c.type);
        // The header is looked for before it is read, because at() throws when it is missing, and
        // for a plain file it should be.
        EXPECT_EQ(r.headers.count("content-encoding") ? r.headers.at("content-encoding") : "", c.encoding);
        EXPECT_EQ(r.headers.at("vary"), "Accept-Encoding");
        EXPECT_EQ(r.headers.at("cache-control"), "no-cache");
        EXPECT_EQ(r.headers.at("x-content-type-options"), "nosniff");
        // The page finds the game services on its own origin by this.
        EXPECT_EQ(r.headers.at("hoofbeat-services"), "here");
    }

    // An unchanged file costs a "not modified"; a changed one is sent again.
    const HttpReply first = http(port, "GET", "/page.js", {{"Accept-Encoding", "br"}});
    const std::string etag = first.headers.at("etag");
    EXPECT_EQ(http(port, "GET", "/page.js", {{"Accept-Encoding", "br"}, {"If-None-Match", etag}}).status,
              304);
    // The same tag without Accept-Encoding selects the plain file, whose contents differ, so it
    // must be sent in full: a tag belongs to one encoding of the file and not to its path.
    EXPECT_EQ(http(port, "GET", "/page.js", {{"If-None-Match", etag}}).status, 200);
    // The new text has another length, 18 bytes instead of 9, so the file differs in size even if
    // both writes fall within one tick of the file system's clock.
    writeFile(site / "page.js.br", "brotli js, rebuilt");
    const HttpReply again =
        http(port, "GET", "/page.js", {{"Accept-Encoding", "br"}, {"If-None-Match", etag}});
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, "brotli js, rebuilt");

    // HEAD: the headers of a GET, its length among them, and no body.
    const HttpReply head = http(port, "HEAD", "/page.js", {{"Accept-Encoding", "gzip"}});
    EXPECT_EQ(head.status, 200);
    // "gzip js" is 7 bytes: the length of the copy that a GET with this header would send, not the
    // 8 of "plain js".
    EXPECT_EQ(head.headers.at("content-length"), "7");
    EXPECT_EQ(head.headers.at("content-encoding"), "gzip");
    EXPECT_EQ(head.body, "");

    // Only GET and HEAD; the API is still the API.
    EXPECT_EQ(http(port, "POST", "/index.html", {}, "x").status, 405);
    EXPECT_EQ(http(port, "DELETE", "/index.html").status, 405);
    const HttpReply health = http(port, "GET", "/v1/health");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(jsonField(health.body, "status"), "ok");
    // An unknown path below /v1/ still gets the API's JSON error, so a server with --web does not
    // look for such paths in the folder.
    EXPECT_EQ(http(port, "GET", "/v1/nothing").headers.at("content-type"), "application/json");
    fs::remove_all(root);
}

// Another origin's page may call the API only when the operator lists that origin, exactly.
TEST(ServerWeb, LetsOnlyListedOriginsCallTheApi) {
    ServerProcess server;
    std::string why;
    ASSERT_TRUE(server.start(
        "sqlite", {"--allow-origin", "https://game.example", "--allow-origin", "http://127.0.0.1:8000"},
        &why))
        << why;
    const std::uint16_t port = server.port();
    // The two headers a browser adds when it asks beforehand whether a request is allowed; a POST
    // with an Authorization header makes it ask.
    const std::map<std::string, std::string> ask = {{"Access-Control-Request-Method", "POST"},
                                                    {"Access-Control-Request-Headers", "authorization"}};
    struct Case {
        const char* origin;
        int preflight;
        bool readable;
    };
    // Origins are compared as whole strings: another scheme, a longer host that begins with a
    // listed one, and other letter case are all refused. "null" is what browsers send for pages
    // without an origin of their own, such as sandboxed ones.
    const Case cases[] = {
        {"https://game.example", 204, true},  {"http://127.0.0.1:8000", 204, true},
        {"http://game.example", 403, false},  {"https://game.example.evil", 403, false},
        {"https://GAME.example", 403, false}, {"null", 403, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin);
        auto headers = ask;
        headers["Origin"] = c.origin;
        const HttpReply pre = http(port, "OPTIONS", "/v1/players", headers);
        EXPECT_EQ(pre.status, c.preflight);
        const HttpReply get = http(port, "GET", "/v1/health", {{"Origin", c.origin}});
        // The request is answered for every origin; what differs is the header that lets the page
        // read the reply. The browser enforces that, so a missing header is the refusal.
        EXPECT_EQ(get.status, 200);
        EXPECT_EQ(get.headers.count("access-control-allow-origin") > 0, c.readable);
        if (!c.readable) continue;
        EXPECT_EQ(pre.headers.at("access-control-allow-origin"), c.origin);
        // Both headers are lists, so the test looks for the entry it needs and does not fix the
        // whole text.
        EXPECT_NE(pre.headers.at("access-control-allow-headers").find("Authorization"), std::string::npos);
        EXPECT_NE(pre.headers.at("access-control-allow-methods").find("PUT"), std::string::npos);
        EXPECT_EQ(get.headers.at("access-control-allow-origin"), c.origin);
        // The reply names the origin that asked, so a cache must keep replies to different origins
        // apart.
        EXPECT_EQ(get.headers.at("vary"), "Origin");
    }
    // A request of the game itself (no Origin) is as before.
    EXPECT_EQ(http(port, "GET", "/v1/health").headers.count("access-control-allow-origin"), 0u);

    // Any origin, or one with a path, is refused at the start.
    for (const char* bad :
         {"*", "https://game.example/", "game.example", "https://Game.example", "https://a:0"}) {
        SCOPED_TRACE(bad);
        // The quotes keep the shell from expanding "*" into file names, and port 0 lets the system
        // choose a free one. A server that accepted the origin would go on running until timeout
        // ends it after 10 seconds with status 124, so the expected 2 can only mean that the
        // server refused to start.
        const std::string command = "timeout 10 " + std::string(HOOFBEAT_SERVER_PROGRAM) +
                                    " --db :memory: --allow-origin '" + bad +
                                    "' --listen 127.0.0.1:0 >/dev/null 2>&1";
        // std::system returns a wait status, from which WEXITSTATUS takes the exit code.
        EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 2);
    }
    const std::string missing = "timeout 10 " + std::string(HOOFBEAT_SERVER_PROGRAM) +
                                " --db :memory: --web /nonexistent-folder --listen 127.0.0.1:0 2>/dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(missing.c_str())), 2);
}

// Runs every test of the fixture once for each store. The store's name becomes the last part of
// the test's name, so it may hold only letters, digits and underscores, and it has to be one that
// ServerProcess::start knows.
INSTANTIATE_TEST_SUITE_P(Stores, Server, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace hoofbeat::test
