// The little the store asks of a database: statements with numbered parameters ($1, $2, ...),
// rows of text cells, and transactions. SQLite and PostgreSQL each give one connection type;
// the store's queries are written once for both.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace hoofbeat::server {

struct SqlError : std::runtime_error {
    SqlError(const std::string& what, bool unique = false)
        : std::runtime_error(what), uniqueViolation(unique) {}
    bool uniqueViolation;  // a row with the same key is already there
};

using SqlParam = std::variant<std::nullptr_t, std::int64_t, std::string>;

struct SqlCell {
    bool null = true;
    std::string text;
    std::int64_t integer() const;
};
using SqlRow = std::vector<SqlCell>;

class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    // Runs one statement; throws SqlError.
    virtual std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlParam>& params = {}) = 0;
    // A transaction that will write takes the write lock at once (SQLite), so that two writers
    // never deadlock half-way.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // "sqlite" or "postgres": the schema's few differences.
    virtual const char* dialect() const = 0;
};

std::unique_ptr<SqlConnection> openSqlite(const std::string& file, std::string* error);
std::unique_ptr<SqlConnection> openPostgres(const std::string& url, std::string* error);

// A fixed set of connections shared by the server's threads.
class SqlPool {
public:
    using Opener = std::function<std::unique_ptr<SqlConnection>(std::string* error)>;
    bool open(Opener opener, std::size_t size, std::string* error);
    const char* dialect() const { return dialect_; }

    // Runs `work` with a connection of its own.
    template <class F>
    auto with(F&& work) {
        Lease lease(*this);
        return work(*lease.connection);
    }
    // Runs `work` inside one transaction, committed when it returns and rolled back when it
    // throws (the exception goes on).
    template <class F>
    auto transaction(F&& work) {
        return with([&](SqlConnection& c) {
            c.begin();
            try {
                if constexpr (std::is_void_v<decltype(work(c))>) {
                    work(c);
                    c.commit();
                } else {
                    auto result = work(c);
                    c.commit();
                    return result;
                }
            } catch (...) {
                try {
                    c.rollback();
                } catch (...) {
                }
                throw;
            }
        });
    }

private:
    struct Lease {
        explicit Lease(SqlPool& pool);
        ~Lease();
        SqlPool& pool;
        std::unique_ptr<SqlConnection> connection;
    };
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<SqlConnection>> free_;
    const char* dialect_ = "";
};

}  // namespace hoofbeat::server
