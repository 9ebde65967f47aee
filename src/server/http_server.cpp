/*
 * Serves HTTP/1.1 with two groups of threads: those running the io_context do the socket work, and
 * a separate pool runs the handler, which may block. An accepted socket becomes a Session, which
 * reads a request, lets the quick handler answer at once or posts the work to the pool, writes the
 * answer on its own strand, and reads again if the connection is kept. Sessions and the server
 * share one State holding the limits, the callbacks and the connection count. listen() has to
 * succeed before run(), and stop() makes run() return.
 */
#include "server/http_server.hpp"

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

namespace hoofbeat::server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// "a%20b+c" becomes "a b c". An escape counts only when two hex digits follow the percent sign, so
// "%zz" and a trailing "%4" come out unchanged. The decoded bytes are not checked in any way:
// "%00" puts a zero byte in the result.
std::string urlDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Members are built in the order they are declared, so ioc has to stay above acceptor, which is
// made from it.
struct HttpServer::State {
    HttpLimits limits;
    Handler handler;
    Logger logger;
    QuickHandler quick;
    asio::io_context ioc;
    tcp::acceptor acceptor{ioc};
    // The constructor raises a limit of 0 to one thread; a pool without threads would never run
    // what is posted to it.
    asio::thread_pool handlers;
    // Raised when a Session is made and lowered by its destructor. The last reference to a Session
    // may go on a socket thread or on a pool thread, hence the atomic.
    std::atomic<std::size_t> connections{0};
    std::mutex stopMutex;
    bool stopped = false;

    State(HttpLimits l, Handler h, Logger g, QuickHandler q)
        : limits(l),
          handler(std::move(h)),
          logger(std::move(g)),
          quick(std::move(q)),
          handlers(std::max(1u, l.handlerThreads)) {}

    void accept();
};

namespace {

// The most query parameters a request may carry; the rest are dropped.
constexpr std::size_t mostQueryParameters = 16;

// One client connection. Nothing owns it but its pending callbacks, each holding a shared_ptr, so
// it is destroyed, and gives its place back, when the last callback ends without starting another
// operation.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, HttpServer::State& state) : stream_(std::move(socket)), state_(state) {}
    ~Session() { --state_.connections; }

    void start() { read(); }

private:
    void read() {
        // A Beast parser reads a single message, so each request gets a fresh one. buffer_ is
        // kept, because it may already hold the first bytes of the next request.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(state_.limits.headerBytes));
        parser_->body_limit(state_.limits.bodyBytes);
        // One deadline for the whole message: bytes that trickle in do not extend it. A limit of
        // 2.5 seconds becomes 2500 ms.
        stream_.expires_after(
            std::chrono::milliseconds(static_cast<long long>(state_.limits.requestSeconds * 1000)));
        http::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
    }

    void onRead(beast::error_code ec) {
        // The client has left or gone silent, or the read was cancelled. There is no one to
        // answer, so this ends with neither a reply nor a log line.
        if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::eof ||
            ec == asio::error::connection_reset || ec == asio::error::operation_aborted) {
            close();
            return;
        }
        // Starting the clock here keeps the time the request took to arrive out of the logged
        // milliseconds.
        start_ = Clock::now();
        if (ec) {
            // Too big or not HTTP: answer once, then close, as what follows cannot be framed.
            HttpResponse res;
            if (ec == http::error::body_limit) {
                res.status = 413;
                res.body = R"({"error":"too_large","message":"the body is larger than this server takes"})";
            } else if (ec == http::error::header_limit) {
                res.status = 431;
                res.body = R"({"error":"headers_too_large","message":"the request's headers are too large"})";
            } else {
                res.status = 400;
                res.body = R"({"error":"bad_request","message":"not an HTTP request this server reads"})";
            }
            // No request was parsed, but write() and the logger need one, so dashes stand for the
            // method and path.
            HttpRequest req;
            req.method = "-";
            req.path = "-";
            req.address = address();
            write(req, std::move(res), false);
            return;
        }
        http::request<http::string_body> raw = parser_->release();
        auto req = std::make_shared<HttpRequest>();
        req->method = std::string(raw.method_string());
        const std::string target(raw.target());
        const std::size_t q = target.find('?');
        // Without a '?' q is npos and substr takes the whole target. Unlike the query, the path is
        // not percent-decoded.
        req->path = target.substr(0, q);
        if (q != std::string::npos) {
            std::size_t at = q + 1;
            // "/x?a=1&&b&a=2" gives a = "1" and b = "": empty pieces are skipped, a name without
            // '=' gets an empty value, and emplace keeps the first value of a repeated name. The
            // bound counts the distinct names stored. After a trailing '&', at equals
            // target.size(), which gives one empty piece and ends the loop.
            while (at <= target.size() && req->query.size() < mostQueryParameters) {
                std::size_t end = target.find('&', at);
                if (end == std::string::npos) end = target.size();
                const std::string pair = target.substr(at, end - at);
                // The split comes before the decoding, so an escaped "%26" or "%3D" stays inside
                // its name or value.
                const std::size_t eq = pair.find('=');
                if (!pair.empty())
                    req->query.emplace(urlDecode(pair.substr(0, eq)),
                                       eq == std::string::npos ? "" : urlDecode(pair.substr(eq + 1)));
                at = end + 1;
            }
        }
        for (const auto& field : raw) {
            std::string name(field.name_string());
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            req->headers.emplace(std::move(name), std::string(field.value()));
        }
        req->body = std::move(raw.body());
        req->address = address();
        const bool keepAlive = raw.keep_alive();
        // Runs on the socket's thread. If it throws, answer stays empty and the request goes to
        // the ordinary handler as if it had been passed on.
        if (state_.quick) {
            std::optional<HttpResponse> answer;
            try {
                answer = state_.quick(*req);
            } catch (const std::exception&) {
            }
            if (answer) {
                write(*req, std::move(*answer), keepAlive);
                return;
            }
        }
        // The handler may block (the store, a wait for a verdict): off the socket threads.
        asio::post(state_.handlers, [self = shared_from_this(), req, keepAlive] {
            HttpResponse res;
            try {
                res = self->state_.handler(*req);
            } catch (const std::exception&) {
                res.status = 500;
                res.body = R"({"error":"internal","message":"the server could not answer; try again later"})";
            }
            // Back to the stream's strand, since the stream must not be used from a pool thread.
            // The next read starts only after this answer is written, so a session has one request
            // in hand at a time.
            asio::post(self->stream_.get_executor(), [self, req, keepAlive, res = std::move(res)]() mutable {
                self->write(*req, std::move(res), keepAlive);
            });
        });
    }

    void write(const HttpRequest& req, HttpResponse res, bool keepAlive) {
        // Has to be tested before the plain file case, which would send the file's bytes in answer
        // to a HEAD.
        if (res.file && req.method == "HEAD") {
            // The file's headers, its length among them, and no body.
            auto out = std::make_shared<http::response<http::empty_body>>();
            send(req, res, std::move(out), keepAlive, nullptr, res.file->size());
        } else if (res.file) {
            auto out = std::make_shared<http::response<http::span_body<const char>>>();
            out->body() = {res.file->data(), res.file->size()};
            send(req, res, std::move(out), keepAlive, res.file);
        } else {
            auto out = std::make_shared<http::response<http::string_body>>();
            // Moving the body out of res is fine, because send() reads only its status, content
            // type and headers.
            out->body() = std::move(res.body);
            send(req, res, std::move(out), keepAlive, nullptr);
        }
    }

    // `kept` holds what the body points into until it is written; `headOf`, for a HEAD, the
    // length of the body a GET would have.
    template <class Message>
    void send(const HttpRequest& req, const HttpResponse& res, std::shared_ptr<Message> out, bool keepAlive,
              std::shared_ptr<const std::string> kept, std::optional<std::size_t> headOf = std::nullopt) {
        out->result(static_cast<unsigned>(res.status));
        out->version(11);
        out->set(http::field::content_type, res.contentType);
        out->set(http::field::cache_control, "no-store");
        // Applied after the defaults, so a handler's own Cache-Control replaces "no-store". set()
        // replaces too: of a name listed twice, the last value stays.
        for (const auto& [name, value] : res.headers) out->set(name, value);
        out->keep_alive(keepAlive);
        out->prepare_payload();
        // Must follow prepare_payload(), which works the length out from the empty body.
        if (headOf) out->content_length(*headOf);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
        if (state_.logger) state_.logger(req, res.status, ms);
        // A served file may take longer, at no less than 32 KB a second.
        const double seconds = state_.limits.requestSeconds + (kept ? kept->size() / 32768.0 : 0.0);
        // With the default 10 seconds, a 1 MiB file gets 10 + 1048576 / 32768 = 42 seconds.
        stream_.expires_after(std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
        // async_write only refers to the message, so the callback holds out, and kept with the
        // bytes a span body points to, until the write is over.
        http::async_write(
            stream_, *out,
            [self = shared_from_this(), out, kept, keepAlive](beast::error_code ec, std::size_t) {
                if (ec) {
                    self->close();
                } else if (!keepAlive) {
                    self->drainThenClose();
                } else {
                    self->read();
                }
            });
    }

    std::string address() {
        beast::error_code ec;
        const auto endpoint = stream_.socket().remote_endpoint(ec);
        return ec ? std::string("-") : endpoint.address().to_string();
    }

    // Closing with unread bytes waiting would reset the connection and could take the answer
    // with it: the sending side closes first, and what the client still sends is read and
    // dropped (a bounded amount, within the request time) before the socket goes.
    void drainThenClose() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        // Set once for the whole drain; drainSome() does not renew it between reads.
        stream_.expires_after(std::chrono::seconds(2));
        drain_.resize(16384);
        drainSome();
    }
    void drainSome() {
        stream_.async_read_some(asio::buffer(drain_),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    self->drained_ += n;
                                    // 8u << 20 is 8 MiB. An error here includes the usual ending,
                                    // the client closing its side.
                                    if (ec || self->drained_ > (8u << 20)) {
                                        self->close();
                                        return;
                                    }
                                    self->drainSome();
                                });
    }

    void close() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
        stream_.socket().close(ec);
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    HttpServer::State& state_;
    Clock::time_point start_ = Clock::now();
    std::vector<char> drain_;
    std::size_t drained_ = 0;
};

}  // namespace

void HttpServer::State::accept() {
    // Each socket gets its own strand, so a session's callbacks never overlap although several
    // threads run ioc.
    acceptor.async_accept(asio::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted) return;
        if (!ec) {
            // Only this callback raises the count, and the next accept starts after it is done, so
            // two sockets cannot both take the last place.
            if (connections.load() >= limits.maxConnections) {
                // Full: one short answer, without waiting on the client, and the socket goes.
                static constexpr char busy[] =
                    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\nRetry-After: 1\r\n"
                    "Connection: close\r\nContent-Length: 60\r\n\r\n"
                    "{\"error\":\"busy\",\"message\":\"too many connections; retry\"}\n";
                beast::error_code ignored;
                // Non-blocking, so a client that does not read cannot hold up the accept loop.
                socket.non_blocking(true, ignored);
                socket.write_some(asio::buffer(busy, sizeof busy - 1), ignored);
                socket.close(ignored);
            } else {
                ++connections;
                std::make_shared<Session>(std::move(socket), *this)->start();
            }
        } else {
            // Out of descriptors or the like: breathe before accepting again.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        accept();
    });
}

HttpServer::HttpServer(HttpLimits limits, Handler handler, Logger logger, QuickHandler quick)
    : state_(std::make_unique<State>(limits, std::move(handler), std::move(logger), std::move(quick))) {}

HttpServer::~HttpServer() { stop(); }

// host must be a numeric address, as names are not resolved. error may be null.
bool HttpServer::listen(const std::string& host, std::uint16_t port, std::string* error) {
    beast::error_code ec;
    const auto address = asio::ip::make_address(host, ec);
    if (ec) {
        if (error) *error = "--listen wants an IP address and a port, not \"" + host + "\"";
        return false;
    }
    tcp::endpoint endpoint(address, port);
    auto& a = state_->acceptor;
    a.open(endpoint.protocol(), ec);
    // Lets a restarted server bind while old connections linger in TIME_WAIT. Each step runs only
    // if the one before worked, so ec still holds the first failure when the message is built.
    if (!ec) a.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) a.bind(endpoint, ec);
    if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        if (error) *error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message();
        return false;
    }
    return true;
}

// Asks the socket itself, so after listen() with port 0 this is the port the system chose.
std::uint16_t HttpServer::port() const {
    beast::error_code ec;
    return state_->acceptor.local_endpoint(ec).port();
}

// The calling thread serves too: ioThreads = 2 starts one more, 0 or 1 starts none. accept() comes
// first because ioc.run() returns at once when it has no work.
void HttpServer::run() {
    state_->accept();
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < std::max(1u, state_->limits.ioThreads); ++i)
        threads.emplace_back([this] { state_->ioc.run(); });
    state_->ioc.run();
    for (auto& t : threads) t.join();
}

void HttpServer::stop() {
    if (!state_) return;
    // A signal's thread and the destructor may both stop it: the second waits for the first.
    std::lock_guard lock(state_->stopMutex);
    if (state_->stopped) return;
    state_->stopped = true;
    asio::post(state_->ioc, [this] {
        beast::error_code ec;
        state_->acceptor.close(ec);
    });
    state_->ioc.stop();
    // Waits for the pool's work with stopMutex still held, so stop() must not be called from
    // inside a handler.
    state_->handlers.join();
}

}  // namespace hoofbeat::server
