#include "platform/store/settings_store.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>

#include "platform/app/log.hpp"

namespace platform {

namespace {
constexpr const char* upsertSql =
    "INSERT INTO settings (key, value) VALUES (?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

bool isDamageCode(int code) {
    code &= 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_FORMAT || code == SQLITE_SCHEMA;
}

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
    return text;
}
}  // namespace

SettingsStore::OpenResult SettingsStore::open(const std::filesystem::path& path) {
    path_ = path;
    movedAside_.clear();
    values_.clear();
    dirty_.clear();
    if (!db_.open(path.string()))
        return fail("cannot open the settings store " + path.string() + ": " + db_.error());
    // SQLite quietly opens a file it may not write read-only; every save would then fail.
    if (sqlite3_db_readonly(db_.handle(), "main") == 1)
        return fail("cannot write the settings store " + path.string() + ": the file is read-only");
    Check check = prepare();
    if (check == Check::Good) {
        if (load()) return OpenResult::Opened;
        // Only damage moves the file aside: a read that failed for another reason (busy, out of
        // memory, a passing I/O error) leaves a good store where it is, with every saved coin.
        check = lastFailure();
        values_.clear();
    }
    if (check == Check::Unusable)
        return fail("cannot use the settings store " + path.string() + ": " + db_.error());
    moveAside();
    if (!db_.open(path.string()) || prepare() != Check::Good || !load())
        return fail("cannot start a fresh settings store at " + path.string() + ": " + db_.error());
    return OpenResult::Recovered;
}

SettingsStore::OpenResult SettingsStore::fail(const std::string& why) {
    log_.error(why);
    db_.close();
    return OpenResult::Failed;
}

SettingsStore::Check SettingsStore::lastFailure() const {
    return isDamageCode(sqlite3_extended_errcode(db_.handle())) ? Check::Damaged : Check::Unusable;
}

SettingsStore::Check SettingsStore::prepare() {
    // EXTRA: FULL, and the folder is synced once the journal is deleted (the moment a save is
    // committed), so a save survives a power cut that follows it closely.
    if (!db_.exec("PRAGMA synchronous=EXTRA") || !db_.exec("PRAGMA journal_mode=DELETE"))
        return lastFailure();
    {
        Statement quick = db_.prepare("PRAGMA quick_check");
        if (!quick.step()) return lastFailure();
        if (quick.columnText(0) != "ok") return Check::Damaged;
    }
    // A file of ours, another program's, or a new one: only a missing table may be created.
    Statement tables = db_.prepare("SELECT count(*) FROM sqlite_schema WHERE type='table'");
    if (!tables.step()) return lastFailure();
    const bool empty = tables.columnInt(0) == 0;
    Statement columns = db_.prepare("SELECT key, value FROM settings LIMIT 0");
    if (columns.ok()) {
        // Ours only if each key is unique (saves update by key): another program's table of the
        // same name and columns is another schema.
        Statement unique = db_.prepare(
            "SELECT count(*) FROM pragma_index_list('settings') AS l, pragma_index_info(l.name) AS i "
            "WHERE l.\"unique\" AND NOT l.partial AND i.name = 'key' "
            "AND (SELECT count(*) FROM pragma_index_info(l.name)) = 1");
        if (!unique.step()) return lastFailure();
        return unique.columnInt(0) > 0 ? Check::Good : Check::Damaged;
    }
    if (!empty) return Check::Damaged;  // another schema
    if (!db_.exec("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)"))
        return lastFailure();
    return Check::Good;
}

bool SettingsStore::load() {
    Statement rows = db_.prepare("SELECT key, value FROM settings");
    while (rows.step()) {
        const std::int64_t v = rows.columnInt(1);
        values_[rows.columnText(0)] = static_cast<int>(
            std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    return !rows.failed();
}

void SettingsStore::moveAside() {
    db_.close();
    // Named by the second; a second damaged file within it gets a number rather than replacing
    // the first.
    std::filesystem::path aside = path_.string() + ".damaged-" + timestamp();
    for (int n = 2; std::filesystem::exists(aside); ++n)
        aside = path_.string() + ".damaged-" + timestamp() + "-" + std::to_string(n);
    std::error_code ec;
    std::filesystem::rename(path_, aside, ec);
    if (ec) {
        log_.error("cannot move the damaged settings store aside: " + ec.message());
        return;
    }
    // A leftover rollback journal belongs to the damaged file, not to the fresh one.
    std::filesystem::rename(path_.string() + "-journal", aside.string() + "-journal", ec);
    movedAside_ = aside;
    log_.warning("the settings store " + path_.string() + " was not readable; moved it to " + aside.string() +
                 " and started a fresh one");
}

bool SettingsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

int SettingsStore::get(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void SettingsStore::set(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), value);
    } else if (it->second == value) {
        return;
    } else {
        it->second = value;
    }
    dirty_.emplace(key);
}

bool SettingsStore::save() {
    if (dirty_.empty()) return true;
    if (!db_.isOpen()) return false;
    if (!db_.exec("BEGIN IMMEDIATE")) {
        log_.error("settings not saved: " + db_.error());
        return false;
    }
    Statement upsert = db_.prepare(upsertSql);
    bool ok = upsert.ok();
    for (const std::string& key : dirty_) {
        if (!ok) break;
        upsert.reset();
        ok = upsert.bind(1, key).bind(2, std::int64_t(values_[key])).run();
    }
    if (ok && db_.exec("COMMIT")) {
        dirty_.clear();
        return true;
    }
    log_.error("settings not saved: " + db_.error());
    db_.exec("ROLLBACK");
    return false;
}

}  // namespace platform
