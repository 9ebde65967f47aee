// Each run starts from a seed of its own, written in the recording with what it found, so that
// any single run of a launch replays alone from its start; files of the older format still play.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/daily.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/services/game_services.hpp"
#include "platform/ui/screen_canvas.hpp"
#include "platform/ui/text.hpp"
#include "program/modes.hpp"
#include "program/recording.hpp"
#include "program/session.hpp"
#include "program/tapper.hpp"
#include "program/version.hpp"
#include "program/world_services.hpp"
#include "run/class_wide_state.hpp"
#include "run/game.hpp"
#include "scene/main_scene.hpp"
#include "support/main_scene_world.hpp"
#include "support/recording_runs.hpp"
#include "support/test_world.hpp"

namespace {

using hoofbeat::ProgramOptions;
using testing_support::readText;
using testing_support::replayHeadless;
using testing_support::tempPath;
using testing_support::writeText;

// What a run's JSON line says of the run itself (not of the launch: frames, seconds, the pool's
// counts since it was first made).
std::map<std::string, std::string> runFigures(const std::string& line) {
    std::map<std::string, std::string> out;
    for (const char* key : {"pool_free", "pool_used", "theme", "topscore", "coins", "jumps", "landings",
                            "state", "score", "lives", "wave", "ended", "achievements", "errors"}) {
        const std::string k = "\"" + std::string(key) + "\":";
        const std::size_t at = line.find(k);
        if (at == std::string::npos) continue;
        const std::size_t end = line.find_first_of(",}", at + k.size());
        out[key] = line.substr(at + k.size(), end - at - k.size());
    }
    return out;
}

// A launch of `runs` runs, recorded: a crude player taps every 0.55 s and, a second after each
// end, presses RESTART on the end panel.
void recordLaunch(const std::filesystem::path& file, std::uint64_t seed, int runs) {
    hoofbeat::resetClassWideState();
    platform::WorldConfig config;
    config.seed = seed;
    config.echoLog = false;
    platform::World world(config);
    ASSERT_TRUE(hoofbeat::addWorldServices(world, false));
    hoofbeat::registerMainScene(world);
    world.loadScene("main");
    hoofbeat::Session session(world);
    hoofbeat::RecordingHeader h;
    h.program = hoofbeat::programVersion();
    h.mode = "headless";
    h.seed = seed;
    h.day = 20270104;
    std::string why;
    ASSERT_TRUE(session.record(file.string(), h, &why)) << why;
    session.addPlayer(hoofbeat::Tapper(0.55));
    int endedFrames = 0;
    session.addPlayer([&endedFrames](platform::World& w) {
        if (!hoofbeat::game::ended) {
            endedFrames = 0;
            return;
        }
        if (++endedFrames != 60) return;
        const platform::Object* controller = w.find("maingame");
        const hoofbeat::game* run = controller ? controller->get<hoofbeat::game>() : nullptr;
        if (!run || !run->Panel) return;
        if (auto centre = testing_support::labelCentre(w, "RESTART", run->Panel))
            w.service<platform::Input>()->injectPointerPress(*centre);
    });
    for (int frame = 0; frame < 60 * 600 && world.scenesLoaded() <= std::uint64_t(runs); ++frame)
        session.runFrame(hoofbeat::headlessFrameUnits);
    // Stopped in the frame the next run loads: the last run recorded is a whole one.
    ASSERT_EQ(world.scenesLoaded(), std::uint64_t(runs) + 1) << "the runs did not end";
    session.finish(0);
}

TEST(RunSeeds, EveryRunOfALaunchReplaysAloneFromItsOwnStart) {
    // Several runs in one launch, each after the one before.
    const auto file = tempPath("launch.rec");
    recordLaunch(file, 6, 3);
    std::string why;
    const auto launch = hoofbeat::readRecording(file, &why);
    ASSERT_TRUE(launch) << why;
    const std::size_t runs = hoofbeat::runsIn(*launch);
    ASSERT_EQ(runs, 4u);

    std::uint64_t endFrame = 0;
    std::vector<std::uint64_t> seeds;
    for (std::size_t i = 0; i < runs; ++i) {
        const auto run = hoofbeat::runOf(*launch, i);
        ASSERT_TRUE(run) << i;
        seeds.push_back(run->header.seed);
        endFrame += run->frames.size();
        // The run alone, from its own seed and settings, written out and read back as a file.
        const auto alone = tempPath("alone.rec");
        writeText(alone, hoofbeat::recordingText(*run));
        const std::string replayed = replayHeadless(alone);
        // The whole launch replayed up to the same moment.
        const std::string whole = replayHeadless(file, endFrame);
        EXPECT_EQ(runFigures(replayed), runFigures(whole)) << "run " << i << "\n"
                                                           << replayed << "\n"
                                                           << whole;
        std::filesystem::remove(alone);
    }
    // The first run takes the launch's seed; the others seeds of their own, each different.
    EXPECT_EQ(seeds[0], 6u);
    for (std::size_t i = 1; i < seeds.size(); ++i) {
        EXPECT_EQ(seeds[i], platform::World::nextChainSeed(seeds[i - 1]));
        EXPECT_NE(seeds[i], seeds[i - 1]);
    }
    // Past the last run there is none.
    EXPECT_FALSE(hoofbeat::runOf(*launch, runs));
    std::filesystem::remove(file);
}

TEST(RunSeeds, ARecordingOfTheFirstFormatStillReplays) {
    // A file as the first format wrote it: no day line, no run lines.
    const auto file = tempPath("format1.rec");
    ProgramOptions opt;
    opt.seed = 3;
    opt.frames = 400;
    opt.tapEvery = 0.5;
    opt.record = file.string();
    std::string recorded;
    ASSERT_EQ(hoofbeat::runHeadless(opt, &recorded), 0);
    std::string text = readText(file);
    const auto drop = [&text](const std::string& prefix) {
        const std::size_t at = text.find("\n" + prefix);
        ASSERT_NE(at, std::string::npos) << prefix;
        text.erase(at + 1, text.find('\n', at + 1) - at);
    };
    text.replace(0, text.find('\n'), "hoofbeat-recording 1");
    drop("day ");
    drop("run ");
    writeText(file, text);
    std::string why;
    const auto old = hoofbeat::readRecording(file, &why);
    ASSERT_TRUE(old) << why;
    EXPECT_EQ(old->header.format, 1);
    EXPECT_EQ(hoofbeat::runsIn(*old), 1u);
    EXPECT_EQ(hoofbeat::withoutWallTime(replayHeadless(file)), hoofbeat::withoutWallTime(recorded));
    std::filesystem::remove(file);
}

}  // namespace
