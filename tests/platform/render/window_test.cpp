// The window's events (closing, focus, its own keys, forwarding to sinks), the screen saver,
// screenshots and the size option, on SDL's offscreen driver.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/link_opener.hpp"
#include "platform/render/window_loop.hpp"
#include "platform/ui/screen_canvas.hpp"
#include "support/browser_build.hpp"
#include "support/offscreen.hpp"
#include "support/test_world.hpp"

using namespace platform;
using testing_support::TestWorld;

namespace {

// Keeps two lists: types takes each event handed over, keys only the key-downs, so a test can
// compare keys without caring which window events SDL mixes in. The untyped pointer has to be an
// SDL_Event for the cast to hold.
struct Journal : SdlEventSink {
    std::vector<Uint32> types;
    std::vector<SDL_Keycode> keys;
    void onSdlEvent(const void* event) override {
        const auto& e = *static_cast<const SDL_Event*>(event);
        types.push_back(e.type);
        if (e.type == SDL_KEYDOWN) keys.push_back(e.key.keysym.sym);
    }
};

// SDL copies the event into its queue, so a by-value argument is enough. SDL_PushEvent returns 1
// only when the event was queued; 0 means a filter dropped it. The ASSERT ends this helper alone,
// and the calling test runs on.
void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

SDL_Event key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

}  // namespace

TEST(Window, ForwardsEventsToSinksInOrderButKeepsItsOwnKeys) {
    TestWorld w;
    Renderer* renderer = testing_support::addOffscreenDisplay(w, 200, 100);
    if (!renderer) return;
    Window& window = *w.service<Window>();
    EXPECT_EQ(window.sizePixels(), Vec2(200, 100));
    Journal journal;
    window.addEventSink(&journal);
    window.addEventSink(&journal);  // once is enough
    push(key(SDLK_SPACE));
    push(key(SDLK_F3));
    push(key(SDLK_RETURN, KMOD_LALT));
    push(key(SDLK_a));
    w.step();
    EXPECT_EQ(journal.keys, (std::vector<SDL_Keycode>{SDLK_SPACE, SDLK_F3, SDLK_a}));
    EXPECT_TRUE(renderer->overlayVisible());
    // The overlay's lines are the world's stage times: they are clocked while it shows.
    EXPECT_TRUE(w.stageTiming());
    w.step();
    EXPECT_GT(w.stats().totalMs, 0.0);
    push(key(SDLK_F3));
    w.step();
    EXPECT_FALSE(renderer->overlayVisible());
    EXPECT_FALSE(w.stageTiming());
    window.removeEventSink(&journal);
    push(key(SDLK_b));
    w.step();
    EXPECT_EQ(journal.keys.back(), SDLK_F3);
}

TEST(Window, ClosingQuitsAndFocusChangesReachTheListeners) {
    struct Case {
        const char* what;
        SDL_Event event;
    } quits[] = {
        {"quit event",
         [] {
             SDL_Event e{};
             e.type = SDL_QUIT;
             return e;
         }()},
        {"window closed", windowEvent(SDL_WINDOWEVENT_CLOSE)},
    };
    // Each way of closing gets a world of its own, because a quit request left from the first case
    // would make the second pass without its event.
    for (const Case& c : quits) {
        TestWorld w;
        if (!testing_support::addOffscreenDisplay(w)) return;
        // The window's focus events reach the one focus source, the input service.
        platform::Input& input = platform::Input::install(w);
        std::vector<bool> changes;
        input.addFocusListener([&](bool focused) { changes.push_back(focused); });
        push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
        w.step();
        EXPECT_FALSE(input.focused());
        push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
        push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));  // no change, no call
        w.step();
        EXPECT_TRUE(input.focused());
        // The leading false also shows that the input starts out focused, since a listener hears
        // only of a change.
        EXPECT_EQ(changes, (std::vector<bool>{false, true})) << c.what;
        // Checked before the closing event is pushed, so the quit seen afterwards can only come
        // from that event and not from the focus changes.
        EXPECT_FALSE(w.app().quitRequested());
        push(c.event);
        w.step();
        EXPECT_TRUE(w.app().quitRequested()) << c.what;
    }
}

// The input service joins the window's event sinks as it is installed: installed first, it would
// never hear an event, so the window refuses and says why instead of opening deaf.
TEST(Window, RefusesToOpenAfterTheInputService) {
    TestWorld w;
    Input::install(w);
    WindowConfig config;
    config.offscreen = true;
    std::string error;
    EXPECT_FALSE(installDisplay(w, config, &error));
    EXPECT_NE(error.find("before the services that take its events"), std::string::npos) << error;
    // A refusal leaves nothing half installed: neither the window nor the renderer can be looked
    // up afterwards.
    EXPECT_EQ(w.service<Window>(), nullptr);
    EXPECT_EQ(w.service<Renderer>(), nullptr);
}

// The game's wish is carried over to SDL during a step, hence one before each check. By default
// SDL switches the screen saver off when video starts, so even the first check, made before any
// request, tells something.
TEST(Window, TheScreenStaysAwakeOnlyWhileTheGameAsks) {
    TestWorld w;
    if (!testing_support::addOffscreenDisplay(w)) return;
    w.step();
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    w.app().setKeepScreenAwake(true);
    w.step();
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    w.app().setKeepScreenAwake(false);
    w.step();
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

TEST(Window, ScreenshotRunsTheFramesAndWritesTheLastOrSaysWhyNot) {
    TestWorld w;
    if (!testing_support::addOffscreenDisplay(w, 64, 48)) return;
    Object& cam = w.createObject("camera");
    cam.add<Camera>().clearColour = {0, 1, 0, 1};
    const auto png = testing_support::tempPath("window.png");
    std::string error;
    ASSERT_TRUE(renderScreenshot(w, 5, png, &error)) << error;
    // Exactly the five frames asked for were run, counted from a world that had not stepped
    // before.
    EXPECT_EQ(w.time().frameCount(), 5u);
    EXPECT_GT(std::filesystem::file_size(png), 0u);
    std::filesystem::remove(png);
    // The folder does not exist, so the write fails, and the message has to name the path that
    // could not be written.
    EXPECT_FALSE(renderScreenshot(w, 1, "/no/such/folder/shot.png", &error));
    EXPECT_NE(error.find("/no/such/folder/shot.png"), std::string::npos) << error;
}

// The whole text has to match: a trailing x, a leading space or a plus sign is refused. 99999 fits
// an int and is refused all the same, so a side has an upper limit as well as having to be above
// zero.
TEST(Window, SizeOptionTakesWidthByHeight) {
    struct Case {
        const char* text;
        std::optional<std::pair<int, int>> expected;
    } cases[] = {
        {"1280x720", std::pair{1280, 720}},
        {"64X48", std::pair{64, 48}},
        {"1280", std::nullopt},
        {"0x720", std::nullopt},
        {"-5x5", std::nullopt},
        {"12x34x", std::nullopt},
        {"x720", std::nullopt},
        {"99999x5", std::nullopt},
        {"99999999999x5", std::nullopt},  // past int: refused, not wrapped
        {" 64x48", std::nullopt},
        {"64x+48", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseWindowSize(c.text), c.expected) << c.text;
}

TEST(Window, AFrameIsBoundByAPixelCapAndByWhatTheDriverDraws) {
    struct Case {
        int width, height, glLargestSide;
        const char* says;  // empty: drawn
    } cases[] = {
        {7680, 4320, 16384, ""},
        {16384, 2025, 16384, ""},  // just within the cap, on its longest side
        {7681, 4320, 16384, "more than the 33177600 pixels"},
        {16384, 16384, 16384, "more than the 33177600 pixels"},
        {16384, 16384, 0, "more than the 33177600 pixels"},  // headless: the cap alone
        {4096, 4096, 4096, ""},
        {4097, 720, 4096, "larger than this OpenGL draws (at most 4096 pixels a side)"},  // a phone's GPU
        {720, 4097, 4096, "at most 4096 pixels a side"},
        {8000, 2000, 0, ""},
    };
    for (const Case& c : cases) {
        const std::string why = frameSizeProblem(c.width, c.height, c.glLargestSide);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ": " + why);
        if (*c.says == '\0')
            EXPECT_TRUE(why.empty());
        else
            EXPECT_NE(why.find(c.says), std::string::npos);
    }
}

// The renderer knows the largest frame its driver draws, at least the least OpenGL ES 3.0 allows.
TEST(Window, TheRendererKnowsTheLargestFrameItsDriverDraws) {
    testing_support::TestWorld world;
    Renderer* renderer = testing_support::addOffscreenDisplay(world, 64, 48);
    if (!renderer) return;
    EXPECT_GE(renderer->largestFrameSide(), 2048);
}

// The rate-us link on a desktop with nothing registered for "market:" links: refused with the
// reason, never handed to an opener that would drop it without a word. A screenshot's offscreen
// window installs no opener at all.
TEST(Window, AStoreLinkNothingIsRegisteredForIsRefusedWithTheReason) {
    SKIP_IN_BROWSER_BUILD("SDL opens links through the page's window, which node has not");
    // With the four XDG variables pointing at an empty folder, the lookup finds no handler,
    // whatever the machine running the test has registered.
    const std::filesystem::path root = testing_support::freshTempDir("empty-desktop");
    const char* vars[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"};
    // An empty optional marks a variable that was not set, so it can be unset again and not left
    // as an empty string. The value is copied at once, because setenv may invalidate the pointer
    // getenv gave.
    std::vector<std::optional<std::string>> saved;
    for (const char* v : vars) {
        const char* old = std::getenv(v);
        saved.push_back(old ? std::optional<std::string>(old) : std::nullopt);
        setenv(v, root.c_str(), 1);
    }
    const std::string why = openLinkWithSdl("market://details?id=com.hoofbeat.game");
    EXPECT_NE(why.find("market: links"), std::string::npos) << why;
    // The environment belongs to the whole process, so later tests would inherit the empty folder.
    // The check above is an EXPECT and not an ASSERT so that this loop runs even when it fails.
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (saved[i])
            setenv(vars[i], saved[i]->c_str(), 1);
        else
            unsetenv(vars[i]);
    }
    std::filesystem::remove_all(root);

    TestWorld w;
    if (!testing_support::addOffscreenDisplay(w, 64, 48)) return;
    w.app().openLink("market://details?id=com.hoofbeat.game");
    EXPECT_TRUE(w.log().contains(LogLevel::Info, "nothing opens links in this mode"));
}

// F11 twice: after each change the screen's layout is the size the window draws at, and the
// second brings the window's own size back.
TEST(Window, AfterEachFullscreenChangeTheLayoutIsTheDrawablesSize) {
    TestWorld w;
    Renderer* renderer = testing_support::addOffscreenDisplay(w, 320, 180);
    if (!renderer) return;
    ScreenCanvas& canvas = ScreenCanvas::install(w);
    Window& window = *w.service<Window>();
    w.step(2);
    EXPECT_EQ(canvas.windowPixels(), Vec2(320, 180));
    for (bool full : {true, false}) {
        push(key(SDLK_F11));
        w.step(3);
        EXPECT_EQ(window.fullscreen(), full);
        EXPECT_EQ(canvas.windowPixels(), window.sizePixels()) << (full ? "fullscreen" : "windowed");
    }
    EXPECT_EQ(window.sizePixels(), Vec2(320, 180));
}
