// The whole scene played by the bot hands the look helpers no null reference: every object they
// are given was wired. (The dev build tells each call site that hands one; others keep no list.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/look.hpp"
#include "program/modes.hpp"
#include "run/class_wide_state.hpp"

namespace {

TEST(NullReferences, ABotRunOfTheWholeSceneHandsTheLookHelpersNone) {
#if defined(NDEBUG)
    GTEST_SKIP() << "only the dev build keeps the call sites";
#endif
    hoofbeat::resetClassWideState();
    hoofbeat::ProgramOptions options;
    options.headless = true;
    options.bot = true;
    options.seconds = 240;  // the first runs end and restart, and waves come
    std::string line;
    ASSERT_EQ(hoofbeat::runHeadless(options, &line), 0);
    hoofbeat::resetClassWideState();
    EXPECT_EQ(hoofbeat::look::nullReferenceSites(), std::vector<std::string>{}) << line;
}

TEST(NullReferences, EachCallSiteThatHandsOneIsKeptOnce) {
#if defined(NDEBUG)
    GTEST_SKIP() << "only the dev build keeps the call sites";
#endif
    const std::size_t before = hoofbeat::look::nullReferenceSites().size();
    for (int i = 0; i < 3; ++i) hoofbeat::look::setText(nullptr, "lost");
    hoofbeat::look::setActive(nullptr, true);
    const std::vector<std::string> sites = hoofbeat::look::nullReferenceSites();
    ASSERT_EQ(sites.size(), before + 2);
    EXPECT_NE(sites[before].find("null_references_test.cpp:"), std::string::npos) << sites[before];
}

}  // namespace
