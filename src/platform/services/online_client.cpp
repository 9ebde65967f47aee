#include "platform/services/online_client.hpp"

#include <cctype>
#include <chrono>

#if defined(HOOFBEAT_HAS_HTTP_CLIENT)
#include <httplib.h>
#endif

namespace platform {

namespace {

bool fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}

}  // namespace

std::optional<std::string> OnlineClient::checkAddress(std::string_view url, std::string* why) {
    if (url.size() > 256) return fail(why, "a server address is at most 256 characters"), std::nullopt;
    std::string_view rest;
    for (std::string_view scheme : {"http://", "https://"})
        if (url.substr(0, scheme.size()) == scheme) rest = url.substr(scheme.size());
    if (rest.empty()) return fail(why, "wants http://HOST[:PORT] or https://HOST[:PORT]"), std::nullopt;
    if (rest.back() == '/') rest.remove_suffix(1);
    const std::size_t colon = rest.rfind(':');
    const std::string_view host = colon == std::string_view::npos ? rest : rest.substr(0, colon);
    if (host.empty()) return fail(why, "has no host"), std::nullopt;
    for (char c : host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-'))
            return fail(why, "has a host of letters, digits, dots and dashes only"), std::nullopt;
    if (colon != std::string_view::npos) {
        const std::string_view port = rest.substr(colon + 1);
        if (port.empty() || port.size() > 5) return fail(why, "has a port of 1 to 65535"), std::nullopt;
        long value = 0;
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return fail(why, "has a port of digits"), std::nullopt;
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535) return fail(why, "has a port of 1 to 65535"), std::nullopt;
    }
    return std::string(url.substr(0, url.size() - (url.back() == '/' ? 1 : 0)));
}

#if defined(HOOFBEAT_HAS_HTTP_CLIENT)

struct OnlineClient::Transport {
    explicit Transport(const std::string& root, const OnlineTimeouts& t) : client(root) {
        const auto usec = [](double s) { return static_cast<time_t>(s * 1e6) % 1000000; };
        client.set_connection_timeout(static_cast<time_t>(t.connectSeconds), usec(t.connectSeconds));
        client.set_read_timeout(static_cast<time_t>(t.readSeconds), usec(t.readSeconds));
        client.set_write_timeout(static_cast<time_t>(t.readSeconds), usec(t.readSeconds));
        client.set_keep_alive(true);
        client.set_follow_location(false);
    }
    httplib::Client client;
};

bool OnlineClient::available() { return true; }

HttpAnswer OnlineClient::perform(const HttpRequest& request) {
    HttpAnswer answer;
    httplib::Request req;
    req.method = request.method;
    req.path = request.path;
    for (const auto& [name, value] : request.headers) req.headers.emplace(name, value);
    if (!request.body.empty() || request.method != "GET") {
        req.body = request.body;
        req.headers.emplace("Content-Type", request.contentType);
    }
    bool tooLong = false;
    req.content_receiver = [&](const char* data, std::size_t length, std::uint64_t, std::uint64_t) {
        if (answer.body.size() + length > maxAnswerBytes) {
            tooLong = true;
            return false;
        }
        answer.body.append(data, length);
        return true;
    };
    httplib::Response res;
    httplib::Error error = httplib::Error::Success;
    const bool sent = transport_->client.send(req, res, error);
    if (tooLong) {
        answer = {};
        answer.error = "the answer was longer than " + std::to_string(maxAnswerBytes) + " bytes";
    } else if (!sent) {
        answer = {};
        answer.error = httplib::to_string(error);
    } else {
        answer.status = res.status;
    }
    return answer;
}

#else

struct OnlineClient::Transport {
    Transport(const std::string&, const OnlineTimeouts&) {}
};

bool OnlineClient::available() { return false; }

HttpAnswer OnlineClient::perform(const HttpRequest&) {
    HttpAnswer answer;
    answer.error = "this build has no HTTP client";
    return answer;
}

#endif

OnlineClient::OnlineClient(std::string root, OnlineTimeouts timeouts)
    : root_(std::move(root)), timeouts_(timeouts), transport_(std::make_unique<Transport>(root_, timeouts_)) {
#if defined(HOOFBEAT_HAS_HTTP_CLIENT)
    worker_ = std::thread([this] { work(); });
#endif
}

OnlineClient::~OnlineClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        waiting_.clear();
    }
    wake_.notify_all();
#if defined(HOOFBEAT_HAS_HTTP_CLIENT)
    // Ends a read or write in progress at once rather than at its timeout; again until the worker
    // is out, as a request that had not opened its socket yet is not stopped by the first.
    while (!workerDone_) {
        transport_->client.stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    worker_.join();
#endif
}

void OnlineClient::send(HttpRequest request, Reply reply) {
    ++pending_;
#if !defined(HOOFBEAT_HAS_HTTP_CLIENT)
    // No worker: answered at once as unreachable, and told at the next deliver().
    HttpAnswer answer = perform(request);
    std::lock_guard lock(mutex_);
    answered_.push_back({std::move(request), std::move(reply), std::move(answer)});
    return;
#endif
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back({std::move(request), std::move(reply), {}});
    }
    wake_.notify_one();
}

int OnlineClient::deliver() {
    std::deque<Job> done;
    {
        std::lock_guard lock(mutex_);
        done.swap(answered_);
    }
    for (Job& job : done) {
        --pending_;
        if (job.reply) job.reply(job.answer);
    }
    return static_cast<int>(done.size());
}

void OnlineClient::work() {
    struct Done {
        std::atomic<bool>& flag;
        ~Done() { flag = true; }
    } done{workerDone_};
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (stopping_) return;
            job = std::move(waiting_.front());
            waiting_.pop_front();
        }
        job.answer = perform(job.request);
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        answered_.push_back(std::move(job));
    }
}

}  // namespace platform
