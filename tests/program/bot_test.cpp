// The autoplayer: it plays through the menu and past the first wave, the same way every time for
// a seed, its runs replay from their recordings, and a player's own key ends an attract mode.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/world.hpp"
#include "program/bot.hpp"
#include "program/modes.hpp"
#include "program/recording.hpp"
#include "program/session.hpp"
#include "program/world_services.hpp"
#include "run/game.hpp"
#include "scene/main_scene.hpp"
#include "support/browser_build.hpp"
#include "support/test_world.hpp"

namespace {

using testing_support::tempPath;

// Refreshed after each frame, so it holds the state of the last frame played, whether the loop
// stopped at the wave, at the end of the run or at the time limit.
struct BotRun {
    // Stays 0 when the scene has no "maingame" object or that object carries no game component.
    int wave = 0;
    bool ended = false;
    double seconds = 0;
    int taps = 0;
};

// A headless run of the scene "main" played by the bot until it reaches `wave` or the run ends
// (at most `seconds` of game time).
BotRun playUntilWave(std::uint64_t seed, int wave, double seconds) {
    platform::WorldConfig config = testing_support::testConfig(seed);
    platform::World world(config);
    hoofbeat::addWorldServices(world, false);
    hoofbeat::registerMainScene(world);
    world.loadScene("main");
    hoofbeat::Session session(world);
    hoofbeat::Bot::Config botConfig;
    botConfig.seed = seed;
    botConfig.restarts = false;
    hoofbeat::Bot bot(botConfig);
    session.addPlayer([&](platform::World& w) { bot(w); });
    BotRun run;
    const auto frames = static_cast<std::uint64_t>(seconds * 60);
    for (std::uint64_t i = 0; i < frames; ++i) {
        session.runFrame(hoofbeat::headlessFrameUnits);
        const platform::Object* o = world.find("maingame");
        const hoofbeat::game* g = o ? o->get<hoofbeat::game>() : nullptr;
        run.wave = g ? g->level : 0;
        run.ended = hoofbeat::game::ended;
        if (run.wave >= wave || run.ended) break;
    }
    run.seconds = world.time().time();
    run.taps = bot.taps();
    return run;
}

// Seeds whose runs the bot has carried past the first wave with a wide margin (well before the
// first wave's lamp could have been missed twice).
class BotSeeds : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(BotSeeds, TheBotReachesTheSecondWave) {
    const BotRun run = playUntilWave(GetParam(), 2, 150);
    EXPECT_GE(run.wave, 2) << "ended " << run.ended << " after " << run.seconds << " s, " << run.taps
                           << " taps";
    // Reaching the wave is not enough: the bot must also have acted on the way.
    EXPECT_GT(run.taps, 10);
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, BotSeeds, ::testing::Values(2u, 4u, 8u));

TEST(Bot, ASeedAndTheBotGiveOneRunThatItsRecordingReplays) {
    const auto file = tempPath("bot.rec");
    hoofbeat::ProgramOptions opt;
    opt.seed = 4;
    opt.bot = true;
    opt.seconds = 40;
    opt.record = file.string();
    std::string first, second, replayed;
    ASSERT_EQ(hoofbeat::runHeadless(opt, &first), 0);
    // The second run must not write the file again: the replay below reads the first run's
    // recording. It also shows that recording leaves the run unchanged.
    opt.record.clear();
    ASSERT_EQ(hoofbeat::runHeadless(opt, &second), 0);
    EXPECT_EQ(hoofbeat::withoutWallTime(first), hoofbeat::withoutWallTime(second));
    // Two runs without a single jump would match as well, so the equality counts only if the bot
    // really played.
    EXPECT_EQ(first.find("\"jumps\":0,"), std::string::npos) << first;

    hoofbeat::ProgramOptions replay;
    // Only the file is given. Seed, bot and length stay at their defaults, so whatever the replay
    // needs has to come from the recording.
    replay.replay = file.string();
    ASSERT_EQ(hoofbeat::runHeadless(replay, &replayed), 0);
    EXPECT_EQ(hoofbeat::withoutWallTime(replayed), hoofbeat::withoutWallTime(first));
    std::filesystem::remove(file);
}

TEST(Bot, APlayersKeyOrPressEndsTheAttractModeButItsOwnDoNot) {
    using Kind = platform::Input::EventKind;
    struct Case {
        platform::Input::Event event;
        bool stops;
    };
    // The source decides, not the button's name: a joystick button pressed through "inject" leaves
    // the bot playing, one from "pad:0:3" stops it. The kind matters too, as "key:32" stops it on
    // Down but not on Up.
    const Case cases[] = {
        {{Kind::Down, "inject:joystick button 0", "joystick button 0"}, false},
        {{Kind::Pointer, "inject", {}}, false},
        {{Kind::Focus, "window", {}, platform::Vec2(0.0f), false}, false},
        {{Kind::Up, "key:32", "space"}, false},
        {{Kind::Down, "key:32", "space"}, true},
        {{Kind::Down, "pad:0:3", "joystick button 3"}, true},
        {{Kind::Pointer, "mouse", {}, platform::Vec2(10.0f)}, true},
        {{Kind::Pointer, "finger", {}, platform::Vec2(10.0f)}, true},
    };
    for (const Case& c : cases) {
        hoofbeat::Bot::Config config;
        config.yieldsToPlayer = true;
        // A fresh bot for each row, so that a stop caused by one event cannot pass for the effect
        // of the next.
        hoofbeat::Bot bot(config);
        bot.watch(c.event);
        EXPECT_EQ(bot.stopped(), c.stops) << c.event.source << " " << c.event.name;
    }
    // Headless, nobody takes over.
    hoofbeat::Bot headless(hoofbeat::Bot::Config{});
    // The same key press that stops the bot in the table above; only yieldsToPlayer differs, left
    // here at its default.
    headless.watch({Kind::Down, "key:32", "space"});
    EXPECT_FALSE(headless.stopped());
}

TEST(Bot, RestartsAfterARunThroughTheEndPanel) {
    // A seed whose first run ends early (most of the bot's runs outlast the loop below).
    platform::World world(testing_support::testConfig(3));
    hoofbeat::addWorldServices(world, false);
    hoofbeat::registerMainScene(world);
    world.loadScene("main");
    hoofbeat::Session session(world);
    hoofbeat::Bot::Config config;
    config.seed = 3;
    hoofbeat::Bot bot(config);
    session.addPlayer([&](platform::World& w) { bot(w); });
    for (int i = 0; i < 60 * 400 && bot.runsStarted() < 2; ++i)
        session.runFrame(hoofbeat::headlessFrameUnits);
    EXPECT_GE(bot.runsStarted(), 2);
    EXPECT_GE(world.scenesLoaded(), 2u);
}

TEST(Bot, PlaysOnScreenAndItsWindowedRunReplaysHeadless) {
    SKIP_IN_BROWSER_BUILD(testing_support::noDisplayUnderNode);
    // In a window (the offscreen driver here), with real frame lengths.
    const auto file = tempPath("bot-window.rec");
    const auto data = testing_support::freshTempDir("bot-window");
    hoofbeat::ProgramOptions opt;
    opt.seed = 8;
    opt.bot = true;
    // Limited by frames, not seconds, since the frame lengths vary here.
    opt.frames = 400;
    opt.dataDir = data.string();
    opt.size = std::pair{320, 180};
    opt.record = file.string();
    std::string recorded, replayed;
    ASSERT_EQ(hoofbeat::runWindow(opt, &recorded), 0);
    EXPECT_EQ(recorded.find("\"jumps\":0,"), std::string::npos) << recorded;
    hoofbeat::ProgramOptions replay;
    // The headless replay gets neither the seed nor the uneven frame lengths from its options, so
    // equal reports show that the recording carries them.
    replay.replay = file.string();
    ASSERT_EQ(hoofbeat::runHeadless(replay, &replayed), 0);
    EXPECT_EQ(hoofbeat::withoutWallTime(replayed), hoofbeat::withoutWallTime(recorded));
    std::filesystem::remove(file);
    std::filesystem::remove_all(data);
}

}  // namespace
