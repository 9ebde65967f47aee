// Input as the game reads it: key-down tests by name for the current frame (controller buttons,
// the desktop keyboard feeding the same names, the back key), pointer presses from mouse and
// touch for the screen canvas, and the window's focus.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/service.hpp"
#include "platform/display/sdl_event_sink.hpp"

namespace platform {

class World;

// Names: "joystick button 0" to "joystick button 19" (a game controller's A is 0, B 1, X 2, Y 3,
// left shoulder 4, right shoulder 5, Back 6, Start 7, stick clicks 8 and 9, Guide 10, d-pad up,
// down, left, right 11 to 14, misc 15, paddles 16 to 19); "escape", the back key (Escape on a
// keyboard, Back on a phone); and the keyboard's own keys: "space", "up", "down", "left",
// "right", "return", "enter" (keypad), "right shift", "left shift", "tab", "backspace", "a" to
// "z", "0" to "9". The keyboard also feeds the controller names: Space or Up is button 0, E or
// Right Shift button 1, P or Enter (either) button 7.
//
// Events (from the window, or injected) queue up and become the state of the frame that follows
// them, in order, so nothing is lost: a press and its release within one frame still count as a
// key-down for that frame, and every pointer press reaches the canvas. The game asks whether a
// button went down this frame, so more presses of one button than one in a frame (two quick
// taps in a slow frame) are carried into the following frames, one a frame. Add Input to the
// world after the window so that the window's events reach the same frame.
class Input : public Service, public SdlEventSink {
public:
    struct PointerPress {
        Vec2 position;  // window pixels, (0,0) top left
    };

    // One event as the input stage applies it: a key or button going down or up (from the physical
    // key or button `source`, under the game's `name`), a pointer press at `position` (window
    // pixels) or a focus change to `flag`. Recordings keep these and replays give them back.
    enum class EventKind { Down, Up, Pointer, Focus };
    struct Event {
        EventKind kind;
        // Where it came from: the physical key or button ("key:32", "pad:3:0"), "mouse" or "finger"
        // for presses, "window" for focus, and "inject..." for injected ones ("inject:escape").
        std::string source;
        std::string name;  // the name the game reads
        Vec2 position{0.0f};
        bool flag = false;
    };

    // A key or button by number: where its name stands in keyNames. Resolved once from the name
    // (at compile time for a constant), so that the questions asked every frame compare no text.
    struct Key {
        int index = -1;
        constexpr bool valid() const { return index >= 0; }
        friend constexpr bool operator==(Key, Key) = default;
    };
    // Every name above, in the order of their numbers.
    // clang-format off
    static constexpr std::array<std::string_view, 68> keyNames = {
        "joystick button 0",  "joystick button 1",  "joystick button 2",  "joystick button 3",
        "joystick button 4",  "joystick button 5",  "joystick button 6",  "joystick button 7",
        "joystick button 8",  "joystick button 9",  "joystick button 10", "joystick button 11",
        "joystick button 12", "joystick button 13", "joystick button 14", "joystick button 15",
        "joystick button 16", "joystick button 17", "joystick button 18", "joystick button 19",
        "escape", "space", "up", "down", "left", "right", "return", "enter",
        "right shift", "left shift", "tab", "backspace",
        "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
        "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
        "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    // clang-format on
    // The key of a name above; not valid for any other name.
    static constexpr Key key(std::string_view name) {
        for (std::size_t i = 0; i < keyNames.size(); ++i)
            if (keyNames[i] == name) return {static_cast<int>(i)};
        return {};
    }

    explicit Input(World& world) : world_(world) {}
    ~Input() override;

    // Creates the service, adds it to the world and connects it to the window if there is one.
    static Input& install(World& world);

    // Went down this frame, or a press carried from an earlier frame comes due (one a frame);
    // an unknown name gives false and one warning. Each question may be asked by name or by
    // key (an invalid key gives false and 0).
    bool getKeyDown(std::string_view name) const;
    bool getKeyDown(Key key) const { return key.valid() && keys_[key.index].due; }
    // How many times it went down in this frame's own events.
    int keyDownCount(std::string_view name) const;
    int keyDownCount(Key key) const { return key.valid() ? keys_[key.index].downs : 0; }
    // Presses made but not yet due: each reaches getKeyDown in a frame of its own.
    int keyDownsCarried(std::string_view name) const;
    int keyDownsCarried(Key key) const { return key.valid() ? keys_[key.index].carried : 0; }
    // Went up this frame.
    bool getKeyUp(std::string_view name) const;
    bool getKeyUp(Key key) const { return key.valid() && keys_[key.index].up; }
    // Held at the end of this frame's events, or went down this frame.
    bool getKey(std::string_view name) const;
    bool getKey(Key key) const { return key.valid() && (keys_[key.index].held > 0 || keys_[key.index].due); }
    // Whether the name is one of the names above.
    static bool knownKey(std::string_view name);

    // This frame's pointer presses (mouse button or finger down), in order.
    std::span<const PointerPress> pointerPresses() const { return pointerPresses_; }

    // Whether the window has the input focus (true headless). The game pauses when it goes.
    bool focused() const { return focused_; }
    // The focus went or came back during the events of this frame.
    bool focusLostThisFrame() const { return focusLost_; }
    bool focusGainedThisFrame() const { return focusGained_; }
    // Called in the input stage with the new focus (false: lost) each time it changes.
    void addFocusListener(std::function<void(bool focused)> listener);

    // --- injection (tests and the headless program): each reaches the next frame -------------
    // A press and release of the key: down for the next frame. Unknown names are refused.
    bool pressKey(std::string_view name);
    // The key goes down (held until released) or up.
    bool setKeyHeld(std::string_view name, bool held);
    // A pointer press at this window position.
    void injectPointerPress(Vec2 windowPixels);
    // The window gains or loses the focus.
    void injectFocus(bool focused);
    // Any event as it was observed (a replay's): it reaches the next frame unchanged.
    void injectEvent(Event event);
    // Called with every event the input stage applies, in order, before the frame reads any of
    // them; one observer (a recorder, an autoplayer watching for the player), or none.
    void setEventObserver(std::function<void(const Event&)> observer);
    // Stops taking the window's events, so that only injected ones reach the game (a replay on
    // screen plays its file, not the keys pressed meanwhile). The window still closes and quits.
    void detachFromWindow();

    // One SDL event (const SDL_Event*), as the window forwards them while polling.
    void onSdlEvent(const void* sdlEvent) override;
    // Opens SDL's game-controller subsystem and the controllers already plugged in (the window
    // calls this when it connects the input; headless runs never touch SDL).
    void openControllers();

    // Stage 1: this frame's state from the events queued since the last frame.
    void input(World& world) override;

private:
    struct KeyState {
        int downs = 0;  // in this frame's events
        bool up = false;
        int held = 0;
        bool due = false;   // a press reaches the game this frame
        int carried = 0;    // presses waiting for the frames after this one
        bool busy = false;  // a key's: listed in busy_
    };
    void queue(Event event);
    void apply(const Event& event);
    // The state of a key by name: the known names' own, others' (only injected events carry
    // them) made on first use.
    KeyState& state(const std::string& name);
    // The state asked of by name, or nullptr when nothing is known of it (unknown and never seen).
    const KeyState* asked(std::string_view name) const;
    void releaseAll();
    void warnUnknown(std::string_view name) const;
    void latch();

    World& world_;
    std::vector<Event> queued_;
    std::array<KeyState, keyNames.size()> keys_{};
    // The keys whose state is not all zero, so that a frame looks at those only.
    std::vector<KeyState*> busy_;
    std::map<std::string, KeyState, std::less<>> otherKeys_;
    std::set<std::string, std::less<>> heldSources_;
    std::vector<PointerPress> pointerPresses_;
    bool focused_ = true;
    bool focusLost_ = false;
    bool focusGained_ = false;
    std::vector<bool> focusChanges_;
    std::vector<std::function<void(bool)>> focusListeners_;
    mutable std::set<std::string, std::less<>> warned_;
    std::function<void(const Event&)> observer_;
    std::map<int, void*> controllers_;  // SDL instance id -> SDL_GameController*
    bool ownsControllerSubsystem_ = false;
};

// The player's wish to leave what plays on screen without them (a replay, whose input service is
// detached from the window): the back key (Escape, a phone's back) or a press of the pointer or a
// finger, seen in the window's own events from its making to its end.
class BackPressWatch : public SdlEventSink {
public:
    explicit BackPressWatch(World& world);
    ~BackPressWatch() override;
    BackPressWatch(const BackPressWatch&) = delete;
    BackPressWatch& operator=(const BackPressWatch&) = delete;
    bool pressed() const { return pressed_; }
    void onSdlEvent(const void* sdlEvent) override;

private:
    World& world_;
    bool pressed_ = false;
};

}  // namespace platform
