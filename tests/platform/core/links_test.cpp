// Links: the one log line of a link nothing opens, and the desktop registry of which schemes an
// application opens (mimeapps.list, mimeinfo.cache, desktop entries).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/app/link_handlers.hpp"
#include "support/test_world.hpp"

namespace {

namespace fs = std::filesystem;
using platform::LogLevel;

// Counts over the whole log, so the tests below compare running totals: a link that fails adds
// one, a link that opens adds none.
int linkLines(const platform::Log& log) {
    int n = 0;
    for (const auto& line : log.lines())
        if (line.text.find("market://details?id=x") != std::string::npos) ++n;
    return n;
}

TEST(Links, ALinkNothingOpensGivesOneLineSayingWhy) {
    testing_support::TestWorld w;
    w.app().openLink("market://details?id=x");  // headless: no opener at all
    EXPECT_EQ(linkLines(w.log()), 1);
    // The link is remembered even though nothing could open it.
    EXPECT_EQ(w.app().lastLink(), "market://details?id=x");

    // The opener answers with the reason it failed, and that text goes into the log line. An
    // answer with no text, as from the opener further down, means the link was opened and nothing
    // is logged.
    w.app().setLinkOpener([](const std::string&) { return std::string("nothing opens market: links"); });
    w.app().openLink("market://details?id=x");
    EXPECT_EQ(linkLines(w.log()), 2);
    EXPECT_TRUE(w.log().contains(LogLevel::Info, "nothing opens market: links"));

    std::string opened;
    w.app().setLinkOpener([&](const std::string& url) {
        opened = url;
        return std::string();
    });
    w.app().openLink("market://details?id=x");
    EXPECT_EQ(opened, "market://details?id=x");
    EXPECT_EQ(linkLines(w.log()), 2);
}

// The scheme comes back in lower case, and after its first letter it may hold digits, plus, minus
// and dot. The leading digit rules out "1st", and the space rules out "a b".
TEST(Links, TheSchemeIsWhatComesBeforeTheColon) {
    EXPECT_EQ(platform::linkScheme("market://details?id=com.hoofbeat.game"), "market");
    EXPECT_EQ(platform::linkScheme("HTTPS://example.org"), "https");
    EXPECT_EQ(platform::linkScheme("x-my+app.v2:thing"), "x-my+app.v2");
    EXPECT_EQ(platform::linkScheme("no scheme here"), "");
    EXPECT_EQ(platform::linkScheme(":nothing"), "");
    EXPECT_EQ(platform::linkScheme("1st:thing"), "");
    EXPECT_EQ(platform::linkScheme("a b:c"), "");
}

struct RegistryCase {
    const char* name;
    const char* file;  // under the fake root: "config/..." or "apps/..."
    const char* text;
    bool opens;
};

class Registry : public ::testing::TestWithParam<RegistryCase> {};

// Each case writes one registration into a fake pair of folders, then asks whether "market" has a
// handler. Passing the folders in keeps the machine's own registered applications out of the
// answer.
TEST_P(Registry, FindsAHandlerOnlyWhereOneIsRegistered) {
    const RegistryCase& c = GetParam();
    const fs::path root = testing_support::freshTempDir("links");
    platform::HandlerFolders folders{{root / "config"}, {root / "apps"}};
    fs::create_directories(root / "config");
    // A stream does not create missing folders, so the subfolder must exist before a case writes
    // its desktop entry there. That case also shows that entries below the top applications folder
    // are found.
    fs::create_directories(root / "apps" / "sub");
    // Something unrelated everywhere, so that only the case's own line decides.
    std::ofstream(root / "config" / "mimeapps.list") << "[Default Applications]\ntext/plain=vim.desktop\n";
    std::ofstream(root / "apps" / "mimeinfo.cache") << "[MIME Cache]\nimage/png=viewer.desktop;\n";
    // Appending keeps the unrelated lines and continues their last section, which is why the cache
    // cases need no header: their line falls under [MIME Cache]. The temporary stream closes at
    // the end of the statement, so the text is on disk before the lookup reads it.
    if (*c.file) std::ofstream(root / c.file, std::ios::app) << c.text;
    EXPECT_EQ(platform::schemeHasHandler("market", folders), c.opens);
    EXPECT_FALSE(platform::schemeHasHandler("", folders));
    fs::remove_all(root);
}

// The cases that must fail show what does not count: a removed association, a key with no
// application after it, and a longer scheme that merely begins with the one asked for, as
// "marketplace" does with "market".
INSTANTIATE_TEST_SUITE_P(
    Links, Registry,
    ::testing::Values(
        RegistryCase{"NothingRegistered", "", "", false},
        RegistryCase{"ADefaultApplication", "config/mimeapps.list",
                     "[Default Applications]\nx-scheme-handler/market=store.desktop\n", true},
        RegistryCase{"AnAddedAssociation", "config/kde-mimeapps.list",
                     "[Added Associations]\nx-scheme-handler/market=store.desktop;\n", true},
        RegistryCase{"OnlyARemovedAssociation", "config/mimeapps.list",
                     "[Removed Associations]\nx-scheme-handler/market=store.desktop;\n", false},
        RegistryCase{"AnEmptyEntry", "config/mimeapps.list",
                     "[Default Applications]\nx-scheme-handler/market=\n", false},
        RegistryCase{"AnotherSchemeOnly", "apps/mimeinfo.cache", "x-scheme-handler/marketplace=m.desktop;\n",
                     false},
        RegistryCase{"TheApplicationsCache", "apps/mimeinfo.cache",
                     "x-scheme-handler/market=store.desktop;\n", true},
        RegistryCase{"ADesktopEntryNotYetCached", "apps/sub/store.desktop",
                     "[Desktop Entry]\nName=Store\nMimeType=text/html;x-scheme-handler/market;\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
