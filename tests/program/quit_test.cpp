// Quitting saves nothing the game left unsaved: the wish to sign in that a finished sign-in
// writes reaches the disk with the next save of any key, never by the program's quitting alone.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/app/log.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/ui/screen_canvas.hpp"
#include "program/modes.hpp"
#include "program/version.hpp"
#include "program/world_services.hpp"
#include "scene/main_scene.hpp"
#include "support/browser_build.hpp"
#include "support/test_world.hpp"

namespace {

using platform::Vec2;

// Where a control of the scene "main" sits on a 1280x720 window, in window pixels.
Vec2 centreOf(const char* name) {
    testing_support::TestWorld w;
    hoofbeat::addWorldServices(w, false, {}, nullptr, {});
    hoofbeat::registerMainScene(w);
    w.loadScene("main");
    w.step(1);
    auto* canvas = w.service<platform::ScreenCanvas>();
    canvas->setWindowPixels({1280, 720});
    w.step(1);
    Vec2 c[4];
    const platform::Object* o = w.find(name);
    EXPECT_TRUE(o && canvas->screenCorners(*o, c)) << name;
    return (c[0] + c[2]) * 0.5f;
}

std::string press(Vec2 at) {
    return "press " + std::to_string(static_cast<int>(at.x)) + " " + std::to_string(static_cast<int>(at.y)) +
           "\n";
}

// A headless session of a player who switched the sign-in off before: presses the leaderboard
// button (signed out, so a sign-in starts, and fails), then maybe the music toggle, then quits.
std::string recording(bool thenMusic) {
    std::string text = std::string("hoofbeat-recording 1\nprogram ") + hoofbeat::programVersion() +
                       "\nmode headless\nseed 1\nwindow 1280x720\nsigned-in 0\nsign-in-outcome failure\n"
                       "ad-outcome finished\nad-seconds 3\nads 1\n"
                       "setting Music 1\nsetting SFX 1\nsetting Social 0\n"
                       "size 1280 720\nframes 1000 30\n";
    text += press(centreOf("leaderboardbutton"));
    text += "frames 1000 120\n";
    if (thenMusic) text += press(centreOf("musictoggle"));
    text += "frames 1000 30\nend 180\n";
    return text;
}

struct QuitCase {
    const char* name;
    bool window;  // played back in a window (the tests' offscreen driver) at its recorded pace
    bool thenMusic;
    int socialOnDisk, musicOnDisk;
};

class Quit : public ::testing::TestWithParam<QuitCase> {};

TEST_P(Quit, LeavesTheSignInWishOnDiskAsTheLastSaveLeftIt) {
    const QuitCase& c = GetParam();
    if (c.window) SKIP_IN_BROWSER_BUILD(testing_support::noDisplayUnderNode);
    const auto data = testing_support::freshTempDir("quit-data");
    const auto file = testing_support::tempPath("quit.rec");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << recording(c.thenMusic);
    hoofbeat::ProgramOptions opt;
    opt.replay = file.string();
    opt.dataDir = data.string();
    ASSERT_EQ(c.window ? hoofbeat::runWindow(opt) : hoofbeat::runHeadless(opt), 0);

    platform::Log log;
    platform::SettingsStore store(log);
    ASSERT_EQ(store.open(data / "settings.db"), platform::SettingsStore::OpenResult::Opened);
    EXPECT_EQ(store.get("Social"), c.socialOnDisk);
    EXPECT_EQ(store.get("Music"), c.musicOnDisk);
    std::filesystem::remove(file);
    std::filesystem::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(
    Program, Quit,
    // After the failed sign-in, the wish is back on in memory only; a music toggle's save takes
    // it along, as any save does, and without one the next launch does not sign in.
    ::testing::Values(QuitCase{"AFailedSignInThenQuit", false, false, 0, 1},
                      QuitCase{"AFailedSignInThenASaveThenQuit", false, true, 1, 0},
                      QuitCase{"AFailedSignInThenClosingTheWindow", true, false, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
