#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/app/log.hpp"
#include "platform/store/settings_store.hpp"
#include "support/test_world.hpp"

using namespace platform;
namespace fs = std::filesystem;

namespace {
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testing_support::freshTempDir(std::string("store-") +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        log.setEcho(false);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path file() const { return dir / "settings.db"; }
    fs::path dir;
    Log log;
};
}  // namespace

TEST_F(StoreTest, AbsentKeysReadZeroAndSetsReachDiskOnlyOnSave) {
    SettingsStore store(log);
    ASSERT_EQ(store.open(file()), SettingsStore::OpenResult::Opened);
    EXPECT_FALSE(store.hasKey("Coins"));
    EXPECT_EQ(store.get("Coins"), 0);
    store.set("Coins", 120);
    EXPECT_TRUE(store.hasKey("Coins"));
    EXPECT_EQ(store.get("Coins"), 120);
    {
        SettingsStore other(log);
        ASSERT_EQ(other.open(file()), SettingsStore::OpenResult::Opened);
        EXPECT_FALSE(other.hasKey("Coins"));  // not saved yet
    }
    ASSERT_TRUE(store.save());
    SettingsStore reopened(log);
    ASSERT_EQ(reopened.open(file()), SettingsStore::OpenResult::Opened);
    EXPECT_EQ(reopened.get("Coins"), 120);
}

TEST_F(StoreTest, ASaveOfSomeKeysLeavesTheOthersPending) {
    SettingsStore store(log);
    ASSERT_EQ(store.open(file()), SettingsStore::OpenResult::Opened);
    store.set("Social", 1);
    store.set("WindowX", 40);
    store.set("WindowWidth", 900);
    const std::string_view only[] = {"WindowX", "WindowWidth", "WindowY"};  // WindowY was never set
    ASSERT_TRUE(store.saveOnly(only));
    EXPECT_TRUE(store.hasUnsavedChanges());
    {
        SettingsStore other(log);
        ASSERT_EQ(other.open(file()), SettingsStore::OpenResult::Opened);
        EXPECT_EQ(other.get("WindowX"), 40);
        EXPECT_EQ(other.get("WindowWidth"), 900);
        EXPECT_FALSE(other.hasKey("WindowY"));
        EXPECT_FALSE(other.hasKey("Social"));
    }
    ASSERT_TRUE(store.save());  // the next full save takes the rest
    EXPECT_FALSE(store.hasUnsavedChanges());
    SettingsStore reopened(log);
    ASSERT_EQ(reopened.open(file()), SettingsStore::OpenResult::Opened);
    EXPECT_EQ(reopened.get("Social"), 1);
}

// The page copies the file to the browser's storage when the connection's count of written rows
// grows, so every save that writes must grow it (two saves of one size within the file's time
// resolution too), and a save with nothing pending must not.
TEST_F(StoreTest, EverySaveThatWritesGrowsTheCountOfWrites) {
    SettingsStore store(log);
    ASSERT_EQ(store.open(file()), SettingsStore::OpenResult::Opened);
    std::int64_t last = store.database().writes();
    for (int music : {0, 1, 0}) {
        store.set("Music", music);
        ASSERT_TRUE(store.save());
        EXPECT_GT(store.database().writes(), last) << music;
        last = store.database().writes();
    }
    ASSERT_TRUE(store.save());
    EXPECT_EQ(store.database().writes(), last);
}

TEST_F(StoreTest, KeysAreDataNotSql) {
    SettingsStore store(log);
    ASSERT_EQ(store.open(file()), SettingsStore::OpenResult::Opened);
    const std::string nasty = "x'); DROP TABLE settings; --";
    store.set(nasty, 5);
    store.set("Score", 7);
    ASSERT_TRUE(store.save());
    SettingsStore reopened(log);
    ASSERT_EQ(reopened.open(file()), SettingsStore::OpenResult::Opened);
    EXPECT_EQ(reopened.get(nasty), 5);
    EXPECT_EQ(reopened.get("Score"), 7);
}

TEST_F(StoreTest, UnreadableFilesAreMovedAsideAndAFreshStoreStarts) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::string header = "SQLite format 3";
    const Case cases[] = {
        {"garbage", std::string(4096, 'x')},
        {"truncated", header + std::string(1, '\0') + std::string(40, '\x01')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(file(), std::ios::binary) << c.bytes;
        SettingsStore store(log);
        const auto warningsBefore = log.count(LogLevel::Warning);
        ASSERT_EQ(store.open(file()), SettingsStore::OpenResult::Recovered);
        EXPECT_EQ(log.count(LogLevel::Warning), warningsBefore + 1);
        ASSERT_TRUE(fs::exists(store.movedAside()));
        EXPECT_NE(store.movedAside().filename().string().find("settings.db.damaged-"), std::string::npos);
        EXPECT_EQ(fs::file_size(store.movedAside()), c.bytes.size());  // kept as it was
        store.set("Coins", 1);
        EXPECT_TRUE(store.save());
    }
}

TEST_F(StoreTest, AnotherProgramsDatabaseIsMovedAsideNotAltered) {
    {
        Database db;
        ASSERT_TRUE(db.open(file().string()));
        ASSERT_TRUE(db.exec("CREATE TABLE photos (id INTEGER, path TEXT)"));
    }
    SettingsStore store(log);
    EXPECT_EQ(store.open(file()), SettingsStore::OpenResult::Recovered);
    Database aside;
    ASSERT_TRUE(aside.open(store.movedAside().string()));
    Statement q = aside.prepare("SELECT count(*) FROM photos");
    EXPECT_TRUE(q.step());
}

// A file that is sound but cannot be read just now (here a read that fails with an ordinary
// error, as a busy or out-of-memory read would) is not damage: it stays where it is, untouched.
TEST_F(StoreTest, AReadThatFailsWithoutDamageLeavesTheFileWhereItIs) {
    {
        Database db;
        ASSERT_TRUE(db.open(file().string()));
        // Reading the value column fails with an integer overflow: an error, not damage.
        ASSERT_TRUE(db.exec("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, raw INTEGER)"));
        ASSERT_TRUE(db.exec("INSERT INTO settings VALUES ('Coins', -9223372036854775807 - 1)"));
        ASSERT_TRUE(
            db.exec("ALTER TABLE settings ADD COLUMN value INTEGER GENERATED ALWAYS AS (abs(raw)) VIRTUAL"));
    }
    SettingsStore store(log);
    EXPECT_EQ(store.open(file()), SettingsStore::OpenResult::Failed);
    EXPECT_TRUE(store.movedAside().empty());
    EXPECT_FALSE(store.hasKey("Coins"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no copy
    Database again;
    ASSERT_TRUE(again.open(file().string()));
    EXPECT_TRUE(again.prepare("SELECT key FROM settings LIMIT 0").ok());
}

TEST_F(StoreTest, ATableOfTheSameNameWithoutUniqueKeysIsAnotherProgramsAndMovedAside) {
    {
        Database db;
        ASSERT_TRUE(db.open(file().string()));
        // Unique only where value > 0: saves by key would still fail.
        ASSERT_TRUE(db.exec("CREATE TABLE settings (key TEXT, value INTEGER)"));
        ASSERT_TRUE(db.exec("CREATE UNIQUE INDEX some ON settings(key) WHERE value > 0"));
        ASSERT_TRUE(db.exec("INSERT INTO settings VALUES ('Coins', 0), ('Coins', 0)"));
    }
    SettingsStore store(log);
    ASSERT_EQ(store.open(file()), SettingsStore::OpenResult::Recovered);
    store.set("Coins", 7);
    EXPECT_TRUE(store.save());
    SettingsStore reopened(log);
    ASSERT_EQ(reopened.open(file()), SettingsStore::OpenResult::Opened);
    EXPECT_EQ(reopened.get("Coins"), 7);
}

// A folder name is a name: one that reads like an SQLite URI still gets a file of that name.
TEST_F(StoreTest, ANameLikeAUriIsStillAFileOnDisk) {
    // The name is relative: run in the test's folder, and go back whatever happens.
    struct Back {
        fs::path to = fs::current_path();
        ~Back() { fs::current_path(to); }
    } back;
    fs::current_path(dir);
    const std::string name = "file:settings.db?mode=memory";
    {
        SettingsStore store(log);
        ASSERT_EQ(store.open(name), SettingsStore::OpenResult::Opened);
        store.set("Coins", 3);
        ASSERT_TRUE(store.save());
    }
    EXPECT_TRUE(fs::exists(dir / name));
    SettingsStore reopened(log);
    ASSERT_EQ(reopened.open(name), SettingsStore::OpenResult::Opened);
    EXPECT_EQ(reopened.get("Coins"), 3);
}

TEST_F(StoreTest, AReadOnlyFileFailsInsteadOfDroppingEverySave) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
    {
        SettingsStore store(log);
        ASSERT_EQ(store.open(file()), SettingsStore::OpenResult::Opened);
        store.set("Coins", 9);
        ASSERT_TRUE(store.save());
    }
    fs::permissions(file(), fs::perms::owner_read);
    SettingsStore store(log);
    EXPECT_EQ(store.open(file()), SettingsStore::OpenResult::Failed);
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
    SettingsStore reopened(log);
    ASSERT_EQ(reopened.open(file()), SettingsStore::OpenResult::Opened);
    EXPECT_EQ(reopened.get("Coins"), 9);  // left as it was
}

TEST_F(StoreTest, AnUnwritableFolderFails) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    SettingsStore store(log);
    EXPECT_EQ(store.open(file()), SettingsStore::OpenResult::Failed);
    fs::permissions(dir, fs::perms::owner_all);
}
