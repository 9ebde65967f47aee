// The local ad service: initialisation, readiness by placement, results told a frame later on
// real time, the overlay's skip control, and a scene load cutting a video short.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/services/ad_service.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/screen_canvas.hpp"
#include "support/test_world.hpp"

namespace {

using platform::AdService;
using platform::AdServiceConfig;
using platform::ShowResult;
using testing_support::TestWorld;

// A world with one empty scene and the ad service installed but not yet initialised; each test
// does that itself. The canvas is optional, because results must also arrive where no overlay can
// be pressed.
struct Fixture {
    explicit Fixture(AdServiceConfig config = {}, bool canvas = false) {
        if (canvas) platform::ScreenCanvas::install(w);
        ads = &AdService::install(w, config);
        w.registerScene("s", [](platform::World&) {});
        w.loadScene("s");
        w.step(1);
    }
    // The callback captures this fixture, so the fixture must stay in place while a video is
    // pending. Results pile up in order in one list, which lets tests check both how many came and
    // which came first.
    platform::ShowOptions recordInto() {
        return {[this](ShowResult r) { results.push_back(r); }};
    }
    TestWorld w;
    AdService* ads = nullptr;
    std::vector<ShowResult> results;
};

TEST(AdService, NamesItsResults) {
    // Each result must survive the trip to text and back.
    for (ShowResult r : {ShowResult::Failed, ShowResult::Skipped, ShowResult::Finished})
        EXPECT_EQ(platform::parseShowResult(platform::toString(r)), r);
    // The text form is not the enumerator's name, so parsing "Finished" gives nothing.
    EXPECT_EQ(platform::parseShowResult("Finished"), std::nullopt);
}

TEST(AdService, IsReadyOnlyOnceInitialisedForItsPlacements) {
    Fixture f;
    // Installing the service is not enough: before initialize even a known placement is not ready.
    EXPECT_FALSE(f.ads->isReady(AdService::rewardedVideo));
    f.ads->initialize("", true);
    EXPECT_FALSE(f.ads->isInitialized());
    f.ads->initialize("game-1", true);
    EXPECT_TRUE(f.ads->isReady("rewardedVideo"));
    EXPECT_TRUE(f.ads->isReady("video"));
    EXPECT_FALSE(f.ads->isReady("banner"));
    // Placement names are matched with their case, so "Video" is not "video".
    EXPECT_FALSE(f.ads->isReady("Video"));
}

TEST(AdService, AnUnsupportedDeviceRefusesToInitialise) {
    AdServiceConfig c;
    c.supported = false;
    Fixture f(c);
    f.ads->initialize("game-1", true);
    // initialize returns without an error on such a device; isInitialized() is how a caller learns
    // that it did not take.
    EXPECT_FALSE(f.ads->isInitialized());
    EXPECT_FALSE(f.ads->isReady("video"));
}

// The result comes after the video's real seconds, in a later frame, never inside show, and
// whatever the time scale.
TEST(AdService, AFinishedVideoIsToldAfterItsTimeInALaterFrame) {
    AdServiceConfig c;
    c.videoSeconds = 2.0f;
    Fixture f(c);
    f.ads->initialize("game-1", true);
    // Stopped game time would freeze the video if its clock followed the time scale.
    f.w.time().setTimeScale(0);
    f.ads->show("rewardedVideo", f.recordInto());
    EXPECT_TRUE(f.ads->showing());
    // One video at a time: while one plays, the other placements are not ready either.
    EXPECT_FALSE(f.ads->isReady("video"));
    EXPECT_TRUE(f.results.empty());
    // Just short of the 2.0 s length, so the video must still be up.
    f.w.run(1.9);
    EXPECT_TRUE(f.ads->showing());
    // Steps to the exact frame in which the video closes, with a limit of 12 frames so that a
    // video that never ends fails the test instead of hanging it.
    ASSERT_TRUE(f.w.stepUntil([&] { return !f.ads->showing(); }, 12));
    // Not an equality, because the end falls on the first frame at or after 2 s.
    EXPECT_GE(f.w.time().unscaledTime(), 2.0);
    EXPECT_TRUE(f.results.empty());  // told in the next frame
    f.w.step(1);
    EXPECT_EQ(f.results, std::vector<ShowResult>{ShowResult::Finished});
    EXPECT_TRUE(f.ads->isReady("video"));
    EXPECT_EQ(f.ads->videosShown(), 1);
}

// A slow machine's frames of 0.3 s each step the game by a tenth of a second only; the video's
// seconds are the clock's, so a 3 s video lasts about 3 s, not 9.
TEST(AdService, AVideoLastsItsSecondsOnTheClockWhenFramesAreLong) {
    AdServiceConfig c;
    c.videoSeconds = 3.0f;
    Fixture f(c);
    f.w.time().setLongestFrame(0.1f);
    f.ads->initialize("game-1", true);
    f.ads->show("rewardedVideo", f.recordInto());
    const double from = f.w.time().realTime(), gameFrom = f.w.time().unscaledTime();
    int frames = 0;
    while (f.ads->showing() && frames < 100) {
        f.w.step(1, 0.3f);
        ++frames;
    }
    EXPECT_LE(frames, 11);
    EXPECT_NEAR(f.w.time().realTime() - from, 3.0, 0.31);
    EXPECT_LT(f.w.time().unscaledTime() - gameFrom, 1.2) << "the game itself stepped a tenth a frame";
}

// outcome is how the service is set to end a video; told is what the callback should hear, which
// differs when no video can start. shown is the count of videos that really played.
struct EndCase {
    ShowResult outcome;
    bool initialised;
    const char* placement;
    ShowResult told;
    int shown;
};

class Endings : public ::testing::TestWithParam<EndCase> {};

TEST_P(Endings, AreToldOnceInALaterFrame) {
    const EndCase& c = GetParam();
    AdServiceConfig config;
    config.outcome = c.outcome;
    Fixture f(config);
    if (c.initialised) f.ads->initialize("game-1", true);
    f.ads->show(c.placement, f.recordInto());
    // Even an immediate failure is not told inside show, so callers may finish their own work
    // after the call.
    EXPECT_TRUE(f.results.empty());
    // Long enough for a whole video, and for any wrongful second callback to show in the list.
    f.w.run(4.0);
    EXPECT_EQ(f.results, std::vector<ShowResult>{c.told});
    EXPECT_EQ(f.ads->videosShown(), c.shown);
}

// A Failed video does not count as shown, while a skipped one does. The last two rows are set to
// Finished but hear Failed: one service was never initialised, and the other was asked for an
// unknown placement.
INSTANTIATE_TEST_SUITE_P(
    Cases, Endings,
    ::testing::Values(EndCase{ShowResult::Finished, true, "video", ShowResult::Finished, 1},
                      EndCase{ShowResult::Skipped, true, "video", ShowResult::Skipped, 1},
                      EndCase{ShowResult::Failed, true, "video", ShowResult::Failed, 0},
                      EndCase{ShowResult::Finished, false, "video", ShowResult::Failed, 0},
                      EndCase{ShowResult::Finished, true, "banner", ShowResult::Failed, 0}));

TEST(AdService, ASecondShowWhileOnePlaysFailsAndLeavesTheFirst) {
    Fixture f;
    f.ads->initialize("game-1", true);
    f.ads->show("video", f.recordInto());
    f.ads->show("rewardedVideo", f.recordInto());
    // The refusal is told in the very next frame, ahead of the first video's result, though it was
    // asked for second.
    f.w.step(1);
    EXPECT_EQ(f.results, std::vector<ShowResult>{ShowResult::Failed});
    EXPECT_TRUE(f.ads->showing());
    f.w.run(3.5);
    EXPECT_EQ(f.results, (std::vector<ShowResult>{ShowResult::Failed, ShowResult::Finished}));
}

TEST(AdService, TheOverlayCoversTheScreenAndItsSkipButtonSkips) {
    Fixture f({}, true);
    f.ads->initialize("game-1", true);
    f.ads->show("rewardedVideo", f.recordInto());
    // The overlay is looked for a frame after show, not straight away.
    f.w.step(1);
    platform::Object* overlay = f.ads->overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->activeInHierarchy());
    auto& canvas = *f.w.service<platform::ScreenCanvas>();
    // Presses anywhere land on the video, not on the game under it, and nothing shows through.
    EXPECT_TRUE(canvas.hitTest({640, 360}) && canvas.hitTest({640, 360})->isDescendantOf(*overlay));
    const auto* screen = overlay->findChild("video")->get<platform::Image>();
    ASSERT_NE(screen, nullptr);
    // Full alpha, so the game behind is hidden.
    EXPECT_EQ(screen->colour.a, 1.0f);
    canvas.click(*overlay->findChild("skip"));
    // One frame closes the video and the next tells the result.
    f.w.step(2);
    EXPECT_EQ(f.results, std::vector<ShowResult>{ShowResult::Skipped});
    // The pointer taken earlier is used here, because overlay() itself returns null once no video
    // is up.
    EXPECT_FALSE(overlay->activeInHierarchy());
    EXPECT_EQ(f.ads->overlay(), nullptr);
}

// A scene load ends the video: an owner in that scene hears nothing, anyone else hears Failed,
// and the next video builds its overlay in the new scene.
TEST(AdService, ASceneLoadCutsTheVideoShort) {
    Fixture f({}, true);
    f.ads->initialize("game-1", true);
    f.ads->show("video", f.recordInto());
    // The load is requested while the video is up. The callback from recordInto is tied to no
    // object in the scene, so it must be told.
    f.w.loadScene("s");
    f.w.step(2);
    EXPECT_FALSE(f.ads->showing());
    EXPECT_EQ(f.results, std::vector<ShowResult>{ShowResult::Failed});
    // The old overlay went with its scene, so a second video proves that the service keeps no
    // stale pointer to it.
    f.ads->show("video", f.recordInto());
    f.w.step(1);
    ASSERT_NE(f.ads->overlay(), nullptr);
    EXPECT_TRUE(f.ads->overlay()->activeInHierarchy());
}

}  // namespace
