// The window's place between launches, through the settings store of a data folder: a launch
// opens fitted to the display (here the tests' offscreen driver's), or where the last one closed
// while that is sensible, and keeps where it closed for the next; a launch given --size opens at
// that size and leaves the saved place alone. The game's own settings stay as they were.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "platform/app/log.hpp"
#include "platform/render/window_place.hpp"
#include "platform/store/settings_store.hpp"
#include "program/modes.hpp"
#include "support/browser_build.hpp"
#include "support/test_world.hpp"

namespace {

using platform::ScreenRect;

struct Keys {
    std::optional<int> x, y, width, height;
};

struct PlaceCase {
    const char* name;
    Keys before;
    std::optional<std::pair<int, int>> size;  // --size
    // What the store holds after the launch; none: the place fitted to the display.
    std::optional<ScreenRect> after;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

// Where a window opens on the tests' display with nothing saved.
ScreenRect fitted() {
    EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Rect r{};
    EXPECT_EQ(SDL_GetDisplayUsableBounds(0, &r), 0) << SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    const ScreenRect usable[] = {{r.x, r.y, r.w, r.h}};
    const platform::WindowOpening open = platform::chooseWindowPlace(usable, 1280, 720, std::nullopt);
    return {open.x.value_or(-1), open.y.value_or(-1), open.width, open.height};
}

class WindowPlaceSetting : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(WindowPlaceSetting, KeepsWhereTheWindowClosed) {
    SKIP_IN_BROWSER_BUILD(testing_support::noDisplayUnderNode);
    const PlaceCase& c = GetParam();
    const auto data = testing_support::freshTempDir(std::string("window-place-") + c.name);
    platform::Log log;
    log.setEcho(false);
    {
        platform::SettingsStore store(log);
        ASSERT_EQ(store.open(data / "settings.db"), platform::SettingsStore::OpenResult::Opened);
        store.set("Coins", 750);
        if (c.before.x) store.set("WindowX", *c.before.x);
        if (c.before.y) store.set("WindowY", *c.before.y);
        if (c.before.width) store.set("WindowWidth", *c.before.width);
        if (c.before.height) store.set("WindowHeight", *c.before.height);
        ASSERT_TRUE(store.save());
    }
    hoofbeat::ProgramOptions opt;
    opt.dataDir = data.string();
    opt.frames = 2;
    opt.seedGiven = true;
    opt.size = c.size;
    ASSERT_EQ(hoofbeat::runWindow(opt), 0);

    platform::SettingsStore store(log);
    ASSERT_EQ(store.open(data / "settings.db"), platform::SettingsStore::OpenResult::Opened);
    const ScreenRect expected = c.after.value_or(fitted());
    EXPECT_EQ(store.get("WindowX"), expected.x);
    EXPECT_EQ(store.get("WindowY"), expected.y);
    EXPECT_EQ(store.get("WindowWidth"), expected.width);
    EXPECT_EQ(store.get("WindowHeight"), expected.height);
    EXPECT_EQ(store.get("Coins"), 750);
    std::filesystem::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(
    Program, WindowPlaceSetting,
    ::testing::Values(
        PlaceCase{"AFreshInstallationOpensFitted", {}, std::nullopt, std::nullopt},
        PlaceCase{
            "ASavedPlaceOpensThere", {100, 120, 640, 360}, std::nullopt, ScreenRect{100, 120, 640, 360}},
        PlaceCase{"ASillySizeOpensFitted", {100, 120, 20, 10}, std::nullopt, std::nullopt},
        PlaceCase{"APlaceOffTheDisplayOpensFitted", {50000, 50000, 640, 360}, std::nullopt, std::nullopt},
        PlaceCase{"APartlySavedPlaceOpensFitted",
                  {100, std::nullopt, 640, std::nullopt},
                  std::nullopt,
                  std::nullopt},
        PlaceCase{"AGivenSizeLeavesTheSavedPlace",
                  {100, 120, 640, 360},
                  std::pair{480, 320},
                  ScreenRect{100, 120, 640, 360}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
