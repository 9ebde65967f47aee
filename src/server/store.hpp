// Everything the server keeps: players, start tickets, runs with their recordings and verdicts,
// the boards and the achievements granted. One schema for SQLite and PostgreSQL, brought up to
// date by numbered migrations when the server starts. Every write the server answers for is
// committed before the call returns.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/sql.hpp"

namespace hoofbeat::server {

struct StoreConfig {
    std::string sqliteFile;  // one of these two
    std::string postgresUrl;
    std::size_t connections = 8;
};

struct PlayerRow {
    std::string id;
    std::string tokenHash;
    std::string name;  // empty until the player sets one
    std::int64_t createdAt = 0;
};

struct RunRow {
    std::string id;
    std::string player;
    std::int64_t seq = 0;
    std::string status;  // "queued", "accepted" or "refused"
    std::string reason;
    std::string message;
    std::optional<std::int64_t> score;
    std::int64_t submittedAt = 0;  // microseconds since the epoch, the server's clock
    std::int64_t ticketAge = 0;    // microseconds from the ticket to the submission
    bool sentLate = false;         // the client sent it other than at its end (Run-Late)
    bool offBoard = false;         // accepted, but kept off the boards: sent too late to time
};

struct BoardRow {
    std::int64_t rank = 0;
    std::string player;
    std::string name;
    std::int64_t score = 0;
    std::string run;
};

struct GrantedAchievement {
    std::string id;
    std::string run;
    std::int64_t grantedAt = 0;
};

class Store {
public:
    // Opens the database and applies the migrations it lacks; nullptr with the reason.
    static std::unique_ptr<Store> open(const StoreConfig& config, std::string* error);
    // The newest migration this server knows (and, after open, the database's).
    static int schemaVersion();
    const char* dialect() const { return pool_.dialect(); }

    PlayerRow createPlayer(const std::string& tokenHash, std::int64_t now);
    std::optional<PlayerRow> player(const std::string& id);
    enum class NameResult { Set, Taken };
    NameResult setName(const std::string& player, const std::string& name, const std::string& key);

    std::string createTicket(const std::string& player, std::int64_t now);

    struct Submission {
        std::string player;
        std::string key;       // the client's Idempotency-Key
        std::string bodyHash;  // of the recording, to tell a retry from a reuse of the key
        std::string ticket;
        std::string recording;
        std::int64_t now = 0;
        bool late = false;  // Run-Late: sent other than at the run's end
    };
    struct Submitted {
        enum class Kind { Created, Existing, KeyReused, BadTicket } kind = Kind::Created;
        RunRow run;
    };
    Submitted submitRun(const Submission& submission);
    std::optional<RunRow> run(const std::string& id);
    std::optional<std::string> recording(const std::string& id);
    // The runs still waiting for a verdict, oldest first (after a restart: those the last
    // process never finished).
    std::vector<std::string> queuedRuns();

    struct Verdict {
        bool accepted = false;
        std::string reason, message;
        std::int64_t score = 0;
        std::vector<std::string> achievements;
        std::int64_t now = 0;
        bool offBoard = false;  // accepted without a place on the boards
        int dailyDay = 0;       // a daily run's day (20270104): it goes on that day's board too
    };
    // Records the verdict, and for an accepted run its boards and achievements, in one
    // transaction; false when the run had a verdict already (another server got there first).
    bool finishRun(const std::string& id, const Verdict& verdict);

    // A board's rows from `offset` on, best first; ties go to the run submitted first.
    std::vector<BoardRow> board(const std::string& board, std::int64_t limit, std::int64_t offset);
    // A player's place on a board (1 is the top), if the player is on it.
    std::optional<std::int64_t> rank(const std::string& board, const std::string& player);
    std::vector<GrantedAchievement> achievements(const std::string& player);

    // The name of the daily board of the UTC day holding `micros`: "daily:2027-01-04".
    static std::string dailyBoard(std::int64_t micros);
    // The same of a day as the game writes it (20270104).
    static std::string dailyBoardOfDay(int day);

private:
    bool migrate(std::string* error);
    SqlPool pool_;
};

}  // namespace hoofbeat::server
