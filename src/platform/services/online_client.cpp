/*
 * Carries HTTP requests out without blocking the thread that sends them, and keeps each answer
 * until that thread calls deliver(). The preprocessor picks one of three transports: a blocking
 * httplib client on a worker thread, the browser's fetch driven by callbacks, or a stub that
 * answers with an error. With the first two a job moves from waiting_ through one request at a
 * time to answered_; the stub fills answered_ directly. In the worker build mutex_ guards both
 * queues and stopping_. pending_ has no lock, so send(), deliver() and pending() belong on one
 * thread.
 */
#include "platform/services/online_client.hpp"

#include <cctype>
#include <chrono>

#if defined(HOOFBEAT_HAS_HTTP_CLIENT)
#include <httplib.h>
#elif defined(__EMSCRIPTEN__)
#include <emscripten.h>

#include <map>
#endif

namespace platform {

namespace {

// Callers put this on the left of a comma, so one return statement stores the reason and yields
// nullopt. A null `why` drops the text.
bool fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}

}  // namespace

std::optional<std::string> OnlineClient::checkAddress(std::string_view url, std::string* why) {
    if (url.size() > 256) return fail(why, "a server address is at most 256 characters"), std::nullopt;
    // Stays empty both when no scheme matches and when nothing follows the scheme, so a single
    // check refuses both. The match is case-sensitive.
    std::string_view rest;
    for (std::string_view scheme : {"http://", "https://"})
        if (url.substr(0, scheme.size()) == scheme) rest = url.substr(scheme.size());
    if (rest.empty()) return fail(why, "wants http://HOST[:PORT] or https://HOST[:PORT]"), std::nullopt;
    // Only one slash is taken off. A second slash or a path stays in the host or port and fails
    // the character checks there.
    if (rest.back() == '/') rest.remove_suffix(1);
    // Splits at the last colon; an earlier one remains in the host, where it is refused.
    const std::size_t colon = rest.rfind(':');
    const std::string_view host = colon == std::string_view::npos ? rest : rest.substr(0, colon);
    if (host.empty()) return fail(why, "has no host"), std::nullopt;
    // The cast matters: isalnum and isdigit are undefined for negative values, which a plain char
    // can hold for non-ASCII bytes.
    for (char c : host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-'))
            return fail(why, "has a host of letters, digits, dots and dashes only"), std::nullopt;
    if (colon != std::string_view::npos) {
        const std::string_view port = rest.substr(colon + 1);
        // Five digits at most keep the sum below at 99999 or less, so it can't overflow a long
        // before the range check. Leading zeros pass: "00080" counts as 80.
        if (port.empty() || port.size() > 5) return fail(why, "has a port of 1 to 65535"), std::nullopt;
        long value = 0;
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return fail(why, "has a port of digits"), std::nullopt;
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535) return fail(why, "has a port of 1 to 65535"), std::nullopt;
    }
    // Cut from the original text, so the scheme stays and a final slash goes. A request path
    // starting with "/" can then be appended without doubling it.
    return std::string(url.substr(0, url.size() - (url.back() == '/' ? 1 : 0)));
}

#if defined(HOOFBEAT_HAS_HTTP_CLIENT)

struct OnlineClient::Transport {
    explicit Transport(const std::string& root, const OnlineTimeouts& t) : client(root) {
        // The part of a second left over after the whole seconds, in microseconds: 2.5 gives 2
        // seconds and 2500000 % 1000000 = 500000.
        const auto usec = [](double s) { return static_cast<time_t>(s * 1e6) % 1000000; };
        client.set_connection_timeout(static_cast<time_t>(t.connectSeconds), usec(t.connectSeconds));
        client.set_read_timeout(static_cast<time_t>(t.readSeconds), usec(t.readSeconds));
        client.set_write_timeout(static_cast<time_t>(t.readSeconds), usec(t.readSeconds));
        client.set_keep_alive(true);
        // A redirect comes back as its own 3xx status, so the request's headers are not passed on
        // to another address.
        client.set_follow_location(false);
    }
    httplib::Client client;
};

bool OnlineClient::available() { return true; }

// Blocks until the answer is complete or has failed, which is why it runs on the worker. On
// failure the status stays 0 and only `error` is filled.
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
    // Checks before appending, so the body never passes the limit: 4194304 bytes are accepted, one
    // more ends the transfer.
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
    // Tested before `sent`, because refusing data also makes send() fail and its general error
    // would hide the real reason.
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

#elif defined(__EMSCRIPTEN__)

// The browser's fetch, one request at a time as the desktop's worker takes them (so that a
// name set before a board is asked for is set when the board is read). The page's script
// lends the answer's bytes to a buffer of the request's here, then says it is done; both run
// from the browser's event loop, between frames. A client gone meanwhile has its fetch
// aborted and its entry taken out, so a late answer finds nobody and is dropped.

// clang-format off
EM_JS(int, hoofbeat_fetch_available, (), {
    return typeof fetch === 'function' && typeof AbortController === 'function' ? 1 : 0;
});

// Headers arrive as alternating lines of name and value. The strings and body are copied out of
// C++ memory before this returns, so the caller may release them afterwards.
EM_JS(void, hoofbeat_fetch_start, (int id, const char* method, const char* url, const char* headers,
                                   const char* body, int bodyLength, int timeoutMs, int maxBytes), {
    var fetches = Module['hoofbeatFetches'] || (Module['hoofbeatFetches'] = {});
    var controller = new AbortController();
    var why = '';
    var timer = setTimeout(function () { why = 'timed out'; controller.abort(); }, timeoutMs);
    fetches[id] = controller;
    var done = function (status, bytes, error) {
        clearTimeout(timer);
        // The first outcome wins. After a stop or an earlier done() the entry is gone, so the
        // rejection that follows an abort is ignored.
        if (fetches[id] !== controller) return;
        delete fetches[id];
        var lend = function (kind, data) {
            // This call can allocate and grow the memory, which replaces HEAPU8; the view is
            // therefore read only afterwards. A null address skips the copy.
            var at = _hoofbeat_fetch_buffer(id, kind, data.length);
            if (at) HEAPU8.set(data, at);
        };
        if (bytes) lend(0, bytes);
        if (error) lend(1, new TextEncoder().encode(error));
        // Must come after the bytes are lent, as it moves the answer out of the transport.
        _hoofbeat_fetch_done(id, status);
    };
    var init = { method: UTF8ToString(method), headers: {}, signal: controller.signal, redirect: 'manual',
                 credentials: 'omit', cache: 'no-store', mode: 'cors' };
    var lines = UTF8ToString(headers).split('\n');
    for (var i = 0; i + 1 < lines.length; i += 2) init.headers[lines[i]] = lines[i + 1];
    if (bodyLength > 0 || init.method !== 'GET') init.body = HEAPU8.slice(body, body + bodyLength);
    var target = UTF8ToString(url);
    fetch(target, init).then(function (response) {
        // With manual redirects the browser hides the status and body, so this is reported as an
        // error.
        if (response.type === 'opaqueredirect') return done(0, null, 'the server answered with a redirect');
        var parts = [];
        var length = 0;
        var reader = response.body ? response.body.getReader() : null;
        var joined = function () {
            var all = new Uint8Array(length);
            var at = 0;
            parts.forEach(function (p) { all.set(p, at); at += p.length; });
            return all;
        };
        if (!reader) return done(response.status, new Uint8Array(0), '');
        // Reads piece by piece, so an oversized answer is dropped as soon as the total passes the
        // limit instead of after the whole download.
        var more = function () {
            return reader.read().then(function (part) {
                if (part.done) return done(response.status, joined(), '');
                length += part.value.length;
                if (length > maxBytes) {
                    controller.abort();
                    return done(0, null, 'the answer was longer than ' + maxBytes + ' bytes');
                }
                parts.push(part.value);
                return more();
            });
        };
        return more();
    }).catch(function (e) {
        // `why` is set only by the timer, so a timeout is told apart from other failures. The
        // timer runs until done(), so it covers reading the body too.
        done(0, null, why || ('could not reach the server: ' + ((e && e.message) || e)));
    });
});

EM_JS(void, hoofbeat_fetch_stop, (int id), {
    var fetches = Module['hoofbeatFetches'] || {};
    var controller = fetches[id];
    delete fetches[id];
    if (controller) controller.abort();
});
// clang-format on

struct OnlineClient::Transport {
    // One timer spans connecting and reading, hence the sum: the defaults give (5 + 15) * 1000 =
    // 20000 ms.
    Transport(const std::string&, const OnlineTimeouts& t)
        : timeoutMs(static_cast<int>((t.connectSeconds + t.readSeconds) * 1000)) {}
    ~Transport();
    int timeoutMs;
    int inFlight = 0;  // the id of the fetch in progress, 0 for none
    HttpAnswer answer;
};

// Works on the client's queues without mutex_, since this build starts no worker thread.
struct BrowserFetch {
    // The clients with a fetch in progress, by the fetch's id.
    static std::map<int, OnlineClient*>& clients() {
        static std::map<int, OnlineClient*> all;
        return all;
    }

    // Starts the next waiting request when none is in progress.
    static void next(OnlineClient& c) {
        // Shared by all clients and raised before use, so ids start at 1 and 0 can mean none.
        static int lastId = 0;
        OnlineClient::Transport& t = *c.transport_;
        if (t.inFlight || c.waiting_.empty()) return;
        // The job stays at the front of waiting_ while its fetch runs; done() takes it out.
        const HttpRequest& r = c.waiting_.front().request;
        std::string headers;
        for (const auto& [name, value] : r.headers) {
            // A line break would split a header in two: such a header is not sent.
            if (name.find_first_of("\r\n") != std::string::npos ||
                value.find_first_of("\r\n") != std::string::npos)
                continue;
            headers += name + "\n" + value + "\n";
        }
        if (!r.body.empty() || r.method != "GET") headers += "Content-Type\n" + r.contentType + "\n";
        t.inFlight = ++lastId;
        t.answer = {};
        clients()[t.inFlight] = &c;
        hoofbeat_fetch_start(t.inFlight, r.method.c_str(), (c.root_ + r.path).c_str(), headers.c_str(),
                             r.body.data(), static_cast<int>(r.body.size()), t.timeoutMs,
                             static_cast<int>(OnlineClient::maxAnswerBytes));
    }

    // Sizes the body (kind 0) or error text and returns its storage for the script to fill. An
    // unknown id, negative size or size over the limit gets null.
    static char* buffer(int id, int kind, int size) {
        auto it = clients().find(id);
        if (it == clients().end() || size < 0 ||
            static_cast<std::size_t>(size) > OnlineClient::maxAnswerBytes)
            return nullptr;
        HttpAnswer& a = it->second->transport_->answer;
        std::string& into = kind == 0 ? a.body : a.error;
        into.assign(static_cast<std::size_t>(size), '\0');
        return into.data();
    }

    static void done(int id, int status) {
        auto it = clients().find(id);
        if (it == clients().end()) return;
        OnlineClient& c = *it->second;
        // The entry and inFlight are cleared before next(), which would otherwise see a fetch in
        // progress and start nothing.
        clients().erase(it);
        OnlineClient::Transport& t = *c.transport_;
        t.inFlight = 0;
        if (c.waiting_.empty()) return;
        OnlineClient::Job job = std::move(c.waiting_.front());
        c.waiting_.pop_front();
        job.answer = std::move(t.answer);
        job.answer.status = status;
        // Leaves either a body or an error, never both. The reply itself waits for deliver().
        if (status != 0)
            job.answer.error.clear();
        else
            job.answer.body.clear();
        c.answered_.push_back(std::move(job));
        next(c);
    }
};

// Unregisters before aborting, so no callback can reach the client being destroyed.
OnlineClient::Transport::~Transport() {
    if (inFlight) {
        BrowserFetch::clients().erase(inFlight);
        hoofbeat_fetch_stop(inFlight);
    }
}

// Only the script calls the two exports; KEEPALIVE stops the linker from removing them as unused.
extern "C" EMSCRIPTEN_KEEPALIVE char* hoofbeat_fetch_buffer(int id, int kind, int size) {
    return BrowserFetch::buffer(id, kind, size);
}

extern "C" EMSCRIPTEN_KEEPALIVE void hoofbeat_fetch_done(int id, int status) {
    BrowserFetch::done(id, status);
}

bool OnlineClient::available() { return hoofbeat_fetch_available() != 0; }

// send() gets here only when the page lacks fetch or AbortController.
HttpAnswer OnlineClient::perform(const HttpRequest&) {
    HttpAnswer answer;
    answer.error = "the browser's requests do not block";
    return answer;
}

#else

// Takes the same arguments as the other transports, so the constructor's initializers compile in
// every build.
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
    // Started in the body, once every member the worker uses has been built.
    worker_ = std::thread([this] { work(); });
#endif
}

OnlineClient::~OnlineClient() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so the worker can't test its wait condition, miss the change and
        // then sleep through the notify.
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
    // The flag is set shortly before the thread ends, so the join is still needed before members
    // are destroyed.
    worker_.join();
#endif
}

void OnlineClient::send(HttpRequest request, Reply reply) {
    // Counted before the transport is chosen, so every path is matched by the decrement in
    // deliver().
    ++pending_;
#if defined(__EMSCRIPTEN__) && !defined(HOOFBEAT_HAS_HTTP_CLIENT)
    if (available()) {
        waiting_.push_back({std::move(request), std::move(reply), {}});
        // Starts the request now if nothing is in flight; otherwise done() reaches it in turn.
        BrowserFetch::next(*this);
        return;
    }
#endif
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
        // Taking the whole queue lets replies run without the lock, so a reply may call send().
        // Answers arriving meanwhile wait for the next call.
        done.swap(answered_);
    }
    for (Job& job : done) {
        // Lowered first, so a reply that asks pending() no longer counts itself.
        --pending_;
        if (job.reply) job.reply(job.answer);
    }
    return static_cast<int>(done.size());
}

void OnlineClient::work() {
    // Sets the flag on every way out of work(), after the loop's locks and job are gone. The
    // destructor waits on it.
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
            // Moved out so that the lock is free during the request and send() never waits for the
            // network.
            job = std::move(waiting_.front());
            waiting_.pop_front();
        }
        job.answer = perform(job.request);
        std::lock_guard lock(mutex_);
        // The client is being destroyed, so the answer is dropped and its reply never runs.
        if (stopping_) return;
        answered_.push_back(std::move(job));
    }
}

}  // namespace platform
