/*
 * Turns one fuzz input into one headless session and reports how far it got and the first
 * invariant that broke. Input that opens with the recording word is parsed and its frame lengths
 * replayed; anything else is decoded byte by byte into moves. Both routes build a Play, start a
 * recording before the first frame if one is wanted, push frames through Play::frame, which checks
 * the invariants, and end with Play::finish.
 */
#include "game_play.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "invariants.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/screen_canvas.hpp"
#include "program/bot.hpp"
#include "program/recording.hpp"
#include "program/session.hpp"
#include "program/version.hpp"
#include "program/world_services.hpp"
#include "run/class_wide_state.hpp"
#include "scene/main_scene.hpp"

namespace stress {

namespace {

constexpr std::string_view magic = "hoofbeat-recording";
constexpr const char* tapButton = "joystick button 0";
constexpr const char* powerButton = "joystick button 1";
constexpr const char* menuButton = "joystick button 7";
// Frame lengths in recording units (1/60000 s): 1 ms to 0.5 s.
constexpr std::uint32_t shortestUnits = 60;
constexpr std::uint32_t longestUnits = 30000;

// Reads the input front to back without owning it, so the caller's buffer must outlive this
// object. Past the end next() gives 0, so a move cut off before its operands still completes: a
// final PressAt presses at (0, 0).
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t next16() { return static_cast<std::uint16_t>(next() | next() << 8); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A move's byte is taken modulo MoveCount, so any byte is a valid move: 16 % 14 is 2, a Tap.
// Adding or reordering entries changes what stored inputs mean, and MoveCount has to stay last.
enum Move : std::uint8_t {
    Frames,
    FrameLength,
    Tap,
    Power,
    Menu,
    Back,
    PressAt,
    PressButton,
    FocusLost,
    FocusGained,
    HoldTap,
    ReleaseTap,
    WindowSize,
    BotPlays,
    MoveCount
};

class Play {
public:
    explicit Play(const platform::GameServicesConfig& services = {},
                  const platform::AdServiceConfig& ads = {}, std::uint64_t seed = 1)
        : world_(config(seed)) {
        hoofbeat::addWorldServices(world_, false, {}, nullptr, services, ads);
        hoofbeat::registerMainScene(world_);
        world_.loadScene("main");
        session_ = std::make_unique<hoofbeat::Session>(world_);
        hoofbeat::Bot::Config bot;
        bot.seed = seed;
        bot_ = std::make_unique<hoofbeat::Bot>(bot);
        services_ = services;
        ads_ = ads;
        seed_ = seed;
    }

    platform::World& world() { return world_; }
    hoofbeat::Session& session() { return *session_; }
    platform::Input& input() { return *world_.service<platform::Input>(); }

    // The header carries what playRecording needs to rebuild the start. Settings are read at the
    // time of the call, so call this after restoring them and before the first frame.
    void record(const std::string& file) {
        hoofbeat::RecordingHeader h;
        h.program = hoofbeat::programVersion();
        h.mode = "headless";
        h.seed = seed_;
        h.services = services_;
        h.ads = ads_;
        h.settings = hoofbeat::settingsOf(world_);
        std::string error;
        session_->record(file, h, &error);
    }

    // One frame; false once the input has had its frames or an invariant broke.
    bool frame(std::uint32_t units, bool botPlays = false) {
        // No frame runs after a failure, so the check below can't overwrite the first one with a
        // later result.
        if (done()) return false;
        if (botPlays) (*bot_)(world_);
        session_->runFrame(units);
        // The first load is not a restart: 3 loads give 2 restarts.
        if (world_.scenesLoaded() > 1) result_.restarts = world_.scenesLoaded() - 1;
        result_.frames = session_->framesRun();
        result_.failure = invariants_.check(world_);
        return !done();
    }
    bool done() const { return !result_.failure.empty() || session_->framesRun() >= mostFramesPerInput; }

    // The buttons a player could press now, by their place on the screen.
    std::vector<platform::Vec2> shownButtons() {
        std::vector<platform::Vec2> out;
        auto* canvas = world_.service<platform::ScreenCanvas>();
        if (!canvas) return out;
        for (const auto& o : world_.objects()) {
            if (!o->activeInHierarchy() || !o->get<platform::Button>()) continue;
            platform::Vec2 corners[4];
            // Corners 0 and 2 lie diagonally, so their midpoint is the button's centre: (100, 40)
            // and (300, 100) give (200, 70).
            if (canvas->screenCorners(*o, corners)) out.push_back((corners[0] + corners[2]) * 0.5f);
        }
        return out;
    }

    GamePlayResult finish() {
        session_->finish(0);
        return result_;
    }

private:
    static platform::WorldConfig config(std::uint64_t seed) {
        platform::WorldConfig c;
        c.seed = seed;
        c.storePath = ":memory:";
        c.headless = true;
        c.echoLog = false;
        return c;
    }

    // Declared before session_, which is constructed from it, so it is built first and destroyed
    // last.
    platform::World world_;
    std::unique_ptr<hoofbeat::Session> session_;
    std::unique_ptr<hoofbeat::Bot> bot_;
    GameInvariants invariants_;
    GamePlayResult result_;
    platform::GameServicesConfig services_;
    platform::AdServiceConfig ads_;
    std::uint64_t seed_ = 1;
};

// The order matters: the world is built from the header, then takes the recorded settings, and
// only then does a new recording start, so that its header has the restored settings. Frames stop
// early at a failure or at mostFramesPerInput, however many the recording lists.
GamePlayResult playRecording(const hoofbeat::Recording& rec, const std::string& recordTo) {
    Play play(rec.header.services, rec.header.ads, rec.header.seed);
    hoofbeat::restoreSettings(play.world(), rec.header.settings);
    if (!recordTo.empty()) play.record(recordTo);
    play.session().replay(rec);
    for (std::uint32_t units : rec.frames)
        if (!play.frame(units)) break;
    return play.finish();
}

// Three bytes set up the run before the first move. For 18, 3, 10 the seed is 1 + 18 % 16 = 3,
// both low flag bits are set, so the player starts signed in with ads unsupported, and a video
// lasts 10 % 8 = 2 seconds. An input of three bytes or fewer plays no frame.
GamePlayResult playMoves(Bytes in, const std::string& recordTo) {
    // The first bytes choose the seed and how the services behave.
    const std::uint64_t seed = 1 + in.next() % 16;
    platform::GameServicesConfig services;
    const std::uint8_t flags = in.next();
    services.startSignedIn = flags & 1;
    platform::AdServiceConfig ads;
    ads.supported = !(flags & 2);
    ads.videoSeconds = float(in.next() % 8);
    Play play(services, ads, seed);
    if (!recordTo.empty()) play.record(recordTo);
    platform::Input& input = play.input();
    std::uint32_t units = hoofbeat::headlessFrameUnits;
    while (!in.done() && !play.done()) {
        // Moves that break go on to the single frame below the switch, so a frame runs before the
        // next move. Those that continue have run their own frames or only changed the frame
        // length.
        switch (in.next() % MoveCount) {
            case Frames:
                for (int n = in.next() % 32 + 1; n > 0 && play.frame(units); --n) {
                }
                continue;
            case FrameLength:
                // The modulus is 29941, so the result runs from 60 to 30000 inclusive. It stays in
                // force until the next FrameLength, also while the autoplayer plays.
                units = shortestUnits + in.next16() % (longestUnits - shortestUnits + 1);
                continue;
            case Tap:
                input.pressKey(tapButton);
                break;
            case Power:
                input.pressKey(powerButton);
                break;
            case Menu:
                input.pressKey(menuButton);
                break;
            case Back:
                input.pressKey("escape");
                break;
            case PressAt: {
                const auto* canvas = play.world().service<platform::ScreenCanvas>();
                const platform::Vec2 size = canvas ? canvas->windowPixels() : platform::Vec2(1280, 720);
                const float x = in.next() / 255.0f, y = in.next() / 255.0f;
                input.injectPointerPress({x * size.x, y * size.y});
                break;
            }
            case PressButton: {
                const auto shown = play.shownButtons();
                // Read even when no button is shown, so the bytes after it keep their meaning
                // whatever is on the screen. The emptiness test below also keeps the modulus from
                // being 0.
                const std::uint8_t pick = in.next();
                if (!shown.empty()) input.injectPointerPress(shown[pick % shown.size()]);
                break;
            }
            case FocusLost:
                input.injectFocus(false);
                break;
            case FocusGained:
                input.injectFocus(true);
                break;
            case HoldTap:
                input.setKeyHeld(tapButton, true);
                break;
            case ReleaseTap:
                input.setKeyHeld(tapButton, false);
                break;
            case WindowSize:
                // Widths run from 320 to 3840 and heights from 240 to 2160; the width's bytes come
                // first.
                if (auto* canvas = play.world().service<platform::ScreenCanvas>())
                    canvas->setWindowPixels(
                        {float(320 + in.next16() % 3521), float(240 + in.next16() % 1921)});
                break;
            case BotPlays:
                // Plays 30 to 480 frames in steps of 30: a byte of 5 gives (5 + 1) * 30 = 180.
                for (int n = (in.next() % 16 + 1) * 30; n > 0 && play.frame(units, true); --n) {
                }
                continue;
        }
        play.frame(units);
    }
    return play.finish();
}

}  // namespace

GamePlayResult playGameInput(const std::uint8_t* data, std::size_t size, const std::string& recordTo) {
    // Every world of this process starts from the class-wide state a fresh process has.
    hoofbeat::resetClassWideState();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (text.starts_with(magic)) {
        std::string error;
        const auto rec = hoofbeat::parseRecording(std::string(text), &error);
        // A recording that does not parse counts as no failure: the result has zero frames, and
        // nothing is written to recordTo.
        if (!rec) return {};
        return playRecording(*rec, recordTo);
    }
    return playMoves(Bytes(data, size), recordTo);
}

}  // namespace stress
