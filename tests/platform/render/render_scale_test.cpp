// How the world's render scale follows the frames' pace: down while frames come late because
// drawing takes them, up again while drawing leaves time to spare.
#include "platform/render/render_scale.hpp"

#include <gtest/gtest.h>

using platform::RenderScale;

namespace {

constexpr double frame = 1.0 / 60;

// Judgements of frames all alike: each frame `since` after the last, its drawing `drawing` long.
float after(RenderScale& scale, int judgements, double since, double drawing) {
    for (int i = 0; i < judgements * RenderScale::judgedOver; ++i) scale.frameShown(since, drawing, frame);
    return scale.scale();
}

}  // namespace

TEST(RenderScale, FollowsThePaceOfTheFrames) {
    struct Case {
        const char* what;
        float from;
        int judgements;
        double since, drawing;
        float expected;
    } cases[] = {
        {"on time with drawing to spare stays whole", 1, 5, frame, 0.004, 1},
        {"late because drawing takes the frame goes down to the lowest", 1, 1, 0.025, 0.024,
         RenderScale::lowest},
        {"late for long lowers no further than the lowest", 0.6f, 40, 0.05, 0.04, RenderScale::lowest},
        {"late while drawing is quick (the time goes elsewhere) stays", 1, 5, 0.025, 0.003, 1},
        {"on time with drawing to spare rises back to whole", 0.6f, 10, frame, 0.003, 1},
        {"from the lowest, one step up and then straight to whole", RenderScale::lowest, 2, frame, 0.003, 1},
        {"one step up from the lowest", RenderScale::lowest, 1, frame, 0.003,
         RenderScale::lowest / RenderScale::step},
        {"on time with drawing near the frame's length holds", 0.6f, 5, frame, 0.012, 0.6f},
        {"pauses between frames (a hidden window) are not lateness", 1, 5, 2.0, 0.012, 1},
    };
    for (const Case& c : cases) {
        RenderScale scale;
        scale.set(c.from);
        scale.setAdapting(true);
        EXPECT_NEAR(after(scale, c.judgements, c.since, c.drawing), c.expected, 1e-5) << c.what;
    }
}

TEST(RenderScale, GoesBackWholeWhereStretchingSavesNothing) {
    RenderScale scale;
    scale.setAdapting(true);
    // Late and drawing-bound: down to the lowest.
    EXPECT_EQ(after(scale, 1, 0.025, 0.024), RenderScale::lowest);
    // Drawn small it takes as long (the stretch cost what it saved): whole again, and held so
    // through late frames for a while.
    EXPECT_EQ(after(scale, 1, 0.025, 0.023), 1.0f);
    EXPECT_EQ(after(scale, RenderScale::heldWhole, 0.025, 0.024), 1.0f);
    // Then it tries again; drawing small now saves: it stays down.
    EXPECT_EQ(after(scale, 1, 0.025, 0.024), RenderScale::lowest);
    EXPECT_EQ(after(scale, 1, 0.02, 0.012), RenderScale::lowest);
}

TEST(RenderScale, StaysWhereItIsWhenNotAdapting) {
    RenderScale scale;
    EXPECT_EQ(scale.scale(), 1.0f);
    EXPECT_FALSE(scale.adapting());
    EXPECT_EQ(after(scale, 5, 0.05, 0.05), 1.0f);
    scale.set(0.1f);
    EXPECT_EQ(scale.scale(), RenderScale::lowest);
}
