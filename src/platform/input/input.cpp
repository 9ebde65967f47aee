/*
 * Turns SDL events from the window, and injected ones, into key, pointer and focus state that
 * stays the same for a whole frame. onSdlEvent translates each raw event and queues it, and the
 * injection methods add to the same queue, so both sorts take one path from there. Once a frame
 * input() runs latch(), which clears the last frame's state, applies the queue in order and
 * decides which presses come due, and then tells the focus listeners. The name queries read only
 * the result. BackPressWatch stands apart: it joins the window as a sink of its own and keeps a
 * single flag.
 */
#include "platform/input/input.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "platform/core/world.hpp"
#include "platform/display/event_source.hpp"

namespace platform {

namespace {
// Controller buttons lead the names, by their numbers.
std::string buttonName(int index) { return std::string(Input::keyNames[index]); }

// A game controller's buttons in the order the game's names number them.
int controllerIndex(int sdlButton) {
    // Each result indexes Input::keyNames through buttonName, so these numbers and the order of
    // the names there must change together. A button with no case gives -1, and onSdlEvent drops
    // its event.
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A:
            return 0;
        case SDL_CONTROLLER_BUTTON_B:
            return 1;
        case SDL_CONTROLLER_BUTTON_X:
            return 2;
        case SDL_CONTROLLER_BUTTON_Y:
            return 3;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return 4;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return 5;
        case SDL_CONTROLLER_BUTTON_BACK:
            return 6;
        case SDL_CONTROLLER_BUTTON_START:
            return 7;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return 8;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return 9;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return 10;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return 11;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return 12;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return 13;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return 14;
#if SDL_VERSION_ATLEAST(2, 0, 14)
        case SDL_CONTROLLER_BUTTON_MISC1:
            return 15;
        case SDL_CONTROLLER_BUTTON_PADDLE1:
            return 16;
        case SDL_CONTROLLER_BUTTON_PADDLE2:
            return 17;
        case SDL_CONTROLLER_BUTTON_PADDLE3:
            return 18;
        case SDL_CONTROLLER_BUTTON_PADDLE4:
            return 19;
#endif
        default:
            return -1;
    }
}

// The window's drawable size, which the canvas lays out for (1280x720 when there is no window).
Vec2 windowPixels(Uint32 windowId) {
    // A window id of 0, or one SDL does not find, leaves both sizes at 0, which selects the
    // fallback size.
    int w = 0, h = 0;
    if (SDL_Window* window = windowId ? SDL_GetWindowFromID(windowId) : nullptr)
        SDL_GetWindowSizeInPixels(window, &w, &h);
    return w > 0 && h > 0 ? Vec2(float(w), float(h)) : Vec2(1280.0f, 720.0f);
}

// Mouse positions come in screen points; the canvas works in pixels (they differ on high-DPI).
Vec2 pointsToPixels(Uint32 windowId) {
    // Gives a scale for each axis: a window of 1280x720 points drawn at 2560x1440 pixels gives (2,
    // 2), so a click at (100, 50) lands at (200, 100). Any size of zero gives 1, which also keeps
    // the division from meeting a zero.
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_Window* window = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
    if (!window) return Vec2(1.0f);
    SDL_GetWindowSize(window, &w, &h);
    SDL_GetWindowSizeInPixels(window, &pw, &ph);
    return w > 0 && h > 0 && pw > 0 && ph > 0 ? Vec2(float(pw) / w, float(ph) / h) : Vec2(1.0f);
}

// The keyboard's own name for a key, or empty for keys the game has no name for.
std::string keyboardName(SDL_Keycode key) {
    // SDL numbers letter and digit keys by their characters, in one run each, so the offset from
    // the first gives the character: SDLK_c is 2 past SDLK_a and becomes "c".
    if (key >= SDLK_a && key <= SDLK_z) return std::string(1, char('a' + (key - SDLK_a)));
    if (key >= SDLK_0 && key <= SDLK_9) return std::string(1, char('0' + (key - SDLK_0)));
    switch (key) {
        case SDLK_SPACE:
            return "space";
        case SDLK_UP:
            return "up";
        case SDLK_DOWN:
            return "down";
        case SDLK_LEFT:
            return "left";
        case SDLK_RIGHT:
            return "right";
        case SDLK_RETURN:
            return "return";
        case SDLK_KP_ENTER:
            return "enter";
        case SDLK_ESCAPE:
            return "escape";
        case SDLK_AC_BACK:
            return "escape";
        case SDLK_RSHIFT:
            return "right shift";
        case SDLK_LSHIFT:
            return "left shift";
        case SDLK_TAB:
            return "tab";
        case SDLK_BACKSPACE:
            return "backspace";
        default:
            return {};
    }
}

// The controller button a desktop key stands in for, or -1.
int keyboardButton(SDL_Keycode key) {
    // A key listed here feeds its button as well as its own name. Space queues one event for
    // "space" and one for "joystick button 0".
    switch (key) {
        case SDLK_SPACE:
        case SDLK_UP:
            return 0;
        case SDLK_e:
        case SDLK_RSHIFT:
            return 1;
        case SDLK_p:
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return 7;
        default:
            return -1;
    }
}

}  // namespace

Input::~Input() {
    // The controllers are closed while their subsystem still runs; the subsystem goes last, and
    // only if openControllers started it.
    for (auto& [id, pad] : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
    controllers_.clear();
    if (ownsControllerSubsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Input& Input::install(World& world) {
    // The world owns the service from here on. The window is looked up once, just below, so it
    // must have been added before this call for its events to arrive.
    Input& input = world.addService(std::make_unique<Input>(world));
    if (EventSource* window = world.service<EventSource>()) {
        window->addEventSink(&input);
        input.openControllers();
    }
    return input;
}

bool Input::knownKey(std::string_view name) { return key(name).valid(); }

void Input::warnUnknown(std::string_view name) const {
    // The insert succeeds once for each name, so a query repeated every frame logs one line. The
    // set is mutable because the const queries come through here.
    if (warned_.insert(std::string(name)).second)
        world_.log().warning("no key or button is named \"" + std::string(name) + "\"");
}

const Input::KeyState* Input::asked(std::string_view name) const {
    // Known names have a fixed slot and need no map lookup. A name outside the list is found only
    // while otherKeys_ holds an entry for it, which an injected event makes and latch() drops once
    // it is idle.
    if (const Key k = key(name); k.valid()) return &keys_[k.index];
    if (auto it = otherKeys_.find(name); it != otherKeys_.end()) return &it->second;
    warnUnknown(name);
    return nullptr;
}

Input::KeyState& Input::state(const std::string& name) {
    const Key k = key(name);
    if (!k.valid()) return otherKeys_[name];
    KeyState& state = keys_[k.index];
    // latch() clears and advances only the keys in busy_, so a change to a known key's state must
    // go through here, or it would outlast its frame. The flag keeps a key from being listed
    // twice.
    if (!state.busy) {
        state.busy = true;
        busy_.push_back(&state);
    }
    return state;
}

bool Input::getKeyDown(std::string_view name) const {
    const KeyState* k = asked(name);
    return k && k->due;
}

int Input::keyDownCount(std::string_view name) const {
    const KeyState* k = asked(name);
    return k ? k->downs : 0;
}

int Input::keyDownsCarried(std::string_view name) const {
    const KeyState* k = asked(name);
    return k ? k->carried : 0;
}

bool Input::getKeyUp(std::string_view name) const {
    const KeyState* k = asked(name);
    return k && k->up;
}

bool Input::getKey(std::string_view name) const {
    const KeyState* k = asked(name);
    // The due test makes a tap pressed and released within one frame read as held for that frame,
    // though its held count is already back to 0. It does the same for a carried press.
    return k && (k->held > 0 || k->due);
}

void Input::addFocusListener(std::function<void(bool)> listener) {
    // Nothing takes a listener out again, so whatever it captures must stay valid as long as this
    // service runs frames.
    focusListeners_.push_back(std::move(listener));
}

bool Input::pressKey(std::string_view name) {
    if (!knownKey(name)) {
        warnUnknown(name);
        return false;
    }
    // The source is the one setKeyHeld uses. If that call already holds the key, the Down here
    // adds no press and the Up ends the hold.
    const std::string source = "inject:" + std::string(name);
    queue({EventKind::Down, source, std::string(name)});
    queue({EventKind::Up, source, std::string(name)});
    return true;
}

bool Input::setKeyHeld(std::string_view name, bool held) {
    if (!knownKey(name)) {
        warnUnknown(name);
        return false;
    }
    // True means only that the event was queued. apply() ignores a second hold of the same key, or
    // a release with no hold before it.
    queue({held ? EventKind::Down : EventKind::Up, "inject:" + std::string(name), std::string(name)});
    return true;
}

void Input::injectPointerPress(Vec2 windowPixels) { queue({EventKind::Pointer, "inject", {}, windowPixels}); }

void Input::injectFocus(bool focused) { queue({EventKind::Focus, "inject", {}, Vec2(0.0f), focused}); }

// The name is not checked here, so an event with an unlisted name gets its state in otherKeys_.
void Input::injectEvent(Event event) { queue(std::move(event)); }

void Input::setEventObserver(std::function<void(const Event&)> observer) { observer_ = std::move(observer); }

void Input::detachFromWindow() {
    if (EventSource* window = world_.service<EventSource>()) window->removeEventSink(this);
}

void Input::queue(Event event) { queued_.push_back(std::move(event)); }

void Input::onSdlEvent(const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) return;  // auto-repeat is not a new press
            const EventKind kind = e.type == SDL_KEYDOWN ? EventKind::Down : EventKind::Up;
            const SDL_Keycode key = e.key.keysym.sym;
            // The source names the physical key, so two keys feeding one button are held apart:
            // with Space and Up both down, button 0 has a held count of 2, and letting go of Space
            // leaves it at 1, still held.
            const std::string source = "key:" + std::to_string(key);
            if (std::string name = keyboardName(key); !name.empty()) queue({kind, source, std::move(name)});
            if (int button = keyboardButton(key); button >= 0) queue({kind, source, buttonName(button)});
            return;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int index = controllerIndex(e.cbutton.button);
            if (index < 0) return;
            // The controller's instance id is part of the source, so the same button on two
            // controllers is held separately, and removing one controller can find its own
            // entries.
            const std::string source = "pad:" + std::to_string(e.cbutton.which) + ":" + std::to_string(index);
            queue({e.type == SDL_CONTROLLERBUTTONDOWN ? EventKind::Down : EventKind::Up, source,
                   buttonName(index)});
            return;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            if (!ownsControllerSubsystem_) return;
            // In an added event SDL's which is a device index, but in button and removed events it
            // is an instance id. The map is therefore keyed by the id read from the opened
            // controller.
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                // SDL counts the opens of a controller, so closing the second one gives back that
                // extra open and leaves the stored handle usable.
                if (controllers_.contains(id))
                    SDL_GameControllerClose(pad);
                else
                    controllers_[id] = pad;
            }
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            const int id = e.cdevice.which;
            if (auto it = controllers_.find(id); it != controllers_.end()) {
                SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
                controllers_.erase(it);
            }
            // Buttons held on a controller that went away are released. A held entry is
            // "source|name": the release names the two apart, as a button's own release would.
            const std::string prefix = "pad:" + std::to_string(id) + ":";
            // The releases are queued, not applied, so the set does not change under this loop.
            // The colon ending the prefix keeps controller 1 from matching the entries of
            // controller 12.
            for (const std::string& held : heldSources_) {
                if (!held.starts_with(prefix)) continue;
                const std::size_t bar = held.find('|');
                if (bar == std::string::npos) continue;
                queue({EventKind::Up, held.substr(0, bar), held.substr(bar + 1)});
            }
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
            // Touches arrive as finger events; their mouse copies would press twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            queue({EventKind::Pointer,
                   "mouse",
                   {},
                   Vec2(float(e.button.x), float(e.button.y)) * pointsToPixels(e.button.windowID)});
            return;
        case SDL_FINGERDOWN: {
            // SDL can also make finger events out of mouse clicks; those already arrive as mouse
            // presses and would count twice.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            // Finger positions are fractions of the window.
            queue({EventKind::Pointer,
                   "finger",
                   {},
                   Vec2(e.tfinger.x, e.tfinger.y) * windowPixels(e.tfinger.windowID)});
            return;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                queue({EventKind::Focus, "window", {}, Vec2(0.0f), false});
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                queue({EventKind::Focus, "window", {}, Vec2(0.0f), true});
            return;
        // Moving to the background or back counts as a focus change too. If the window reports the
        // same change, apply() ignores the repeat.
        case SDL_APP_WILLENTERBACKGROUND:
            queue({EventKind::Focus, "window", {}, Vec2(0.0f), false});
            return;
        case SDL_APP_DIDENTERFOREGROUND:
            queue({EventKind::Focus, "window", {}, Vec2(0.0f), true});
            return;
        default:
            return;
    }
}

void Input::openControllers() {
    // The flag lets repeated calls start the subsystem once, matching the single quit in the
    // destructor. After a failure it stays false, so added controllers are ignored and a later
    // call tries again.
    if (!ownsControllerSubsystem_) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            world_.log().warning(std::string("game controllers are not available: ") + SDL_GetError());
            return;
        }
        ownsControllerSubsystem_ = true;
    }
    // Controllers plugged in before this also arrive as device-added events.
}

void Input::apply(const Event& event) {
    switch (event.kind) {
        case EventKind::Down: {
            // The set holds one entry for each source and name that is down. A repeated Down
            // changes nothing, so the counts below grow once for each real press.
            if (!heldSources_.insert(event.source + "|" + event.name).second) return;  // already held
            KeyState& k = state(event.name);
            ++k.downs;
            ++k.held;
            return;
        }
        case EventKind::Up: {
            if (heldSources_.erase(event.source + "|" + event.name) == 0) return;  // never went down
            KeyState& k = state(event.name);
            // Set even while another source still holds the key, so getKeyUp and getKey can both
            // be true in one frame.
            k.up = true;
            if (k.held > 0) --k.held;
            return;
        }
        case EventKind::Pointer:
            pointerPresses_.push_back({event.position});
            return;
        case EventKind::Focus:
            // Only real changes pass. A loss and a return within one frame set both flags and
            // leave two entries in focusChanges_, so listeners hear of both in order.
            if (event.flag == focused_) return;
            focused_ = event.flag;
            (focused_ ? focusGained_ : focusLost_) = true;
            focusChanges_.push_back(focused_);
            // Keys let go while the window was away would otherwise stay held.
            if (!focused_) releaseAll();
            return;
    }
}

void Input::releaseAll() {
    for (const std::string& held : heldSources_) {
        // A key held by several sources comes up here more than once, so its count is set to 0
        // outright. Since the entries go too, a physical release that arrives later finds none and
        // is ignored. Carried presses are left alone and still come due.
        KeyState& k = state(held.substr(held.find('|') + 1));
        k.up = true;
        k.held = 0;
    }
    heldSources_.clear();
}

void Input::latch() {
    auto clear = [](KeyState& k) {
        k.downs = 0;
        k.up = false;
        k.due = false;
    };
    // Clearing comes before the queue is applied, as it would otherwise wipe the new events. The
    // held and carried counts survive it.
    for (KeyState* k : busy_) clear(*k);
    // A key still held or with presses waiting stays listed, so the due step below reaches it even
    // in a frame without events. The others drop their flag, so that state() lists them again at
    // their next event.
    std::erase_if(busy_, [](KeyState* k) {
        if (k->held > 0 || k->carried > 0) return false;
        k->busy = false;
        return true;
    });
    for (auto& [name, k] : otherKeys_) clear(k);
    std::erase_if(otherKeys_, [](const auto& kv) { return kv.second.held == 0 && kv.second.carried == 0; });
    pointerPresses_.clear();
    focusLost_ = focusGained_ = false;
    focusChanges_.clear();
    std::vector<Event> events;
    // The swap lets the observer inject events during the walk: they go into the emptied queue and
    // wait for the next frame, leaving the list being walked unchanged.
    events.swap(queued_);
    for (const Event& e : events) {
        // The observer sees each event before apply() judges it, so it also gets those that change
        // nothing, such as a repeated Down.
        if (observer_) observer_(e);
        apply(e);
    }
    // One press of a button reaches the game a frame; the rest wait their turn, oldest first.
    auto due = [](KeyState& k) {
        // Three presses in one frame give waiting 3: one is due and 2 are carried. With no new
        // presses, the next frame has one due and 1 carried, the third has one due and 0 carried,
        // and the fourth has none due.
        const int waiting = k.carried + k.downs;
        k.due = waiting > 0;
        k.carried = waiting > 0 ? waiting - 1 : 0;
    };
    for (KeyState* k : busy_) due(*k);
    for (auto& [name, k] : otherKeys_) due(k);
}

void Input::input(World&) {
    latch();
    // Listeners run after latch() has finished, so the queries they make see the complete frame.
    // Each gets the focus of the change being told, while focused() already gives the last one.
    // The guard logs a listener's exception and lets the rest run.
    for (bool focused : focusChanges_)
        for (const auto& listener : focusListeners_)
            world_.guarded(nullptr, "focus listener", [&] { listener(focused); });
}

BackPressWatch::BackPressWatch(World& world) : world_(world) {
    if (EventSource* window = world_.service<EventSource>()) window->addEventSink(this);
}

BackPressWatch::~BackPressWatch() {
    // The window is looked up afresh, not kept from the constructor, so one that has already gone
    // is not called. The world itself must outlive this watch.
    if (EventSource* window = world_.service<EventSource>()) window->removeEventSink(this);
}

void BackPressWatch::onSdlEvent(const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    // The flag is set and not cleared again, so a watch answers for its whole life and a new wait
    // needs a new watch.
    if (e.type == SDL_KEYDOWN && !e.key.repeat &&
        (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
        pressed_ = true;
    // Any mouse button counts, and the mouse copies of touches need no filter, since setting the
    // flag twice changes nothing.
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN) pressed_ = true;
}

}  // namespace platform
