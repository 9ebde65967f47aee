/*
 * Feeds hand-built SDL events and injected events to the input service and checks what it answers
 * frame by frame. Events are handed over between frames, a world step turns them into key, pointer
 * and focus state, and the queries after the step read that state. The tests therefore depend on
 * the order of events, step, queries. Key state can be asked for by name or by a resolved key, and
 * both must agree. The last test sends its events through a real window instead of straight to the
 * service.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/input/input.hpp"
#include "platform/render/window.hpp"
#include "support/offscreen.hpp"
#include "support/test_world.hpp"

using namespace platform;
using testing_support::TestWorld;

namespace {
// The base world is complete before the reference is bound, so the service can be installed into
// it in the initialiser. The helpers hand events over without stepping, so several can fall into
// one frame.
struct InputWorld : TestWorld {
    InputWorld() : input(Input::install(*this)) {}

    void key(SDL_Keycode sym, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        input.onSdlEvent(&e);
    }
    void pad(int which, SDL_GameControllerButton button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = which;
        // SDL stores the button in a single byte, so the enum value has to be narrowed.
        e.cbutton.button = Uint8(button);
        input.onSdlEvent(&e);
    }
    void window(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = Uint8(id);
        input.onSdlEvent(&e);
    }
    // The names among these that went down this frame.
    std::vector<std::string> down() const {
        // The result follows the order of this list, not the order of the presses, so expected
        // lists must be written in the same order: "joystick button 0" before "space". A name
        // missing from the list would go unnoticed.
        std::vector<std::string> out;
        for (const char* n : {"joystick button 0", "joystick button 1", "joystick button 7", "escape",
                              "space", "up", "e", "p", "return", "enter", "right shift"})
            if (input.getKeyDown(n)) out.push_back(n);
        return out;
    }
    Input& input;
};
using Names = std::vector<std::string>;
}  // namespace

// One key may answer under two names: its own and that of the controller button it stands in for.
// The last two cases expect an empty list, so for them the checks on an empty frame are what
// counts.
TEST(Input, TheDesktopKeyboardFeedsTheControllerButtonNames) {
    struct Case {
        SDL_Keycode key;
        Names down;
    };
    const Case cases[] = {
        {SDLK_SPACE, {"joystick button 0", "space"}},
        {SDLK_UP, {"joystick button 0", "up"}},
        {SDLK_e, {"joystick button 1", "e"}},
        {SDLK_RSHIFT, {"joystick button 1", "right shift"}},
        {SDLK_p, {"joystick button 7", "p"}},
        {SDLK_RETURN, {"joystick button 7", "return"}},
        {SDLK_KP_ENTER, {"joystick button 7", "enter"}},
        {SDLK_ESCAPE, {"escape"}},
        {SDLK_AC_BACK, {"escape"}},  // a phone's back key
        {SDLK_LSHIFT, {}},
        {SDLK_F5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        // A fresh world for each case keeps a key held in one case from showing up in the next.
        InputWorld w;
        w.key(c.key, true);
        w.step();
        EXPECT_EQ(w.down(), c.down);
        for (const std::string& n : c.down) EXPECT_TRUE(w.input.getKey(n));
        w.step();
        EXPECT_EQ(w.down(), Names{});  // down only in the frame after the press
        for (const std::string& n : c.down) EXPECT_TRUE(w.input.getKey(n));  // still held
        w.key(c.key, false);
        w.step();
        // The release is reported in the frame that takes it in, and by then the key no longer
        // counts as held.
        for (const std::string& n : c.down) {
            EXPECT_FALSE(w.input.getKey(n));
            EXPECT_TRUE(w.input.getKeyUp(n));
        }
    }
}

// The numbers in the names are not SDL's enum values throughout: SDL_CONTROLLER_BUTTON_START is 6
// in SDL but must answer as button 7, so casting the enum to a number would fail here.
TEST(Input, ControllerButtonsByNumber) {
    struct Case {
        SDL_GameControllerButton button;
        const char* name;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, "joystick button 0"},
        {SDL_CONTROLLER_BUTTON_B, "joystick button 1"},
        {SDL_CONTROLLER_BUTTON_X, "joystick button 2"},
        {SDL_CONTROLLER_BUTTON_Y, "joystick button 3"},
        {SDL_CONTROLLER_BUTTON_BACK, "joystick button 6"},
        {SDL_CONTROLLER_BUTTON_START, "joystick button 7"},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "joystick button 14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputWorld w;
        w.pad(0, c.button, true);
        w.step();
        EXPECT_TRUE(w.input.getKeyDown(c.name));
        EXPECT_EQ(w.input.keyDownCount(c.name), 1);
        w.pad(0, c.button, false);
        w.step();
        EXPECT_FALSE(w.input.getKeyDown(c.name));
        EXPECT_FALSE(w.input.getKey(c.name));
    }
}

TEST(Input, AControllerUnpluggedWithAButtonHeldReleasesIt) {
    InputWorld w;
    // Two controllers with different ids hold different buttons, which shows that holds are kept
    // apart by controller.
    w.pad(3, SDL_CONTROLLER_BUTTON_A, true);
    w.pad(4, SDL_CONTROLLER_BUTTON_B, true);
    w.step();
    ASSERT_TRUE(w.input.getKey("joystick button 0"));
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    // For a removal SDL gives the instance id, the same number that button events carry, so 3
    // matches the controller holding A.
    e.cdevice.which = 3;
    w.input.onSdlEvent(&e);
    w.step();
    EXPECT_FALSE(w.input.getKey("joystick button 0"));
    EXPECT_TRUE(w.input.getKeyUp("joystick button 0"));
    EXPECT_TRUE(w.input.getKey("joystick button 1")) << "the other controller's button stays held";
}

TEST(Input, APressAndReleaseWithinOneFrameStillCountsAndRepeatsDoNot) {
    InputWorld w;
    // The start button is tapped once and space twice before a single step, so only the second tap
    // of space is left over for the next frame.
    w.pad(0, SDL_CONTROLLER_BUTTON_START, true);
    w.pad(0, SDL_CONTROLLER_BUTTON_START, false);
    w.key(SDLK_SPACE, true);
    w.key(SDLK_SPACE, false);
    w.key(SDLK_SPACE, true);
    w.key(SDLK_SPACE, false);
    w.step();
    EXPECT_TRUE(w.input.getKeyDown("joystick button 7"));
    EXPECT_TRUE(w.input.getKeyDown("space"));
    EXPECT_EQ(w.input.keyDownCount("joystick button 0"), 2);  // two taps in one slow frame
    w.step();
    EXPECT_EQ(w.down(), (Names{"joystick button 0", "space"}));  // the second tap, carried
    w.step();
    EXPECT_EQ(w.down(), Names{});

    // Auto-repeat of a held key is no new press.
    w.key(SDLK_e, true);
    w.step();
    // The third argument marks these as auto-repeats. The real press was used up by the step
    // before, so a repeat counted as a press would show as a new key down.
    w.key(SDLK_e, true, true);
    w.key(SDLK_e, true, true);
    w.step();
    EXPECT_FALSE(w.input.getKeyDown("joystick button 1"));
    EXPECT_TRUE(w.input.getKey("joystick button 1"));
}

// A frame reports at most one press, and the rest wait: waiting afterwards = waiting before + new
// taps - 1, never below zero. In the last case three taps leave 2, one more tap gives 2 + 1 - 1 =
// 2, then 1, then 0.
TEST(Input, PressesBeyondOneAFrameAreCarriedIntoTheFollowingFramesOneAFrame) {
    struct Case {
        const char* what;
        float firstFrame;             // length of the frame the presses fall in
        int taps;                     // press and release of space within that frame
        int tapsInSecond;             // and in the frame after it
        std::vector<bool> downs;      // getKeyDown("joystick button 0") in frames 1, 2, ...
        std::vector<int> carriedNow;  // presses still waiting after each of those frames
    };
    const Case cases[] = {
        {"two presses in one frame", 1.0f / 60, 2, 0, {true, true, false}, {1, 0, 0}},
        {"a press and release in one frame", 1.0f / 60, 1, 0, {true, false, false}, {0, 0, 0}},
        {"a 0.1 s frame with one press", 0.1f, 1, 0, {true, false, false}, {0, 0, 0}},
        {"a 0.1 s frame with three presses", 0.1f, 3, 0, {true, true, true, false}, {2, 1, 0, 0}},
        {"three, then one more while they wait",
         0.1f,
         3,
         1,
         {true, true, true, true, false},
         {2, 2, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InputWorld w;
        std::vector<bool> downs;
        std::vector<int> carried;
        // The length of the expected downs sets how many frames are run, so the carried list of a
        // case needs the same number of entries.
        for (std::size_t frame = 0; frame < c.downs.size(); ++frame) {
            const int taps = frame == 0 ? c.taps : frame == 1 ? c.tapsInSecond : 0;
            for (int i = 0; i < taps; ++i) {
                w.key(SDLK_SPACE, true);
                w.key(SDLK_SPACE, false);
            }
            // Only the first frame takes the length given by the case. The 0.1 s cases show that a
            // long frame neither drops nor doubles presses.
            w.step(1, frame == 0 ? c.firstFrame : 1.0f / 60);
            downs.push_back(w.input.getKeyDown("joystick button 0"));
            carried.push_back(w.input.keyDownsCarried("joystick button 0"));
            EXPECT_EQ(w.input.getKeyDown(Input::key("joystick button 0")), downs.back());
            EXPECT_EQ(w.input.keyDownsCarried(Input::key("joystick button 0")), carried.back());
            // The keyboard's own name is carried the same way, and the release is seen at once.
            EXPECT_EQ(w.input.getKeyDown("space"), downs.back());
            // Key up is checked just in frames that had taps: the release is not held back while
            // presses are still waiting.
            if (taps) {
                EXPECT_TRUE(w.input.getKeyUp("joystick button 0"));
            }
            EXPECT_FALSE(w.input.getKey("joystick button 1"));
        }
        EXPECT_EQ(downs, c.downs);
        EXPECT_EQ(carried, c.carriedNow);
    }
}

// An injected press waits for the next step like a real one, then lasts a single frame.
TEST(Input, InjectedKeysReachTheNextFrameOnly) {
    InputWorld w;
    EXPECT_TRUE(w.input.pressKey("joystick button 0"));
    EXPECT_TRUE(w.input.pressKey("escape"));
    EXPECT_FALSE(w.input.getKeyDown("escape"));  // not before the frame
    std::vector<bool> seen;
    // Reads the key from inside a component's update, so the press is proved visible while the
    // frame runs and not merely after the step returns.
    struct Reader : Component {
        std::vector<bool>* seen;
        void update() override { seen->push_back(world().service<Input>()->getKeyDown("joystick button 0")); }
    };
    w.createObject("reader").add<Reader>().seen = &seen;
    w.step(3);
    EXPECT_EQ(seen, (std::vector<bool>{true, false, false}));

    w.input.setKeyHeld("joystick button 1", true);
    // Two steps, so the state is read in the second frame, when the key is still held but no
    // longer newly down.
    w.step(2);
    EXPECT_TRUE(w.input.getKey("joystick button 1"));
    EXPECT_FALSE(w.input.getKeyDown("joystick button 1"));
    w.input.setKeyHeld("joystick button 1", false);
    w.step();
    EXPECT_FALSE(w.input.getKey("joystick button 1"));
}

TEST(Input, UnknownNamesAreRefusedWithOneWarning) {
    InputWorld w;
    EXPECT_FALSE(w.input.pressKey("joystick button 20"));
    EXPECT_FALSE(w.input.getKeyDown("Jump"));
    EXPECT_FALSE(w.input.getKeyDown("Jump"));
    EXPECT_TRUE(w.log().contains(LogLevel::Warning, "\"Jump\""));
    EXPECT_TRUE(w.log().contains(LogLevel::Warning, "\"joystick button 20\""));
    // Three refused calls leave two warnings, because the second question about "Jump" adds none.
    EXPECT_EQ(w.log().count(LogLevel::Warning), 2u);
    // Together with the refusal of 20 above, this pins 19 as the last controller button number.
    EXPECT_TRUE(Input::knownKey("joystick button 19"));
}

TEST(Input, EveryNameHasAKeyOfItsOwnThatAnswersAsTheNameDoes) {
    InputWorld w;
    for (std::size_t i = 0; i < Input::keyNames.size(); ++i) {
        // A key's index is its position in keyNames, so reordering that list changes the indices.
        EXPECT_EQ(Input::key(Input::keyNames[i]).index, static_cast<int>(i)) << Input::keyNames[i];
        EXPECT_TRUE(Input::knownKey(Input::keyNames[i]));
    }
    EXPECT_FALSE(Input::key("Jump").valid());
    EXPECT_FALSE(Input::key("joystick button 20").valid());
    // A key that failed to resolve may still be asked about: it answers false and logs nothing,
    // unlike the same question by name.
    EXPECT_FALSE(w.input.getKeyDown(Input::key("Jump")));
    EXPECT_EQ(w.log().count(LogLevel::Warning), 0u) << "a key is resolved without a word";

    // Frames of taps, holds and releases, from the keyboard and injected; an injected event
    // may also carry a name that is no key, which is answered by name only.
    w.key(SDLK_SPACE, true);
    w.key(SDLK_SPACE, false);
    w.key(SDLK_SPACE, true);
    w.key(SDLK_SPACE, false);
    w.key(SDLK_e, true);
    w.input.pressKey("escape");
    w.input.injectEvent({Input::EventKind::Down, "inject:test", "Jump"});
    // Frame 0 takes in the presses, frame 1 has the second tap of space carried over, frame 2 sees
    // E released and frame 3 is quiet.
    for (int frame = 0; frame < 4; ++frame) {
        if (frame == 2) w.key(SDLK_e, false);
        w.step(1, 1.0f / 60);
        for (std::string_view name : Input::keyNames) {
            SCOPED_TRACE(std::string(name) + " in frame " + std::to_string(frame));
            const Input::Key k = Input::key(name);
            EXPECT_EQ(w.input.getKeyDown(k), w.input.getKeyDown(name));
            EXPECT_EQ(w.input.keyDownCount(k), w.input.keyDownCount(name));
            EXPECT_EQ(w.input.keyDownsCarried(k), w.input.keyDownsCarried(name));
            EXPECT_EQ(w.input.getKeyUp(k), w.input.getKeyUp(name));
            EXPECT_EQ(w.input.getKey(k), w.input.getKey(name));
        }
        // No up event follows the injected down, so the name stays held through all four frames.
        // Having been injected, it also answers without the warning an unknown name would get.
        EXPECT_TRUE(w.input.getKey("Jump"));
        EXPECT_EQ(w.input.getKeyDown("Jump"), frame == 0);
    }
    EXPECT_EQ(w.log().count(LogLevel::Warning), 0u);
}

TEST(Input, LosingTheFocusIsReportedAndReleasesHeldKeys) {
    InputWorld w;
    std::vector<bool> changes;
    // The listener writes to a local vector by reference, which records the focus changes in
    // order.
    w.input.addFocusListener([&](bool focused) { changes.push_back(focused); });
    w.key(SDLK_SPACE, true);
    w.step();
    EXPECT_TRUE(w.input.focused());
    w.window(SDL_WINDOWEVENT_FOCUS_LOST);
    w.step();
    EXPECT_FALSE(w.input.focused());
    EXPECT_TRUE(w.input.focusLostThisFrame());
    EXPECT_FALSE(w.input.getKey("joystick button 0"));  // the release went to another window
    EXPECT_EQ(changes, std::vector<bool>{false});
    w.step();
    EXPECT_FALSE(w.input.focusLostThisFrame());
    // The key's own release, arriving late, changes nothing.
    w.key(SDLK_SPACE, false);
    w.window(SDL_WINDOWEVENT_FOCUS_GAINED);
    // The second gain changes nothing, so the listener must hear a single true.
    w.window(SDL_WINDOWEVENT_FOCUS_GAINED);
    w.step();
    EXPECT_TRUE(w.input.focused());
    EXPECT_TRUE(w.input.focusGainedThisFrame());
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    // Injected focus reaches the listener in the same way as a window event.
    w.input.injectFocus(false);
    w.step();
    EXPECT_EQ(changes, (std::vector<bool>{false, true, false}));
}

// Five presses go in and three come out, in the order they were sent: the touch's mouse copy and
// the right button are dropped.
TEST(Input, MouseAndTouchBecomePointerPressesInOrder) {
    InputWorld w;
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 20;
    w.input.onSdlEvent(&e);
    e.button.which = SDL_TOUCH_MOUSEID;  // the mouse copy of a touch: the finger event counts
    w.input.onSdlEvent(&e);
    e.button.which = 0;
    e.button.button = SDL_BUTTON_RIGHT;
    w.input.onSdlEvent(&e);
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.touchId = 1;
    // SDL gives finger positions as fractions of the window. The expected point (640, 180) comes
    // from 0.5 x 1280 and 0.25 x 720.
    f.tfinger.x = 0.5f;
    f.tfinger.y = 0.25f;
    w.input.onSdlEvent(&f);  // no window: the headless size
    w.input.injectPointerPress({3, 4});
    w.step();
    const auto presses = w.input.pointerPresses();
    ASSERT_EQ(presses.size(), 3u);
    EXPECT_EQ(presses[0].position, Vec2(10, 20));
    EXPECT_EQ(presses[1].position, Vec2(640, 180));
    EXPECT_EQ(presses[2].position, Vec2(3, 4));
    // Pointer presses last one frame, so a step without new ones leaves the list empty.
    w.step();
    EXPECT_TRUE(w.input.pointerPresses().empty());
}

TEST(Input, TheWindowForwardsItsEventsAndItsFocus) {
    TestWorld w;
    // Without an offscreen display the test ends here without failing, and nothing below is
    // checked.
    if (!testing_support::addOffscreenDisplay(w)) return;  // the helper has said why
    Input& input = Input::install(w);
    Window& window = *w.service<Window>();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_SPACE;
    window.handleEvent(w, &e);
    e.type = SDL_KEYUP;
    window.handleEvent(w, &e);
    // SDL_Event is a union, so the key fields must be cleared before the window fields are filled
    // in, or their bytes would be read as part of the window event.
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    window.handleEvent(w, &e);
    w.step();
    // The tap came before the focus loss in the same frame, and losing the focus must not swallow
    // it.
    EXPECT_TRUE(input.getKeyDown("joystick button 0"));
    EXPECT_FALSE(input.focused());
}
