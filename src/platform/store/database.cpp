/*
 * Runs SQL on one SQLite connection through statements that finalize themselves. A failed prepare
 * or bind sets a flag instead of throwing, so binds can be chained and one check left to step() or
 * run(). Parameters count from 1, columns from 0. error() tells of the connection's latest call,
 * so read it before making another.
 */
#include "platform/store/database.hpp"

#include <sqlite3.h>

namespace platform {

Statement::Statement(sqlite3* db, std::string_view sql) {
    if (!db ||
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
        stmt_ = nullptr;
        failed_ = true;
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT has SQLite copy the text, so the caller's buffer may go once bind returns.
    if (stmt_ && sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT) != SQLITE_OK)
        failed_ = true;
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (stmt_ && sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) failed_ = true;
    return *this;
}

bool Statement::step() {
    if (!stmt_ || failed_) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) failed_ = true;
    return false;
}

bool Statement::run() {
    while (step()) {
    }
    return !failed_;
}

void Statement::reset() {
    // A statement that never compiled keeps its failure: there is nothing to run again.
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    // sqlite3_reset keeps the bound values; without this, a parameter not bound again would carry
    // over.
    sqlite3_clear_bindings(stmt_);
    failed_ = false;
}

std::int64_t Statement::columnInt(int column) const {
    return stmt_ ? sqlite3_column_int64(stmt_, column) : 0;
}

std::string Statement::columnText(int column) const {
    if (!stmt_) return {};
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

Database::~Database() { close(); }

bool Database::open(const std::string& path) {
    close();
    // This SQLite reads a name beginning "file:" as a URI whose query can change what is opened
    // (mode=memory, another file): a path is always a path.
    const std::string name = path.rfind("file:", 0) == 0 ? "./" + path : path;
    const int rc = sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // The message belongs to the connection, so it is copied before the close.
        openError_ = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    return true;
}

void Database::close() {
    // With statements still alive, close_v2 puts off the real close until the last is finalized.
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool Database::exec(std::string_view sql) {
    if (!db_) return false;
    return sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string Database::error() const { return db_ ? sqlite3_errmsg(db_) : openError_; }

std::int64_t Database::writes() const { return db_ ? sqlite3_total_changes64(db_) : 0; }

}  // namespace platform
