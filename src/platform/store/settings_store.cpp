#include "platform/store/settings_store.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>

#include "platform/app/log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr const char* upsertSql =
    "INSERT INTO settings (key, value) VALUES (?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

bool isDamageCode(int code) {
    code &= 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_FORMAT || code == SQLITE_SCHEMA;
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "not a regular file";
}

// Why the file at this path cannot be a store, or empty when it can: absent, a regular file, or
// a link to one. Asked before anything opens it: opening a FIFO waits for a writer that may never
// come, and SQLite would create a dangling link's target wherever it points.
std::string storeFileProblem(const std::filesystem::path& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) return errno == ENOENT ? "" : std::strerror(errno);
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) {
        if (S_ISLNK(link.st_mode) && errno == ENOENT) return "it is a symbolic link to nothing";
        if (errno == ELOOP) return "it is a symbolic link that loops";
        return std::strerror(errno);
    }
    if (S_ISREG(target.st_mode)) return "";
    return std::string("it is ") + kindOf(target.st_mode) + ", not a file";
}

// The same for a rollback journal, which must be a regular file and not a link: SQLite rolls a
// journal it finds into the store, and a link's target is nothing of the store's.
std::string journalProblem(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? "" : std::strerror(errno);
    if (S_ISREG(st.st_mode)) return "";
    if (S_ISLNK(st.st_mode)) return "it is a symbolic link, not a journal";
    return std::string("it is ") + kindOf(st.st_mode) + ", not a journal";
}

// Whether anything at all (a file, a link, a FIFO) has this name.
bool present(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The suffixes of the files SQLite keeps beside a store: the rollback journal this game uses, and
// the write-ahead log and its index, which it never does.
constexpr const char* companions[] = {"-journal", "-wal", "-shm"};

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
    failure_.clear();
    failing_ = false;
    noticePending_ = false;
    noticeGiven_ = false;
    const bool memory = path == ":memory:";
    std::error_code ec;
    createdFile_ = false;
    Check check = Check::Good;
    if (!memory) {
        if (const std::string why = storeFileProblem(path); !why.empty())
            return fail("cannot use the settings store " + path.string() + ": " + why);
        const std::filesystem::path journal = path.string() + "-journal";
        if (const std::string why = journalProblem(journal); !why.empty())
            return fail("cannot use the settings store " + path.string() + ": its journal " +
                        journal.string() + " is in the way (" + why + ")");
        // This game never writes a write-ahead log: a store with one beside it is another
        // program's, or was opened by one, and opening it would merge that log into it.
        if (present(path.string() + "-wal") || present(path.string() + "-shm")) {
            check = Check::Foreign;
        } else {
            if (std::string why = createPrivate(); !why.empty())
                return fail("cannot create the settings store " + path.string() + ": " + why);
            check = checkHeader();
            if (check == Check::Unusable)
                return fail("cannot use the settings store " + path.string() + ": " + failure_);
        }
    }
    if (check == Check::Good) {
        if (!db_.open(path.string()))
            return fail("cannot open the settings store " + path.string() + ": " + db_.error());
        // SQLite quietly opens a file it may not write read-only; every save would then fail.
        if (sqlite3_db_readonly(db_.handle(), "main") == 1)
            return fail("cannot write the settings store " + path.string() + ": the file is read-only");
        check = prepare();
        if (check == Check::Good) {
            if (load()) return trialSave() ? opened(OpenResult::Opened) : cannotSave();
            // Only damage moves the file aside: a read that failed for another reason (busy, out
            // of memory, a passing I/O error) leaves a good store where it is, with every coin.
            check = lastFailure();
            values_.clear();
        }
        if (check == Check::Unusable)
            return fail("cannot use the settings store " + path.string() + ": " + failure_);
    }
    if (std::string why = moveAside(check == Check::Foreign); !why.empty())
        return fail("cannot move the damaged settings store " + path.string() + " aside: " + why);
    if (std::string why = createPrivate(); !why.empty())
        return fail("cannot start a fresh settings store at " + path.string() + ": " + why);
    if (!db_.open(path.string()))
        return fail("cannot start a fresh settings store at " + path.string() + ": " + db_.error());
    if (prepare() != Check::Good || !load())
        return fail("cannot start a fresh settings store at " + path.string() + ": " + failure_);
    return trialSave() ? opened(OpenResult::Recovered) : cannotSave();
}

std::string SettingsStore::createPrivate() {
    if (present(path_)) return {};
    // A player's saves are theirs alone: SQLite would make the file readable by every local user,
    // and it gives its journal the store's own mode.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? "" : std::strerror(errno);
    ::close(fd);
    createdFile_ = true;
    return {};
}

SettingsStore::OpenResult SettingsStore::opened(OpenResult result) {
    // A save in play waits only briefly for a lock another process holds: it is tried again at
    // the next save, and the game should not freeze meanwhile.
    sqlite3_busy_timeout(db_.handle(), 100);
    return result;
}

SettingsStore::OpenResult SettingsStore::cannotSave() {
    values_.clear();
    return fail("cannot save to the settings store " + path_.string() + ": " + failure_);
}

SettingsStore::OpenResult SettingsStore::fail(const std::string& why) {
    log_.error(why);
    db_.close();
    // A file this open created and could not make a store of would pass at the next start for
    // a fresh store, hiding the fault.
    if (createdFile_) {
        std::error_code ec;
        std::filesystem::remove(path_.string() + "-journal", ec);
        std::filesystem::remove(path_, ec);
    }
    return OpenResult::Failed;
}

SettingsStore::Check SettingsStore::lastFailure() {
    failure_ = db_.error();
    return isDamageCode(sqlite3_extended_errcode(db_.handle())) ? Check::Damaged : Check::Unusable;
}

SettingsStore::Check SettingsStore::checkHeader() {
    // Not blocking, should the file have become a FIFO since it was looked at.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Check::Good;  // not readable as a file: SQLite says why
    char header[100] = {};
    std::size_t size = 0;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    while (regular && size < sizeof header) {
        const ssize_t n = ::read(fd, header + size, sizeof header - size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (!regular) {
        failure_ = std::string("it is ") + kindOf(st.st_mode) + ", not a file";
        return Check::Unusable;
    }
    // An empty file is a fresh store; a shorter one SQLite would take for empty and overwrite.
    if (size == 0) return Check::Good;
    if (size < 100 || std::memcmp(header, "SQLite format 3", 16) != 0) return Check::Damaged;
    const auto byte = [&](int at) { return static_cast<unsigned>(static_cast<unsigned char>(header[at])); };
    const unsigned pageSize = byte(16) << 8 | byte(17);
    const bool pageSizeOk = pageSize == 1 || (pageSize >= 512 && (pageSize & (pageSize - 1)) == 0);
    const bool versionsOk = byte(18) >= 1 && byte(18) <= 2 && byte(19) >= 1 && byte(19) <= 2;
    // Versions 2 mark a store in write-ahead-log mode, which this game never sets: SQLite would
    // read (and merge) whatever -wal file came with it, or its next one.
    if (versionsOk && (byte(18) == 2 || byte(19) == 2)) return Check::Foreign;
    const bool fractionsOk = byte(21) == 64 && byte(22) == 32 && byte(23) == 32;
    const std::uint32_t schemaFormat = byte(44) << 24 | byte(45) << 16 | byte(46) << 8 | byte(47);
    const std::uint32_t encoding = byte(56) << 24 | byte(57) << 16 | byte(58) << 8 | byte(59);
    // SQLite refuses an unknown schema format as an unsupported file, every start: on a phone
    // that is a player who can never play again, so a flipped bit there is damage.
    if (!pageSizeOk || !versionsOk || !fractionsOk || schemaFormat > 4 || encoding > 3) return Check::Damaged;
    return Check::Good;
}

SettingsStore::Check SettingsStore::prepare() {
    {
        // The full check, not the quick one: a damaged index passes a quick check, and saves by
        // key through it then add a second row of a key instead of updating the first. The file
        // is a few pages, so the full check costs next to nothing. It comes before anything that
        // writes: a damaged file is moved aside as it was found.
        Statement check = db_.prepare("PRAGMA integrity_check");
        if (!check.step()) return lastFailure();
        if (check.columnText(0) != "ok") return Check::Damaged;
    }
    // EXTRA: FULL, and the folder is synced once the journal is deleted (the moment a save is
    // committed), so a save survives a power cut that follows it closely.
    if (!db_.exec("PRAGMA synchronous=EXTRA") || !db_.exec("PRAGMA journal_mode=DELETE"))
        return lastFailure();
    // A file of ours, another program's, or a new one: only a missing table may be created.
    Statement tables = db_.prepare("SELECT count(*) FROM sqlite_schema WHERE type='table'");
    if (!tables.step()) return lastFailure();
    const bool empty = tables.columnInt(0) == 0;
    Statement columns = db_.prepare("SELECT key, value FROM settings LIMIT 0");
    if (columns.ok()) {
        // Ours only if each key is unique as written (saves update by key): another program's
        // table of the same name and columns, or keys unique regardless of case, is another schema.
        Statement unique = db_.prepare(
            "SELECT count(*) FROM pragma_index_list('settings') AS l, pragma_index_xinfo(l.name) AS i "
            "WHERE l.\"unique\" AND NOT l.partial AND i.key AND i.name = 'key' AND i.coll = 'BINARY' "
            "AND (SELECT count(*) FROM pragma_index_xinfo(l.name) WHERE key) = 1");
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

std::string SettingsStore::moveAside(bool foreign) {
    db_.close();
    // Named by the second; a second damaged file within it gets a number rather than replacing
    // the first.
    const auto taken = [](const std::string& name) {
        if (present(name)) return true;
        for (const char* suffix : companions)
            if (present(name + suffix)) return true;
        return false;
    };
    std::string aside = path_.string() + ".damaged-" + timestamp();
    for (int n = 2; taken(aside); ++n)
        aside = path_.string() + ".damaged-" + timestamp() + "-" + std::to_string(n);
    std::error_code ec;
    if (present(path_)) {
        std::filesystem::rename(path_, aside, ec);
        if (ec) return ec.message();
    }
    // The store's journal and logs go with it, whole: they belong to the file moved aside, never
    // to the fresh one, and are neither merged nor deleted.
    for (const char* suffix : companions) {
        if (!present(path_.string() + suffix)) continue;
        std::filesystem::rename(path_.string() + suffix, aside + suffix, ec);
        if (ec) return ec.message();
    }
    movedAside_ = aside;
    log_.warning("the settings store " + path_.string() +
                 (foreign
                      ? " was in write-ahead-log mode or had a -wal or -shm file beside it, which this game "
                        "never writes"
                      : " was not readable") +
                 "; moved it (with its files) to " + aside + " and started a fresh one");
    return {};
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

bool SettingsStore::trialSave() {
    // One new key (an insert) and, when there is one, a saved key rewritten (an update): a
    // column, a type or a trigger that would refuse a save refuses this.
    if (!db_.exec("BEGIN IMMEDIATE")) return lastFailure(), false;
    Statement upsert = db_.prepare(upsertSql);
    bool ok = upsert.ok() && upsert.bind(1, std::string_view("\x01trial")).bind(2, std::int64_t(0)).run();
    if (ok && !values_.empty()) {
        upsert.reset();
        const auto& [key, value] = *values_.begin();
        ok = upsert.bind(1, key).bind(2, std::int64_t(value)).run();
    }
    if (!ok) lastFailure();
    db_.exec("ROLLBACK");
    return ok;
}

bool SettingsStore::write(const std::vector<std::string>& keys) {
    if (!db_.exec("BEGIN IMMEDIATE")) return lastFailure(), false;
    Statement upsert = db_.prepare(upsertSql);
    bool ok = upsert.ok();
    for (const std::string& key : keys) {
        if (!ok) break;
        upsert.reset();
        ok = upsert.bind(1, key).bind(2, std::int64_t(values_[key])).run();
    }
    if (ok && db_.exec("COMMIT")) return true;
    lastFailure();
    db_.exec("ROLLBACK");
    return false;
}

bool SettingsStore::save() { return saveKeys({dirty_.begin(), dirty_.end()}); }

bool SettingsStore::saveOnly(std::span<const std::string_view> keys) {
    std::vector<std::string> chosen;
    for (std::string_view key : keys)
        if (auto it = dirty_.find(key); it != dirty_.end()) chosen.push_back(*it);
    return saveKeys(chosen);
}

bool SettingsStore::saveKeys(const std::vector<std::string>& keys) {
    if (keys.empty()) return true;
    if (!db_.isOpen()) return false;
    if (write(keys)) {
        for (const std::string& key : keys) dirty_.erase(key);
        failing_ = false;
        return true;
    }
    // Logged each time, shown once: the keys stay pending and the next save tries them again.
    log_.error("settings not saved: " + failure_);
    failing_ = true;
    if (!noticeGiven_) noticePending_ = true;
    return false;
}

void SettingsStore::noteCopyFailed(const std::string& why) {
    log_.error("settings not kept: " + why);
    if (!noticeGiven_) noticePending_ = true;
}

bool SettingsStore::takeFailureNotice() {
    if (!noticePending_) return false;
    noticePending_ = false;
    noticeGiven_ = true;
    return true;
}

}  // namespace platform
