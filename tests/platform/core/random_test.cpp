/*
 * Checks the random source's draws: whole ranges leave out the upper bound, real ranges may reach
 * both ends, and scripted values are used before generated ones. Fixed seeds make each run repeat.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/core/random.hpp"

using platform::Random;

TEST(Random, WholeDrawsExcludeTheUpperBoundAndCoverTheRest) {
    struct Case {
        int a, b;
    };
    for (Case c : {Case{0, 2}, Case{1, 6}, Case{-3, 3}, Case{0, 100}}) {
        Random r(7);
        std::set<int> seen;
        for (int i = 0; i < 5000; ++i) {
            const int v = r.range(c.a, c.b);
            ASSERT_GE(v, c.a);
            ASSERT_LT(v, c.b);
            seen.insert(v);
        }
        // The bounds are asserted above, so this many distinct values means none was missed: -3 to
        // 3 must give the six values -3 to 2.
        EXPECT_EQ(static_cast<int>(seen.size()), c.b - c.a) << c.a << ".." << c.b;
    }
}

TEST(Random, EmptyOrReversedWholeRangeGivesTheLowerBound) {
    Random r(3);
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(9, 2), 9);
}

TEST(Random, RealDrawsStayWithinBothEndsAndSeedsRepeat) {
    Random a(11), b(11), c(12);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const float v = a.range(-1.0f, 1.0f);
        ASSERT_GE(v, -1.0f);
        ASSERT_LE(v, 1.0f);
        // Both generators must draw once per pass to stay in step.
        ASSERT_EQ(v, b.range(-1.0f, 1.0f));
        differs |= v != c.range(-1.0f, 1.0f);
    }
    EXPECT_TRUE(differs);
    EXPECT_FLOAT_EQ(a.range(2.0f, 2.0f), 2.0f);
}

TEST(Random, ScriptedDrawsComeFirstWithinBounds) {
    Random r(1);
    r.script({3, 99, 0.25});
    EXPECT_EQ(r.range(0, 10), 3);
    EXPECT_EQ(r.range(0, 10), 9);  // kept below the excluded bound
    EXPECT_FLOAT_EQ(r.range(0.0f, 1.0f), 0.25f);
    EXPECT_EQ(r.scriptedLeft(), 0u);
}
