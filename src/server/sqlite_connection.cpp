// SQLite: one file in WAL mode, each commit synced to disk before the server answers for it.
#include <sqlite3.h>

#include <map>

#include "server/sql.hpp"

namespace hoofbeat::server {

namespace {

// Holds one handle and the statements compiled on it. Nothing here locks, and the handle is opened
// with SQLITE_OPEN_NOMUTEX, so one thread at a time may use a connection.
class SqliteConnection final : public SqlConnection {
public:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    ~SqliteConnection() override {
        // Statements go before the handle: sqlite3_close_v2 keeps a database open for as long as a
        // statement on it is left.
        for (auto& [sql, st] : statements_) sqlite3_finalize(st);
        sqlite3_close_v2(db_);
    }

    std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlParam>& params) override {
        sqlite3_stmt* st = prepared(sql);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        for (std::size_t i = 0; i < params.size(); ++i) {
            // SQLite takes "$1" as a name and numbers names by first appearance. In "SET name = $2
            // ... WHERE id = $1" the name $2 has index 1, so binding by position would swap the
            // values.
            const std::string name = "$" + std::to_string(i + 1);
            const int at = sqlite3_bind_parameter_index(st, name.c_str());
            if (at == 0) continue;
            int rc = SQLITE_OK;
            if (auto* n = std::get_if<std::int64_t>(&params[i]))
                rc = sqlite3_bind_int64(st, at, *n);
            else if (auto* s = std::get_if<std::string>(&params[i]))
                rc = sqlite3_bind_text(st, at, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
            else
                rc = sqlite3_bind_null(st, at);
            if (rc != SQLITE_OK) fail(rc);
        }
        std::vector<SqlRow> rows;
        for (;;) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                sqlite3_reset(st);
                fail(rc);
            }
            SqlRow row(static_cast<std::size_t>(sqlite3_column_count(st)));
            for (int c = 0; c < static_cast<int>(row.size()); ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_NULL) continue;
                // The text is fetched before its length, because sqlite3_column_text may convert
                // the value and sqlite3_column_bytes then counts the converted bytes.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                row[static_cast<std::size_t>(c)] = {
                    false, std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(st, c)))};
            }
            rows.push_back(std::move(row));
        }
        sqlite3_reset(st);
        return rows;
    }

    // Takes the write lock at the start. A plain BEGIN would take it at the first write, where a
    // transaction that has already read can fail as busy.
    void begin() override { exec("BEGIN IMMEDIATE"); }
    void commit() override { exec("COMMIT"); }
    void rollback() override { exec("ROLLBACK"); }
    const char* dialect() const override { return "sqlite"; }

    // Runs every statement in the text, where query compiles just the first one.
    void exec(const char* sql) {
        char* message = nullptr;
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            std::string what = message ? message : sqlite3_errstr(rc);
            sqlite3_free(message);
            throw SqlError(what);
        }
    }

private:
    // Compiles each distinct text once and keeps it until the connection closes, so values belong
    // in parameters and not in the text.
    sqlite3_stmt* prepared(const std::string& sql) {
        auto it = statements_.find(sql);
        if (it != statements_.end()) return it->second;
        sqlite3_stmt* st = nullptr;
        if (const int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr); rc != SQLITE_OK) fail(rc);
        statements_.emplace(sql, st);
        return st;
    }
    [[noreturn]] void fail(int rc) {
        // The extended code tells a duplicate key from other constraint failures, such as a
        // missing foreign row, which leave the flag false.
        const int extended = sqlite3_extended_errcode(db_);
        throw SqlError(sqlite3_errmsg(db_),
                       extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY);
    }

    sqlite3* db_;
    std::map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace

std::unique_ptr<SqlConnection> openSqlite(const std::string& file, std::string* error) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = "cannot open " + file + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        // A failed open can still leave a handle that has to be closed.
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 10000);
    // From here the connection owns the handle, so the failure return below closes it too.
    auto connection = std::make_unique<SqliteConnection>(db);
    try {
        // Readers never wait for the writer; each commit is on disk before it returns.
        connection->query("PRAGMA journal_mode=WAL", {});
        // SQLite keeps foreign_keys per connection, so each open has to set it.
        connection->exec("PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON");
        connection->query("SELECT count(*) FROM sqlite_master", {});
    } catch (const SqlError& e) {
        if (error) *error = file + " is not a database this server can use: " + e.what();
        return nullptr;
    }
    return connection;
}

}  // namespace hoofbeat::server
