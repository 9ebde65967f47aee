// Recordings: a recorded run, headless or in a window, replays to the same JSON line; files that
// are not recordings, are cut short or come from elsewhere are refused with one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/log.hpp"
#include "platform/store/settings_store.hpp"
#include "program/modes.hpp"
#include "program/recording.hpp"
#include "program/version.hpp"
#include "support/browser_build.hpp"
#include "support/recording_runs.hpp"
#include "support/test_world.hpp"

namespace {

using hoofbeat::ProgramOptions;
using testing_support::freshTempDir;
using testing_support::readText;
using testing_support::tempPath;
using testing_support::writeText;

// The keys of the README's table of the JSON line.
const char* const jsonKeys[] = {"frames",    "seconds",   "seed",       "errors",       "wall_seconds",
                                "pool_free", "pool_used", "pool_takes", "pool_returns", "theme",
                                "topscore",  "coins",     "jumps",      "landings",     "state",
                                "score",     "lives",     "wave",       "ended",        "achievements"};

// A recorded headless run that plays: taps, a seed, options that change a run.
ProgramOptions tappingRun(const std::filesystem::path& record) {
    ProgramOptions opt;
    opt.seed = 7;
    opt.frames = 1500;
    opt.tapEvery = 0.55;
    opt.services.startSignedIn = true;
    opt.ads.videoSeconds = 2;
    opt.record = record.string();
    return opt;
}

TEST(Recording, AHeadlessRunReplaysInProcessToTheIdenticalLine) {
    const auto file = tempPath("headless.rec");
    std::string recorded, replayed;
    ASSERT_EQ(hoofbeat::runHeadless(tappingRun(file), &recorded), 0);

    ProgramOptions replay;
    replay.replay = file.string();
    ASSERT_EQ(hoofbeat::runHeadless(replay, &replayed), 0);
    EXPECT_EQ(hoofbeat::withoutWallTime(replayed), hoofbeat::withoutWallTime(recorded));
    for (const char* key : jsonKeys)
        EXPECT_NE(replayed.find("\"" + std::string(key) + "\":"), std::string::npos) << key;
    // The run did play: it jumped and scored, so a replay that lost its inputs would differ.
    EXPECT_EQ(replayed.find("\"jumps\":0,"), std::string::npos) << replayed;
    // The file says how it ended, without the machine's wall time.
    const std::string text = readText(file);
    EXPECT_NE(text.find("result " + hoofbeat::withoutWallTime(recorded) + "\n"), std::string::npos);
    EXPECT_EQ(text.find("wall_seconds"), std::string::npos);
    std::filesystem::remove(file);
}

TEST(Recording, AReplayGoesOnIdlePastItsEndWithFrames) {
    const auto file = tempPath("longer.rec");
    ProgramOptions opt = tappingRun(file);
    ASSERT_EQ(hoofbeat::runHeadless(opt), 0);
    ProgramOptions replay;
    replay.replay = file.string();
    replay.frames = 1800;
    std::string line;
    ASSERT_EQ(hoofbeat::runHeadless(replay, &line), 0);
    EXPECT_NE(line.find("{\"frames\":1800,\"seconds\":30.000,\"seed\":7,"), std::string::npos) << line;
    std::filesystem::remove(file);
}

TEST(Recording, AWindowedRunReplaysHeadlessToTheSameLineFromItsSettings) {
    SKIP_IN_BROWSER_BUILD(testing_support::noDisplayUnderNode);
    // The player's folder holds coins and a top score from earlier sessions.
    const auto data = freshTempDir("window-data");
    {
        platform::Log log;
        platform::SettingsStore store(log);
        ASSERT_EQ(store.open(data / "settings.db"), platform::SettingsStore::OpenResult::Opened);
        store.set("Coins", 750);
        store.set("Score", 40);
        store.set("Music", 1);
        store.set("SFX", 1);
        ASSERT_TRUE(store.save());
    }
    const auto file = tempPath("window.rec");
    ProgramOptions opt;
    opt.dataDir = data.string();
    opt.frames = 240;
    opt.tapEvery = 0.5;
    opt.size = std::pair{480, 320};
    opt.record = file.string();
    std::string recorded;
    // Under the tests' offscreen video driver: a real window loop with real frame lengths.
    ASSERT_EQ(hoofbeat::runWindow(opt, &recorded), 0);
    ASSERT_FALSE(recorded.empty());
    EXPECT_NE(recorded.find("\"coins\":750"), std::string::npos) << recorded;

    // The replay starts from the settings the session found, not from a folder of its own.
    ProgramOptions replay;
    replay.replay = file.string();
    std::string replayed;
    ASSERT_EQ(hoofbeat::runHeadless(replay, &replayed), 0);
    EXPECT_EQ(hoofbeat::withoutWallTime(replayed), hoofbeat::withoutWallTime(recorded));
    const std::string text = readText(file);
    EXPECT_NE(text.find("mode window\n"), std::string::npos);
    EXPECT_NE(text.find("setting Coins 750\n"), std::string::npos);
    EXPECT_NE(text.find("size 480 320\n"), std::string::npos)
        << "the window's own size after its first frame";
    std::filesystem::remove(file);
    std::filesystem::remove_all(data);
}

TEST(Recording, AReplayTouchesNoDataFolderUnlessGivenOne) {
    const auto file = tempPath("quiet.rec");
    ProgramOptions opt = tappingRun(file);
    opt.frames = 90;
    ASSERT_EQ(hoofbeat::runHeadless(opt), 0);

    const auto home = freshTempDir("replay-home");
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    ProgramOptions replay;
    replay.replay = file.string();
    EXPECT_EQ(hoofbeat::runHeadless(replay), 0);
    // On screen too (here the offscreen driver), where a window would use the player's folder.
#if !defined(__EMSCRIPTEN__)  // no display under node
    EXPECT_EQ(hoofbeat::runWindow(replay), 0);
#endif
    EXPECT_TRUE(std::filesystem::is_empty(home));
    // With --data-dir the replay keeps its results there.
    replay.dataDir = (home / "given").string();
    EXPECT_EQ(hoofbeat::runHeadless(replay), 0);
    EXPECT_TRUE(std::filesystem::exists(home / "given" / "settings.db"));
    if (saved)
        ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(home);
    std::filesystem::remove(file);
}

TEST(Recording, AScreenshotReplayDrawsTheSamePicture) {
    SKIP_IN_BROWSER_BUILD(testing_support::noDisplayUnderNode);
    const auto file = tempPath("shot.rec");
    const auto first = tempPath("shot-1.png"), second = tempPath("shot-2.png");
    ProgramOptions opt;
    opt.seed = 3;
    opt.frames = 150;
    opt.tapEvery = 0.6;
    opt.size = std::pair{320, 180};
    opt.screenshot = first.string();
    opt.record = file.string();
    ASSERT_EQ(hoofbeat::runScreenshot(opt), 0);
    ProgramOptions replay;
    replay.replay = file.string();
    replay.screenshot = second.string();
    ASSERT_EQ(hoofbeat::runScreenshot(replay), 0);
    const std::string a = readText(first), b = readText(second);
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "the replayed picture differs";
    for (const auto& f : {file, first, second}) std::filesystem::remove(f);
}

// A small good recording, as text, to damage.
std::string goodRecording() {
    const auto file = tempPath("good.rec");
    ProgramOptions opt = tappingRun(file);
    opt.frames = 200;
    opt.tapEvery = 0.3;
    EXPECT_EQ(hoofbeat::runHeadless(opt), 0);
    std::string text = readText(file);
    std::filesystem::remove(file);
    return text;
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

std::string replaceOnce(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The whole line of text that starts with these words, with its newline.
std::string lineOf(const std::string& text, const std::string& start) {
    const std::size_t at = text.find("\n" + start);
    EXPECT_NE(at, std::string::npos) << start;
    if (at == std::string::npos) return start;
    return text.substr(at + 1, text.find('\n', at + 1) - at);
}

TEST(Recording, BadFilesAreRefusedWithOneLineSayingWhy) {
    const std::string good = goodRecording();
    const std::string dayLine = lineOf(good, "day ");
    const std::string runLine = lineOf(good, "run ");
    ASSERT_TRUE(hoofbeat::parseRecording(good, nullptr).has_value());
    const std::size_t endAt = good.rfind("end ");
    const std::size_t bodyAt = good.find("size ");
    struct Case {
        const char* what;
        std::string text;
        const char* says;
    };
    const std::string version = hoofbeat::programVersion();
    const std::vector<Case> cases = {
        {"an empty file", "", "not a hoofbeat recording"},
        {"a picture", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", "not a hoofbeat recording"},
        {"some other text", "hello\nworld\n", "not a hoofbeat recording"},
        {"a later format", replaceOnce(good, "hoofbeat-recording 2\n", "hoofbeat-recording 3\n"),
         "made in recording format 3"},
        {"a format before the first", replaceOnce(good, "hoofbeat-recording 2\n", "hoofbeat-recording 0\n"),
         "made in recording format 0"},
        {"a day that is no date", replaceOnce(good, dayLine, "day 2027-02-30\n"), "the day is not a date"},
        {"a day missing", replaceOnce(good, dayLine, ""), "expected the day line"},
        {"a run without its seed", replaceOnce(good, runLine, "run signed-in 0\n"), "a run line is a seed"},
        {"a run's setting that is no number", replaceOnce(good, runLine, runLine + "setting Coins x\n"),
         "a setting is a key and a whole number"},
        {"a setting that follows no run",
         replaceOnce(good, "size 1280 720\n", "size 1280 720\nsetting Coins 3\n"),
         "unknown line \"setting\""},
        {"another program version", replaceOnce(good, "program " + version + "\n", "program 9.9.9\n"),
         "made by hoofbeat 9.9.9"},
        {"cut in the header", good.substr(0, good.find("ad-outcome")), "cut short"},
        {"cut before the body", good.substr(0, bodyAt), "cut short"},
        {"cut in the body", good.substr(0, bodyAt + (endAt - bodyAt) / 2), "cut short"},
        {"cut before the end", good.substr(0, endAt), "cut short"},
        {"cut in the end line", good.substr(0, endAt + 5), "cut short"},
        {"an end that counts otherwise", replaceOnce(good, "end 200\n", "end 201\n"),
         "the end says 201 frames"},
        {"more after the end", good + "tap inject x\n", "more after the end"},
        {"an unknown line", replaceOnce(good, "size ", "sighs "), "unknown line \"sighs\""},
        {"an unknown key", replaceOnce(good, "joystick button 0\n", "joystick button 99\n"),
         "no key or button is named"},
        {"a frame too long", replaceOnce(good, "frames 1000", "frames 99999999"), "out of range"},
        // A few bytes would otherwise claim gigabytes: no more frames than the program can run.
        {"more frames than a run can have",
         replaceOnce(good, "frames 1000 ", "frames 1000 16777217\nframes 1000 "),
         "more frames than a recording holds"},
        {"a count that is not a number", replaceOnce(good, "frames 1000 ", "frames 1000 x"), "a frames line"},
        {"a delta before any frame", replaceOnce(good, "size 1280 720\n", "size 1280 720\ndeltas PP\n"),
         "needs a frame before it"},
        {"a press off any screen", replaceOnce(good, "size 1280 720\n", "size 1280 720\npress 1e30 4\n"),
         "a press is two numbers"},
        {"a seed that is not a number", replaceOnce(good, "seed 7\n", "seed seven\n"), "the seed"},
        {"a header line missing", replaceOnce(good, "mode headless\n", ""), "expected the mode line"},
        // A few bytes would otherwise cost minutes of CPU: no more game time than a day of play.
        {"more than a day of game time",
         replaceOnce(good, "size 1280 720\n", "size 1280 720\nframes 60000 86401\n"),
         "more game time than a recording holds (24 hours)"},
        {"more than a day in many lines",
         replaceOnce(good, "size 1280 720\n", "size 1280 720\n" + repeated("frames 60000 40000\n", 3)),
         "more game time than a recording holds"},
        // The quoted bytes are cut short and escaped: no terminal codes, no megabytes on stderr.
        {"a header line of control bytes",
         replaceOnce(good, "mode headless\n", "\x1b[2J\x07" + std::string(5'000'000, 'x') + "\n"),
         "expected the mode line, not \"\\x1b[2J\\x07xxx"},
        {"an unknown line of control bytes", replaceOnce(good, "size ", "\x1b]0;owned\x07 "),
         "unknown line \"\\x1b]0;owned\\x07\""},
        {"an unknown mode in quotes", replaceOnce(good, "mode headless\n", "mode \"\\\r\n"),
         "unknown mode \"\\\"\\\\\\r\""},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(hoofbeat::parseRecording(c.text, &why).has_value()) << c.what;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
        EXPECT_EQ(why.find('\n'), std::string::npos) << c.what << ": one line, not " << why;
        EXPECT_LT(why.size(), 200u) << c.what;
        EXPECT_TRUE(std::all_of(why.begin(), why.end(), [](char ch) { return ch >= 0x20 && ch < 0x7f; }))
            << c.what << ": " << why;
    }

    // The program refuses them with status 2 before making anything.
    const auto file = tempPath("bad.rec");
    writeText(file, good.substr(0, endAt));
    ProgramOptions replay;
    replay.replay = file.string();
    EXPECT_EQ(hoofbeat::runHeadless(replay), 2);
    replay.replay = tempPath("no-such.rec").string();
    EXPECT_EQ(hoofbeat::runHeadless(replay), 2);
    std::filesystem::remove(file);
}

TEST(Recording, AnHourOfPlayInAWindowTakesWellUnderAMegabyte) {
    // An hour at 60 frames a second as a window loop measures it: each frame starts on the
    // display's beat but wakes up to 0.4 ms late, now and then a beat is missed, and a key is
    // pressed and released every second.
    const auto file = tempPath("hour.rec");
    hoofbeat::RecordingWriter writer;
    hoofbeat::RecordingHeader h;
    h.program = hoofbeat::programVersion();
    h.mode = "window";
    ASSERT_TRUE(writer.open(file, h, nullptr));
    hoofbeat::RealFrameClock clock;
    std::uint32_t noise = 12345;
    std::vector<std::uint32_t> lengths;
    double real = 0, game = 0;
    double previousWake = 0;
    int beats = 0;
    for (int frame = 0; frame < 60 * 3600; ++frame) {
        noise = noise * 1103515245u + 12345u;
        beats += (noise >> 8) % 500 == 0 ? 2 : 1;
        const double wake = beats / 60.0 + ((noise >> 16) % 401) * 1e-6;
        const double dt = wake - previousWake;
        previousWake = wake;
        if (frame > 0) real += dt;
        const std::uint32_t units = clock.next(dt);
        game += units / double(hoofbeat::frameUnitsPerSecond);
        lengths.push_back(units);
        if (frame % 60 == 0 || frame % 60 == 6) {
            hoofbeat::Happening key;
            key.event = {frame % 60 == 0 ? platform::Input::EventKind::Down : platform::Input::EventKind::Up,
                         "key:32", "space"};
            writer.happening(key);
            key.event.name = "joystick button 0";
            writer.happening(key);
        }
        writer.frame(units);
    }
    ASSERT_TRUE(writer.finish("{}"));
    // Game time keeps up with the clock (the first frame is a headless one).
    EXPECT_NEAR(game - 1.0 / 60, real, 0.001);
    const auto size = std::filesystem::file_size(file);
    EXPECT_LT(size, 400u * 1024u) << size;
    std::string why;
    const auto back = hoofbeat::readRecording(file, &why);
    ASSERT_TRUE(back.has_value()) << why;
    EXPECT_TRUE(back->frames == lengths);
    EXPECT_EQ(back->happenings.size(), 4u * 3600u);
    std::filesystem::remove(file);
}

}  // namespace
