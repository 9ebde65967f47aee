// Where a desktop window opens, over the displays' usable areas: the game's size shrunk to fit
// with its frame, keeping 16:9, centred on the first display; a saved place kept while it shows
// on a display (moved in and shrunk to show whole), and the default instead when it is a silly
// size or off every display.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "platform/render/window_place.hpp"

using namespace platform;

namespace {

struct PlaceCase {
    const char* name;
    std::vector<ScreenRect> usable;
    std::optional<ScreenRect> saved;
    WindowOpening expected;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class WindowPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(WindowPlace, OpensWhereItShows) {
    const PlaceCase& c = GetParam();
    const WindowOpening open = chooseWindowPlace(c.usable, 1280, 720, c.saved);
    EXPECT_EQ(open.width, c.expected.width);
    EXPECT_EQ(open.height, c.expected.height);
    EXPECT_EQ(open.x, c.expected.x);
    EXPECT_EQ(open.y, c.expected.y);
    if (c.usable.empty() || !open.x) return;
    // Whatever the case, the window with its frame lies inside one display's usable area.
    bool inside = false;
    for (const ScreenRect& d : c.usable)
        inside |= *open.x - frameSide >= d.x && *open.y - frameTop >= d.y &&
                  *open.x + open.width + frameSide <= d.x + d.width &&
                  *open.y + open.height + frameBottom <= d.y + d.height;
    EXPECT_TRUE(inside);
}

const ScreenRect wide{0, 0, 1920, 1050};  // 1920x1080 less a 30-point panel at the foot

INSTANTIATE_TEST_SUITE_P(
    Table, WindowPlace,
    ::testing::Values(
        // No saved place: the game's 1280x720, or less to fit, always 16:9 (or within a point).
        PlaceCase{"ALargeScreenTakesTheGamesSize", {wide}, std::nullopt, {320, 181, 1280, 720}},
        PlaceCase{"A1280x720ScreenWithAPanelAbove", {{0, 32, 1280, 688}}, std::nullopt, {71, 72, 1137, 640}},
        PlaceCase{"A1280x720ScreenWithNoPanel", {{0, 0, 1280, 720}}, std::nullopt, {43, 40, 1194, 672}},
        PlaceCase{"A1024x600Screen", {{0, 0, 1024, 576}}, std::nullopt, {43, 40, 938, 528}},
        PlaceCase{"APortraitScreen", {{0, 0, 800, 1280}}, std::nullopt, {8, 435, 784, 441}},
        PlaceCase{"TheFirstDisplayOfTwo", {{0, 0, 1024, 576}, wide}, std::nullopt, {43, 40, 938, 528}},
        PlaceCase{"NothingKnownOfTheDisplays", {}, std::nullopt, {std::nullopt, std::nullopt, 1280, 720}},
        // A saved place on a display.
        PlaceCase{"SavedOnScreenIsKept", {wide}, ScreenRect{200, 150, 800, 450}, {200, 150, 800, 450}},
        PlaceCase{"SavedOfAnotherShapeKeepsIt", {wide}, ScreenRect{60, 90, 700, 700}, {60, 90, 700, 700}},
        PlaceCase{"SavedOnTheSecondDisplay",
                  {wide, {1920, 0, 1280, 1000}},
                  ScreenRect{2000, 100, 900, 500},
                  {2000, 100, 900, 500}},
        PlaceCase{"SavedOnADisplayLeftOfTheFirst",
                  {wide, {-1280, 0, 1280, 1000}},
                  ScreenRect{-1000, 100, 800, 450},
                  {-1000, 100, 800, 450}},
        PlaceCase{"SavedPartlyOffIsMovedIn", {wide}, ScreenRect{1500, 100, 800, 450}, {1112, 100, 800, 450}},
        PlaceCase{"SavedUnderThePanelAboveIsMovedDown",
                  {{0, 32, 1920, 1018}},
                  ScreenRect{100, 10, 800, 450},
                  {100, 72, 800, 450}},
        PlaceCase{
            "SavedLargerThanItsDisplayIsShrunk", {wide}, ScreenRect{0, 40, 2400, 1200}, {8, 40, 1904, 952}},
        // A saved place that does not count.
        PlaceCase{
            "SavedOnADisplayNoLongerThere", {wide}, ScreenRect{2000, 100, 900, 500}, {320, 181, 1280, 720}},
        PlaceCase{"SavedShowingOnlyASliver", {wide}, ScreenRect{1900, 100, 800, 450}, {320, 181, 1280, 720}},
        PlaceCase{
            "SavedFarAway", {wide}, ScreenRect{-2000000000, 2000000000, 800, 450}, {320, 181, 1280, 720}},
        PlaceCase{"SavedTooSmall", {wide}, ScreenRect{100, 100, 20, 10}, {320, 181, 1280, 720}},
        PlaceCase{"SavedTooLarge", {wide}, ScreenRect{0, 0, 100000, 100000}, {320, 181, 1280, 720}},
        PlaceCase{"SavedOfNoSize", {wide}, ScreenRect{100, 100, 0, -5}, {320, 181, 1280, 720}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

struct FrameCase {
    const char* name;
    ScreenPoint asked, shown;
    std::optional<ScreenPoint> instead;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class FramedPlace : public ::testing::TestWithParam<FrameCase> {};

// The inside lands where it was asked for, whichever way the window manager reads a place.
TEST_P(FramedPlace, AsksAgainOnlyForAFramesOffset) {
    const FrameCase& c = GetParam();
    EXPECT_EQ(placeForFrame(c.asked, c.shown), c.instead);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FramedPlace,
    ::testing::Values(FrameCase{"InsideWhereAsked", {43, 40}, {43, 40}, std::nullopt},
                      FrameCase{"FramePutThere", {43, 40}, {45, 63}, ScreenPoint{41, 17}},
                      FrameCase{"TitleBarOnly", {43, 40}, {43, 70}, ScreenPoint{43, 10}},
                      FrameCase{"PlacedElsewhereByTheManager", {43, 40}, {343, 240}, std::nullopt},
                      FrameCase{"MovedUpAndLeft", {43, 40}, {40, 30}, std::nullopt},
                      FrameCase{"MoreThanAFrameBelow", {43, 40}, {45, 100}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
