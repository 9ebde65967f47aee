// What the browser build's tests under node do not have (fork, file locks, file size limits, a
// display): a test of it is skipped there with the reason, and runs everywhere else.
#pragma once

#include <gtest/gtest.h>

#if defined(__EMSCRIPTEN__)
#define SKIP_IN_BROWSER_BUILD(why) GTEST_SKIP() << "not in the browser build: " << (why)
#else
#define SKIP_IN_BROWSER_BUILD(why) static_cast<void>(0)
#endif

namespace testing_support {

// The reason for tests that open a window: the page's own test in headless Chromium draws.
inline constexpr const char* noDisplayUnderNode = "no display under node (the page's browser test draws)";

}  // namespace testing_support
