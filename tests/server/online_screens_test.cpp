// The menu's game-services screens against the real hoofbeat-server on loopback: the board's
// columns (top rows, the player's rank and the rows around it, today's board), the name typed on
// the screen's keys and on a keyboard, the achievements merged from the server's record and the
// device's, and a row's run fetched to be watched.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <SDL2/SDL.h>

#include "common/daily.hpp"
#include "common/game_state.hpp"
#include "menu/social_screens.hpp"
#include "platform/input/input.hpp"
#include "platform/services/game_services.hpp"
#include "platform/services/online_client.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/screen_canvas.hpp"
#include "platform/ui/text.hpp"
#include "program/board_runs.hpp"
#include "program/modes.hpp"
#include "run/class_wide_state.hpp"
#include "run/game.hpp"
#include "runner/daily_ghost.hpp"
#include "runner/gpgs_ids.hpp"
#include "server_fixture.hpp"
#include "support/main_scene_world.hpp"

using namespace hoofbeat::test;
using hoofbeat::SocialScreens;
using platform::Object;
using Clock = std::chrono::steady_clock;

namespace {

// Three seconds of taps in a window, as the game records them.
const std::string& shortRun() {
    static const std::string run = gameRecording({"--seconds", "3", "--tap-every", "0.5", "--seed", "5"});
    return run;
}

// The same taps on today's daily track: a run for both boards.
const std::string& dailyShortRun() {
    static const std::string run = gameRecording(
        {"--daily", hoofbeat::dateText(hoofbeat::utcToday()), "--seconds", "3", "--tap-every", "0.5"});
    return run;
}

// Two minutes of the bot, signed in: a score past 100, and the achievement for it.
const std::string& achievingRun() {
    static const std::string run = gameRecording({"--seconds", "120", "--bot", "--signed-in", "--seed", "1"});
    return run;
}

class OnlineScreens : public ::testing::Test {
protected:
    void SetUp() override {
        hoofbeat::resetClassWideState();
        std::string why;
        ASSERT_TRUE(server.start("sqlite",
                                 {"--time-slack", "100000000", "--rate-per-address", "0", "--rate-per-player",
                                  "0", "--accounts-per-minute", "0"},
                                 &why))
            << why;
    }
    void TearDown() override {
        SocialScreens::watchRun = nullptr;
        SocialScreens::raceRun = nullptr;
        hoofbeat::DailyGhost::path = nullptr;
        hoofbeat::resetClassWideState();
    }
    void load() {
        w.app().setToday(hoofbeat::utcToday());
        platform::GameServicesConfig c;
        c.server = "http://127.0.0.1:" + std::to_string(server.port());
        c.connectSeconds = 2.0;
        g = testing_support::loadMainScene(w, c);
        ASSERT_NE(g, nullptr);
        screens = w.find("menu")->get<SocialScreens>();
        client = w.service<platform::GameServices>();
        // The menu signs in at its set-up (the wish is on at a first launch).
        ASSERT_TRUE(until([&] { return client->isSignedIn(); }));
    }
    // Frames with a short real pause each, until pred() holds or 20 s of real time pass.
    bool until(const std::function<bool()>& pred) {
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (!pred() && Clock::now() < end) {
            w.step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return pred();
    }
    bool answered() {
        return until([&] { return client->online()->pending() == 0; });
    }
    void click(const char* name, Object* within = nullptr) {
        Object* o = within ? findIn(within, name) : w.find(name);
        ASSERT_NE(o, nullptr) << name;
        w.service<platform::ScreenCanvas>()->click(*o);
        w.step(1);
    }
    static Object* findIn(Object* o, const std::string& name) {
        if (!o) return nullptr;
        if (o->name() == name) return o;
        for (Object* c : o->children())
            if (Object* f = findIn(c, name)) return f;
        return nullptr;
    }
    // The row of a board's column that shows this name (1 for "row1"), or 0.
    int rowNamed(const char* which, const std::string& name) {
        Object* col = findIn(w.find("leaderboardPanel"), which);
        for (int i = 1; col && i <= SocialScreens::rowsPerBoard; ++i) {
            Object* row = col->findChild("row" + std::to_string(i));
            if (row && row->activeInHierarchy() && text(row->findChild("name")) == name) return i;
        }
        return 0;
    }
    static std::string text(Object* o) {
        const auto* t = o ? o->get<platform::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    // A board's column as lines "RANK NAME SCORE" of its rows that show.
    std::vector<std::string> column(const char* which) {
        std::vector<std::string> lines;
        Object* col = findIn(w.find("leaderboardPanel"), which);
        for (int i = 1; col && i <= SocialScreens::rowsPerBoard; ++i) {
            Object* row = col->findChild("row" + std::to_string(i));
            if (!row || !row->activeInHierarchy()) continue;
            lines.push_back(text(row->findChild("rank")) + " " + text(row->findChild("name")) + " " +
                            text(row->findChild("score")));
        }
        return lines;
    }
    // Other players' runs on the board before ours: `count` players, each named.
    std::vector<Player> seed(int count, const std::string& (*run)() = shortRun) {
        std::vector<Player> players;
        for (int i = 0; i < count; ++i) {
            players.push_back(newPlayer(server.port(), "Rider " + std::to_string(i + 1)));
            const HttpReply r = settled(
                server.port(), submit(server.port(), players.back(), "seed" + std::to_string(i), run()));
            EXPECT_EQ(jsonField(r.body, "status"), "accepted") << r.body;
        }
        return players;
    }
    std::string submitOwn(const std::string& recording) {
        const auto a = client->account();
        const HttpReply r = settled(server.port(), submit(server.port(), Player{a->player, a->token},
                                                          "own" + std::to_string(++own_), recording));
        EXPECT_EQ(jsonField(r.body, "status"), "accepted") << r.body;
        return jsonField(r.body, "id");
    }

    ServerProcess server;
    testing_support::TestWorld w;
    hoofbeat::game* g = nullptr;
    SocialScreens* screens = nullptr;
    platform::GameServices* client = nullptr;
    int own_ = 0;
};

}  // namespace

// Seven players ahead of us on the same score (a tie goes to the first run): the columns show
// the top five, a gap, and the rows around our eighth place, ours marked, on both boards (the
// runs are today's daily runs, so today's board holds them too).
TEST_F(OnlineScreens, TheBoardShowsTheTopRowsAndTheRowsAroundTheOwnRank) {
    seed(7, dailyShortRun);
    load();
    submitOwn(dailyShortRun());
    click("leaderboardbutton");
    ASSERT_TRUE(answered());
    w.step(1);
    Object* panel = w.find("leaderboardPanel");
    ASSERT_TRUE(panel->activeInHierarchy());
    EXPECT_EQ(text(findIn(panel, "lines")), "");
    const std::string score = std::to_string(client->board().top.at(0).score);
    const std::vector<std::string> expected = {
        "1. Rider 1 " + score,
        "2. Rider 2 " + score,
        "3. Rider 3 " + score,
        "4. Rider 4 " + score,
        "5. Rider 5 " + score,
        "7. Rider 7 " + score,
        "8. PLAYER " + client->account()->player.substr(0, 4) + " (YOU) " + score};
    for (const char* board : {"topboard", "dailyboard"}) {
        EXPECT_EQ(column(board), expected) << board;
        Object* col = findIn(panel, board);
        EXPECT_TRUE(findIn(col, "gap")->activeInHierarchy()) << board;
        EXPECT_NE(text(findIn(col, "caption")).find("YOU: 8."), std::string::npos) << board;
    }
    EXPECT_NE(text(findIn(findIn(panel, "dailyboard"), "caption")).find("TODAY"), std::string::npos);

    // The server goes: the board says so and keeps its rows.
    server.kill(SIGTERM);
    click("closebutton", panel);
    click("leaderboardbutton");
    ASSERT_TRUE(answered());
    w.step(1);
    EXPECT_EQ(text(findIn(panel, "lines")), "OFFLINE: THE LAST BOARD");
    EXPECT_EQ(column("topboard"), expected);
}

TEST(OnlineScreenNames, OnlyNamesTheKeysTypeAndTheServerTakesAreSent) {
    struct Case {
        const char* name;
        bool sent;
    };
    const Case cases[] = {{"ANN", true},
                          {"RIDER 7", true},
                          {"AN", false},
                          {" ANN", false},
                          {"ANN ", false},
                          {"A  NN", false},
                          {"ann", false},
                          {"ANN!", false},
                          {"ABCDEFGHIJKLMNOP", true},
                          {"ABCDEFGHIJKLMNOPQ", false},
                          {"", false}};
    for (const Case& c : cases) EXPECT_EQ(SocialScreens::nameProblem(c.name).empty(), c.sent) << c.name;
}

// The name typed on the screen's keys and the keyboard's, sent, refused when taken, and shown on
// the board; Space types a space and starts no run, CANCEL goes back to the board.
TEST_F(OnlineScreens, APlayerTypesTheirNameOnTheBoardScreen) {
    seed(1);
    load();
    submitOwn(shortRun());
    click("leaderboardbutton");
    ASSERT_TRUE(answered());
    Object* names = w.find("namePanel");
    click("namebutton");
    ASSERT_TRUE(names->activeInHierarchy());
    for (const char* key : {"keyR", "keyI", "keyD", "keyE", "keyR", "keyspace", "key1"}) click(key, names);
    EXPECT_EQ(screens->typedName(), "RIDER 1");
    // Taken (whatever its case): said so, and the entry stays.
    click("savebutton", names);
    ASSERT_TRUE(answered());
    w.step(1);
    EXPECT_EQ(text(findIn(names, "hint")), "ANOTHER PLAYER HAS THAT NAME");
    EXPECT_TRUE(names->activeInHierarchy());
    // The keyboard: Backspace, letters, a space; the run does not start.
    auto* input = w.service<platform::Input>();
    for (const char* key : {"backspace", "backspace", "space", "x", "space"}) {
        input->pressKey(key);
        w.step(2);
    }
    EXPECT_EQ(screens->typedName(), "RIDER X ");
    EXPECT_FALSE(g->matchStarted);
    EXPECT_FALSE(findIn(names, "savebutton")->get<platform::Button>()->interactable);
    click("keydelete", names);
    input->pressKey("return");
    w.step(1);
    ASSERT_TRUE(answered());
    w.step(1);
    // Saved: back on the board, which shows it.
    EXPECT_FALSE(names->activeInHierarchy());
    EXPECT_TRUE(w.find("leaderboardPanel")->activeInHierarchy());
    EXPECT_NE(http(server.port(), "GET", "/v1/players/" + client->account()->player).body.find("\"RIDER X\""),
              std::string::npos);
    ASSERT_TRUE(answered());
    w.step(1);
    EXPECT_EQ(column("topboard").at(1),
              "2. RIDER X (YOU) " + std::to_string(client->board().top.at(1).score));
    // CANCEL goes back to the board, and leaves the run's keys as they were.
    click("namebutton");
    click("closebutton", names);
    EXPECT_FALSE(names->activeInHierarchy());
    EXPECT_TRUE(w.find("leaderboardPanel")->activeInHierarchy());
    EXPECT_FALSE(hoofbeat::gamestate::paused);
}

// What the server's replays granted and what this device unlocked offline, shown together.
TEST_F(OnlineScreens, TheAchievementsAreTheServersRecordAndTheDevicesMerged) {
    load();
    submitOwn(achievingRun());
    client->reportProgress(hoofbeat::GPGSIds::achievement_coin_doubler, 100, nullptr);
    w.step(1);
    EXPECT_FALSE(client->unlocked(hoofbeat::GPGSIds::achievement_money_grows_on_spirit_trees));
    click("achievementsbutton");
    ASSERT_TRUE(answered());
    w.step(1);
    EXPECT_TRUE(client->serverAchievements().loaded);
    EXPECT_TRUE(client->unlockedAnywhere(hoofbeat::GPGSIds::achievement_money_grows_on_spirit_trees));
    EXPECT_TRUE(client->unlockedAnywhere(hoofbeat::GPGSIds::achievement_coin_doubler));
    // The device's coin doubler is not among the server's, which the bot's run alone unlocked.
    const auto& ids = client->serverAchievements().ids;
    EXPECT_EQ(std::count(ids.begin(), ids.end(), hoofbeat::GPGSIds::achievement_coin_doubler), 0);
    const std::string count = std::to_string(ids.size() + 1) + " OF 23 UNLOCKED";
    Object* list = w.find("achievementsPanel");
    EXPECT_NE(text(findIn(list, "pagecaption")).find(count), std::string::npos)
        << text(findIn(list, "pagecaption"));
    // The server's on the first page, the device's on the last.
    EXPECT_TRUE(findIn(findIn(list, "row1"), "tick")->activeInHierarchy());
    click("previousbutton", list);
    EXPECT_TRUE(findIn(findIn(list, "row6"), "tick")->activeInHierarchy());
    // Offline, the last record stays, said so.
    server.kill(SIGTERM);
    click("closebutton", list);
    click("achievementsbutton");
    ASSERT_TRUE(answered());
    w.step(1);
    EXPECT_NE(text(findIn(list, "pagecaption")).find(count + "   OFFLINE: THE LAST RECORD"),
              std::string::npos)
        << text(findIn(list, "pagecaption"));
}

// A row chosen, WATCH fetches its run's recording whole and hands it to the program; a run the
// server no longer has is said so.
TEST_F(OnlineScreens, WatchFetchesTheChosenRowsRecording) {
    seed(1);
    load();
    std::string handed;
    SocialScreens::watchRun = [&](const std::string& recording, std::string*) {
        handed = recording;
        return true;
    };
    click("leaderboardbutton");
    ASSERT_TRUE(answered());
    w.step(1);
    Object* panel = w.find("leaderboardPanel");
    EXPECT_FALSE(findIn(panel, "watchbutton")->get<platform::Button>()->interactable);
    click("row1", findIn(panel, "topboard"));
    EXPECT_TRUE(findIn(panel, "watchbutton")->get<platform::Button>()->interactable);
    click("watchbutton", panel);
    ASSERT_TRUE(answered());
    w.step(1);
    EXPECT_EQ(handed, shortRun());
    EXPECT_EQ(screens->message(), "PLAYING THE RUN...");
    handed.clear();
    server.kill(SIGTERM);
    click("watchbutton", panel);
    ASSERT_TRUE(answered());
    w.step(1);
    EXPECT_EQ(handed, "");
    EXPECT_EQ(screens->message(), "OFFLINE: TRY AGAIN LATER");
}

// A daily run of another player on today's board, raced: its ghost's path worked out before the
// run, and today's track loaded against it. Today's board holds daily runs only: an ordinary run
// played today is on the top board, not there, and a row of the top board cannot be raced.
TEST_F(OnlineScreens, ARowOfTodaysBoardIsRacedAsTheGhostOfTodaysRun) {
    seed(1);
    const Player daily = newPlayer(server.port(), "Daily Rider");
    const std::string dailyRun = gameRecording(
        {"--daily", hoofbeat::dateText(hoofbeat::utcToday()), "--seconds", "6", "--tap-every", "0.7"});
    EXPECT_EQ(
        jsonField(settled(server.port(), submit(server.port(), daily, "daily", dailyRun)).body, "status"),
        "accepted");
    load();
    SocialScreens::raceRun = [&](const std::string& text, std::string* why) {
        return hoofbeat::raceBoardRun(w, text, why);
    };
    click("leaderboardbutton");
    ASSERT_TRUE(answered());
    w.step(1);
    Object* panel = w.find("leaderboardPanel");
    Object* today = findIn(panel, "dailyboard");
    // Only today's rows race.
    click(("row" + std::to_string(rowNamed("topboard", "Rider 1"))).c_str(), findIn(panel, "topboard"));
    EXPECT_FALSE(findIn(panel, "racebutton")->get<platform::Button>()->interactable);
    EXPECT_EQ(rowNamed("dailyboard", "Rider 1"), 0) << "an ordinary run on today's board";
    EXPECT_EQ(hoofbeat::DailyGhost::path, nullptr);

    const int raced = rowNamed("dailyboard", "Daily Rider");
    ASSERT_GT(raced, 0);
    click(("row" + std::to_string(raced)).c_str(), today);
    click("racebutton", panel);
    ASSERT_TRUE(answered());
    w.step(3);
    ASSERT_NE(hoofbeat::DailyGhost::path, nullptr);
    EXPECT_EQ(hoofbeat::DailyGhost::path->seed, hoofbeat::dailySeed(hoofbeat::utcToday()));
    EXPECT_FALSE(hoofbeat::DailyGhost::path->poses.empty());
    EXPECT_EQ(hoofbeat::dailyDayOf(w), hoofbeat::utcToday());
}

// The program in a window (SDL's offscreen driver): signed in, the board opened, its first row
// chosen and watched; the run plays in the window with its note, Escape goes back, and the menu
// is there again, still signed in to the same account.
TEST_F(OnlineScreens, TheProgramWatchesARowInItsWindowAndComesBackToTheMenu) {
    seed(1);
    const auto data = testing_support::freshTempDir("online-screens-window");
    hoofbeat::ProgramOptions opt;
    opt.size = std::pair{1280, 720};
    opt.dataDir = data.string();
    opt.services.server = "http://127.0.0.1:" + std::to_string(server.port());
    opt.services.connectSeconds = 2.0;
    int stage = 0, watchedFrames = 0;
    std::string note, player;
    const auto start = Clock::now();
    const auto each = [&](platform::World& world) {
        if (Clock::now() - start > std::chrono::seconds(60)) return world.app().quit();
        auto* services = world.service<platform::GameServices>();
        auto* canvas = world.service<platform::ScreenCanvas>();
        Object* panel = world.find("leaderboardPanel");
        Object* watching = world.find("watching");
        const bool quiet = services && services->online() && services->online()->pending() == 0;
        switch (stage) {
            case 0:
                if (services && services->isSignedIn() && quiet) {
                    player = services->account()->player;
                    canvas->click(*world.find("leaderboardbutton"));
                    stage = 1;
                }
                break;
            case 1:
                if (quiet && services->board().loaded && findIn(panel, "topboard")->activeInHierarchy()) {
                    canvas->click(*findIn(findIn(panel, "topboard"), "row1"));
                    canvas->click(*findIn(panel, "watchbutton"));
                    stage = 2;
                }
                break;
            case 2:
                if (!watching) break;
                note = text(watching);
                if (++watchedFrames == 30) {
                    SDL_Event e{};
                    e.type = SDL_KEYDOWN;
                    e.key.keysym.sym = SDLK_ESCAPE;
                    SDL_PushEvent(&e);
                    stage = 3;
                }
                break;
            case 3:
                if (watching)
                    ++watchedFrames;
                else if (world.find("menu") && services && services->isSignedIn() && quiet) {
                    EXPECT_EQ(services->account()->player, player);
                    stage = 4;
                    world.app().quit();
                }
                break;
            default:
                break;
        }
    };
    EXPECT_EQ(hoofbeat::runWindow(opt, nullptr, each), 0);
    EXPECT_EQ(stage, 4);
    EXPECT_EQ(note, "WATCHING A RUN FROM THE BOARD: BACK WITH ESC OR A TAP");
    // Back at once: the three-second run did not play to its end.
    EXPECT_LT(watchedFrames, 60);
    std::filesystem::remove_all(data);
}
