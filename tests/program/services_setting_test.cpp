// The game-services server a game in a window plays against, remembered in the data folder's
// settings file: an address given once is used by later launches without --services, "off"
// forgets it, headless runs never use it, and a damaged value is ignored with one warning while
// the rest of the file stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "platform/app/log.hpp"
#include "platform/core/world.hpp"
#include "platform/services/game_services.hpp"
#include "platform/services/online_client.hpp"
#include "platform/store/settings_store.hpp"
#include "program/modes.hpp"
#include "program/services_setting.hpp"
#include "support/browser_build.hpp"
#include "support/test_world.hpp"

namespace {

namespace fs = std::filesystem;
using platform::LogLevel;

constexpr const char* makeTable =
    "CREATE TABLE services_server (id INTEGER PRIMARY KEY CHECK (id = 1), url TEXT NOT NULL)";

struct SettingCase {
    const char* name;
    // SQL run on the settings file before the launch ("" for a fresh file).
    std::string before;
    std::string asked;  // --services
    bool window;
    std::string server;      // what the launch plays against
    std::string remembered;  // what the file holds after it ("" for nothing)
    const char* warning = nullptr;
};

void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.name; }

// The url column's text, "" for no row (or no table); a value of another kind as SQLite casts it.
std::string rememberedIn(platform::Database& db) {
    platform::Statement st = db.prepare("SELECT CAST(url AS TEXT) FROM services_server WHERE id = 1");
    return st.ok() && st.step() ? st.columnText(0) : "";
}

class ServicesSetting : public ::testing::TestWithParam<SettingCase> {};

TEST_P(ServicesSetting, DecidesTheLaunchsServerAndKeepsTheRest) {
    const SettingCase& c = GetParam();
    const fs::path dir = testing_support::freshTempDir(std::string("services-setting-") + c.name);
    platform::Log log;
    log.setEcho(false);
    {
        platform::SettingsStore store(log);
        ASSERT_EQ(store.open(dir / "settings.db"), platform::SettingsStore::OpenResult::Opened);
        store.set("Coins", 750);
        ASSERT_TRUE(store.save());
        platform::Database& db = store.database();
        ASSERT_TRUE(
            db.exec("CREATE TABLE online_accounts (server TEXT PRIMARY KEY NOT NULL, player TEXT NOT NULL, "
                    "token TEXT "
                    "NOT NULL); INSERT INTO online_accounts VALUES ('http://127.0.0.1:8080', 'p', 't')"));
        if (!c.before.empty()) {
            ASSERT_TRUE(db.exec(c.before)) << db.error();
        }
    }
    platform::SettingsStore store(log);
    ASSERT_EQ(store.open(dir / "settings.db"), platform::SettingsStore::OpenResult::Opened);
    platform::Database& db = store.database();
    EXPECT_EQ(hoofbeat::launchServer(db, log, c.asked, c.window), c.server);
    EXPECT_EQ(rememberedIn(db), c.remembered);
    if (c.warning) {
        EXPECT_EQ(log.count(LogLevel::Warning), 1u);
        EXPECT_TRUE(log.contains(LogLevel::Warning, c.warning)) << "no warning with: " << c.warning;
    } else {
        EXPECT_EQ(log.count(LogLevel::Warning), 0u) << log.lines().back().text;
    }
    // Nothing else in the file is touched.
    EXPECT_EQ(store.get("Coins"), 750);
    platform::Statement accounts = db.prepare("SELECT COUNT(*) FROM online_accounts");
    ASSERT_TRUE(accounts.ok() && accounts.step());
    EXPECT_EQ(accounts.columnInt(0), 1);
    fs::remove_all(dir);
}

const std::string remembered =
    std::string(makeTable) + "; INSERT INTO services_server VALUES (1, 'https://games.example:8443')";

INSTANTIATE_TEST_SUITE_P(
    Program, ServicesSetting,
    ::testing::Values(
        SettingCase{"AWindowRemembersTheServerAsked", "", "http://127.0.0.1:8080/", true,
                    "http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        SettingCase{"AServerAskedReplacesTheRemembered", remembered, "http://10.0.0.2", true,
                    "http://10.0.0.2", "http://10.0.0.2"},
        SettingCase{"AWindowWithoutServicesUsesTheRemembered", remembered, "", true,
                    "https://games.example:8443", "https://games.example:8443"},
        SettingCase{"AFreshFileGivesTheLocalProfile", "", "", true, "", ""},
        SettingCase{"OffForgetsIt", remembered, "off", true, "", ""},
        SettingCase{"OffWithNothingRememberedIsQuiet", "", "off", true, "", ""},
        SettingCase{"HeadlessIgnoresTheRemembered", remembered, "", false, "", "https://games.example:8443"},
        SettingCase{"HeadlessNeitherRemembersNorForgets", remembered, "http://10.0.0.2", false, "",
                    "https://games.example:8443"},
        SettingCase{"HeadlessOffLeavesItToo", remembered, "off", false, "", "https://games.example:8443"},
        SettingCase{"ADamagedAddressIsIgnored",
                    std::string(makeTable) + "; INSERT INTO services_server VALUES (1, 'ftp://x\n')", "",
                    true, "", "ftp://x\n",
                    "game services: the remembered server \"ftp://x\\n\" wants http://"},
        SettingCase{"AValueNotTextIsIgnored",
                    std::string(makeTable) + "; INSERT INTO services_server VALUES (1, X'68747470')", "",
                    true, "", "http", "game services: the remembered server \"http\" is not text"},
        SettingCase{"ATableOfAnotherShapeIsIgnored",
                    "CREATE TABLE services_server (x); INSERT INTO services_server VALUES (1)", "", true, "",
                    "", "game services: the remembered server cannot be read"},
        SettingCase{"ADamagedValueGivesWayToAServerAsked",
                    std::string(makeTable) + "; INSERT INTO services_server VALUES (1, 'ftp://x')",
                    "http://10.0.0.2", true, "http://10.0.0.2", "http://10.0.0.2"}),
    [](const auto& info) { return std::string(info.param.name); });

// The server a launch in a window plays against, as its game services hold it ("" for none).
std::string playedAgainst(const fs::path& data, const std::string& asked) {
    hoofbeat::ProgramOptions opt;
    opt.dataDir = data.string();
    opt.frames = 2;
    opt.seedGiven = true;
    opt.services.server = asked;
    std::string server = "(no frame ran)";
    EXPECT_EQ(hoofbeat::runWindow(opt, nullptr,
                                  [&](platform::World& world) {
                                      auto* services = world.service<platform::GameServices>();
                                      server =
                                          services && services->online() ? services->online()->root() : "";
                                  }),
              0);
    return server;
}

// Launches one after another on one data folder, as a player starts the game again.
TEST(ServicesSettingLaunches, AServerGivenOnceIsUsedByLaterWindowsUntilOff) {
    SKIP_IN_BROWSER_BUILD(testing_support::noDisplayUnderNode);
    const fs::path data = testing_support::freshTempDir("services-setting-launches");
    // Nothing listens on port 9 of the loopback: a sign-in there fails at once.
    EXPECT_EQ(playedAgainst(data, ""), "");
    EXPECT_EQ(playedAgainst(data, "http://127.0.0.1:9/"), "http://127.0.0.1:9");
    EXPECT_EQ(playedAgainst(data, ""), "http://127.0.0.1:9");
    EXPECT_EQ(playedAgainst(data, "off"), "");
    EXPECT_EQ(playedAgainst(data, ""), "");
    fs::remove_all(data);
}

}  // namespace
