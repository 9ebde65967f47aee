/*
 * Answers the API's requests and carries each submitted run from upload to recorded verdict.
 * Requests enter through quick, which answers from cached boards alone, or through handle, which
 * applies the address limit and lets route choose a method. A new run is stored first; its id then
 * goes through queue_ to the dispatcher thread, which loads the recording for the verifier, and
 * finish weighs the result, records it and wakes the submission waiting for it. queueMutex_ guards
 * the queue, pending_, replaying_ and waiters_; boardMutex_ guards the cached boards, which a
 * change of generation_ makes stale. start must succeed before handle is called, since it opens
 * the store.
 */
#include "server/game_server.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "program/version.hpp"
#include "server/display_name.hpp"
#include "server/secrets.hpp"
#include "server/upload.hpp"

namespace hoofbeat::server {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// One submission's wait for its verdict, shared between submitRun and finish. `finished` is
// guarded by `mutex` and stays true, so a verdict that arrives before the wait begins is not
// missed.
struct GameServer::Waiter {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
};

namespace {

// The most rows a board answers at once.
constexpr std::int64_t mostRows = 100;
// Rows kept in memory per board: enough for any top-rows answer.
constexpr std::int64_t cachedRows = mostRows;

// Wall-clock time, as these values are stored and compared after a restart. The ages of cached
// boards use the steady Clock instead, which a clock adjustment cannot move.
std::int64_t nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Compact output. Invalid UTF-8 in a string is replaced rather than raising an exception, which is
// what the library does by default.
std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

HttpResponse reply(int status, const json& body) {
    return {status, "application/json", dump(body) + "\n", {}};
}

HttpResponse error(int status, const std::string& code, const std::string& message) {
    return reply(status, {{"error", code}, {"message", message}});
}

// The wait is rounded up to whole seconds and is at least 1: 0.2 gives 1 and 2.1 gives 3, so a
// client that obeys the header does not come back too early.
HttpResponse tooMany(double seconds) {
    HttpResponse r = error(429, "rate_limited", "too many requests; try again after Retry-After seconds");
    r.headers.emplace_back("Retry-After",
                           std::to_string(std::max<long long>(1, std::llround(std::ceil(seconds)))));
    return r;
}

// Lower-case digits only: an id or ticket written with A to F is refused, not converted.
bool isHexOf(const std::string& s, std::size_t size) {
    if (s.size() != size) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// "PREFIX" + a 16-digit id + the rest of the path.
bool splitId(const std::string& path, const std::string& prefix, std::string& id, std::string& rest) {
    // The length is checked before substr, so a short path such as /v1/runs/start is simply no
    // match. `rest` keeps its leading slash and is not checked here: a 17-digit id leaves one
    // digit in it, and the caller must compare `rest` with the endings it knows.
    if (path.rfind(prefix, 0) != 0 || path.size() < prefix.size() + 16) return false;
    id = path.substr(prefix.size(), 16);
    rest = path.substr(prefix.size() + 16);
    return isHexOf(id, 16);
}

// YYYY-MM-DD in digits.
bool isDay(const std::string& s) {
    // The size comes first so that s[4] and s[7] exist. Only the shape is checked, not the
    // calendar: 2023-02-31 passes.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (i != 4 && i != 7 && (s[i] < '0' || s[i] > '9')) return false;
    return true;
}

// An idempotency key: 1 to 128 of letters, digits and - _ . :
bool goodKey(const std::string& s) {
    if (s.empty() || s.size() > 128) return false;
    // The cast matters: isalnum is undefined for the negative values a plain char may hold for
    // bytes above 127.
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == ':'))
            return false;
    return true;
}

// The public form of a run. `reason` is present in every answer, null unless the run was refused;
// `message`, `score` and `late` appear only when they apply, and `late` marks an accepted run that
// is kept off the boards.
json runJson(const RunRow& r) {
    json j = {{"id", r.id}, {"player", r.player}, {"status", r.status}, {"submitted_at", r.submittedAt}};
    j["reason"] = r.status == "refused" ? json(r.reason) : json(nullptr);
    if (r.status == "refused") j["message"] = r.message;
    if (r.score) j["score"] = *r.score;
    if (r.status == "accepted" && r.offBoard) j["late"] = true;
    return j;
}

// Starts from an explicit array so that an empty board is written as [] and not as null.
json rowsJson(const std::vector<BoardRow>& rows) {
    json out = json::array();
    for (const BoardRow& r : rows)
        out.push_back(
            {{"rank", r.rank}, {"player", r.player}, {"name", r.name}, {"score", r.score}, {"run", r.run}});
    return out;
}

// A whole number from a query parameter, within bounds; nullopt for anything else.
std::optional<std::int64_t> number(const std::map<std::string, std::string>& q, const std::string& key,
                                   std::int64_t fallback, std::int64_t low, std::int64_t high) {
    // A missing parameter gives the fallback as it stands, without a check against the bounds; a
    // present but empty one is an error.
    auto it = q.find(key);
    if (it == q.end()) return fallback;
    const std::string& s = it->second;
    // At most nine digits, so the largest value is 999999999 and stoll can neither overflow nor
    // throw. Signs are refused by the digit check below, so "-1" and "+5" give nullopt.
    if (s.empty() || s.size() > 9) return std::nullopt;
    for (char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    const std::int64_t v = std::stoll(s);
    if (v < low || v > high) return std::nullopt;
    return v;
}

}  // namespace

// The limiters read config_, not the parameter, which has been moved from by then. That relies on
// config_ being declared before them in the class, as members are initialised in order of
// declaration.
GameServer::GameServer(ServerConfig config)
    : config_(std::move(config)),
      byAddress_(config_.addressRate, config_.addressBurst),
      byPlayer_(config_.playerRate, config_.playerBurst),
      accounts_(config_.accountRate, config_.accountBurst) {}

GameServer::~GameServer() { stop(); }

// The order counts: the dispatcher uses both the store and the verifier as soon as it has work, so
// both must be ready before its thread starts.
bool GameServer::start(std::string* error) {
    store_ = Store::open(config_.store, error);
    if (!store_) return false;
    if (!verifier_.start(config_.verifier, error)) return false;
    dispatcher_ = std::thread([this] { dispatchLoop(); });
    // Runs answered "queued" before a crash or a stop are verified now.
    for (const std::string& id : store_->queuedRuns()) enqueue(id);
    return true;
}

// Only the first call does the work; later ones, the destructor's included, return at once. Ids
// still in queue_ are not replayed: their runs stay "queued" in the store, where the next start
// finds them. stopping_ is never cleared, so a stopped server cannot be started again.
void GameServer::stop() {
    {
        std::lock_guard lock(queueMutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    queueChanged_.notify_all();
    // The dispatcher ends before the verifier is stopped, so no job is handed over after that. It
    // is not joinable when start failed before creating the thread.
    if (dispatcher_.joinable()) dispatcher_.join();
    verifier_.stop();
}

// pending_ covers a run from here until finish or the dispatcher lets it go, so a client that
// repeats its submission during the replay does not cause a second one.
void GameServer::enqueue(const std::string& run) {
    {
        std::lock_guard lock(queueMutex_);
        if (!pending_.insert(run).second) return;
        queue_.push_back(run);
    }
    queueChanged_.notify_all();
}

void GameServer::dispatchLoop() {
    // The verifier gets at most two runs per worker at a time, counting 0 workers as 1: with 4
    // workers, 8 runs. The rest wait in queue_ as ids only, so their recordings need not be held
    // in memory.
    const std::size_t inFlight = std::max(1u, config_.verifier.workers) * 2;
    std::unique_lock lock(queueMutex_);
    for (;;) {
        // Woken by enqueue (a new id), finish (a free slot) and stop. stopping_ is tested first
        // below, so a stop wins over work still queued.
        queueChanged_.wait(lock, [&] { return stopping_ || (!queue_.empty() && replaying_ < inFlight); });
        if (stopping_) return;
        const std::string id = queue_.front();
        queue_.pop_front();
        ++replaying_;
        const std::uint64_t job = nextJob_++;
        // Released for the store reads and the hand-over, so that requests can go on queueing;
        // finish takes the same mutex, so verify must not be called with it held.
        lock.unlock();
        std::optional<RunRow> run;
        std::optional<std::string> text;
        try {
            run = store_->run(id);
            text = store_->recording(id);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "hoofbeat-server: cannot read run %s for its replay: %s\n", id.c_str(),
                         e.what());
        }
        // A run that is gone, could not be read or already has its verdict gives back its slot
        // here, because finish will not be called for it. No notify is needed for the slot: this
        // thread is the one that waits for it, and it tests the condition again on the next turn.
        if (!run || !text || run->status != "queued") {
            lock.lock();
            --replaying_;
            pending_.erase(id);
            continue;
        }
        const std::int64_t age = run->ticketAge;
        const bool late = run->sentLate;
        // The ticket's age and the late mark are copied into the callback, so finish need not read
        // the run again.
        verifier_.verify(job, std::move(*text),
                         [this, id, age, late](const ReplayVerdict& v) { finish(id, age, late, v); });
        lock.lock();
    }
}

// Turns a replay's result into the final verdict: an accepted replay must also agree with the real
// time its ticket lived. The verdict is recorded first, then the slot is freed, then the waiting
// submission is woken; that submission reads the run from the store again, so waking it earlier
// could show it the old status.
void GameServer::finish(const std::string& id, std::int64_t ticketAge, bool sentLate,
                        const ReplayVerdict& replayed) {
    Store::Verdict v;
    v.accepted = replayed.accepted;
    v.reason = replayed.reason;
    v.message = replayed.message;
    v.score = replayed.score;
    v.achievements = replayed.achievements;
    v.dailyDay = replayed.dailyDay;
    v.now = nowMicros();
    if (v.accepted) {
        // The ticket's life on this server's clock against the time the recording shows.
        const double lived = double(ticketAge) / 1e6;
        const double recorded = replayed.recordedSeconds;
        // Credit for time spent out of focus, capped by number of losses: with the defaults, 2
        // losses give 240 s, and 5 or more give 600 s.
        const double away = config_.awayCredit * std::min(replayed.focusLosses, config_.awayCredits);
        char line[200];
        // More play than the ticket had time for. With the default slack of 15 s, 300 s of play on
        // a 280 s old ticket is refused (300 > 295), on a 290 s old one it is not.
        if (recorded > lived + config_.timeSlack) {
            std::snprintf(line, sizeof line,
                          "the recording holds %.1f s of play, but its ticket was %.1f s old", recorded,
                          lived);
            // Replaces the whole verdict, so the score and achievements of the replay are dropped
            // with it; only the time is carried over.
            v = {false, "too_fast", line, 0, {}, v.now};
        } else if (lived - away > recorded * (1 + config_.timeTolerance) + config_.timeSlack) {
            if (sentLate) {
                // Sent from the client's queue after its first try failed: the ticket's age holds
                // the time the server was away, so it cannot tell slowed play from a late send.
                // The replay stands (achievements, the recording kept), the boards are not for it.
                v.offBoard = true;
            } else {
                std::snprintf(
                    line, sizeof line,
                    "the recording holds %.1f s of play, but its ticket was %.1f s old: time ran slow",
                    recorded, lived);
                v = {false, "slowed_time", line, 0, {}, v.now};
            }
        }
    }
    for (int attempt = 0;; ++attempt) {
        try {
            // The generation moves only after the store has the verdict, so a board read under the
            // new number includes it. Refused runs leave the boards' answers as they are.
            if (store_->finishRun(id, v) && v.accepted) ++generation_;
            break;
        } catch (const std::exception& e) {
            // The store is away (a PostgreSQL restart): the run stays queued and is tried again.
            std::fprintf(stderr, "hoofbeat-server: cannot record the verdict on run %s: %s\n", id.c_str(),
                         e.what());
            // Four tries in all, with pauses of 200, 400 and 800 ms between them. After the last
            // one the slot is still given back below, so a store that stays away does not block
            // the dispatcher.
            if (attempt >= 3) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(200 << attempt));
        }
    }
    std::shared_ptr<Waiter> waiter;
    {
        std::lock_guard lock(queueMutex_);
        --replaying_;
        pending_.erase(id);
        // The shared pointer is copied under the lock and used after it: the submission may time
        // out and erase its entry meanwhile, and the copy keeps the Waiter alive.
        if (auto it = waiters_.find(id); it != waiters_.end()) waiter = it->second;
    }
    queueChanged_.notify_all();
    if (waiter) {
        std::lock_guard lock(waiter->mutex);
        waiter->finished = true;
        waiter->done.notify_all();
    }
}

// Returning nullopt is no refusal: it only means that the request needs handle. Unknown boards and
// malformed parameters therefore end here without an error of their own, and board answers them.
std::optional<HttpResponse> GameServer::quick(const HttpRequest& req) {
    // Only a board's answer already in memory: nothing that could wait on the store.
    if (req.method != "GET" || req.path.rfind("/v1/leaderboards/", 0) != 0 || req.query.count("around"))
        return std::nullopt;
    // 17 is the length of "/v1/leaderboards/".
    std::string key = req.path.substr(17);
    if (key == "daily") {
        auto day = req.query.find("day");
        key = day != req.query.end() ? "daily:" + day->second : Store::dailyBoard(nowMicros());
    } else if (key != "topscore") {
        return std::nullopt;
    }
    const auto limit = req.query.find("limit"), offset = req.query.find("offset");
    // Must spell the key exactly as board does, with the same defaults of 10 and 0. The raw
    // parameters are not checked because board stores keys only for valid requests: limit=010 or a
    // bad day finds nothing and goes the long way.
    key += "|" + (limit == req.query.end() ? std::string("10") : limit->second) + "|" +
           (offset == req.query.end() ? std::string("0") : offset->second);
    const std::uint64_t generation = generation_.load();
    const auto now = Clock::now();
    std::optional<HttpResponse> answer;
    {
        std::lock_guard lock(boardMutex_);
        auto it = boards_.find(key);
        if (it == boards_.end() || it->second.generation != generation ||
            now - it->second.at >= std::chrono::seconds(1))
            return std::nullopt;
        // The body is copied under the lock, since another thread may replace the entry or clear
        // the map right after.
        answer = HttpResponse{200, "application/json", it->second.body, {}};
    }
    // Charged only when the answer is given from here; otherwise handle charges the address, so a
    // request counts once on either way.
    if (double wait = byAddress_.take(clientOf(req)); wait > 0) return tooMany(wait);
    return answer;
}

// Gives the key for the limits per address. The header is read only when trustProxy is set and the
// peer is the local machine, because any other peer could write what it likes there.
std::string GameServer::clientOf(const HttpRequest& req) const {
    std::string client = req.address;
    if (config_.trustProxy && (client == "127.0.0.1" || client == "::1")) {
        if (auto it = req.headers.find("x-forwarded-for"); it != req.headers.end()) {
            const std::string& list = it->second;
            const std::size_t comma = list.rfind(',');
            std::string last = list.substr(comma == std::string::npos ? 0 : comma + 1);
            last.erase(0, last.find_first_not_of(' '));
            last.erase(last.find_last_not_of(' ') + 1);
            // An entry that is blank or longer than 45 characters leaves the peer's own address in
            // use.
            if (!last.empty() && last.size() <= 45) client = last;
        }
    }
    return client;
}

// The address limit comes before any routing or store access. Any standard exception from the
// route becomes a 503, with its text written to the log and not sent to the client.
HttpResponse GameServer::handle(const HttpRequest& req) {
    const std::string client = clientOf(req);
    if (double wait = byAddress_.take(client); wait > 0) return tooMany(wait);
    try {
        return route(req, client);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hoofbeat-server: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(),
                     e.what());
        return error(503, "unavailable", "the server cannot reach its store; try again later");
    }
}

// Matches the path first and the method second, so a known path with the wrong method gets 405 and
// an unknown path 404. An id followed by an unknown ending matches no branch and falls through to
// the last line.
HttpResponse GameServer::route(const HttpRequest& req, const std::string& client) {
    const std::string& m = req.method;
    // Only the recording's upload may be compressed; nothing else is inflated at all.
    if (auto it = req.headers.find("content-encoding"); it != req.headers.end()) {
        const bool runUpload = m == "POST" && req.path == "/v1/runs";
        if (!runUpload || (it->second != "gzip" && it->second != "identity"))
            return error(415, "unsupported_encoding", "only a run's recording may be sent with gzip");
    }
    std::string id, rest;
    if (req.path == "/v1/health") {
        if (m != "GET") return error(405, "method_not_allowed", "GET only");
        std::size_t queued = 0;
        {
            std::lock_guard lock(queueMutex_);
            // Counts runs being replayed as well as those still in line.
            queued = pending_.size();
        }
        return reply(200, {{"status", "ok"},
                           {"version", programVersion()},
                           {"schema", Store::schemaVersion()},
                           {"store", store_->dialect()},
                           {"queued", queued}});
    }
    if (req.path == "/v1/players") {
        if (m != "POST") return error(405, "method_not_allowed", "POST only");
        return createPlayer(req, client);
    }
    if (splitId(req.path, "/v1/players/", id, rest) &&
        (rest.empty() || rest == "/name" || rest == "/achievements")) {
        if (rest == "/name") {
            if (m != "PUT") return error(405, "method_not_allowed", "PUT only");
            return setName(req, id);
        }
        if (m != "GET") return error(405, "method_not_allowed", "GET only");
        if (rest == "/achievements") return achievements(id);
        auto p = store_->player(id);
        if (!p) return error(404, "not_found", "no such player");
        return reply(200, {{"id", p->id}, {"name", p->name}});
    }
    if (req.path == "/v1/runs/start") {
        if (m != "POST") return error(405, "method_not_allowed", "POST only");
        return startRun(req);
    }
    if (req.path == "/v1/runs") {
        if (m != "POST") return error(405, "method_not_allowed", "POST only");
        return submitRun(req);
    }
    if (splitId(req.path, "/v1/runs/", id, rest) && (rest.empty() || rest == "/recording")) {
        if (m != "GET") return error(405, "method_not_allowed", "GET only");
        return rest == "/recording" ? recording(id) : showRun(id);
    }
    if (req.path.rfind("/v1/leaderboards/", 0) == 0) {
        if (m != "GET") return error(405, "method_not_allowed", "GET only");
        return board(req, req.path.substr(17));
    }
    return error(404, "not_found", "no such path; the API's paths start with /v1/");
}

std::optional<PlayerRow> GameServer::authenticate(const HttpRequest& req) {
    auto it = req.headers.find("authorization");
    // The scheme is matched exactly, capital B and one space, and its 7 characters are cut off
    // below.
    if (it == req.headers.end() || it->second.rfind("Bearer ", 0) != 0) return std::nullopt;
    auto token = parseToken(std::string_view(it->second).substr(7));
    if (!token) return std::nullopt;
    auto p = store_->player(token->player);
    // The digest of an unknown player's would-be secret is still worked out and compared, so
    // that the time taken says nothing of which ids exist.
    const std::string digest = sha256Hex(token->secret);
    const std::string stored = p ? p->tokenHash : std::string(digest.size(), '0');
    // sameSecret stands first so that it also runs when there is no such player; with !p in front,
    // the comparison would be skipped.
    if (!sameSecret(digest, stored) || !p) return std::nullopt;
    return p;
}

// Has its own, slower limit per address, on top of the one handle has already taken, as there is
// no player yet to count against.
HttpResponse GameServer::createPlayer(const HttpRequest& req, const std::string& client) {
    if (double wait = accounts_.take(client); wait > 0) return tooMany(wait);
    std::string name;
    if (!req.body.empty()) {
        // With exceptions turned off, a body that is not JSON parses to a discarded value, which
        // is no object and so gets the 400.
        const json body = json::parse(req.body, nullptr, false);
        if (!body.is_object()) return error(400, "bad_request", "the body is a JSON object, or empty");
        if (body.contains("name")) {
            if (!body["name"].is_string()) return error(400, "bad_name", "a name is a string");
            name = body["name"].get<std::string>();
            if (auto problem = nameProblem(name)) return error(400, "bad_name", *problem);
        }
    }
    // Only the digest goes to the store, so this answer is the one place where the client is given
    // its token.
    const std::string secret = randomHex(32);
    PlayerRow p = store_->createPlayer(sha256Hex(secret), nowMicros());
    // A name already taken does not undo the account: the answer is still 201, with an empty name,
    // and the player can choose another through setName.
    if (!name.empty() && store_->setName(p.id, name, nameKey(name)) == Store::NameResult::Taken) name.clear();
    json out = {{"id", p.id}, {"token", makeToken(p.id, secret)}, {"name", name}};
    return reply(201, out);
}

HttpResponse GameServer::setName(const HttpRequest& req, const std::string& id) {
    auto p = authenticate(req);
    if (!p) return error(401, "unauthorized", "a valid Authorization: Bearer token is needed");
    // Checked before the limit is charged, so a request for someone else's account costs neither
    // player's allowance.
    if (p->id != id) return error(403, "forbidden", "a player names only their own account");
    if (double wait = byPlayer_.take(p->id); wait > 0) return tooMany(wait);
    const json body = json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains("name") || !body["name"].is_string())
        return error(400, "bad_name", "the body is {\"name\": \"...\"}");
    const std::string name = body["name"].get<std::string>();
    if (auto problem = nameProblem(name)) return error(400, "bad_name", *problem);
    if (store_->setName(p->id, name, nameKey(name)) == Store::NameResult::Taken)
        return error(409, "name_taken", "another player has this name");
    ++generation_;  // the boards show names
    return reply(200, {{"id", p->id}, {"name", name}});
}

// The time stored with the ticket is also the one returned; the ticket's age, which finish
// compares with the recording, starts from here.
HttpResponse GameServer::startRun(const HttpRequest& req) {
    auto p = authenticate(req);
    if (!p) return error(401, "unauthorized", "a valid Authorization: Bearer token is needed");
    if (double wait = byPlayer_.take(p->id); wait > 0) return tooMany(wait);
    const std::int64_t now = nowMicros();
    return reply(201, {{"ticket", store_->createTicket(p->id, now)}, {"issued_at", now}});
}

// The headers and the query are checked before the body is unpacked, and the body before the store
// is asked. The run is then stored, queued and waited for, for at most `wait` seconds; a client
// that gets 202 asks again through showRun.
HttpResponse GameServer::submitRun(const HttpRequest& req) {
    auto p = authenticate(req);
    if (!p) return error(401, "unauthorized", "a valid Authorization: Bearer token is needed");
    if (double wait = byPlayer_.take(p->id); wait > 0) return tooMany(wait);
    const auto key = req.headers.find("idempotency-key");
    if (key == req.headers.end() || !goodKey(key->second))
        return error(400, "bad_idempotency_key",
                     "an Idempotency-Key header of 1 to 128 letters, digits and - _ . : names the run");
    const auto ticket = req.headers.find("run-ticket");
    if (ticket == req.headers.end() || !isHexOf(ticket->second, 32))
        return error(400, "bad_ticket", "a Run-Ticket header holds the ticket POST /v1/runs/start gave");
    // Run-Late: 1 says the run waited in the client's queue (the server was away at its end).
    const auto lateHeader = req.headers.find("run-late");
    if (lateHeader != req.headers.end() && lateHeader->second != "1" && lateHeader->second != "0")
        return error(400, "bad_request", "Run-Late is 1 (the run waited to be sent) or 0");
    const bool late = lateHeader != req.headers.end() && lateHeader->second == "1";
    // 5 seconds when not given; the server's limit is cut to whole seconds, so 2.5 allows up to 2.
    auto wait = number(req.query, "wait", 5, 0, static_cast<std::int64_t>(config_.maxWaitSeconds));
    if (!wait) return error(400, "bad_request", "wait is a whole number of seconds up to the server's limit");

    const auto enc = req.headers.find("content-encoding");
    Upload upload =
        readUpload(req.body, enc == req.headers.end() ? "" : enc->second, config_.maxRecordingBytes);
    if (!upload.text) return error(upload.status, upload.error, upload.message);
    std::string text = std::move(*upload.text);
    {
        std::lock_guard lock(queueMutex_);
        // Tested before the run is stored, so a refused client can send again with the same key
        // and ticket. Runs already with the verifier are not in queue_ and do not count.
        if (queue_.size() >= config_.maxQueued) {
            HttpResponse r = error(503, "busy", "too many runs waiting for their replay; retry later");
            r.headers.emplace_back("Retry-After", "5");
            return r;
        }
    }
    // The digest is taken before the text is moved because a braced list is evaluated from left to
    // right; keep that order, or the digest would be of a moved-from string.
    Store::Submission s{p->id,       key->second, sha256Hex(text), ticket->second, std::move(text),
                        nowMicros(), late};
    const Store::Submitted got = store_->submitRun(s);
    switch (got.kind) {
        case Store::Submitted::Kind::KeyReused:
            return error(409, "idempotency_conflict", "this Idempotency-Key named another recording");
        case Store::Submitted::Kind::BadTicket:
            return error(409, "bad_ticket", "the ticket is unknown, another player's, or used already");
        // A repeated submission goes on like a new one: if its run has a verdict it is answered at
        // once, and if it is still queued this request waits for it too.
        case Store::Submitted::Kind::Existing:
        case Store::Submitted::Kind::Created:
            break;
    }
    RunRow run = got.run;
    if (run.status == "queued") {
        auto waiter = std::make_shared<Waiter>();
        {
            std::lock_guard lock(queueMutex_);
            // Registered before the run is queued; the other way round, a quick verdict could find
            // no waiter and this request would sleep for its full time.
            waiters_[run.id] = waiter;
        }
        enqueue(run.id);
        {
            std::unique_lock lock(waiter->mutex);
            waiter->done.wait_for(lock, std::chrono::seconds(*wait), [&] { return waiter->finished; });
        }
        {
            std::lock_guard lock(queueMutex_);
            // Only its own entry is removed: another submission of the same run may have put its
            // waiter in this place meanwhile.
            if (auto it = waiters_.find(run.id); it != waiters_.end() && it->second == waiter)
                waiters_.erase(it);
        }
        // Read again whether the wait ended by verdict or by time, since the verdict is in the
        // store and not in the Waiter.
        if (auto now = store_->run(run.id)) run = *now;
    }
    return reply(run.status == "queued" ? 202 : 200, runJson(run));
}

HttpResponse GameServer::showRun(const std::string& id) {
    auto run = store_->run(id);
    if (!run) return error(404, "not_found", "no such run");
    return reply(200, runJson(*run));
}

// A queued or refused run gets the same 404 as an unknown id. The id goes into the file name
// unescaped, as splitId lets through only 16 hex digits.
HttpResponse GameServer::recording(const std::string& id) {
    auto run = store_->run(id);
    if (!run || run->status != "accepted") return error(404, "not_found", "no accepted run with this id");
    auto text = store_->recording(id);
    if (!text) return error(404, "not_found", "no accepted run with this id");
    HttpResponse r{200, "text/plain; charset=utf-8", std::move(*text), {}};
    r.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + id + ".hoofbeat\"");
    return r;
}

// Three ways to answer: rows around a player, always from the store; top rows, through the cache
// that quick also reads; and deeper rows, from the store. Only an answer with status 200 is
// cached.
HttpResponse GameServer::board(const HttpRequest& req, const std::string& which) {
    std::string name;
    if (which == "topscore") {
        name = "topscore";
    } else if (which == "daily") {
        name = Store::dailyBoard(nowMicros());
        if (auto it = req.query.find("day"); it != req.query.end()) {
            if (!isDay(it->second)) return error(400, "bad_request", "day is YYYY-MM-DD (UTC)");
            name = "daily:" + it->second;
        }
    } else {
        return error(404, "not_found", "the boards are topscore and daily");
    }
    auto limit = number(req.query, "limit", 10, 1, mostRows);
    auto offset = number(req.query, "offset", 0, 0, 100000000);
    if (!limit || !offset) return error(400, "bad_request", "limit is 1 to 100; offset a whole number");
    json out = {{"board", name}};
    if (auto it = req.query.find("around"); it != req.query.end()) {
        if (!isHexOf(it->second, 16)) return error(400, "bad_request", "around is a player's id");
        auto rank = store_->rank(name, it->second);
        if (!rank) return error(404, "not_on_board", "this player has no score on this board");
        // Puts the player near the middle: rank 50 with limit 10 starts at offset 49 - 5 = 44, and
        // rank 3 at 0 instead of -3. The `offset` parameter has no effect here beyond having to be
        // valid.
        const std::int64_t from = std::max<std::int64_t>(0, *rank - 1 - *limit / 2);
        out["rank"] = *rank;
        out["rows"] = rowsJson(store_->board(name, *limit, from));
        return reply(200, out);
    }
    // Offset 90 with limit 10 still comes from the cache; offset 91 does not.
    if (*offset + *limit <= cachedRows) {
        // The top rows' answers come from memory until a verdict or a new name changes them (or
        // a second passes, for the verdicts of other servers on the same PostgreSQL).
        const std::string key = name + "|" + std::to_string(*limit) + "|" + std::to_string(*offset);
        // Taken before the store is read: if a verdict lands during the read, the entry carries
        // the old number and the next request misses it, rather than serving old rows as current.
        const std::uint64_t generation = generation_.load();
        const auto now = Clock::now();
        {
            std::lock_guard lock(boardMutex_);
            auto it = boards_.find(key);
            if (it != boards_.end() && it->second.generation == generation &&
                now - it->second.at < std::chrono::seconds(1))
                return {200, "application/json", it->second.body, {}};
        }
        // The store is read without boardMutex_, so a slow query does not hold up answers for
        // other boards; requests that miss together each make their own query.
        out["rows"] = rowsJson(store_->board(name, *limit, *offset));
        HttpResponse r = reply(200, out);
        std::lock_guard lock(boardMutex_);
        // Bounds the memory, as each day, limit and offset makes its own key. Dropping everything
        // costs only fresh reads.
        if (boards_.size() > 1024) boards_.clear();
        boards_[key] = {generation, now, r.body};
        return r;
    }
    out["rows"] = rowsJson(store_->board(name, *limit, *offset));
    return reply(200, out);
}

HttpResponse GameServer::achievements(const std::string& player) {
    // The lookup tells an unknown player, who gets a 404, from one with no achievements, who gets
    // an empty list.
    if (!store_->player(player)) return error(404, "not_found", "no such player");
    json list = json::array();
    for (const GrantedAchievement& a : store_->achievements(player))
        list.push_back({{"id", a.id}, {"run", a.run}, {"granted_at", a.grantedAt}});
    return reply(200, {{"player", player}, {"achievements", list}});
}

}  // namespace hoofbeat::server
