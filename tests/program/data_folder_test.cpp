// The default data folder follows the XDG rule and never the current folder, and one process at
// a time holds a data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "program/data_folder.hpp"
#include "support/browser_build.hpp"
#include "support/test_world.hpp"

namespace {

namespace fs = std::filesystem;
using hoofbeat::DataFolderLock;

TEST(DataFolder, TheDefaultFollowsTheXdgRuleAndNeverTheCurrentFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* account;
        std::optional<fs::path> expected;
    };
    const Case cases[] = {
        {"/x/data", "/home/p", "/home/a", fs::path("/x/data/hoofbeat")},
        {nullptr, "/home/p", "/home/a", fs::path("/home/p/.local/share/hoofbeat")},
        {"", "/home/p", nullptr, fs::path("/home/p/.local/share/hoofbeat")},
        // A relative XDG_DATA_HOME is ignored, as the rule says: it would follow the current folder.
        {"rel/data", "/home/p", nullptr, fs::path("/home/p/.local/share/hoofbeat")},
        {nullptr, nullptr, "/home/a", fs::path("/home/a/.local/share/hoofbeat")},
        {nullptr, "", "/home/a", fs::path("/home/a/.local/share/hoofbeat")},
        {"rel", "rel2", nullptr, std::nullopt},
        {nullptr, nullptr, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "-") + " " + (c.home ? c.home : "-"));
        EXPECT_EQ(hoofbeat::defaultDataDir(c.xdg, c.home, c.account), c.expected);
    }
}

TEST(DataFolder, OneHolderAtATime) {
    SKIP_IN_BROWSER_BUILD("file locks lock nothing in WebAssembly (a page is one process)");
    const fs::path dir = testing_support::freshTempDir("data-lock");
    std::string why;
    {
        DataFolderLock first;
        ASSERT_EQ(first.acquire(dir, &why), DataFolderLock::Result::Held) << why;
        DataFolderLock second;
        EXPECT_EQ(second.acquire(dir, &why), DataFolderLock::Result::Busy);
        EXPECT_NE(why.find("another hoofbeat"), std::string::npos) << why;
    }
    DataFolderLock again;
    EXPECT_EQ(again.acquire(dir, &why), DataFolderLock::Result::Held) << why;
    fs::remove_all(dir);
}

}  // namespace
