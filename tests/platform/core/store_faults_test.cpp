// Faults of the settings store found by damaging files and starving the disk: a store that opens
// must take saves, damage that slips past a quick check is still damage, and a failed open says why.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/resource.h>

#include "platform/app/log.hpp"
#include "platform/store/settings_store.hpp"
#include "support/browser_build.hpp"
#include "support/test_world.hpp"

using namespace platform;
namespace fs = std::filesystem;

namespace {
class StoreFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testing_support::freshTempDir(std::string("store-faults-") +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        log.setEcho(false);
    }
    void TearDown() override { fs::remove_all(dir); }

public:
    fs::path file() const { return dir / "settings.db"; }
    // A store of ours holding these coins, closed again.
    void saveCoins(int coins) {
        SettingsStore store(log);
        ASSERT_EQ(store.open(file()), SettingsStore::OpenResult::Opened);
        store.set("Coins", coins);
        ASSERT_TRUE(store.save());
    }
    void runSql(const std::string& sql) {
        Database db;
        ASSERT_TRUE(db.open(file().string()));
        ASSERT_TRUE(db.exec(sql)) << sql << ": " << db.error();
    }
    std::string lastError() const { return log.lines().empty() ? "" : log.lines().back().text; }
    fs::path dir;
    Log log;
};

// Makes every write to a regular file past `bytes` fail as on a full disk, while alive.
class DiskFull {
public:
    explicit DiskFull(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~DiskFull() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
}  // namespace

// Schemas on which every save fails although the file opens and reads: the open must find out
// with a trial write, refuse the store and keep the file (and its coins) as it was.
TEST_F(StoreFaultsTest, AStoreWhoseSavesWouldFailIsRefusedAtOpenAndLeftAlone) {
    struct Case {
        const char* what;
        const char* sql;
    };
    const Case cases[] = {
        {"an extra NOT NULL column",
         "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL, extra TEXT NOT NULL);"
         "INSERT INTO settings VALUES ('Coins', 40, 'x')"},
        {"a STRICT BLOB value column",
         "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL) STRICT;"
         "INSERT INTO settings VALUES ('Coins', x'28')"},
        {"a trigger that raises",
         "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
         "INSERT INTO settings VALUES ('Coins', 40);"
         "CREATE TRIGGER no_insert BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'no'); END;"
         "CREATE TRIGGER no_update BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'no'); END"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        runSql(c.sql);
        const std::string before = readBytes(file());
        SettingsStore store(log);
        EXPECT_EQ(store.open(file()), SettingsStore::OpenResult::Failed);
        EXPECT_NE(lastError().find("cannot save to the settings store"), std::string::npos) << lastError();
        EXPECT_EQ(readBytes(file()), before);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    }
}

TEST_F(StoreFaultsTest, AStoreHeldByAnotherWriterIsRefusedAtOpenWithTheReason) {
    saveCoins(12);
    Database holder;
    ASSERT_TRUE(holder.open(file().string()));
    ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE"));
    SettingsStore store(log);
    EXPECT_EQ(store.open(file()), SettingsStore::OpenResult::Failed);
    EXPECT_NE(lastError().find("locked"), std::string::npos) << lastError();
    holder.exec("ROLLBACK");
}

TEST_F(StoreFaultsTest, AFullDiskAtOpenIsRefusedWithTheReason) {
    SKIP_IN_BROWSER_BUILD("setrlimit limits nothing in WebAssembly");
    saveCoins(12);
    {
        DiskFull full(1024);
        SettingsStore store(log);
        EXPECT_EQ(store.open(file()), SettingsStore::OpenResult::Failed);
    }
    EXPECT_NE(lastError().find("cannot save"), std::string::npos) << lastError();
    SettingsStore reopened(log);
    ASSERT_EQ(reopened.open(file()), SettingsStore::OpenResult::Opened);
    EXPECT_EQ(reopened.get("Coins"), 12);
}

// A save that fails in play keeps its keys, tells whoever shows the player once, and a later
// save that can write writes them.
TEST_F(StoreFaultsTest, ASaveThatFailsInPlayIsRetriedAndReportedOnce) {
    saveCoins(5);
    SettingsStore store(log);
    ASSERT_EQ(store.open(file()), SettingsStore::OpenResult::Opened);
    EXPECT_FALSE(store.savesFailing());
    store.set("Coins", 50);
    {
        Database holder;
        ASSERT_TRUE(holder.open(file().string()));
        ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE"));
        EXPECT_FALSE(store.save());
        EXPECT_TRUE(store.savesFailing());
        EXPECT_TRUE(store.takeFailureNotice());
        store.set("Score", 3);
        EXPECT_FALSE(store.save());
        EXPECT_FALSE(store.takeFailureNotice());  // once
        holder.exec("ROLLBACK");
    }
    EXPECT_TRUE(store.hasUnsavedChanges());
    store.set("Music", 1);
    EXPECT_TRUE(store.save());
    EXPECT_FALSE(store.savesFailing());
    SettingsStore reopened(log);
    ASSERT_EQ(reopened.open(file()), SettingsStore::OpenResult::Opened);
    EXPECT_EQ(reopened.get("Coins"), 50);
    EXPECT_EQ(reopened.get("Score"), 3);
}

// Damage that an open used to let through, each then losing or doubling saved values: each is
// moved aside whole, and a fresh store starts.
TEST_F(StoreFaultsTest, DamageBeyondAQuickCheckIsMovedAside) {
    struct Case {
        const char* what;
        std::function<void(StoreFaultsTest&)> damage;
    };
    const Case cases[] = {
        {"a one-byte file", [](StoreFaultsTest& t) { writeBytes(t.file(), "x"); }},
        {"a file shorter than a header", [](StoreFaultsTest& t) { writeBytes(t.file(), "SQLite format 3"); }},
        {"a key column that ignores case",
         [](StoreFaultsTest& t) {
             t.runSql(
                 "DROP TABLE settings;"
                 "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL COLLATE NOCASE, value INTEGER NOT "
                 "NULL);"
                 "INSERT INTO settings VALUES ('Coins', 77)");
         }},
        {"a flipped bit in the schema format",
         [](StoreFaultsTest& t) {
             std::string bytes = readBytes(t.file());
             bytes[47] = static_cast<char>(bytes[47] ^ 0x40);
             writeBytes(t.file(), bytes);
         }},
        {"an index that no longer matches its table",
         [](StoreFaultsTest& t) {
             // One letter of the key changed in the index's page only: the structure stays sound
             // (a quick check passes) but a save by key no longer finds the row and adds a second.
             std::string bytes = readBytes(t.file());
             const std::size_t pageSize = (std::uint8_t(bytes[16]) << 8) | std::uint8_t(bytes[17]);
             const std::size_t page = 2 * pageSize;  // the key's index follows the table's page
             const std::size_t at = bytes.find("Coins", page);
             ASSERT_LT(at, page + pageSize);
             bytes[at + 4] = 'a';
             writeBytes(t.file(), bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        saveCoins(33);
        c.damage(*this);
        const std::string before = readBytes(file());
        SettingsStore store(log);
        ASSERT_EQ(store.open(file()), SettingsStore::OpenResult::Recovered) << lastError();
        ASSERT_FALSE(store.movedAside().empty());
        EXPECT_EQ(readBytes(store.movedAside()), before);  // kept whole
        EXPECT_FALSE(store.hasKey("Coins"));
        store.set("Coins", 1);
        EXPECT_TRUE(store.save());
    }
}

// A creation that fails (here a full disk) says why, not "not an error", and leaves no empty file
// behind that a later start would take for a fresh store.
TEST_F(StoreFaultsTest, AFailedCreationKeepsItsReasonAndLeavesNoFile) {
    SKIP_IN_BROWSER_BUILD("setrlimit limits nothing in WebAssembly");
    {
        DiskFull full(0);
        SettingsStore store(log);
        EXPECT_EQ(store.open(file()), SettingsStore::OpenResult::Failed);
    }
    EXPECT_EQ(lastError().find("not an error"), std::string::npos) << lastError();
    EXPECT_NE(lastError().find("disk"), std::string::npos) << lastError();
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_FALSE(fs::exists(file().string() + "-journal"));
}
