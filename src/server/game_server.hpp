// The game services themselves: the API's requests answered from the store, runs queued for the
// replay workers and their verdicts recorded, the boards served (the top rows kept in memory
// between changes), and the request limits applied.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "server/http_server.hpp"
#include "server/rate_limiter.hpp"
#include "server/store.hpp"
#include "server/verifier.hpp"

namespace hoofbeat::server {

struct ServerConfig {
    StoreConfig store;
    VerifierConfig verifier;
    HttpLimits http;
    std::size_t maxRecordingBytes = 16u << 20;  // after gzip is undone
    // Slowed time: a run's recorded time may fall short of the time its ticket lived by this
    // share of the recorded time plus `timeSlack` seconds, plus `awayCredit` seconds for each of
    // the first `awayCredits` focus losses the recording shows. Nor may it claim more time than
    // the ticket lived, plus `timeSlack`.
    double timeSlack = 15;
    double timeTolerance = 0.10;
    double awayCredit = 120;
    int awayCredits = 5;
    // Requests a second (and at once) per address and per player; 0: no limit.
    double addressRate = 50, addressBurst = 100;
    double playerRate = 10, playerBurst = 30;
    // New accounts per address: one a minute, five at once.
    double accountRate = 1.0 / 60, accountBurst = 5;
    // Take the client's address from X-Forwarded-For when the peer is this machine (a reverse
    // proxy in front).
    bool trustProxy = false;
    std::size_t maxQueued = 10000;
    double maxWaitSeconds = 10;  // the longest a submission may wait for its verdict
};

class GameServer {
public:
    explicit GameServer(ServerConfig config);
    ~GameServer();
    // Opens the store, starts the replay workers and queues the runs a previous process left
    // unverified; false with the reason.
    bool start(std::string* error);
    HttpResponse handle(const HttpRequest& request);
    // The answer to a request that needs nothing but memory (a board answered a moment ago),
    // given on the socket's thread; nullopt for every other request.
    std::optional<HttpResponse> quick(const HttpRequest& request);
    void stop();

private:
    struct Waiter;
    HttpResponse route(const HttpRequest& req, const std::string& client);
    // The client's address: the peer's, or the proxy's word for it (--trust-proxy).
    std::string clientOf(const HttpRequest& req) const;
    HttpResponse createPlayer(const HttpRequest& req, const std::string& client);
    HttpResponse setName(const HttpRequest& req, const std::string& player);
    HttpResponse startRun(const HttpRequest& req);
    HttpResponse submitRun(const HttpRequest& req);
    HttpResponse showRun(const std::string& id);
    HttpResponse recording(const std::string& id);
    HttpResponse board(const HttpRequest& req, const std::string& name);
    HttpResponse achievements(const std::string& player);
    // The player the request's bearer token belongs to; nullopt when there is none or it is wrong.
    std::optional<PlayerRow> authenticate(const HttpRequest& req);

    void enqueue(const std::string& run);
    void dispatchLoop();
    void finish(const std::string& run, std::int64_t ticketAge, bool sentLate, const ReplayVerdict& verdict);

    ServerConfig config_;
    std::unique_ptr<Store> store_;
    Verifier verifier_;
    RateLimiter byAddress_, byPlayer_, accounts_;

    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::deque<std::string> queue_;
    std::set<std::string> pending_;  // queued or being replayed
    std::size_t replaying_ = 0;
    std::uint64_t nextJob_ = 1;
    bool stopping_ = false;
    std::thread dispatcher_;
    std::map<std::string, std::shared_ptr<Waiter>> waiters_;

    // The answers of each board's top rows (by board, limit and offset), kept until a verdict changes a board
    // (or a second passes, for the other servers' verdicts on a shared PostgreSQL).
    struct CachedBoard {
        std::uint64_t generation = 0;
        std::chrono::steady_clock::time_point at;
        std::string body;
    };
    std::mutex boardMutex_;
    std::map<std::string, CachedBoard> boards_;
    std::atomic<std::uint64_t> generation_{1};
};

}  // namespace hoofbeat::server
