// The game's services client against the real hoofbeat-server on loopback: sign-in, its account
// kept across launches, refusals, and servers that answer late or never while frames go on.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "common/daily.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/services/game_services.hpp"
#include "platform/services/online_client.hpp"
#include "platform/store/database.hpp"
#include "platform/ui/screen_canvas.hpp"
#include "platform/ui/text.hpp"
#include "program/recording.hpp"
#include "program/session.hpp"
#include "program/version.hpp"
#include "program/world_services.hpp"
#include "run/class_wide_state.hpp"
#include "run/game.hpp"
#include "scene/main_scene.hpp"
#include "server_fixture.hpp"
#include "support/main_scene_world.hpp"
#include "support/services_world.hpp"

using namespace hoofbeat::test;
using platform::GameServices;
using platform::GameServicesConfig;
using testing_support::ServicesWorld;
using Clock = std::chrono::steady_clock;

namespace {

GameServicesConfig at(std::uint16_t port, double readSeconds = 15.0) {
    GameServicesConfig c;
    c.server = "http://127.0.0.1:" + std::to_string(port);
    c.connectSeconds = 2.0;
    c.readSeconds = readSeconds;
    return c;
}

// Frames at their fixed length, with a short real pause each, until the sign-in is told or
// `seconds` of real time pass. The outcome: 1, 0, or -1 when it was not told.
int signInOutcome(ServicesWorld& s, double seconds = 10.0) {
    int told = -1;
    s.client().signIn([&](bool ok) { told = ok ? 1 : 0; });
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (told < 0 && Clock::now() < until) {
        s.world().step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return told;
}

// A loopback socket that takes connections into its backlog and never answers them; or, with
// `answerAfter`, accepts one, waits, and answers it with a new account.
class SilentServer {
public:
    explicit SilentServer(double answerAfter = -1) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        if (answerAfter >= 0)
            answerer_ = std::thread([this, answerAfter] {
                const int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0) return;
                char buf[4096];
                (void)::recv(c, buf, sizeof buf, 0);
                const auto until = Clock::now() + std::chrono::duration<double>(answerAfter);
                while (!stop_ && Clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                const std::string id = "0123456789abcdef";
                const std::string body = "{\"id\":\"" + id + "\",\"token\":\"" + id + "." +
                                         std::string(64, 'a') + "\",\"name\":\"\"}";
                const std::string reply =
                    "HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
                (void)::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
                ::close(c);
            });
    }
    ~SilentServer() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        if (answerer_.joinable()) answerer_.join();
        ::close(fd_);
    }
    std::uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread answerer_;
};

// A loopback port nothing listens on.
std::uint16_t closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// hoofbeat-server on one fixed loopback port and one SQLite file, so that it can stop and start
// again where a client that knows its address finds it.
class FixedServer {
public:
    // `timeSlack`: headless play outruns the server's clock, which these servers then ignore.
    explicit FixedServer(std::string timeSlack = "100000000")
        : dir_(testing_support::freshTempDir("online-server")),
          port_(closedPort()),
          slack_(std::move(timeSlack)) {}
    ~FixedServer() {
        stop();
        std::filesystem::remove_all(dir_);
    }
    bool start() {
        const std::string portFile = (dir_ / ("port" + std::to_string(++launches_))).string();
        const std::vector<std::string> args = {HOOFBEAT_SERVER_PROGRAM,
                                               "--db",
                                               (dir_ / "server.db").string(),
                                               "--listen",
                                               "127.0.0.1:" + std::to_string(port_),
                                               "--port-file",
                                               portFile,
                                               "--workers",
                                               "2",
                                               "--quiet",
                                               "--time-slack",
                                               slack_,
                                               "--rate-per-address",
                                               "0",
                                               "--rate-per-player",
                                               "0",
                                               "--accounts-per-minute",
                                               "0"};
        pid_ = ::fork();
        if (pid_ == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            std::vector<char*> argv;
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < until) {
            if (std::filesystem::exists(portFile) && http(port_, "GET", "/v1/health").status == 200)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    std::uint16_t port() const { return port_; }
    // How many runs the server holds under this client's key (its Idempotency-Key).
    int runsWithKey(const std::string& key) const {
        platform::Database db;
        if (!db.open((dir_ / "server.db").string())) return -1;
        platform::Statement st = db.prepare("SELECT COUNT(*) FROM runs WHERE idempotency_key = ?1");
        st.bind(1, key);
        return st.ok() && st.step() ? static_cast<int>(st.columnInt(0)) : -1;
    }

private:
    std::filesystem::path dir_;
    std::uint16_t port_;
    std::string slack_;
    pid_t pid_ = -1;
    int launches_ = 0;
};

// Frames until pred() holds or `seconds` of real time pass.
bool framesUntil(ServicesWorld& s, const std::function<bool()>& pred, double seconds = 20.0) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (!pred() && Clock::now() < until) {
        s.world().step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

// The client's verdicts on runs, but for "queued" (a run waiting its turn), kept in `into`.
void keepVerdicts(ServicesWorld& s, std::vector<GameServices::RunVerdict>& into) {
    s.client().onVerdict = [&into](const GameServices::RunVerdict& v) {
        if (v.status != "queued") into.push_back(v);
    };
}

std::string ticketFor(ServicesWorld& s) {
    std::string ticket;
    bool told = false;
    s.client().takeTicket([&](std::string t) {
        ticket = std::move(t);
        told = true;
    });
    framesUntil(s, [&] { return told; });
    return ticket;
}

// Three seconds of taps in a window, as the game records them.
const std::string& shortRun() {
    static const std::string run = gameRecording({"--seconds", "3", "--tap-every", "0.5", "--seed", "5"});
    return run;
}

class Online : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(server.start("sqlite", {}, &why)) << why;
    }
    ServerProcess server;
};

}  // namespace

TEST(OnlineAddress, OnlyAServerRootIsTaken) {
    struct Case {
        const char* url;
        bool taken;
    };
    const Case cases[] = {{"http://127.0.0.1:8080", true},
                          {"https://games.example.org", true},
                          {"http://localhost:8080/", true},
                          {"ftp://host", false},
                          {"http://", false},
                          {"http://host:0", false},
                          {"http://host:65536", false},
                          {"http://host/v1", false},
                          {"http://user@host", false},
                          {"http://host:80x", false},
                          {"127.0.0.1:8080", false},
                          {"http://ho st", false}};
    for (const Case& c : cases)
        EXPECT_EQ(platform::OnlineClient::checkAddress(c.url).has_value(), c.taken) << c.url;
    EXPECT_EQ(*platform::OnlineClient::checkAddress("http://localhost:8080/"), "http://localhost:8080");
}

TEST_F(Online, FirstSignInMakesAnAccountAndLaterOnesUseIt) {
    ServicesWorld s(at(server.port()));
    ASSERT_NE(s.client().online(), nullptr);
    EXPECT_FALSE(s.client().account());
    EXPECT_EQ(signInOutcome(s), 1);
    EXPECT_TRUE(s.client().isSignedIn());
    const auto made = s.client().account();
    ASSERT_TRUE(made);
    EXPECT_TRUE(GameServices::playerIdShape(made->player));
    // The server knows the player.
    EXPECT_EQ(http(server.port(), "GET", "/v1/players/" + made->player).status, 200);
    // The token works for what needs it.
    EXPECT_EQ(
        http(server.port(), "POST", "/v1/runs/start", {{"Authorization", "Bearer " + made->token}}).status,
        201);
    // The token never reaches the settings, which recordings copy.
    for (const auto& [key, value] : s.world().store().values())
        EXPECT_EQ(key.find(made->token), std::string::npos);

    // A later launch on the same data signs in as the same player.
    s.reopen(at(server.port()));
    EXPECT_FALSE(s.client().isSignedIn());
    EXPECT_EQ(signInOutcome(s), 1);
    ASSERT_TRUE(s.client().account());
    EXPECT_EQ(s.client().account()->player, made->player);
    // Nor does the token reach the server's log.
    EXPECT_EQ(server.log().find(made->token.substr(17)), std::string::npos);
}

TEST_F(Online, APlayerSetsTheNameTheBoardShows) {
    ServicesWorld s(at(server.port()));
    const auto named = [&](const std::string& name) {
        std::string reason = "?";
        s.client().setDisplayName(name, [&](std::string r) { reason = std::move(r); });
        framesUntil(s, [&] { return reason != "?"; });
        return reason;
    };
    EXPECT_EQ(named("Ann"), "signed_out");
    ASSERT_EQ(signInOutcome(s), 1);
    const std::string player = s.client().account()->player;
    struct Case {
        std::string name;
        std::string reason;
    };
    const Case cases[] = {{"Ann", ""}, {"x", "bad_name"}, {"A\x01nn", "bad_name"}, {"Bea", ""}};
    for (const Case& c : cases) EXPECT_EQ(named(c.name), c.reason) << c.name;
    EXPECT_NE(http(server.port(), "GET", "/v1/players/" + player).body.find("\"Bea\""), std::string::npos);
    // Another player cannot take it, whatever its case.
    ServicesWorld other(at(server.port()));
    ASSERT_EQ(signInOutcome(other), 1);
    std::string reason = "?";
    other.client().setDisplayName("bEA", [&](std::string r) { reason = std::move(r); });
    framesUntil(other, [&] { return reason != "?"; });
    EXPECT_EQ(reason, "name_taken");
}

TEST_F(Online, TwoSignInsAtOnceMakeOneAccount) {
    ServicesWorld s(at(server.port()));
    int told = 0;
    s.client().signIn([&](bool ok) { told += ok; });
    s.client().signIn([&](bool ok) { told += ok; });
    EXPECT_EQ(signInOutcome(s), 1);
    EXPECT_EQ(told, 2);
    EXPECT_EQ(s.client().online()->pending(), 0);
}

TEST_F(Online, APlayerTheServerDoesNotKnowFailsOnceThenGetsANewAccount) {
    ServicesWorld s(at(server.port()));
    {
        platform::Statement st = s.world().store().database().prepare(
            "INSERT INTO online_accounts (server, player, token) VALUES (?1, ?2, ?3)");
        st.bind(1, at(server.port()).server)
            .bind(2, "00000000000000ff")
            .bind(3, "00000000000000ff." + std::string(64, 'b'));
        ASSERT_TRUE(st.run());
    }
    EXPECT_EQ(signInOutcome(s), 0);
    EXPECT_FALSE(s.client().isSignedIn());
    EXPECT_FALSE(s.client().account());
    EXPECT_EQ(signInOutcome(s), 1);
    ASSERT_TRUE(s.client().account());
    EXPECT_NE(s.client().account()->player, "00000000000000ff");
}

TEST(OnlineUnreachable, ANoServerFailsTheSignIn) {
    ServicesWorld s(at(closedPort()));
    EXPECT_EQ(signInOutcome(s), 0);
    EXPECT_FALSE(s.client().isSignedIn());
    EXPECT_FALSE(s.client().account());
}

// Frames go on at their pace while the server says nothing; the sign-in ends when the read
// times out, and a world closed in the middle of a request closes at once.
TEST(OnlineUnreachable, AServerThatNeverAnswersStallsNoFrame) {
    SilentServer silent;
    {
        ServicesWorld s(at(silent.port(), 2.0));
        int told = -1;
        s.client().signIn([&](bool ok) { told = ok; });
        const auto start = Clock::now();
        s.world().step(120);
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 1.0);
        EXPECT_EQ(told, -1);
        EXPECT_EQ(signInOutcome(s, 10.0), 0);
    }
    ServicesWorld s(at(silent.port(), 30.0));
    s.client().signIn({});
    s.world().step(10);
    const auto start = Clock::now();
    s.close();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 2.0);
}

TEST(OnlineUnreachable, AServerThatAnswersAfterFiveSecondsSignsInThen) {
    SilentServer slow(5.0);
    ServicesWorld s(at(slow.port()));
    int told = -1;
    s.client().signIn([&](bool ok) { told = ok; });
    const auto start = Clock::now();
    int frames = 0;
    double longest = 0;
    while (told < 0 && Clock::now() - start < std::chrono::seconds(12)) {
        const auto before = Clock::now();
        s.world().step();
        longest = std::max(longest, std::chrono::duration<double>(Clock::now() - before).count());
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(told, 1);
    EXPECT_GE(std::chrono::duration<double>(Clock::now() - start).count(), 4.9);
    EXPECT_GT(frames, 200);   // frames ran all along
    EXPECT_LT(longest, 0.5);  // and none waited for the server
    EXPECT_TRUE(s.client().isSignedIn());
}

TEST(OnlineRuns, ARunIsOnTheBoardAForgedOneIsRefusedAndRunsWaitWhileOffline) {
    FixedServer server;
    ASSERT_TRUE(server.start());
    ServicesWorld s(at(server.port()));
    std::vector<GameServices::RunVerdict> verdicts;
    keepVerdicts(s, verdicts);
    ASSERT_EQ(signInOutcome(s), 1);
    const std::string player = s.client().account()->player;

    // A run played: its ticket at the start, its recording at the end; on the board.
    const std::string ticket = ticketFor(s);
    ASSERT_EQ(ticket.size(), 32u);
    const std::string id = s.client().submitRun(shortRun(), ticket);
    ASSERT_EQ(id.size(), 32u);
    ASSERT_TRUE(framesUntil(s, [&] { return !verdicts.empty(); }));
    EXPECT_EQ(verdicts[0].id, id);
    EXPECT_EQ(verdicts[0].status, "accepted");
    EXPECT_EQ(s.client().queuedRuns(), 0);
    const std::string board = http(server.port(), "GET", "/v1/leaderboards/topscore?limit=10").body;
    EXPECT_NE(board.find("\"" + player + "\""), std::string::npos) << board;

    // The leaderboard screen fetches the board: the player on it with the run's score.
    s.client().showLeaderboard("topscore");
    ASSERT_TRUE(
        framesUntil(s, [&] { return s.client().boardVersion() > 0 && s.client().online()->pending() == 0; }));
    ASSERT_TRUE(s.client().board().loaded);
    EXPECT_FALSE(s.client().board().offline);
    ASSERT_FALSE(s.client().board().top.empty());
    EXPECT_EQ(s.client().board().top[0].player, player);
    EXPECT_EQ(s.client().board().top[0].score, verdicts[0].score);
    EXPECT_EQ(s.client().board().rank, 1);

    // A score edited into the recording: refused, and not kept to be sent again.
    std::string forged = shortRun();
    const std::size_t where = forged.find("\"score\":");
    ASSERT_NE(where, std::string::npos);
    forged.insert(where + 8, "9");
    s.client().submitRun(forged, ticketFor(s));
    ASSERT_TRUE(framesUntil(s, [&] { return verdicts.size() == 2; }));
    EXPECT_EQ(verdicts[1].status, "refused");
    EXPECT_EQ(verdicts[1].reason, "result_differs");
    EXPECT_EQ(s.client().queuedRuns(), 0);

    // The server goes away between a run's start and its end: the run waits, in the settings
    // file, across a restart of the game, and goes once the server is back.
    const std::string late = ticketFor(s);
    server.stop();
    const std::string waitingId = s.client().submitRun(shortRun(), late);
    // The board while offline: said so, with the last one it had.
    const int version = s.client().boardVersion();
    s.client().refreshBoard();
    ASSERT_TRUE(framesUntil(s, [&] { return s.client().boardVersion() > version; }));
    EXPECT_TRUE(s.client().board().offline);
    EXPECT_EQ(s.client().board().top.size(), 1u);
    EXPECT_TRUE(framesUntil(s, [&] { return s.client().online()->pending() == 0; }));
    EXPECT_EQ(s.client().queuedRuns(), 1);
    s.reopen(at(server.port()));
    keepVerdicts(s, verdicts);
    EXPECT_EQ(s.client().queuedRuns(), 1);
    ASSERT_TRUE(server.start());
    ASSERT_EQ(signInOutcome(s), 1);
    ASSERT_TRUE(framesUntil(s, [&] { return verdicts.size() == 3; }));
    EXPECT_EQ(verdicts[2].id, waitingId);
    EXPECT_EQ(verdicts[2].status, "accepted");
    EXPECT_EQ(s.client().queuedRuns(), 0);
}

TEST(OnlineRuns, TheQueueKeepsTheNewestRuns) {
    ServicesWorld s(at(closedPort()));
    for (int i = 0; i < GameServices::queueLimit + 5; ++i)
        s.client().submitRun("run " + std::to_string(i), "");
    EXPECT_EQ(s.client().queuedRuns(), GameServices::queueLimit);
    platform::Statement st =
        s.world().store().database().prepare("SELECT recording FROM online_runs ORDER BY seq LIMIT 1");
    ASSERT_TRUE(st.ok() && st.step());
    EXPECT_EQ(st.columnText(0), "run 5");
}

namespace {

// One launch of the game on a data folder of its own, played against the server as a window
// plays it: the main scene, its session sending every run, a player at the keyboard (space)
// and the mouse. Frames have the headless length and run as fast as they go, so the server
// these play against ignores its clock.
class GameLaunch {
public:
    GameLaunch(const std::filesystem::path& folder, const GameServicesConfig& services, std::uint64_t seed) {
        hoofbeat::resetClassWideState();
        platform::WorldConfig config;
        config.seed = seed;
        config.headless = true;
        config.echoLog = false;
        config.storePath = folder / "settings.db";
        world_ = std::make_unique<platform::World>(config);
        world_->app().setToday(hoofbeat::utcToday());
        std::string why;
        ok_ = hoofbeat::addWorldServices(*world_, false, {}, &why, services, {});
        EXPECT_TRUE(ok_) << why;
        hoofbeat::registerMainScene(*world_);
        world_->loadScene("main");
        session_ = std::make_unique<hoofbeat::Session>(*world_);
        hoofbeat::RecordingHeader header;
        header.program = hoofbeat::programVersion();
        header.mode = "window";
        header.seed = seed;
        header.day = hoofbeat::utcToday();
        header.services = services;
        session_->submitRuns(header);
        client().onVerdict = [this](const GameServices::RunVerdict& v) {
            if (v.status != "queued") verdicts.push_back(v);
        };
    }
    ~GameLaunch() {
        session_.reset();
        world_.reset();
    }
    GameServices& client() { return *world_->service<GameServices>(); }
    platform::World& world() { return *world_; }
    // From now on each frame takes its 1/60 s of real time too, as in a window: for a server
    // that keeps its clock.
    void keepRealTime() {
        paced_ = true;
        pacedFrom_ = Clock::now();
        pacedFrames_ = 0;
    }

    // Frames without play until pred() holds or `seconds` of real time pass.
    bool waitFor(const std::function<bool()>& pred, double seconds = 20.0) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (!pred() && Clock::now() < until) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pred();
    }
    // Plays a run to its end: space every half second of game time (the first starts it from
    // the menu). A second run is started from the end panel's RESTART, as a player clicks it.
    // `withTicket`: the player waits for the run's ticket first (else only for the sign-in).
    bool playRun(bool withTicket = true) {
        if (runsPlayed_++ > 0) {
            // A second after the end, the end panel is up.
            for (int i = 0; i < 60; ++i) frame();
            const platform::Object* controller = world_->find("maingame");
            const hoofbeat::game* run = controller ? controller->get<hoofbeat::game>() : nullptr;
            const std::optional<platform::Vec2> centre =
                run && run->Panel ? testing_support::labelCentre(*world_, "RESTART", run->Panel)
                                  : std::nullopt;
            if (!centre) {
                ADD_FAILURE() << "no RESTART on the end panel";
                return false;
            }
            const std::uint64_t loads = world_->scenesLoaded();
            world_->service<platform::Input>()->injectEvent(
                {platform::Input::EventKind::Pointer, "mouse", {}, *centre});
            for (int i = 0; i < 600 && world_->scenesLoaded() == loads; ++i) frame();
            if (world_->scenesLoaded() == loads) {
                ADD_FAILURE() << "RESTART loaded no run";
                return false;
            }
        }
        // The run takes its ticket once signed in: the player waits for it in the menu.
        if (!waitFor([&] { return client().isSignedIn() && (!withTicket || client().runTicketHeld()); })) {
            ADD_FAILURE() << "not signed in, or no ticket for the run";
            return false;
        }
        double next = world_->time().time();
        for (int i = 0; i < 60 * 600 && !hoofbeat::game::ended; ++i) {
            if (world_->time().time() + 1e-9 >= next) {
                auto* input = world_->service<platform::Input>();
                input->injectEvent({platform::Input::EventKind::Down, "key:32", "joystick button 0"});
                input->injectEvent({platform::Input::EventKind::Up, "key:32", "joystick button 0"});
                next += 0.5;
            }
            frame();
        }
        return hoofbeat::game::ended;
    }
    // The board as the leaderboard screen fetches it.
    const GameServices::Board& board() {
        const int version = client().boardVersion();
        client().refreshBoard();
        waitFor([&] { return client().boardVersion() > version && client().online()->pending() == 0; });
        return client().board();
    }

    std::vector<GameServices::RunVerdict> verdicts;

private:
    void frame() {
        session_->runFrame(hoofbeat::headlessFrameUnits);
        if (paced_)
            std::this_thread::sleep_until(pacedFrom_ + ++pacedFrames_ * std::chrono::microseconds(16667));
    }
    std::unique_ptr<platform::World> world_;
    std::unique_ptr<hoofbeat::Session> session_;
    bool ok_ = false;
    int runsPlayed_ = 0;
    bool paced_ = false;
    Clock::time_point pacedFrom_;
    std::int64_t pacedFrames_ = 0;
};

bool onBoard(const GameServices::Board& board, const std::string& player) {
    for (const auto& row : board.top)
        if (row.player == player) return true;
    return false;
}

}  // namespace

// Two players, each on a data folder of their own, play as the game plays: every run they end
// goes to the server by itself, is replayed there and lands on the boards, where each sees the
// other. Ann's run is the day's daily run, on today's board; Bea's second run of her launch is
// cut from it with a result line of its own.
TEST(OnlineGame, TwoPlayersOnTwoDataFoldersSeeEachOtherOnTheBoard) {
    FixedServer server;
    ASSERT_TRUE(server.start());
    const auto ann = testing_support::freshTempDir("online-ann");
    const auto bea = testing_support::freshTempDir("online-bea");
    std::string annId, beaId;
    {
        GameLaunch game(ann, at(server.port()), hoofbeat::dailySeed(hoofbeat::utcToday()));
        ASSERT_TRUE(game.playRun());
        ASSERT_TRUE(game.waitFor([&] { return !game.verdicts.empty(); }));
        EXPECT_EQ(game.verdicts[0].status, "accepted") << game.verdicts[0].reason;
        annId = game.client().account()->player;
        EXPECT_EQ(game.client().queuedRuns(), 0);
    }
    const std::string daily = http(server.port(), "GET", "/v1/leaderboards/daily?limit=10").body;
    EXPECT_NE(daily.find("\"" + annId + "\""), std::string::npos) << daily;
    {
        GameLaunch game(bea, at(server.port()), 11);
        ASSERT_TRUE(game.playRun());
        ASSERT_TRUE(game.playRun());
        ASSERT_TRUE(game.waitFor([&] { return game.verdicts.size() == 2; }));
        for (const auto& v : game.verdicts) EXPECT_EQ(v.status, "accepted") << v.reason;
        beaId = game.client().account()->player;
        EXPECT_NE(beaId, annId);
        const auto& board = game.board();
        EXPECT_FALSE(board.offline);
        EXPECT_TRUE(onBoard(board, annId));
        EXPECT_TRUE(onBoard(board, beaId));
        EXPECT_GE(board.rank, 1);
    }
    {
        GameLaunch game(ann, at(server.port()), 12);
        ASSERT_TRUE(game.waitFor([&] { return game.client().isSignedIn(); }));
        EXPECT_EQ(game.client().account()->player, annId);
        const auto& board = game.board();
        EXPECT_TRUE(onBoard(board, annId));
        EXPECT_TRUE(onBoard(board, beaId));
    }
    std::filesystem::remove_all(ann);
    std::filesystem::remove_all(bea);
}

// A player of the game on a data folder of its own, beside a player in the browser: run by the
// page test (web/test/page-test.mjs) once the page's run is on the board, with
// HOOFBEAT_BOARD_BESIDE naming the server the page plays against (which keeps its clock, so
// this one plays at a window's pace) and HOOFBEAT_BOARD_SEES the page's player. One run, and
// the board this player then fetches holds both; its id is written for the page to look for.
TEST(OnlineGame, APlayerBesideThePageSeesItOnTheBoard) {
    const char* server = std::getenv("HOOFBEAT_BOARD_BESIDE");
    const char* page = std::getenv("HOOFBEAT_BOARD_SEES");
    if (!server || !page) GTEST_SKIP() << "played beside the page test, which names its server";
    GameServicesConfig services;
    services.server = server;
    services.connectSeconds = 2.0;
    services.readSeconds = 15.0;
    const auto folder = testing_support::freshTempDir("online-beside");
    {
        GameLaunch game(folder, services, 31);
        game.keepRealTime();
        ASSERT_TRUE(game.playRun());
        ASSERT_TRUE(game.waitFor([&] { return !game.verdicts.empty(); }));
        EXPECT_EQ(game.verdicts[0].status, "accepted") << game.verdicts[0].reason;
        const std::string me = game.client().account()->player;
        const auto& board = game.board();
        EXPECT_FALSE(board.offline);
        EXPECT_TRUE(onBoard(board, me));
        EXPECT_TRUE(onBoard(board, page)) << page;
        std::printf("native player: %s, %zu rows on its board\n", me.c_str(), board.top.size());
    }
    std::filesystem::remove_all(folder);
}

// The server goes away in the middle of a run: the run ends with its ticket, waits in the
// settings file, and goes once the server answers again, sent once whatever the retries; a
// run begun while it is away takes the spare ticket.
TEST(OnlineGame, RunsPlayedWhileTheServerIsAwayGoWhenItIsBack) {
    FixedServer server;
    ASSERT_TRUE(server.start());
    const auto folder = testing_support::freshTempDir("online-away");
    {
        GameLaunch game(folder, at(server.port()), 21);
        ASSERT_TRUE(game.waitFor([&] {
            return game.client().isSignedIn() && game.client().runTicketHeld() &&
                   !game.client().spareTicket().empty();
        }));
        server.stop();
        ASSERT_TRUE(game.playRun());
        // The next run finds no server for its ticket, and takes the spare one.
        ASSERT_TRUE(game.playRun(false));
        EXPECT_TRUE(game.waitFor([&] { return game.client().online()->pending() == 0; }));
        EXPECT_TRUE(game.verdicts.empty());
        EXPECT_EQ(game.client().queuedRuns(), 2);
        EXPECT_TRUE(game.client().spareTicket().empty());
    }
    ASSERT_TRUE(server.start());
    GameLaunch game(folder, at(server.port()), 22);
    ASSERT_TRUE(game.waitFor([&] { return game.verdicts.size() == 2; }, 30));
    std::vector<std::string> ids;
    for (const auto& v : game.verdicts) {
        EXPECT_EQ(v.status, "accepted") << v.reason;
        ids.push_back(v.id);
    }
    EXPECT_EQ(game.client().queuedRuns(), 0);
    for (const std::string& id : ids) EXPECT_EQ(server.runsWithKey(id), 1) << id;
    // A spare ticket again, for the next time the server is away.
    EXPECT_TRUE(game.waitFor([&] { return !game.client().spareTicket().empty(); }));
    std::filesystem::remove_all(folder);
}

// A server that signs the player in and then never answers again: the run's send waits on
// the client's thread, frames go on at their pace, and the run stays queued.
TEST(OnlineUnreachable, ARunSentToAServerThatNeverAnswersStallsNoFrame) {
    SilentServer silent(0.0);
    ServicesWorld s(at(silent.port(), 30.0));
    ASSERT_EQ(signInOutcome(s), 1);
    s.client().submitRun(shortRun(), std::string(32, 'a'));
    const auto start = Clock::now();
    double longest = 0;
    for (int i = 0; i < 300; ++i) {
        const auto before = Clock::now();
        s.world().step();
        longest = std::max(longest, std::chrono::duration<double>(Clock::now() - before).count());
    }
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 2.0);
    EXPECT_LT(longest, 0.5);
    EXPECT_EQ(s.client().queuedRuns(), 1);
    EXPECT_GE(s.client().online()->pending(), 1);
}

// The server's clock, as the game meets it: a run sent at its end is judged on its ticket's age,
// so a second of play on a ticket three seconds old is slowed and refused; the same run kept in
// the queue while the server was away goes late, and is kept off the boards rather than refused.
TEST(OnlineRuns, ARunSentAtItsEndIsTimedAndOneThatWaitedGoesLate) {
    FixedServer server("0.5");
    ASSERT_TRUE(server.start());
    ServicesWorld s(at(server.port()));
    std::vector<GameServices::RunVerdict> verdicts;
    keepVerdicts(s, verdicts);
    ASSERT_EQ(signInOutcome(s), 1);
    static const std::string oneSecond =
        gameRecording({"--seconds", "1", "--tap-every", "0.5", "--seed", "2"});
    const auto runWithAgedTicket = [&] {
        s.client().beginRun();
        ASSERT_TRUE(framesUntil(s, [&] { return s.client().runTicketHeld(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    };
    runWithAgedTicket();
    ASSERT_FALSE(s.client().endRun(oneSecond).empty());
    ASSERT_TRUE(framesUntil(s, [&] { return verdicts.size() == 1; }));
    EXPECT_EQ(verdicts[0].status, "refused");
    EXPECT_EQ(verdicts[0].reason, "slowed_time");

    runWithAgedTicket();
    server.stop();
    const std::string id = s.client().endRun(oneSecond);
    ASSERT_TRUE(framesUntil(s, [&] { return s.client().online()->pending() == 0; }));
    EXPECT_EQ(s.client().queuedRuns(), 1);
    ASSERT_TRUE(server.start());
    // Sent again on the client's next try, GameServices::retrySeconds of frames later.
    ASSERT_TRUE(framesUntil(s, [&] {
        s.world().step(9);
        return verdicts.size() == 2;
    }));
    EXPECT_EQ(verdicts[1].id, id);
    EXPECT_EQ(verdicts[1].status, "accepted") << verdicts[1].reason;
    EXPECT_TRUE(verdicts[1].late);
    EXPECT_EQ(s.client().queuedRuns(), 0);
    EXPECT_EQ(server.runsWithKey(id), 1);
    const std::string board = http(server.port(), "GET", "/v1/leaderboards/topscore?limit=10").body;
    EXPECT_EQ(board.find(s.client().account()->player), std::string::npos) << board;
}

// A forged run among runs that waited: the server refuses it, the game is told why and drops
// it, and the run queued beside it still goes, accepted; the player's settings are untouched.
TEST(OnlineRuns, ARefusedRunCostsNothingButItself) {
    FixedServer server;
    ASSERT_TRUE(server.start());
    ServicesWorld s(at(server.port()));
    std::vector<GameServices::RunVerdict> verdicts;
    keepVerdicts(s, verdicts);
    ASSERT_EQ(signInOutcome(s), 1);
    s.world().store().set("Coins", 750);
    s.world().store().save();
    const std::string first = ticketFor(s), second = ticketFor(s);
    server.stop();
    std::string forged = shortRun();
    const std::size_t where = forged.find("\"score\":");
    ASSERT_NE(where, std::string::npos);
    forged.insert(where + 8, "7");
    const std::string forgedId = s.client().submitRun(forged, first);
    const std::string goodId = s.client().submitRun(shortRun(), second);
    ASSERT_TRUE(framesUntil(s, [&] { return s.client().online()->pending() == 0; }));
    EXPECT_EQ(s.client().queuedRuns(), 2);
    ASSERT_TRUE(server.start());
    s.client().sendQueuedRuns();
    ASSERT_TRUE(framesUntil(s, [&] { return verdicts.size() == 2; }));
    EXPECT_EQ(verdicts[0].id, forgedId);
    EXPECT_EQ(verdicts[0].status, "refused");
    EXPECT_EQ(verdicts[0].reason, "result_differs");
    EXPECT_EQ(verdicts[1].id, goodId);
    EXPECT_EQ(verdicts[1].status, "accepted") << verdicts[1].reason;
    EXPECT_EQ(s.client().queuedRuns(), 0);
    EXPECT_EQ(s.world().store().get("Coins"), 750);
    EXPECT_TRUE(s.client().account());
    EXPECT_TRUE(s.client().isSignedIn());
}
