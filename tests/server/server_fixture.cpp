/*
 * Runs a server program and a game program as child processes and talks to the server over
 * loopback, so that tests can check both from outside. ServerProcess builds its command line once
 * in start, and launch forks the server and polls for the file that holds its port; restart reuses
 * the same arguments and so the same store. The request helpers take that port: a player is made
 * first, a ticket is fetched with that player's headers, and a recording is then submitted and
 * polled until it has left the queue. Recordings come from running the game, with the unedited
 * text cached for the life of the process.
 */
#include "server_fixture.hpp"

// Asio's headers use std::exchange without including its header.
#include <utility>

#include <fcntl.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

namespace hoofbeat::test {

namespace fs = std::filesystem;
namespace beast = boost::beast;
namespace http_ = beast::http;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Two 32-bit values, each padded to 8 hex digits, give 16 characters; the 17th byte of the buffer
// is for the terminating null.
std::string randomName() {
    std::random_device rd;
    char buf[17];
    std::snprintf(buf, sizeof buf, "%08x%08x", rd(), rd());
    return buf;
}

// Runs a program to its end; its exit status.
int run(const std::vector<std::string>& args, const fs::path& out = "/dev/null") {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Standard output goes to the caller's file, emptied first, while standard error is
        // discarded. The descriptors are set up in the child, so the parent's own output is
        // untouched.
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer. It does not search PATH, so
        // the first argument must be a path to the program.
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        // Reached only when execv fails. _Exit skips the exit handlers and stream buffers copied
        // from the parent, which would otherwise run or be flushed a second time.
        std::_Exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and is reported as 128.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// The caller owns the new directory and has to remove it.
fs::path scratch() {
    const fs::path dir = fs::temp_directory_path() / ("hoofbeat-server-test-" + randomName());
    fs::create_directories(dir);
    return dir;
}

}  // namespace

// Sends one request on a new connection. Status 0 means that no complete answer was read, for
// example because the connection was refused or a timeout passed.
HttpReply http(std::uint16_t port, const std::string& method, const std::string& target,
               const std::map<std::string, std::string>& headers, const std::string& body) {
    HttpReply reply;
    try {
        asio::io_context ioc;
        beast::tcp_stream stream(ioc);
        stream.expires_after(std::chrono::seconds(30));
        stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        // Blocking reads and writes ignore the stream's expiry: the socket's own timeouts bound them.
        timeval limit{30, 0};
        ::setsockopt(stream.socket().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(stream.socket().native_handle(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        http_::request<http_::string_body> req(http_::string_to_verb(method), target, 11);
        req.set(http_::field::host, "127.0.0.1");
        // Set replaces a field of the same name, so a caller can override the Host given above.
        for (const auto& [k, v] : headers) req.set(k, v);
        req.body() = body;
        // Adds the Content-Length. A POST or PUT with an empty body still says Content-Length: 0,
        // while a GET without a body carries no length at all.
        if (!body.empty() || method == "POST" || method == "PUT") req.prepare_payload();
        // A server that refuses a body answers before it has read it all: the answer is read
        // even when the rest of the body could not be sent.
        beast::error_code sent;
        http_::write(stream, req, sent);
        beast::flat_buffer buffer;
        http_::response_parser<http_::string_body> parser;
        // Allows answers up to 64 MiB, more than the parser's default limit, beyond which the read
        // would fail.
        parser.body_limit(64u << 20);
        if (method == "HEAD") parser.skip(true);  // headers only, whatever length they give
        http_::read(stream, buffer, parser);
        auto res = parser.release();
        reply.status = static_cast<int>(res.result_int());
        for (const auto& f : res) {
            std::string name(f.name_string());
            // Names are stored in lower case so that tests look them up in one form: Content-Type
            // is found as content-type. When a field is repeated, the last value stays.
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            reply.headers[name] = std::string(f.value());
        }
        reply.body = res.body();
        // The peer may have closed already; taking the error here keeps a failed shutdown from
        // throwing and turning a good reply into status 0.
        beast::error_code ec;
        stream.socket().shutdown(tcp::socket::shutdown_both, ec);
    } catch (const std::exception&) {
        reply.status = 0;
    }
    return reply;
}

// Sends the bytes exactly as given, so they need not form a valid request, and returns what
// arrives until the peer closes or 2 seconds pass. A connection that stays open costs the full 2
// seconds.
std::string rawExchange(std::uint16_t port, const std::string& bytes) {
    std::string got;
    try {
        asio::io_context ioc;
        tcp::socket socket(ioc);
        socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        boost::system::error_code ec;
        asio::write(socket, asio::buffer(bytes), ec);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // Switched on only after the write, which may block; from here a read with nothing waiting
        // returns would_block, so the loop can watch its deadline.
        socket.non_blocking(true);
        char buf[4096];
        while (std::chrono::steady_clock::now() < until) {
            const std::size_t n = socket.read_some(asio::buffer(buf), ec);
            if (ec == asio::error::would_block) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            if (ec) break;
            got.append(buf, n);
        }
    } catch (const std::exception&) {
    }
    return got;
}

// Returns connection settings for a newly created, empty-named-by-nobody-else database, or nothing
// with the reason in why, which must not be null.
std::optional<std::string> freshPostgresDatabase(std::string* why) {
    const char* dir = std::getenv("HOOFBEAT_TEST_POSTGRES_DIR");
    if (!dir) {
        *why =
            "no PostgreSQL cluster: HOOFBEAT_TEST_POSTGRES_DIR is not set (ctest sets it and starts the "
            "cluster)";
        return std::nullopt;
    }
    const fs::path folder(dir);
    // The conninfo file marks a running cluster. Without it, the text of the skipped file is
    // passed on as the reason, if there is any.
    if (!fs::exists(folder / "conninfo")) {
        const std::string reason = readFile(folder / "skipped");
        *why = "no PostgreSQL cluster for the tests: " +
               (reason.empty() ? std::string("it was not started") : reason);
        return std::nullopt;
    }
    std::string base = readFile(folder / "conninfo");
    while (!base.empty() && (base.back() == '\n' || base.back() == ' ')) base.pop_back();
    // CREATE DATABASE has to be sent over a connection to some existing database, here postgres.
    PGconn* c = PQconnectdb((base + " dbname=postgres").c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        *why = std::string("cannot reach the tests' PostgreSQL: ") + PQerrorMessage(c);
        // PQfinish is needed even after a failed connection, and it frees the error text, so the
        // message is copied first.
        PQfinish(c);
        return std::nullopt;
    }
    // The prefix makes the name start with a letter, and the rest is lower-case hex, so it needs
    // no quoting in the SQL.
    const std::string name = "t_" + randomName();
    PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) *why = std::string("cannot make a database: ") + PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    if (!ok) return std::nullopt;
    return base + " dbname=" + name;
}

bool ServerProcess::start(const std::string& store, const std::vector<std::string>& args, std::string* why) {
    folder_ = scratch();
    // Port 0 lets the system pick a free port, so servers can run side by side; launch learns the
    // number from the port file.
    args_ = {HOOFBEAT_SERVER_PROGRAM, "--listen", "127.0.0.1:0", "--workers", "2"};
    if (store == "postgres") {
        auto url = freshPostgresDatabase(why);
        if (!url) return false;
        args_.insert(args_.end(), {"--postgres", *url});
    } else {
        args_.insert(args_.end(), {"--db", (folder_ / "server.db").string()});
    }
    args_.insert(args_.end(), args.begin(), args.end());
    return launch(why);
}

bool ServerProcess::restart(std::string* why) {
    kill(SIGTERM);
    return launch(why);
}

bool ServerProcess::launch(std::string* why) {
    // The counter gives a new name for each launch, port1 and then port2, so a file left by the
    // previous run cannot be taken for the new server's.
    const fs::path portFile = folder_ / ("port" + std::to_string(++launches_));
    std::vector<std::string> args = args_;
    args.insert(args.end(), {"--port-file", portFile.string()});
    const fs::path log = folder_ / "log";
    pid_ = ::fork();
    if (pid_ == 0) {
        // Opened for appending, so after a restart the log still holds what earlier launches
        // wrote.
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(fd, STDERR_FILENO);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        std::_Exit(127);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        if (fs::exists(portFile)) {
            port_ = static_cast<std::uint16_t>(std::stoi(readFile(portFile)));
            return true;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // waitpid has already reaped the child, so its number is dropped; a later kill could
            // otherwise hit an unrelated process that was given the same number.
            pid_ = -1;
            *why = "the server stopped at start: " + readFile(log);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    *why = "the server did not start serving in 60 s: " + readFile(log);
    // The child is still running here and pid_ still names it, so the destructor or a restart will
    // end it.
    return false;
}

// Waits without a limit for the process to end, so the signal must be one that makes it exit.
void ServerProcess::kill(int signal) {
    // To the system call, 0 and -1 mean groups of processes rather than one child, so they must
    // not get through.
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

ServerProcess::~ServerProcess() {
    // The server is ended before its folder goes, since its log and possibly its database lie
    // there.
    kill(SIGTERM);
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
}

std::string ServerProcess::log() const { return readFile(folder_ / "log"); }

// Strings come back without quotes and other values as JSON text, so 3 gives "3" and true gives
// "true". Bad JSON, a non-object or a missing key gives an empty string, the same as an empty
// value.
std::string jsonField(const std::string& text, const std::string& key) {
    // The false turns off exceptions: a parse error yields a discarded value, which fails the
    // is_object test.
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object() || !j.contains(key)) return "";
    if (j[key].is_string()) return j[key].get<std::string>();
    return j[key].dump();
}

Player newPlayer(std::uint16_t port, const std::string& name) {
    const std::string body = name.empty() ? "" : nlohmann::json({{"name", name}}).dump();
    const HttpReply r = http(port, "POST", "/v1/players", {{"Content-Type", "application/json"}}, body);
    return {jsonField(r.body, "id"), jsonField(r.body, "token")};
}

std::string ticket(std::uint16_t port, const Player& player) {
    return jsonField(http(port, "POST", "/v1/runs/start", player.auth()).body, "ticket");
}

HttpReply submit(std::uint16_t port, const Player& player, const std::string& key,
                 const std::string& recording, const std::map<std::string, std::string>& extra) {
    auto headers = player.auth();
    headers["Idempotency-Key"] = key;
    headers["Run-Ticket"] = ticket(port, player);
    headers["Content-Type"] = "text/plain";
    // Applied last, so a test can replace the key, the ticket or the content type set above.
    for (const auto& [k, v] : extra) headers[k] = v;
    return settled(port, http(port, "POST", "/v1/runs?wait=10", headers, recording));
}

// Replies other than 202 pass straight through. If the run is still queued at the deadline, the
// original 202 reply is returned.
HttpReply settled(std::uint16_t port, HttpReply reply) {
    // A replay slower than the wait (a sanitized build) is asked after until it has its verdict.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (reply.status == 202 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        HttpReply now = http(port, "GET", "/v1/runs/" + jsonField(reply.body, "id"));
        if (now.status == 200 && jsonField(now.body, "status") != "queued") return now;
    }
    return reply;
}

std::string rawGameRecording(const std::vector<std::string>& args) {
    // Keyed by the exact argument list, so the same arguments in another order run the game again.
    static std::map<std::vector<std::string>, std::string> made;
    if (auto it = made.find(args); it != made.end()) return it->second;
    const fs::path dir = scratch();
    std::vector<std::string> command = {HOOFBEAT_GAME_PROGRAM, "--headless"};
    command.insert(command.end(), args.begin(), args.end());
    command.insert(command.end(), {"--record", (dir / "run.rec").string()});
    run(command);
    std::string text = readFile(dir / "run.rec");
    fs::remove_all(dir);
    return made[args] = text;
}

std::string gameRecording(const std::vector<std::string>& args) {
    std::string text = rawGameRecording(args);
    const auto replace = [&](const std::string& from, const std::string& to) {
        // The search resumes after the inserted text, so a replacement is never scanned again.
        for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
            text.replace(at, from.size(), to);
    };
    replace("\nmode headless\n", "\nmode window\n");
    // The closing space keeps button_1 from matching the start of button_10. These specific names
    // must come before the general rule below, which would rewrite their prefix and leave nothing
    // to match.
    replace(" inject:joystick_button_0 ", " key:32 ");
    replace(" inject:joystick_button_1 ", " key:101 ");
    replace(" inject:joystick_button_7 ", " key:112 ");
    replace(" inject:", " key:");  // anything else the bot pressed
    return text;
}

std::string replayLine(const std::string& recording) {
    const fs::path dir = scratch();
    { std::ofstream(dir / "run.rec", std::ios::binary) << recording; }
    // The inner block above has closed the stream, so the whole recording is on disk before the
    // game opens it.
    run({HOOFBEAT_GAME_PROGRAM, "--headless", "--replay", (dir / "run.rec").string()}, dir / "out");
    std::string line = readFile(dir / "out");
    fs::remove_all(dir);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

}  // namespace hoofbeat::test
