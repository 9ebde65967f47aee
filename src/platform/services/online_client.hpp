// The game's HTTP link to a game-services server. Requests go to a worker thread of their own and
// their answers wait there until the frame's thread collects them with deliver(), so a slow or
// dead server never holds up a frame. Nothing here logs a header or a body: a request's
// Authorization header carries the player's token.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

struct HttpRequest {
    std::string method;  // GET, POST or PUT
    std::string path;    // from the server's root: "/v1/players"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string contentType = "application/json";
};

struct HttpAnswer {
    int status = 0;     // 0: the server could not be reached or its answer was not read
    std::string body;   // at most OnlineClient::maxAnswerBytes
    std::string error;  // why status is 0, for the log
};

struct OnlineTimeouts {
    double connectSeconds = 5.0;
    double readSeconds = 15.0;
};

class OnlineClient {
public:
    using Reply = std::function<void(const HttpAnswer&)>;
    // Answers longer than this are cut off and taken as unreadable.
    static constexpr std::size_t maxAnswerBytes = 4u << 20;

    // The server's root as given by the player: "http://HOST[:PORT]" or "https://HOST[:PORT]",
    // optionally with a final "/". Nullopt, with the reason in *why, for anything else.
    static std::optional<std::string> checkAddress(std::string_view url, std::string* why = nullptr);
    // Whether this build can reach a server at all (the browser build talks through fetch).
    static bool available();

    explicit OnlineClient(std::string root, OnlineTimeouts timeouts = {});
    // Stops the request in progress and drops the ones waiting; their replies never run.
    ~OnlineClient();
    OnlineClient(const OnlineClient&) = delete;
    OnlineClient& operator=(const OnlineClient&) = delete;

    const std::string& root() const { return root_; }
    // Queues a request; `reply` runs in a later deliver() on the caller's thread.
    void send(HttpRequest request, Reply reply);
    // Runs the replies of the requests answered since the last call, in the order they were sent.
    // Returns how many ran.
    int deliver();
    // Requests sent whose replies have not run yet.
    int pending() const { return pending_; }

private:
    struct Job {
        HttpRequest request;
        Reply reply;
        HttpAnswer answer;
    };
    void work();
    HttpAnswer perform(const HttpRequest& request);

    std::string root_;
    OnlineTimeouts timeouts_;
    int pending_ = 0;  // the frame thread's count

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> waiting_;
    std::deque<Job> answered_;
    bool stopping_ = false;
    std::atomic<bool> workerDone_{false};
    struct Transport;
    // The browser build's bridge to the page's fetch (online_client.cpp).
    friend struct BrowserFetch;
    std::unique_ptr<Transport> transport_;
    std::thread worker_;
};

}  // namespace platform
