/*
 * Keeps achievements and best scores in the settings database and, when a usable server address is
 * configured, also signs in there, queues finished runs and fetches boards. Local reports are
 * written at once and their outcome is posted for later. Online work goes through one client,
 * whose turn comes in the input stage; its answer handlers update the state that later calls read.
 * A run takes a ticket, is stored with it, and is sent oldest first until the server accepts or
 * refuses it. The account, the runs and the spare ticket are all stored under the server's root.
 */
#include "platform/services/game_services.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <random>

#include "platform/app/quoted.hpp"
#include "platform/core/world.hpp"
#include "platform/services/online_client.hpp"

#if __has_include(<nlohmann/json.hpp>)
#include <nlohmann/json.hpp>
#endif

namespace platform {

namespace {

// The profile's tables, beside the settings in the same file. Progress is kept in hundredths of
// a percent: the database binds whole numbers, and a report never needs finer steps.
constexpr const char* achievementsTable = "profile_achievements";
constexpr const char* scoresTable = "profile_scores";
constexpr const char* createAchievements =
    "CREATE TABLE IF NOT EXISTS profile_achievements (id TEXT PRIMARY KEY NOT NULL, progress INTEGER NOT "
    "NULL)";
constexpr const char* createScores =
    "CREATE TABLE IF NOT EXISTS profile_scores (board TEXT PRIMARY KEY NOT NULL, best INTEGER NOT NULL)";
// MAX keeps progress from going backwards: with 5000 stored, a report of 2500 succeeds and leaves
// 5000.
constexpr const char* upsertProgress =
    "INSERT INTO profile_achievements (id, progress) VALUES (?1, ?2) "
    "ON CONFLICT(id) DO UPDATE SET progress = MAX(progress, excluded.progress)";
constexpr const char* upsertScore =
    "INSERT INTO profile_scores (board, best) VALUES (?1, ?2) "
    "ON CONFLICT(board) DO UPDATE SET best = MAX(best, excluded.best)";
constexpr const char* selectProgress = "SELECT progress FROM profile_achievements WHERE id = ?1";
constexpr const char* selectScore = "SELECT best FROM profile_scores WHERE board = ?1";
// The account on each server this installation has signed in to, by the server's root.
constexpr const char* createAccounts =
    "CREATE TABLE IF NOT EXISTS online_accounts (server TEXT PRIMARY KEY NOT NULL, player TEXT NOT NULL, "
    "token TEXT NOT NULL)";
constexpr const char* selectAccount = "SELECT player, token FROM online_accounts WHERE server = ?1";
// A sign-in that makes a new account replaces both columns together, so a token never stays beside
// another player's id.
constexpr const char* upsertAccount =
    "INSERT INTO online_accounts (server, player, token) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(server) DO UPDATE SET player = excluded.player, token = excluded.token";
constexpr const char* deleteAccount = "DELETE FROM online_accounts WHERE server = ?1";
// Runs waiting for the server, oldest first.
constexpr const char* createRuns =
    "CREATE TABLE IF NOT EXISTS online_runs (seq INTEGER PRIMARY KEY AUTOINCREMENT, server TEXT NOT NULL, "
    "id TEXT NOT NULL, ticket TEXT NOT NULL, recording TEXT NOT NULL)";
constexpr const char* insertRun =
    "INSERT INTO online_runs (server, id, ticket, recording) VALUES (?1, ?2, ?3, ?4)";
// Keeps the newest ?2 runs of one server and leaves other servers' rows alone. With rows 4, 5 and
// 7 and a limit of 2, row 4 goes.
constexpr const char* trimRuns =
    "DELETE FROM online_runs WHERE server = ?1 AND seq NOT IN (SELECT seq FROM online_runs WHERE server = ?1 "
    "ORDER BY seq DESC LIMIT ?2)";
constexpr const char* oldestRun =
    "SELECT seq, id, ticket, recording FROM online_runs WHERE server = ?1 ORDER BY seq LIMIT 1";
constexpr const char* countRuns = "SELECT COUNT(*) FROM online_runs WHERE server = ?1";
// The sequence number is unique across servers, so it alone names the row.
constexpr const char* deleteRun = "DELETE FROM online_runs WHERE seq = ?1";
// One ticket taken ahead for each server, for a run that begins while the server is away.
constexpr const char* createSpare =
    "CREATE TABLE IF NOT EXISTS online_tickets (server TEXT PRIMARY KEY NOT NULL, ticket TEXT NOT NULL)";
constexpr const char* selectSpare = "SELECT ticket FROM online_tickets WHERE server = ?1";
constexpr const char* upsertSpare =
    "INSERT INTO online_tickets (server, ticket) VALUES (?1, ?2) "
    "ON CONFLICT(server) DO UPDATE SET ticket = excluded.ticket";
constexpr const char* deleteSpare = "DELETE FROM online_tickets WHERE server = ?1";

// Takes lowercase digits only and the exact length; "AB" fails for a count of 2.
bool hexDigits(std::string_view text, std::size_t count) {
    if (text.size() != count) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A code of the server's own shape (lowercase letters and underscores), or "" for anything else.
std::string plainCode(const std::string& code) {
    // The length limit is part of the check: a code of more than 40 characters also becomes "".
    bool plain = !code.empty() && code.size() <= 40;
    for (char c : code) plain = plain && ((c >= 'a' && c <= 'z') || c == '_');
    return plain ? code : "";
}

// The server's error code of an answer, for the log ("" when the body has none).
std::string errorCode(const std::string& body) {
#if __has_include(<nlohmann/json.hpp>)
    // The last argument turns exceptions off: a body that does not parse gives a discarded value,
    // for which is_object is false.
    const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_object() && j.contains("error") && j["error"].is_string()) {
        // Only a code of the server's own shape reaches the log.
        return plainCode(j["error"].get<std::string>());
    }
#else
    (void)body;
#endif
    return "";
}

// There is no filter on the kind of entry, so an index or view of that name counts as well. That
// suits the search for a free name, as SQLite will not rename a table to a name that is taken.
bool tableExists(Database& db, std::string_view name) {
    Statement st = db.prepare("SELECT 1 FROM sqlite_schema WHERE name = ?1");
    st.bind(1, name);
    return st.ok() && st.step();
}

// Whether the table is there (made when it is not) and every statement the client runs on it
// compiles against it: a table of another shape (other columns, no key to update by) fails here
// rather than on the first report.
bool tableReady(Database& db, const char* create, std::initializer_list<const char*> statements) {
    // IF NOT EXISTS succeeds on an existing table whatever its columns are, so the statements
    // below are what really test it.
    if (!db.exec(create)) return false;
    for (const char* statement : statements)
        if (!db.prepare(statement).ok()) return false;
    return true;
}

}  // namespace

// Prepares the local profile first, so it is there whatever becomes of the server. An address that
// is refused, or a build without a client, leaves online_ null, and the rest of the class takes
// that to mean local only.
GameServices::GameServices(World& world, GameServicesConfig config)
    : world_(world), config_(config), signedIn_(config.startSignedIn), alive_(std::make_shared<bool>(true)) {
    profileKept_ = prepareProfile();
    if (!config_.server.empty()) {
        std::string why;
        const std::optional<std::string> root = OnlineClient::checkAddress(config_.server, &why);
        if (!root) {
            world_.log().warning("game services: the server address " + quotedText(config_.server) + " " +
                                 why + "; playing with the local profile");
        } else if (!OnlineClient::available()) {
            world_.log().warning(
                "game services: this build cannot reach a server; playing with the local profile");
        } else {
            // From here on the root stands in for the address as it was typed, because it is the
            // key of the account, run and ticket rows.
            config_.server = *root;
            online_ = std::make_unique<OnlineClient>(
                *root, OnlineTimeouts{config_.connectSeconds, config_.readSeconds});
            Database& db = world_.store().database();
            // One flag covers all three tables: if the runs or the spare ticket cannot be kept, no
            // account is used either, and signing in fails.
            accountKept_ = db.isOpen() && tableReady(db, createAccounts, {selectAccount, upsertAccount}) &&
                           tableReady(db, createRuns, {insertRun, oldestRun}) &&
                           tableReady(db, createSpare, {selectSpare, upsertSpare});
            if (!accountKept_)
                world_.log().warning(
                    "game services: cannot keep an account in the settings database; "
                    "signing in to " +
                    *root + " will fail");
            // A start signed in means nothing to a server: its account decides.
            signedIn_ = false;
        }
    }
}

GameServices::~GameServices() = default;

GameServices& GameServices::install(World& world, GameServicesConfig config) {
    return world.addService(std::make_unique<GameServices>(world, config));
}

// Returns true only when both tables can be used. One that cannot be repaired turns off the whole
// profile, since reports and reads of either kind check the same flag.
bool GameServices::prepareProfile() {
    Database& db = world_.store().database();
    if (!db.isOpen()) {
        world_.log().warning("game services: no settings database; achievements and scores are not kept");
        return false;
    }
    struct Table {
        const char* name;
        const char* create;
        const char* upsert;
        const char* select;
    };
    const Table tables[] = {{achievementsTable, createAchievements, upsertProgress, selectProgress},
                            {scoresTable, createScores, upsertScore, selectScore}};
    bool kept = true;
    for (const Table& t : tables) {
        if (tableReady(db, t.create, {t.upsert, t.select})) continue;
        // A damaged profile table is moved aside under a free name, never dropped, and never
        // touches the settings: the player loses at most the service's copy of the progress.
        std::string aside;
        // Counts up from _damaged_1 until a name is free; the test for an empty string forces the
        // first pass.
        for (int n = 1; aside.empty() || tableExists(db, aside); ++n)
            aside = std::string(t.name) + "_damaged_" + std::to_string(n);
        // A table name cannot be bound as a parameter, so it is joined into the text; both parts
        // come from constants and a counter.
        const bool moved = db.exec("ALTER TABLE " + std::string(t.name) + " RENAME TO " + aside);
        if (moved && tableReady(db, t.create, {t.upsert, t.select})) {
            world_.log().warning("game services: the profile table " + std::string(t.name) +
                                 " was not readable; moved it to " + aside + " and started a fresh one");
            continue;
        }
        world_.log().warning("game services: cannot keep the profile table " + std::string(t.name) + ": " +
                             db.error());
        kept = false;
    }
    return kept;
}

void GameServices::debug(const std::string& line) {
    if (debugLogging_) world_.log().debug("game services: " + line);
}

// Posts the log line and the completion separately. The log line has no owner, so it is still
// written when the caller's scene is gone, while the completion is tied to its owner. Only the log
// line uses this object, so only it checks that the service still exists.
void GameServices::finish(Done done, bool success, const Component* owner, std::string what) {
    // The line is written when the completion is delivered, as a hosted service would answer.
    std::weak_ptr<bool> alive = alive_;
    world_.post(
        [this, alive, success, what = std::move(what)] {
            if (!alive.expired()) debug(what + (success ? " succeeded" : " failed"));
        },
        nullptr);
    if (done) world_.post([done = std::move(done), success] { done(success); }, owner);
}

void GameServices::configure(const ClientConfiguration&) {
    configured_ = true;
    debug("configured");
}

void GameServices::activate() {
    active_ = true;
    debug("active");
}

// The client gets its turn before the checks, so a sign-in that ends in this call can lead to a
// ticket request in the same frame.
void GameServices::input(World& world) {
    if (!online_) return;
    online_->deliver();
    // A run that began before the sign-in ended takes its ticket now.
    if (runUnderWay_ && !runTicketAsked_ && signedIn_) {
        // Set before the request and not cleared on failure, so a run asks once. If no ticket
        // comes, endRun turns to the spare.
        runTicketAsked_ = true;
        takeTicket([this, run = runCount_, alive = std::weak_ptr<bool>(alive_)](std::string ticket) {
            // An answer counts only for the run that asked. If run 4 asked and run 5 has begun
            // since, the numbers differ and the ticket is dropped. The alive check has to come
            // first, as the others read members.
            if (alive.expired() || run != runCount_ || !runUnderWay_) return;
            runTicket_ = std::move(ticket);
            // The server answers: a spare for a run that begins while it is away.
            if (!runTicket_.empty()) takeSpareTicket();
        });
    }
    // The row count comes last because it is a database query; the cheaper tests spare it in most
    // frames. The time is that of the last started round, so failed tries are spaced by
    // retrySeconds.
    if (signedIn_ && !sendingRun_ && world.time().unscaledTime() - lastSendTry_ >= retrySeconds &&
        queuedRuns() > 0)
        sendQueuedRuns();
}

// Reports through done on both paths, with "" standing for no ticket. When signed out, the reply
// is posted rather than called, so done does not run inside this call.
void GameServices::takeTicket(std::function<void(std::string)> done) {
    const std::optional<OnlineAccount> a = signedIn_ ? account() : std::nullopt;
    if (!a) {
        world_.post([done = std::move(done)] { done(""); });
        return;
    }
    HttpRequest req{
        "POST", "/v1/runs/start", {{"Authorization", "Bearer " + a->token}}, "", "application/json"};
    // The handler uses nothing of this object, so it needs no alive check; the callers put one in
    // the function they pass.
    online_->send(std::move(req), [done = std::move(done)](const HttpAnswer& answer) {
        std::string ticket;
#if __has_include(<nlohmann/json.hpp>)
        const nlohmann::json j = nlohmann::json::parse(answer.body, nullptr, false);
        if (answer.status == 201 && j.is_object() && j.contains("ticket") && j["ticket"].is_string())
            ticket = j["ticket"].get<std::string>();
#endif
        // Anything but 32 lowercase hex digits counts as no ticket, which also covers a failed
        // request and a build without the JSON library.
        if (!hexDigits(ticket, 32)) ticket.clear();
        done(ticket);
    });
}

// Starting again while a run is under way simply replaces it: the raised count makes a late ticket
// for the earlier run be ignored.
void GameServices::beginRun() {
    if (!online_ || !accountKept_) return;
    ++runCount_;
    runTicket_.clear();
    runUnderWay_ = true;
    runTicketAsked_ = false;  // asked in the next input stage, once signed in
}

// A stored ticket of the wrong shape reads as none, so takeSpareTicket asks for another and the
// upsert overwrites the bad row.
std::string GameServices::spareTicket() const {
    if (!online_ || !accountKept_) return "";
    Statement st = world_.store().database().prepare(selectSpare);
    st.bind(1, config_.server);
    std::string ticket = st.ok() && st.step() ? st.columnText(0) : "";
    return hexDigits(ticket, 32) ? ticket : "";
}

// An empty ticket deletes the row. That statement has a single parameter, so the ticket is bound
// only for the upsert.
bool GameServices::keepSpareTicket(const std::string& ticket) {
    Database& db = world_.store().database();
    Statement st = ticket.empty() ? db.prepare(deleteSpare) : db.prepare(upsertSpare);
    st.bind(1, config_.server);
    if (!ticket.empty()) st.bind(2, ticket);
    return st.ok() && st.run();
}

// Does nothing while a spare is stored or on its way, so callers may call it after any good answer
// without piling up requests.
void GameServices::takeSpareTicket() {
    if (!online_ || !accountKept_ || takingSpare_ || !signedIn_ || !spareTicket().empty()) return;
    takingSpare_ = true;
    takeTicket([this, alive = std::weak_ptr<bool>(alive_)](std::string ticket) {
        if (alive.expired()) return;
        // Cleared even when no ticket came, or the spare would not be asked for again.
        takingSpare_ = false;
        if (!ticket.empty()) keepSpareTicket(ticket);
    });
}

// Returns the queued run's id, or "" when nothing was queued. The player must be signed in at the
// end of the run; one who signed in halfway through still has it sent.
std::string GameServices::endRun(const std::string& recording) {
    if (!online_ || !accountKept_ || !runUnderWay_) return "";
    // Cleared before the sign-in check, so a run that is not reported is closed all the same and a
    // ticket arriving later is ignored.
    runUnderWay_ = false;
    // A run played signed out reports nothing, to a server as to the local profile.
    if (!signedIn_) return "";
    std::string ticket = std::move(runTicket_);
    // A moved-from string has an unspecified value, so it is cleared explicitly.
    runTicket_.clear();
    // A run on the spare ticket is late from its first send: the ticket is older than the run.
    bool onTime = !ticket.empty();
    if (ticket.empty()) {
        ticket = spareTicket();
        // Taken out of the store before the run is queued, so that no second run can use the same
        // ticket.
        if (!ticket.empty()) keepSpareTicket("");
    }
    if (ticket.empty()) {
        world_.log().info("game services: a run ended with no ticket from the server; it is not sent");
        return "";
    }
    const std::string id = queueRun(recording, ticket, onTime);
    takeSpareTicket();
    return id;
}

// Queues a run under a ticket the caller supplies, and counts it as on time for its first send.
// The ticket's shape is not checked here.
std::string GameServices::submitRun(const std::string& recording, const std::string& ticket) {
    return queueRun(recording, ticket, true);
}

std::string GameServices::queueRun(const std::string& recording, const std::string& ticket, bool onTime) {
    if (!online_ || !accountKept_) return "";
    // The run's id: the key that makes a resend count once. Not from the game's random source,
    // whose draws belong to play.
    std::random_device rd;
    // Four numbers of eight hex digits make 32 characters, plus the terminator. That is also one
    // of the two run id lengths fetchRecording accepts.
    char id[33];
    std::snprintf(id, sizeof id, "%08x%08x%08x%08x", rd(), rd(), rd(), rd());
    Database& db = world_.store().database();
    Statement st = db.prepare(insertRun);
    st.bind(1, config_.server).bind(2, std::string_view(id)).bind(3, ticket).bind(4, recording);
    // The run is stored before any send, so it survives a restart while the server is away.
    if (!st.ok() || !st.run()) {
        world_.log().warning("game services: cannot keep a run for the server: " + db.error());
        return "";
    }
    // Trimming after the insert means the new run is kept and the oldest is given up. A failed
    // trim is ignored, as the run itself is already stored.
    Statement trim = db.prepare(trimRuns);
    trim.bind(1, config_.server).bind(2, std::int64_t{queueLimit});
    if (trim.ok()) trim.run();
    // Held in memory only: after a restart the id is no longer there, and the run goes out marked
    // late.
    if (onTime) promptRuns_.insert(id);
    // If a send is under way this returns at once, and the new run is picked up when that round
    // reaches it.
    sendQueuedRuns();
    return id;
}

int GameServices::queuedRuns() const {
    if (!online_ || !accountKept_) return 0;
    Statement st = world_.store().database().prepare(countRuns);
    st.bind(1, config_.server);
    return st.ok() && st.step() ? static_cast<int>(st.columnInt(0)) : 0;
}

// Starts a round of sends unless one is going on. One round at a time keeps the runs in order and
// stops the oldest row from being sent twice at once.
void GameServices::sendQueuedRuns() {
    if (!online_ || sendingRun_ || !signedIn_) return;
    lastSendTry_ = world_.time().unscaledTime();
    sendNextRun();
}

// Sends the oldest run; the answer's handler calls this again, so a single start empties the queue
// one run at a time.
void GameServices::sendNextRun() {
    const std::optional<OnlineAccount> a = account();
    Statement st = world_.store().database().prepare(oldestRun);
    st.bind(1, config_.server);
    if (!a || !st.ok() || !st.step()) {
        // In mid-round the flag is still set from the run before, so it has to be cleared here or
        // no later round could start.
        sendingRun_ = false;
        return;
    }
    const std::int64_t seq = st.columnInt(0);
    const std::string id = st.columnText(1);
    HttpRequest req{
        "POST",
        "/v1/runs?wait=5",
        {{"Authorization", "Bearer " + a->token}, {"Idempotency-Key", id}, {"Run-Ticket", st.columnText(2)}},
        st.columnText(3),
        "text/plain"};
    // Only the first send of a run queued at its end in this launch is on time; any other waited.
    const bool prompt = promptRuns_.erase(id) > 0;
    // The erase above both asks and marks: a second try of the same run no longer finds its id and
    // carries this header.
    if (!prompt) req.headers.emplace_back("Run-Late", "1");
    sendingRun_ = true;
    online_->send(std::move(req), [this, seq, id](const HttpAnswer& answer) {
        // 200 and 202 accept the run. Most other 4xx answers refuse it for good, but 401, 408 and
        // 429 say nothing about the run itself and keep it. So 422 removes the row, while 429, 503
        // or no answer leaves it for a later try.
        const bool verdict = answer.status == 200 || answer.status == 202;
        const bool refused = answer.status >= 400 && answer.status < 500 && answer.status != 429 &&
                             answer.status != 401 && answer.status != 408;
        if (!verdict && !refused) {
            // Not reached, busy or failing: the run waits for the next try.
            sendingRun_ = false;
            if (answer.status == 0) debug("the server cannot be reached; runs wait");
            return;
        }
        // The row must go before the next send, because sendNextRun takes the oldest row and would
        // pick this one again.
        Statement del = world_.store().database().prepare(deleteRun);
        del.bind(1, seq);
        if (del.ok()) del.run();
        // The status chosen here stands when the body gives none, or cannot be read. A refusal
        // keeps "refused" whatever status the body claims.
        RunVerdict v{id, verdict ? "queued" : "refused", "", 0};
#if __has_include(<nlohmann/json.hpp>)
        const nlohmann::json j = nlohmann::json::parse(answer.body, nullptr, false);
        if (j.is_object()) {
            if (verdict && j.contains("status") && j["status"].is_string())
                v.status = j["status"].get<std::string>();
            if (j.contains("reason") && j["reason"].is_string())
                v.reason = plainCode(j["reason"].get<std::string>());
            // For a refusal the error code takes the place of a reason read just above.
            if (!verdict && j.contains("error") && j["error"].is_string())
                v.reason = plainCode(j["error"].get<std::string>());
            if (j.contains("score") && j["score"].is_number_integer())
                v.score = j["score"].get<std::int64_t>();
            if (j.contains("late") && j["late"].is_boolean()) v.late = j["late"].get<bool>();
        }
#endif
        // The server answered: a spare ticket for the next run played while it is away.
        takeSpareTicket();
        world_.log().info("game services: run " + id + " " + v.status +
                          (v.reason.empty() ? "" : " (" + v.reason + ")") +
                          (v.late ? ", sent too late for the boards" : ""));
        if (onVerdict) onVerdict(v);
        // Goes straight on without waiting for retrySeconds; sendingRun_ stays set, so nothing
        // else can start a round in between.
        sendNextRun();
    });
}

bool GameServices::playerIdShape(std::string_view text) { return hexDigits(text, 16); }

// The player's id, a dot and 64 hex digits: 16 + 1 + 64 = 81 characters for an id of the usual
// shape. The length is compared first, so the index of the dot is in range.
bool GameServices::tokenShape(std::string_view text, std::string_view player) {
    return text.size() == player.size() + 1 + 64 && text.substr(0, player.size()) == player &&
           text[player.size()] == '.' && hexDigits(text.substr(player.size() + 1), 64);
}

// Read from the database on each call, so a row that was just replaced or deleted takes effect at
// once. An unreadable database gives the same nullopt as no account.
std::optional<OnlineAccount> GameServices::account() const {
    if (!online_ || !accountKept_) return std::nullopt;
    Statement st = world_.store().database().prepare(selectAccount);
    st.bind(1, config_.server);
    if (!st.ok() || !st.step()) return std::nullopt;
    OnlineAccount a{st.columnText(0), st.columnText(1)};
    // A damaged row is no account: the next sign-in makes a new one.
    if (!playerIdShape(a.player) || !tokenShape(a.token, a.player)) return std::nullopt;
    return a;
}

bool GameServices::keepAccount(const OnlineAccount& a) {
    Statement st = world_.store().database().prepare(upsertAccount);
    st.bind(1, config_.server).bind(2, a.player).bind(3, a.token);
    return st.ok() && st.run();
}

// Only the account row goes; the runs and the spare ticket stored for this server stay.
void GameServices::forgetAccount() {
    Statement st = world_.store().database().prepare(deleteAccount);
    st.bind(1, config_.server);
    if (st.ok()) st.run();
}

// Gives one outcome to all the callers that were waiting, each under its own owner.
void GameServices::endSignIn(bool success, const std::string& why) {
    // Set before the queue is started, since sendQueuedRuns returns at once for a signed-out
    // player.
    if (success) signedIn_ = true;
    if (success) sendQueuedRuns();
    debug(std::string("sign-in ended: ") + (success ? "success" : "failure"));
    if (!success) world_.log().info("game services: signing in to " + config_.server + " failed: " + why);
    std::vector<Waiting> waiting;
    // The list is emptied here so that the next signIn finds itself first in it and sends a new
    // request.
    waiting.swap(signInsWaiting_);
    for (Waiting& w : waiting)
        if (w.done) world_.post([done = std::move(w.done), success] { done(success); }, w.owner);
}

// With a stored account, only asks whether the server still knows the player; without one, creates
// a player and stores the answer. Both ways end in endSignIn, without which the waiting callers
// would never hear and later sign-ins would only join the queue.
void GameServices::signInOnline() {
    if (!accountKept_) {
        // Told in a later frame like every other outcome.
        world_.post([this, alive = std::weak_ptr<bool>(alive_)] {
            if (!alive.expired()) endSignIn(false, "no account can be kept on this device");
        });
        return;
    }
    if (const std::optional<OnlineAccount> known = account()) {
        HttpRequest req{"GET", "/v1/players/" + known->player, {}, "", ""};
        const std::string player = known->player;
        // Only 404 drops the stored account. After a 503 or no answer it is kept, and the next
        // sign-in tries the same player again.
        online_->send(std::move(req), [this, player](const HttpAnswer& a) {
            if (a.status == 200) return endSignIn(true, "");
            // The server does not know the player (its store was started afresh): the next
            // sign-in makes a new account.
            if (a.status == 404) forgetAccount();
            endSignIn(false, a.status == 0
                                 ? a.error
                                 : "answered " + std::to_string(a.status) + " " + errorCode(a.body));
        });
        return;
    }
    HttpRequest req{"POST", "/v1/players", {}, "{}", "application/json"};
    online_->send(std::move(req), [this](const HttpAnswer& a) {
        if (a.status != 201)
            return endSignIn(false, a.status == 0
                                        ? a.error
                                        : "answered " + std::to_string(a.status) + " " + errorCode(a.body));
        OnlineAccount made;
#if __has_include(<nlohmann/json.hpp>)
        const nlohmann::json j = nlohmann::json::parse(a.body, nullptr, false);
        if (j.is_object() && j.contains("id") && j["id"].is_string() && j.contains("token") &&
            j["token"].is_string())
            made = {j["id"].get<std::string>(), j["token"].get<std::string>()};
#endif
        // Checked before storing, because account() would refuse a misshapen row and the player
        // just made could not be used.
        if (!playerIdShape(made.player) || !tokenShape(made.token, made.player))
            return endSignIn(false, "the new account's answer was not understood");
        // Later requests read the token back from the database, so an account that was not stored
        // counts as a failed sign-in.
        if (!keepAccount(made)) return endSignIn(false, "the new account could not be kept on this device");
        endSignIn(true, "");
    });
}

// With a server, the caller joins the waiting list and only the first one starts a request.
// Without one, or when already signed in, the outcome is known now and merely posted.
void GameServices::signIn(Done done, const Component* owner) {
    if (online_ && !signedIn_) {
        debug("sign-in started");
        signInsWaiting_.push_back({std::move(done), owner});
        // One request at a time: two first sign-ins must not make two accounts.
        if (signInsWaiting_.size() == 1) signInOnline();
        return;
    }
    // A player already signed in stays so; otherwise the outcome chosen now is told later.
    const SignInOutcome outcome = signedIn_ ? SignInOutcome::Success : config_.signInOutcome;
    debug("sign-in started");
    std::weak_ptr<bool> alive = alive_;
    // Unowned, so that the sign-in ends even when the caller's scene is gone by then.
    world_.post(
        [this, alive, outcome] {
            if (alive.expired()) return;
            if (outcome == SignInOutcome::Success) signedIn_ = true;
            debug("sign-in ended: " + std::string(toString(outcome)));
        },
        nullptr);
    if (done)
        world_.post([done = std::move(done), outcome] { done(outcome == SignInOutcome::Success); }, owner);
}

// Only the flag changes: the stored account, queued runs and spare ticket remain for the next
// sign-in.
void GameServices::signOut() {
    signedIn_ = false;
    debug("signed out");
}

void GameServices::reportProgress(std::string_view achievement, double percent, Done done,
                                  const Component* owner) {
    std::string what = "progress " + std::string(achievement);
    // NaN is refused here because clamping would let it through, and rounding it gives no usable
    // number.
    bool ok = signedIn_ && profileKept_ && !achievement.empty() && !std::isnan(percent);
    if (ok) {
        // 33.333 becomes 3333 and reads back as 33.33; 150 is clamped to 100 and becomes 10000.
        const auto hundredths =
            static_cast<std::int64_t>(std::lround(std::clamp(percent, 0.0, 100.0) * 100.0));
        Statement st = world_.store().database().prepare(upsertProgress);
        st.bind(1, achievement).bind(2, hundredths);
        ok = st.ok() && st.run();
        if (!ok)
            world_.log().warning("game services: cannot keep the progress of " + std::string(achievement));
    }
    // Counts reports that were stored, including one lower than the kept value, since the upsert
    // succeeds without changing it.
    if (ok) ++reports_;
    finish(std::move(done), ok, owner, std::move(what));
}

// A score below the best still succeeds; the upsert keeps the higher one. Signed out, without a
// profile or without a board name, nothing is written and done hears false.
void GameServices::reportScore(std::string_view leaderboard, std::int64_t score, Done done,
                               const Component* owner) {
    std::string what = "score " + std::to_string(score) + " on " + std::string(leaderboard);
    bool ok = signedIn_ && profileKept_ && !leaderboard.empty();
    if (ok) {
        Statement st = world_.store().database().prepare(upsertScore);
        st.bind(1, leaderboard).bind(2, score);
        ok = st.ok() && st.run();
        if (!ok) world_.log().warning("game services: cannot keep the score on " + std::string(leaderboard));
    }
    if (ok) ++reports_;
    finish(std::move(done), ok, owner, std::move(what));
}

namespace {

// A board's rows from the server's answer, each checked: a player id of its shape, a name of
// printable ASCII only (as the screen can draw it), at most 20 rows.
std::vector<GameServices::BoardRow> rowsOf(const std::string& body, int* rank) {
    std::vector<GameServices::BoardRow> rows;
#if __has_include(<nlohmann/json.hpp>)
    const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (!j.is_object() || !j.contains("rows") || !j["rows"].is_array()) return rows;
    // The rank outside the rows is wanted only for the request around the player; the top list
    // passes null.
    if (rank && j.contains("rank") && j["rank"].is_number_integer()) *rank = j["rank"].get<int>();
    for (const auto& r : j["rows"]) {
        // An entry that is not an object ends the list, while a bad player id further down skips
        // just its own row.
        if (rows.size() >= 20 || !r.is_object()) break;
        GameServices::BoardRow row;
        if (r.contains("rank") && r["rank"].is_number_integer()) row.rank = r["rank"].get<int>();
        if (r.contains("score") && r["score"].is_number_integer()) row.score = r["score"].get<std::int64_t>();
        if (r.contains("player") && r["player"].is_string()) row.player = r["player"].get<std::string>();
        if (r.contains("run") && r["run"].is_string()) row.run = r["run"].get<std::string>();
        if (r.contains("name") && r["name"].is_string())
            for (char c : r["name"].get<std::string>())
                if (row.name.size() < 24) row.name += (c >= ' ' && c <= '~') ? c : '?';
        if (!GameServices::playerIdShape(row.player)) continue;
        // A run id of the wrong length costs the row only its recording, not its place on the
        // board.
        if (!hexDigits(row.run, 16) && !hexDigits(row.run, 32)) row.run.clear();
        // A player whose id starts with 3fa9 and who has no name is shown as "PLAYER 3fa9".
        if (row.name.empty()) row.name = "PLAYER " + row.player.substr(0, 4);
        rows.push_back(std::move(row));
    }
#else
    (void)body;
    (void)rank;
#endif
    return rows;
}

// "2027-01-04" of 20270104, or "" for no day.
std::string dayText(int day) {
    if (day <= 0) return "";
    // The remainders hold the fields to four, two and two digits, so the text is ten characters
    // and fits with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day / 10000 % 10000, day / 100 % 100, day % 100);
    return text;
}

}  // namespace

// Fetches the top rows and then, if there is an account, the rows around the player. Each path
// calls then once, which refreshBoard relies on to clear its loading flag. The target is written
// when the answers come, so it has to outlive the requests.
void GameServices::fetchBoard(const std::string& path, const std::optional<OnlineAccount>& a, Board* into,
                              std::function<void()> then) {
    // The daily board's path may already carry a query: "daily?day=2027-01-04" goes on with
    // "&limit=", a plain path with "?limit=".
    const std::string join = path.find('?') == std::string::npos ? "?" : "&";
    online_->send({"GET", path + join + "limit=" + std::to_string(topRows), {}, "", ""},
                  [this, path, join, a, into, then = std::move(then)](const HttpAnswer& top) {
                      if (top.status != 200) {
                          // The last board stays, said to be offline.
                          into->offline = true;
                          return then();
                      }
                      into->top = rowsOf(top.body, nullptr);
                      into->loaded = true;
                      into->offline = false;
                      if (!a) {
                          // Without an account, the rank and neighbours of an earlier player must
                          // not stay beside the new top rows.
                          into->rank = 0;
                          into->around.clear();
                          return then();
                      }
                      online_->send(
                          {"GET",
                           path + join + "around=" + a->player + "&limit=" + std::to_string(aroundRows),
                           {},
                           "",
                           ""},
                          [into, then](const HttpAnswer& around) {
                              // Cleared before the status is looked at, so a failed second request
                              // shows no neighbours rather than old ones; the fresh top rows stay.
                              into->rank = 0;
                              into->around.clear();
                              if (around.status == 200) into->around = rowsOf(around.body, &into->rank);
                              then();
                          });
                  });
}

// Loads the overall board and then the daily one. The loading flag spans both, so calls made
// meanwhile do nothing, and the version goes up after each, letting a reader show the first before
// the second is in.
void GameServices::refreshBoard() {
    const std::optional<OnlineAccount> a = account();
    if (!online_ || boardLoading_) return;
    boardLoading_ = true;
    // Read once at the start, so a day that changes during the first request does not alter the
    // second.
    const std::string day = dayText(world_.app().today());
    fetchBoard("/v1/leaderboards/topscore", a, &board_, [this, a, day] {
        ++boardVersion_;
        fetchBoard("/v1/leaderboards/daily" + (day.empty() ? std::string() : "?day=" + day), a, &daily_,
                   [this] {
                       boardLoading_ = false;
                       ++boardVersion_;
                   });
    });
}

void GameServices::refreshAchievements() {
    const std::optional<OnlineAccount> a = account();
    if (!online_ || !a || achievementsLoading_) return;
    achievementsLoading_ = true;
    online_->send({"GET", "/v1/players/" + a->player + "/achievements", {}, "", ""},
                  [this](const HttpAnswer& answer) {
                      achievementsLoading_ = false;
                      ServerAchievements& got = serverAchievements_;
                      // On a failure only this flag changes; the ids fetched earlier stay usable.
                      got.offline = answer.status != 200;
#if __has_include(<nlohmann/json.hpp>)
                      const nlohmann::json j = nlohmann::json::parse(answer.body, nullptr, false);
                      if (answer.status == 200 && j.is_object() && j.contains("achievements") &&
                          j["achievements"].is_array()) {
                          got.ids.clear();
                          got.loaded = true;
                          for (const auto& e : j["achievements"]) {
                              // Bounds what an answer can make the game hold: 256 ids of at most
                              // 128 characters.
                              if (got.ids.size() >= 256) break;
                              if (e.is_object() && e.contains("id") && e["id"].is_string())
                                  got.ids.push_back(e["id"].get<std::string>().substr(0, 128));
                          }
                      }
#endif
                      // Raised on failure too, as the offline flag may have changed.
                      ++achievementsVersion_;
                  });
}

// The server's list is the one last fetched, so an achievement unlocked elsewhere shows only after
// a refresh.
bool GameServices::unlockedAnywhere(std::string_view achievement) const {
    if (unlocked(achievement)) return true;
    return std::find(serverAchievements_.ids.begin(), serverAchievements_.ids.end(), achievement) !=
           serverAchievements_.ids.end();
}

// Hands done the recording and "" on success, or "" and a short code on failure. The two early
// refusals are posted, so done does not run inside this call.
void GameServices::fetchRecording(const std::string& run,
                                  std::function<void(std::string, std::string)> done) {
    if (!online_) {
        world_.post([done = std::move(done)] { done("", "offline"); });
        return;
    }
    // The id becomes part of the request's path, so only the two known shapes are let through.
    if (!hexDigits(run, 16) && !hexDigits(run, 32)) {
        world_.post([done = std::move(done)] { done("", "bad_run"); });
        return;
    }
    online_->send({"GET", "/v1/runs/" + run + "/recording", {}, "", ""}, [done = std::move(done)](
                                                                             const HttpAnswer& answer) {
        if (answer.status == 200) return done(answer.body, "");
        // Status 0 also covers an answer the client gave up on for its size, told apart only by
        // the words in its error text. Rewording that text there would turn "too_large" into
        // "offline".
        if (answer.status == 0)
            return done("", answer.error.find("longer than") != std::string::npos ? "too_large" : "offline");
        if (answer.status == 404) return done("", "not_found");
        const std::string code = errorCode(answer.body);
        done("", code.empty() ? "refused" : code);
    });
}

// Tells done "" on success, otherwise a code: "signed_out", "offline", the server's own, or
// "refused" when it gives none.
void GameServices::setDisplayName(const std::string& name, std::function<void(std::string)> done) {
    const std::optional<OnlineAccount> a = signedIn_ ? account() : std::nullopt;
    if (!a) {
        world_.post([done = std::move(done)] { done("signed_out"); });
        return;
    }
    // Bytes that are not valid UTF-8 are replaced when the JSON is written; the default handling
    // would throw on them.
    std::string body = "{}";
#if __has_include(<nlohmann/json.hpp>)
    // The server checks the name; the text is only carried, escaped as JSON.
    body = nlohmann::json{{"name", name}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
#endif
    HttpRequest req{"PUT",
                    "/v1/players/" + a->player + "/name",
                    {{"Authorization", "Bearer " + a->token}},
                    std::move(body),
                    "application/json"};
    online_->send(std::move(req), [this, done = std::move(done)](const HttpAnswer& answer) {
        if (answer.status == 200) {
            // The rows held here keep the old name until the next refreshBoard; only the version
            // tells readers that something changed.
            ++boardVersion_;
            return done("");
        }
        if (answer.status == 0) return done("offline");
        const std::string code = errorCode(answer.body);
        done(code.empty() ? "refused" : code);
    });
}

void GameServices::showLeaderboard(std::string_view leaderboard) {
    if (!signedIn_) {
        world_.log().info("game services: the leaderboard screen needs a signed-in player");
        return;
    }
    // Fetches both boards whichever one was asked for; without a server it does nothing, and the
    // request is still counted.
    refreshBoard();
    ++leaderboardScreens_;
    lastLeaderboard_ = leaderboard;
    world_.log().debug("game services: leaderboard screen asked for " + lastLeaderboard_ +
                       " (the screens come with the menu)");
}

void GameServices::showAchievements() {
    if (!signedIn_) {
        world_.log().info("game services: the achievements screen needs a signed-in player");
        return;
    }
    refreshAchievements();
    ++achievementsScreens_;
    world_.log().debug("game services: achievements screen asked for (the screens come with the menu)");
}

// Gives 0 for an achievement never reported as well as for a profile that cannot be read. Signing
// out does not hide the stored value.
double GameServices::progress(std::string_view achievement) const {
    if (!profileKept_) return 0.0;
    Statement st = world_.store().database().prepare(selectProgress);
    st.bind(1, achievement);
    return st.ok() && st.step() ? static_cast<double>(st.columnInt(0)) / 100.0 : 0.0;
}

// nullopt means no score is stored, which a caller can tell from a best score of 0.
std::optional<std::int64_t> GameServices::bestScore(std::string_view leaderboard) const {
    if (!profileKept_) return std::nullopt;
    Statement st = world_.store().database().prepare(selectScore);
    st.bind(1, leaderboard);
    if (st.ok() && st.step()) return st.columnInt(0);
    return std::nullopt;
}

}  // namespace platform
