// PostgreSQL through libpq: parameters sent apart from the statement's text, never spliced in.
#include <libpq-fe.h>

#include <cstring>

#include "server/sql.hpp"

namespace hoofbeat::server {

namespace {

// Owns its PGconn, which the destructor closes, so nothing else may finish the handle. Transaction
// statements go through query too, so their failures also throw SqlError.
class PostgresConnection final : public SqlConnection {
public:
    explicit PostgresConnection(PGconn* c) : c_(c) {}
    ~PostgresConnection() override { PQfinish(c_); }

    std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlParam>& params) override {
        // Holds the decimal text of integers while values points into it. It is sized once up
        // front, since growing it could move the strings and leave those pointers dangling. An
        // entry of values left null, as for a nullptr parameter, reaches PostgreSQL as NULL.
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (auto* n = std::get_if<std::int64_t>(&params[i])) {
                texts[i] = std::to_string(*n);
                values[i] = texts[i].c_str();
            } else if (auto* s = std::get_if<std::string>(&params[i])) {
                values[i] = s->c_str();
            }
        }
        // No parameter types are given, so the server infers them; the last 0 asks for results as
        // text, the form SqlCell keeps.
        PGresult* r = PQexecParams(c_, sql.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                                   nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(r);
        // A null result, as when memory runs out, also reports a fatal error here; its own message
        // is empty, so the connection's is used.
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            const bool unique = state && std::strcmp(state, "23505") == 0;
            std::string what = PQresultErrorMessage(r);
            if (what.empty()) what = PQerrorMessage(c_);
            PQclear(r);
            throw SqlError(what, unique);
        }
        std::vector<SqlRow> rows;
        const int n = PQntuples(r), cols = PQnfields(r);
        rows.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            // Cells start out null, so only the others are filled, and an empty string stays
            // distinct from NULL.
            SqlRow row(static_cast<std::size_t>(cols));
            for (int k = 0; k < cols; ++k)
                if (!PQgetisnull(r, i, k))
                    row[static_cast<std::size_t>(k)] = {
                        false,
                        std::string(PQgetvalue(r, i, k), static_cast<std::size_t>(PQgetlength(r, i, k)))};
            rows.push_back(std::move(row));
        }
        PQclear(r);
        return rows;
    }

    void begin() override {
        // A connection the database dropped (a restart of PostgreSQL) is opened again here, at
        // the start of a transaction, where nothing is lost by it.
        if (PQstatus(c_) != CONNECTION_OK) PQreset(c_);
        query("BEGIN", {});
    }
    void commit() override { query("COMMIT", {}); }
    void rollback() override { query("ROLLBACK", {}); }
    const char* dialect() const override { return "postgres"; }

private:
    PGconn* c_;
};

}  // namespace

std::unique_ptr<SqlConnection> openPostgres(const std::string& url, std::string* error) {
    PGconn* c = PQconnectdb(url.c_str());
    // PQconnectdb returns null only when out of memory; a failed connection is still an object,
    // which holds the message and must be finished.
    if (!c || PQstatus(c) != CONNECTION_OK) {
        // libpq's message names the host and the reason; it never holds the password.
        if (error)
            *error =
                std::string("cannot connect to PostgreSQL: ") + (c ? PQerrorMessage(c) : "out of memory");
        if (error)
            while (!error->empty() && (error->back() == '\n' || error->back() == ' ')) error->pop_back();
        PQfinish(c);
        return nullptr;
    }
    // From here the wrapper owns c, so the return in the catch below closes it.
    auto connection = std::make_unique<PostgresConnection>(c);
    try {
        connection->query("SET client_encoding = 'UTF8'", {});
    } catch (const SqlError& e) {
        if (error) *error = std::string("cannot use PostgreSQL: ") + e.what();
        return nullptr;
    }
    return connection;
}

}  // namespace hoofbeat::server
