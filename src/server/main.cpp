// hoofbeat-server: accounts, runs verified by replaying them, boards and achievements, over HTTP.
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <thread>

#include "program/version.hpp"
#include "server/cross_origin.hpp"
#include "server/game_server.hpp"
#include "server/http_server.hpp"
#include "server/replay_check.hpp"
#include "server/static_site.hpp"
#include "server/verifier.hpp"

using namespace hoofbeat::server;

namespace {

// A path as it may go in a log line: printable ASCII only, and not too long.
std::string loggable(const std::string& path) {
    std::string out;
    for (char c : path.substr(0, 200)) out += (c > 32 && c < 127) ? c : '?';
    return out;
}

std::string selfPath(const char* argv0) {
    char buf[4096];
    // readlink adds no terminating zero, so the string is built from the returned length. If the
    // link cannot be read, argv[0] has to do.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) return std::string(buf, static_cast<std::size_t>(n));
    return argv0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"hoofbeat-server: game services whose boards hold only runs it has replayed"};
    ServerConfig config;
    std::string listen = "127.0.0.1:8080", portFile;
    bool zygote = false, quiet = false;
    // hardware_concurrency() may return 0 when the count is unknown, and a worker count of 0 would
    // be below what --workers accepts.
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    config.verifier.workers = cores;
    auto* db =
        app.add_option("--db", config.store.sqliteFile, "the SQLite database file (made when missing)");
    auto* pg = app.add_option("--postgres", config.store.postgresUrl,
                              "a PostgreSQL connection URL (passwords belong in PGPASSWORD or ~/.pgpass)");
    // Giving both stores is an error while parsing; giving neither is caught further down, as some
    // modes need no store.
    db->excludes(pg);
    app.add_option("--listen", listen, "the address and port to serve on (127.0.0.1:8080)");
    app.add_option("--workers", config.verifier.workers, "replays at once (one per core)")
        ->check(CLI::Range(1u, 1024u));
    app.add_option("--replay-budget", config.verifier.budgetSeconds, "seconds a replay may take (10)")
        ->check(CLI::Range(0.1, 3600.0));
    app.add_option("--max-frames", config.verifier.limits.maxFrames, "the most frames a recording may hold")
        ->check(CLI::Range(std::uint64_t(1), std::uint64_t(1) << 24));
    app.add_option("--max-connections", config.http.maxConnections, "open connections at most (1024)")
        ->check(CLI::Range(std::size_t(1), std::size_t(100000)));
    app.add_option("--io-threads", config.http.ioThreads, "threads on the sockets (2)")
        ->check(CLI::Range(1u, 256u));
    app.add_option("--handler-threads", config.http.handlerThreads, "threads answering requests (16)")
        ->check(CLI::Range(1u, 1024u));
    app.add_option("--rate-per-address", config.addressRate,
                   "requests a second per client address (50; 0: no limit)")
        ->check(CLI::Range(0.0, 1e9));
    app.add_option("--rate-per-player", config.playerRate, "requests a second per player (10; 0: no limit)")
        ->check(CLI::Range(0.0, 1e9));
    // The option is per minute but the stored rate is per second: 6 is turned into "0.100000"
    // before it is converted to a number.
    app.add_option("--accounts-per-minute", config.accountRate,
                   "new accounts a minute per address (1; 0: no limit)")
        ->check(CLI::Range(0.0, 1e9))
        ->transform([](std::string s) { return std::to_string(std::stod(s) / 60.0); });
    app.add_option("--time-slack", config.timeSlack,
                   "seconds a run's time may differ from its ticket's life (15)")
        ->check(CLI::Range(0.0, 1e9));
    app.add_flag("--trust-proxy", config.trustProxy,
                 "take the client's address from X-Forwarded-For when the peer is this machine");
    std::string webFolder;
    std::vector<std::string> origins;
    app.add_option("--web", webFolder,
                   "serve the browser build's page from this folder (build/web) beside the API");
    app.add_option("--allow-origin", origins,
                   "let pages from this origin (https://HOST[:PORT]) call the API; again for more");
    app.add_option("--port-file", portFile, "write the port listened on to this file once serving");
    app.add_flag("--quiet", quiet, "no line per request");
    std::string check;
    app.add_option("--check", check,
                   "judge one recording as a submission would be, print the verdict and exit");
    // The empty group name keeps this flag out of the --help text.
    app.add_flag("--verifier-zygote", zygote)->group("");
    app.set_version_flag("--version", hoofbeat::programVersion());
    CLI11_PARSE(app, argc, argv);
    // Worked out after parsing so that the bursts follow the options: 50 requests a second per
    // address allow a burst of 100, and 10 per player a burst of 30.
    config.addressBurst = config.addressRate * 2;
    config.playerBurst = config.playerRate * 3;

    // This mode and --check end before the store is demanded and before signals are blocked, so
    // neither needs --db or --postgres.
    if (zygote) return runVerifierZygote(3, config.verifier);
    if (!check.empty()) {
        std::ifstream in(check, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "hoofbeat-server: cannot read %s\n", check.c_str());
            return 2;
        }
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const ReplayVerdict verdict = checkRecording(text, config.verifier.limits);
        std::printf("%s\n", verdict.toJson().c_str());
        // Exit status 0 means accepted, 1 not accepted and 2, above, a file that could not be
        // read.
        return verdict.accepted ? 0 : 1;
    }
    if (config.store.sqliteFile.empty() && config.store.postgresUrl.empty()) {
        std::fprintf(stderr, "hoofbeat-server: give --db FILE or --postgres URL\n");
        return 2;
    }
    // The last colon is the one before the port, so "[::1]:8080" splits into "[::1]" and 8080.
    const std::size_t colon = listen.rfind(':');
    int port = -1;
    try {
        if (colon != std::string::npos) port = std::stoi(listen.substr(colon + 1));
    } catch (const std::exception&) {
    }
    // port is still -1 if stoi threw, as for "host:" or "host:abc". 0 is let through and means any
    // free port.
    if (colon == std::string::npos || port < 0 || port > 65535) {
        std::fprintf(stderr, "hoofbeat-server: --listen wants HOST:PORT, not \"%s\"\n", listen.c_str());
        return 2;
    }
    std::string host = listen.substr(0, colon);
    // An IPv6 address loses its brackets, because listen() parses a bare address: "[::1]" becomes
    // "::1".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    config.verifier.program = selfPath(argv[0]);
    // Follows --handler-threads, so it has to come after parsing: 16 threads give 18 connections.
    config.store.connections = config.http.handlerThreads + 2;

    // Stop signals go to one thread that stops the server in order; none reaches the others.
    sigset_t stops;
    // Threads inherit the signal mask of the thread that starts them, so this must come before any
    // is started. A stop signal that arrives during startup stays pending until the waiter thread
    // takes it.
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    std::string error;
    StaticSite site;
    if (!webFolder.empty() && !site.open(webFolder, &error)) {
        std::fprintf(stderr, "hoofbeat-server: %s\n", error.c_str());
        return 2;
    }
    CrossOrigin crossOrigin;
    for (const std::string& origin : origins) {
        if (!crossOrigin.allow(origin, &error)) {
            std::fprintf(stderr, "hoofbeat-server: %s\n", error.c_str());
            return 2;
        }
    }

    GameServer server(config);
    if (!server.start(&error)) {
        std::fprintf(stderr, "hoofbeat-server: %s\n", error.c_str());
        return 1;
    }
    // http uses this mutex, site, crossOrigin and server by reference. Declared after them, it is
    // destroyed first, and its destructor waits for the handler threads.
    std::mutex logMutex;
    HttpServer http(
        config.http,
        [&](const HttpRequest& r) {
            // The page's files are looked at only when --web was given; everything else goes to
            // the game server.
            if (!webFolder.empty() && StaticSite::serves(r)) return site.answer(r);
            HttpResponse res = server.handle(r);
            crossOrigin.mark(r, res);
            return res;
        },
        [&](const HttpRequest& r, int status, double ms) {
            // Called from the socket threads, perhaps several at once. That is why the time goes
            // through gmtime_r into a local tm and the printing is done under a lock.
            if (quiet) return;
            char when[32];
            const std::time_t now = std::time(nullptr);
            std::tm tm{};
            gmtime_r(&now, &tm);
            std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
            // Method, path, status and time; never a header, a query or a body (tokens live there).
            char line[512];
            // loggable() cuts the method and the path to 200 characters each, so with the 20 of
            // the time they leave room in the 512 for the status, the milliseconds and the
            // newline.
            std::snprintf(line, sizeof line, "%s %s %s %d %.1f ms\n", when, loggable(r.method).c_str(),
                          loggable(r.path).c_str(), status, ms);
            std::lock_guard lock(logMutex);
            std::fputs(line, stderr);
        },
        [&](const HttpRequest& r) {
            // A preflight is answered first, then server.quick() has its turn. An empty result
            // sends the request to the handler above on the pool.
            std::optional<HttpResponse> res = crossOrigin.preflight(r);
            if (!res) res = server.quick(r);
            if (res) crossOrigin.mark(r, *res);
            return res;
        });
    if (!http.listen(host, static_cast<std::uint16_t>(port), &error)) {
        std::fprintf(stderr, "hoofbeat-server: %s\n", error.c_str());
        // The game server is already running at this point, so it is stopped before leaving.
        server.stop();
        return 1;
    }
    std::fprintf(stderr, "hoofbeat-server %s: serving on %s:%u (%s store, %u replay workers)%s\n",
                 hoofbeat::programVersion(), host.c_str(), unsigned(http.port()),
                 config.store.postgresUrl.empty() ? "SQLite" : "PostgreSQL", config.verifier.workers,
                 webFolder.empty() ? "" : ", the page at /");
    // Written after listen(), so that port 0 is already resolved. The temporary ofstream closes at
    // the end of its statement, before the rename, so a program waiting for the file never finds
    // it half written.
    if (!portFile.empty()) {
        const std::string temp = portFile + ".tmp";
        std::ofstream(temp) << http.port() << "\n";
        std::rename(temp.c_str(), portFile.c_str());
    }
    std::thread waiter([&] {
        int sig = 0;
        // Takes one of the blocked signals. http.stop() then makes http.run() return on the main
        // thread, which goes on to stop the game server.
        sigwait(&stops, &sig);
        http.stop();
    });
    waiter.detach();
    http.run();
    server.stop();
    std::fprintf(stderr, "hoofbeat-server: stopped\n");
    return 0;
}
