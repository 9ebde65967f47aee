// The HTTP front: HTTP/1.1 with keep-alive on Boost.Beast over Asio, every size and count bounded
// (connections, header bytes, body bytes, the time a request may take to arrive), requests
// handed to a pool of handler threads so that a slow store or a wait for a verdict never
// stalls the sockets.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hoofbeat::server {

struct HttpRequest {
    std::string method;
    std::string path;                          // without the query
    std::map<std::string, std::string> query;  // decoded
    std::map<std::string, std::string>
        headers;  // names in lower case; a repeated header keeps its first value
    std::string body;
    std::string address;  // the peer's IP address
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // Sent instead of `body` when set: bytes kept elsewhere (a served file), shared, not copied.
    std::shared_ptr<const std::string> file;
};

struct HttpLimits {
    std::size_t maxConnections = 1024;
    std::size_t headerBytes = 16 * 1024;  // the request line and every header together
    std::size_t bodyBytes = 2 * 1024 * 1024;
    // A request (and, on a kept-alive connection, the wait before it) must arrive whole within
    // this, so that a client sending a byte now and then cannot hold a connection.
    double requestSeconds = 10;
    unsigned ioThreads = 2;
    unsigned handlerThreads = 16;
};

class HttpServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    // Called once per answered request (the log line): the request, the status, milliseconds.
    using Logger = std::function<void(const HttpRequest&, int status, double ms)>;

    // A handler that answers on the socket's thread, never blocking, or passes (nullopt).
    using QuickHandler = std::function<std::optional<HttpResponse>(const HttpRequest&)>;

    HttpServer(HttpLimits limits, Handler handler, Logger logger, QuickHandler quick = {});
    ~HttpServer();
    // Binds (port 0: any free port); false with the reason.
    bool listen(const std::string& host, std::uint16_t port, std::string* error);
    std::uint16_t port() const;
    // Serves until stop().
    void run();
    void stop();

    struct State;

private:
    std::unique_ptr<State> state_;
};

// Percent-decoding of a URL component; nullopt-free: bad escapes are kept as they stand.
std::string urlDecode(const std::string& text);

}  // namespace hoofbeat::server
