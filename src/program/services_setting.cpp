/*
 * Decides which game-services server a launch plays against and keeps that choice in a one-row
 * SQLite table. launchServer is the way in: it hands over to remember, forget or remembered
 * according to what was asked. Database failures are logged as warnings and never stop the launch,
 * which goes on with the address asked for or with the local profile. A stored value is checked
 * again each time it is read, since the file may have changed between launches.
 */
#include "program/services_setting.hpp"

#include <optional>

#include "platform/app/log.hpp"
#include "platform/app/quoted.hpp"
#include "platform/services/online_client.hpp"
#include "platform/store/database.hpp"

namespace hoofbeat {

namespace {

// The browser build finds its server in the page's address each time it loads.
#if defined(__EMSCRIPTEN__)
constexpr bool remembers = false;
#else
constexpr bool remembers = true;
#endif

// One row at most: the server's root as OnlineClient::checkAddress gives it.
constexpr const char* createTable =
    "CREATE TABLE IF NOT EXISTS services_server (id INTEGER PRIMARY KEY CHECK (id = 1), url TEXT NOT NULL)";
// The type is fetched too because a TEXT column in SQLite still stores a blob as a blob, and NOT
// NULL does not prevent that.
constexpr const char* selectServer = "SELECT url, typeof(url) FROM services_server WHERE id = 1";
// The id is fixed at 1, so a second address replaces the first instead of adding a row.
constexpr const char* upsertServer =
    "INSERT INTO services_server (id, url) VALUES (1, ?1) ON CONFLICT(id) DO UPDATE SET url = excluded.url";
constexpr const char* deleteServer = "DELETE FROM services_server";

// Asked before reading or deleting, so that a data folder where no server was ever remembered
// gives no warning and gains no table.
bool tableThere(platform::Database& db) {
    platform::Statement st = db.prepare("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1");
    st.bind(1, std::string_view("services_server"));
    return st.ok() && st.step();
}

void remember(platform::Database& db, platform::Log& log, const std::string& root) {
    // The table is created only here, when there is first something to keep.
    bool kept = db.exec(createTable);
    if (kept) {
        platform::Statement st = db.prepare(upsertServer);
        kept = st.ok() && st.bind(1, root).run();
    }
    if (!kept)
        log.warning("game services: cannot remember the server " + root +
                    " for later launches: " + db.error());
}

void forget(platform::Database& db, platform::Log& log) {
    if (!tableThere(db)) return;
    if (db.exec(deleteServer))
        log.info("game services: forgot the remembered server; playing with the local profile");
    else
        log.warning("game services: cannot forget the remembered server: " + db.error());
}

std::string remembered(platform::Database& db, platform::Log& log) {
    if (!tableThere(db)) return "";
    platform::Statement st = db.prepare(selectServer);
    if (!st.ok()) {
        log.warning("game services: the remembered server cannot be read (" + db.error() +
                    "); playing with the local profile (--services URL sets another)");
        return "";
    }
    // The table outlives a forgotten server, so having no row is an ordinary case and is not
    // logged.
    if (!st.step()) return "";
    const std::string value = st.columnText(0);
    // This reason stands when the value is not text, as checkAddress is then not called to give
    // its own.
    std::string why = "is not text";
    std::optional<std::string> root;
    if (st.columnText(1) == "text") root = platform::OnlineClient::checkAddress(value, &why);
    if (!root) {
        log.warning("game services: the remembered server " + platform::quotedText(value) + " " + why +
                    "; playing with the local profile (--services URL sets another)");
        return "";
    }
    log.info("game services: playing against " + *root +
             ", remembered from an earlier --services (--services " + std::string(servicesOff) +
             " forgets it)");
    return *root;
}

}  // namespace

std::string launchServer(platform::Database& db, platform::Log& log, const std::string& asked,
                         bool playInWindow) {
    if (!playInWindow) return "";
    // With nowhere to keep an address, the one asked for serves this launch alone, and "off" comes
    // to the same as asking nothing.
    if (!remembers || !db.isOpen()) return asked == servicesOff ? "" : asked;
    if (asked == servicesOff) {
        forget(db, log);
        return "";
    }
    if (asked.empty()) return remembered(db, log);
    // The command line's check took only a server's address (or "off").
    if (const std::optional<std::string> root = platform::OnlineClient::checkAddress(asked)) {
        // What is stored is the root that checkAddress returned, not the text as typed, so later
        // launches use the same form as this one.
        remember(db, log, *root);
        return *root;
    }
    return asked;
}

}  // namespace hoofbeat
