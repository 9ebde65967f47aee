/*
 * Keeps players, tickets, runs, boards and achievements in SQLite or PostgreSQL, with the same
 * statements for both outside the migration. Opening a store fills the connection pool and brings
 * the schema up to date before the store is handed out. A submitted run spends a ticket and is
 * stored as queued; its verdict later takes it out of the queue once and writes board entries and
 * achievements in the same transaction. Reading a page of a board and computing one player's rank
 * rely on the same order, by score and then by run sequence. Writes run in pool transactions,
 * plain reads on a borrowed connection.
 */
#include "server/store.hpp"

#include <cstdio>
#include <ctime>

#include "server/secrets.hpp"

namespace hoofbeat::server {

namespace {

// The schema, one list of statements per version, in the two dialects. A released version's
// list never changes: a change to the schema is a new version.
struct Migration {
    int version;
    std::vector<std::string> sqlite;
    std::vector<std::string> postgres;
};

// The two dialects differ just in how the seq column numbers itself, which the caller passes in.
// name_key is UNIQUE but may be null, and nulls do not collide, so many players can be without a
// name.
std::vector<std::string> firstSchema(const std::string& runKey) {
    return {
        "CREATE TABLE players (id TEXT PRIMARY KEY, token_hash TEXT NOT NULL, name TEXT, name_key TEXT "
        "UNIQUE, "
        "created_at BIGINT NOT NULL)",
        "CREATE TABLE tickets (id TEXT PRIMARY KEY, player_id TEXT NOT NULL REFERENCES players (id), "
        "issued_at BIGINT NOT NULL, used INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE runs (" + runKey +
            ", id TEXT NOT NULL UNIQUE, player_id TEXT NOT NULL REFERENCES players (id), "
            "idempotency_key TEXT NOT NULL, body_hash TEXT NOT NULL, ticket_id TEXT, submitted_at BIGINT NOT "
            "NULL, "
            "ticket_age BIGINT NOT NULL, status TEXT NOT NULL, reason TEXT, message TEXT, score BIGINT, "
            "verified_at BIGINT, recording TEXT NOT NULL, UNIQUE (player_id, idempotency_key))",
        "CREATE INDEX runs_by_status ON runs (status, seq)",
        "CREATE TABLE board_entries (board TEXT NOT NULL, player_id TEXT NOT NULL REFERENCES players (id), "
        "score BIGINT NOT NULL, run_seq BIGINT NOT NULL, run_id TEXT NOT NULL, PRIMARY KEY (board, "
        "player_id))",
        "CREATE INDEX board_order ON board_entries (board, score DESC, run_seq)",
        "CREATE TABLE achievements (player_id TEXT NOT NULL REFERENCES players (id), achievement TEXT NOT "
        "NULL, "
        "run_id TEXT NOT NULL, granted_at BIGINT NOT NULL, PRIMARY KEY (player_id, achievement))",
    };
}

// The defaults are needed because the table may already hold rows: older runs count as sent on
// time and not kept off the boards.
std::vector<std::string> lateRuns() {
    return {"ALTER TABLE runs ADD COLUMN sent_late INTEGER NOT NULL DEFAULT 0",
            "ALTER TABLE runs ADD COLUMN off_board INTEGER NOT NULL DEFAULT 0"};
}

// Built on the first call and then shared. Versions must stand in ascending order, since
// schemaVersion takes the last one and migrate applies them as listed.
const std::vector<Migration>& migrations() {
    static const std::vector<Migration> list = {
        {1, firstSchema("seq INTEGER PRIMARY KEY AUTOINCREMENT"),
         firstSchema("seq BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY")},
        // Runs sent late (their ticket's age says nothing of their play) and those kept off the
        // boards for it.
        {2, lateRuns(), lateRuns()},
    };
    return list;
}

// The order of these columns is what runOf reads by index, so a change here needs the same change
// there. The text ends with the table, and callers add their WHERE.
constexpr const char* runColumns =
    "id, player_id, seq, status, reason, message, score, submitted_at, ticket_age, sent_late, off_board FROM "
    "runs ";

RunRow runOf(const SqlRow& r) {
    RunRow run;
    run.id = r[0].text;
    run.player = r[1].text;
    run.seq = r[2].integer();
    run.status = r[3].text;
    run.reason = r[4].text;
    run.message = r[5].text;
    // The score is null while a run is queued and after it is refused, so it stays unset rather
    // than becoming 0.
    if (!r[6].null) run.score = r[6].integer();
    run.submittedAt = r[7].integer();
    run.ticketAge = r[8].integer();
    run.sentLate = r[9].integer() != 0;
    run.offBoard = r[10].integer() != 0;
    return run;
}

}  // namespace

int Store::schemaVersion() { return migrations().back().version; }

// The day is counted in UTC, whatever the server's time zone: 86400000000 microseconds are 86400
// seconds, which gives "daily:1970-01-02".
std::string Store::dailyBoard(std::int64_t micros) {
    const std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char day[32];
    std::strftime(day, sizeof day, "daily:%Y-%m-%d", &tm);
    return day;
}

// Takes the day as one number and must give the same form as dailyBoard. For 20240305, dividing by
// 10000 gives 2024, 202403 % 100 gives 3 and the last two digits give 5, so the name is
// "daily:2024-03-05".
std::string Store::dailyBoardOfDay(int day) {
    char name[32];
    std::snprintf(name, sizeof name, "daily:%04d-%02d-%02d", day / 10000, day / 100 % 100, day % 100);
    return name;
}

std::unique_ptr<Store> Store::open(const StoreConfig& config, std::string* error) {
    auto store = std::unique_ptr<Store>(new Store());
    // The opener captures its own copy of the address or file name, so it does not depend on
    // config staying alive.
    SqlPool::Opener opener;
    if (!config.postgresUrl.empty())
        opener = [url = config.postgresUrl](std::string* e) { return openPostgres(url, e); };
    else
        opener = [file = config.sqliteFile](std::string* e) { return openSqlite(file, e); };
    // A configured count of 0 still gives one connection.
    if (!store->pool_.open(opener, std::max<std::size_t>(1, config.connections), error)) return nullptr;
    if (!store->migrate(error)) return nullptr;
    return store;
}

bool Store::migrate(std::string* error) {
    try {
        // The schema changes and the rows that record them share one transaction, so a version is
        // not recorded apart from its statements.
        return pool_.transaction([&](SqlConnection& c) {
            const bool postgres = std::string(c.dialect()) == "postgres";
            c.query(
                "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at "
                "BIGINT "
                "NOT NULL)");
            // Two servers starting at once on one PostgreSQL: one migrates, the other waits.
            if (postgres) c.query("SELECT pg_advisory_xact_lock(7243901)");
            // Read after the lock above, so a server that had to wait sees the versions the first
            // one recorded. An empty table gives 0, and then every version runs.
            const auto rows = c.query("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
            const std::int64_t current = rows.at(0).at(0).integer();
            if (current > schemaVersion()) {
                if (error)
                    *error = "the database is at schema version " + std::to_string(current) +
                             ", newer than this server's " + std::to_string(schemaVersion()) +
                             "; run a newer hoofbeat-server";
                return false;
            }
            for (const Migration& m : migrations()) {
                // A database at version 1 skips the first list and runs just the two ALTER
                // statements of version 2.
                if (m.version <= current) continue;
                for (const std::string& statement : postgres ? m.postgres : m.sqlite) c.query(statement);
                c.query("INSERT INTO schema_migrations (version, applied_at) VALUES ($1, $2)",
                        {std::int64_t(m.version), std::int64_t(std::time(nullptr))});
            }
            return true;
        });
    } catch (const SqlError& e) {
        if (error) *error = std::string("cannot bring the database's schema up to date: ") + e.what();
        return false;
    }
}

// The name is left null here, so the id is the one unique value the insert can repeat, and a
// unique violation means that a new id is needed.
PlayerRow Store::createPlayer(const std::string& tokenHash, std::int64_t now) {
    // Attempts 0 to 8 may be repeated; a collision on the tenth try, attempt 9, is thrown to the
    // caller.
    for (int attempt = 0;; ++attempt) {
        PlayerRow p{randomHex(8), tokenHash, "", now};
        try {
            pool_.transaction([&](SqlConnection& c) {
                c.query("INSERT INTO players (id, token_hash, created_at) VALUES ($1, $2, $3)",
                        {p.id, tokenHash, now});
            });
            return p;
        } catch (const SqlError& e) {
            // Two random ids alike: draw again.
            if (!e.uniqueViolation || attempt > 8) throw;
        }
    }
}

std::optional<PlayerRow> Store::player(const std::string& id) {
    return pool_.with([&](SqlConnection& c) -> std::optional<PlayerRow> {
        const auto rows = c.query("SELECT id, token_hash, name, created_at FROM players WHERE id = $1", {id});
        if (rows.empty()) return std::nullopt;
        return PlayerRow{rows[0][0].text, rows[0][1].text, rows[0][2].text, rows[0][3].integer()};
    });
}

// The UNIQUE column decides who gets a name, with no lookup beforehand, so two players asking for
// one key at the same moment cannot both get it. A player who sets their own key again does not
// collide with themselves.
Store::NameResult Store::setName(const std::string& player, const std::string& name, const std::string& key) {
    try {
        pool_.transaction([&](SqlConnection& c) {
            c.query("UPDATE players SET name = $2, name_key = $3 WHERE id = $1", {player, name, key});
        });
        return NameResult::Set;
    } catch (const SqlError& e) {
        // name_key is the one unique column this update writes, so the violation means another
        // player's row has the key.
        if (e.uniqueViolation) return NameResult::Taken;
        throw;
    }
}

std::string Store::createTicket(const std::string& player, std::int64_t now) {
    const std::string id = randomHex(16);
    // The ticket starts unused by the column's default, and the foreign key refuses a player id
    // that has no row.
    pool_.transaction([&](SqlConnection& c) {
        c.query("INSERT INTO tickets (id, player_id, issued_at) VALUES ($1, $2, $3)", {id, player, now});
    });
    return id;
}

// Stores a run at most once for each player and key. A repeat with the same body hash gets the
// first run back as Existing, one with another hash gets KeyReused, and neither spends a ticket.
Store::Submitted Store::submitRun(const Submission& s) {
    const auto existing = [&](SqlConnection& c) -> std::optional<Submitted> {
        const auto rows = c.query(
            std::string("SELECT body_hash, ") + runColumns + "WHERE player_id = $1 AND idempotency_key = $2",
            {s.player, s.key});
        if (rows.empty()) return std::nullopt;
        // Drops body_hash from the front so that the remaining columns stand where runOf expects
        // them.
        SqlRow rest(rows[0].begin() + 1, rows[0].end());
        return Submitted{
            rows[0][0].text == s.bodyHash ? Submitted::Kind::Existing : Submitted::Kind::KeyReused,
            runOf(rest)};
    };
    // After a unique violation the next turn starts a new transaction, whose first lookup can find
    // the run that the other request has committed.
    for (int attempt = 0;; ++attempt) {
        try {
            return pool_.transaction([&](SqlConnection& c) -> Submitted {
                // Looked up before the ticket, because the first try has already spent it and an
                // honest retry would otherwise end as BadTicket.
                if (auto found = existing(c)) return *found;
                // Checks and spends the ticket in one statement, so of two submissions with the
                // same ticket just one gets a row back. An unknown ticket, a spent one and another
                // player's all give no row.
                const auto ticket = c.query(
                    "UPDATE tickets SET used = 1 WHERE id = $1 AND player_id = $2 AND used = 0 RETURNING "
                    "issued_at",
                    {s.ticket, s.player});
                if (ticket.empty()) {
                    // A retry racing its own first try finds the run the first one made.
                    if (auto found = existing(c)) return *found;
                    return Submitted{Submitted::Kind::BadTicket, {}};
                }
                RunRow run;
                run.id = randomHex(8);
                run.player = s.player;
                run.status = "queued";
                run.submittedAt = s.now;
                run.ticketAge = s.now - ticket[0][0].integer();
                run.sentLate = s.late;
                // The database assigns seq, and RETURNING brings it back; later it orders the
                // queue and settles equal scores.
                const auto seq = c.query(
                    "INSERT INTO runs (id, player_id, idempotency_key, body_hash, ticket_id, submitted_at, "
                    "ticket_age, "
                    "status, recording, sent_late) VALUES ($1, $2, $3, $4, $5, $6, $7, 'queued', $8, $9) "
                    "RETURNING seq",
                    {run.id, s.player, s.key, s.bodyHash, s.ticket, s.now, run.ticketAge, s.recording,
                     std::int64_t(s.late ? 1 : 0)});
                run.seq = seq.at(0).at(0).integer();
                return Submitted{Submitted::Kind::Created, run};
            });
        } catch (const SqlError& e) {
            // A run id drawn twice, or the same key's first try committed meanwhile: again.
            if (!e.uniqueViolation || attempt > 8) throw;
        }
    }
}

std::optional<RunRow> Store::run(const std::string& id) {
    return pool_.with([&](SqlConnection& c) -> std::optional<RunRow> {
        const auto rows = c.query(std::string("SELECT ") + runColumns + "WHERE id = $1", {id});
        if (rows.empty()) return std::nullopt;
        return runOf(rows[0]);
    });
}

// The recording is read on its own, as runColumns leaves it out and other lookups need not carry
// its text.
std::optional<std::string> Store::recording(const std::string& id) {
    return pool_.with([&](SqlConnection& c) -> std::optional<std::string> {
        const auto rows = c.query("SELECT recording FROM runs WHERE id = $1", {id});
        if (rows.empty()) return std::nullopt;
        return rows[0][0].text;
    });
}

// Oldest first. The queue is the status column itself, so runs still waiting when the server stops
// are listed again after a restart.
std::vector<std::string> Store::queuedRuns() {
    return pool_.with([&](SqlConnection& c) {
        std::vector<std::string> ids;
        for (const auto& r : c.query("SELECT id FROM runs WHERE status = 'queued' ORDER BY seq"))
            ids.push_back(r[0].text);
        return ids;
    });
}

// Applies a verdict once. The result is false for an unknown run or one that already has its
// verdict, and then nothing is written.
bool Store::finishRun(const std::string& id, const Verdict& v) {
    return pool_.transaction([&](SqlConnection& c) {
        // The test for 'queued' in the WHERE makes the change of status the guard: of two verdicts
        // on one run, the second matches no row.
        const auto rows = c.query(
            "UPDATE runs SET status = $2, reason = $3, message = $4, score = $5, verified_at = $6, off_board "
            "= $7 "
            "WHERE id = $1 AND status = 'queued' RETURNING player_id, seq, submitted_at",
            {id, std::string(v.accepted ? "accepted" : "refused"),
             v.accepted ? SqlParam(nullptr) : SqlParam(v.reason),
             v.accepted ? SqlParam(nullptr) : SqlParam(v.message),
             v.accepted ? SqlParam(v.score) : SqlParam(nullptr), v.now,
             std::int64_t(v.accepted && v.offBoard ? 1 : 0)});
        if (rows.empty()) return false;
        // A refused run keeps its reason and message but earns no entry or achievement; true still
        // says that this call finished it.
        if (!v.accepted) return true;
        const std::string player = rows[0][0].text;
        const std::int64_t seq = rows[0][1].integer();
        // Stays empty for a run kept off the boards, which can still earn the achievements below.
        std::vector<std::string> boards;
        // Every run counts on the top board; a daily run also on its own day's board, whatever
        // day it was sent on.
        if (!v.offBoard) boards = {"topscore"};
        // A dailyDay of 0 means the run has no daily board. With 20240305 the run goes to
        // "topscore" and "daily:2024-03-05".
        if (!v.offBoard && v.dailyDay) boards.push_back(dailyBoardOfDay(v.dailyDay));
        // A player has one entry per board, replaced by a higher score or by an equal one from an
        // earlier run. With 500 from run 7 stored, 500 from run 9 changes nothing, while 500 from
        // run 5 or 600 from any run takes its place. Verdicts may thus arrive in any order and
        // leave the same entry.
        for (const std::string& board : boards)
            c.query(
                "INSERT INTO board_entries (board, player_id, score, run_seq, run_id) VALUES ($1, $2, $3, "
                "$4, $5) "
                "ON CONFLICT (board, player_id) DO UPDATE SET score = excluded.score, run_seq = "
                "excluded.run_seq, "
                "run_id = excluded.run_id WHERE excluded.score > board_entries.score OR "
                "(excluded.score = board_entries.score AND excluded.run_seq < board_entries.run_seq)",
                {board, player, v.score, seq, id});
        // The first grant stays, with its run and time; earning the achievement again changes
        // nothing.
        for (const std::string& a : v.achievements)
            c.query(
                "INSERT INTO achievements (player_id, achievement, run_id, granted_at) VALUES ($1, $2, $3, "
                "$4) "
                "ON CONFLICT (player_id, achievement) DO NOTHING",
                {player, a, id, v.now});
        return true;
    });
}

std::vector<BoardRow> Store::board(const std::string& board, std::int64_t limit, std::int64_t offset) {
    return pool_.with([&](SqlConnection& c) {
        std::vector<BoardRow> out;
        const auto rows = c.query(
            "SELECT b.player_id, p.name, b.score, b.run_id FROM board_entries b JOIN players p ON p.id = "
            "b.player_id "
            "WHERE b.board = $1 ORDER BY b.score DESC, b.run_seq ASC LIMIT $2 OFFSET $3",
            {board, limit, offset});
        // Ranks go on from the rows skipped, so with an offset of 20 the first row returned has
        // rank 21.
        std::int64_t rank = offset;
        for (const auto& r : rows) out.push_back({++rank, r[0].text, r[1].text, r[2].integer(), r[3].text});
        return out;
    });
}

// Gives no value for a player without an entry on the board; otherwise the rank is one more than
// the number of entries ahead.
std::optional<std::int64_t> Store::rank(const std::string& board, const std::string& player) {
    return pool_.with([&](SqlConnection& c) -> std::optional<std::int64_t> {
        const auto mine = c.query(
            "SELECT score, run_seq FROM board_entries WHERE board = $1 AND player_id = $2", {board, player});
        if (mine.empty()) return std::nullopt;
        // "Ahead" has to mirror the ORDER BY in board, or the two would disagree. With 900 from
        // run 3, 700 from run 5 and 700 from run 8, the last has two entries ahead and rank 3.
        const auto ahead = c.query(
            "SELECT COUNT(*) FROM board_entries WHERE board = $1 AND (score > $2 OR (score = $2 AND run_seq "
            "< $3))",
            {board, mine[0][0].integer(), mine[0][1].integer()});
        return ahead.at(0).at(0).integer() + 1;
    });
}

// Achievements of one verdict share the same time, so the second sort column keeps their order the
// same from call to call.
std::vector<GrantedAchievement> Store::achievements(const std::string& player) {
    return pool_.with([&](SqlConnection& c) {
        std::vector<GrantedAchievement> out;
        for (const auto& r :
             c.query("SELECT achievement, run_id, granted_at FROM achievements WHERE player_id = $1 "
                     "ORDER BY granted_at, achievement",
                     {player}))
            out.push_back({r[0].text, r[1].text, r[2].integer()});
        return out;
    });
}

}  // namespace hoofbeat::server
