// A thin owner of one SQLite connection, with prepared statements whose values are always bound
// as parameters. The settings store and the local game-services profile share one database.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, std::int64_t value);
    // Steps once: true while a row is available.
    bool step();
    // Runs to completion; false on an error.
    bool run();
    void reset();
    std::int64_t columnInt(int column) const;
    std::string columnText(int column) const;
    bool failed() const { return failed_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    bool failed_ = false;
};

class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating) the file, or ":memory:". Returns false and sets error() on failure.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }

    // Runs statements that take no parameters (schema, pragmas, transactions).
    bool exec(std::string_view sql);
    Statement prepare(std::string_view sql) { return Statement(db_, sql); }
    std::string error() const;
    // Rows written through this connection since it opened (every save adds to it): whoever
    // keeps a copy of the file elsewhere (the page's IndexedDB) copies it again when this grows.
    std::int64_t writes() const;

private:
    sqlite3* db_ = nullptr;
    std::string openError_;
};

}  // namespace platform
