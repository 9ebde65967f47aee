// The files the first frame does not show (the night and dark themes' pictures, the music) read
// after it, as the page gets them: the first frame needs none of them, they load at the menu one a
// frame once they are there, a run holds them back unless one is drawn, and a source told to
// play a tune that is not there yet starts it when it comes.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/audio/audio_source.hpp"
#include "platform/core/later_loads.hpp"
#include "presentation/music.hpp"
#include "run/game.hpp"
#include "support/main_scene_world.hpp"
#include "support/test_world.hpp"

namespace {

namespace fs = std::filesystem;
using hoofbeat::game;

const char* const laterFiles[] = {
    "dunebackgroundnight.png", "dunegroundnight.png",     "darkbackground.png", "darkground.png",
    "music/opening_day.wav",   "music/opening_night.wav", "music/loop.wav"};

class LaterFiles : public ::testing::Test {
protected:
    // The game's assets without the later files, which arrive() brings.
    void SetUp() override {
        fs::remove_all(assets);
        fs::copy(platform::Resources::defaultRoot(), assets, fs::copy_options::recursive);
        for (const char* f : laterFiles) fs::rename(assets / f, aside / fs::path(f).filename());
    }
    void TearDown() override {
        fs::remove_all(assets);
        fs::remove_all(aside);
    }
    void arrive() {
        for (const char* f : laterFiles) fs::copy_file(aside / fs::path(f).filename(), assets / f);
    }
    platform::WorldConfig config() {
        platform::WorldConfig c = testing_support::testConfig();
        c.assetsRoot = assets;
        return c;
    }
    std::vector<platform::TexturePtr> laterTextures() const {
        return {g->dunebackgroundnight, g->dunegroundnight, g->darkbackground, g->darkground};
    }
    hoofbeat::music& director() { return *w.find("Main Camera")->get<hoofbeat::music>(); }

    fs::path aside = testing_support::freshTempDir("later-files-aside");
    fs::path assets = testing_support::tempPath("later-files-assets");
    testing_support::TestWorld w{config()};
    platform::LaterLoads& later = w.addService(std::make_unique<platform::LaterLoads>());
    game* g = nullptr;
};

TEST_F(LaterFiles, TheFirstFrameNeedsNoneAndTheMenuLoadsThemWhenTheyArrive) {
    g = testing_support::loadMainScene(w);
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->dunebackground->isPending());
    EXPECT_FALSE(g->waterground->isPending());
    for (const auto& t : laterTextures()) EXPECT_TRUE(t->isPending()) << t->name();
    EXPECT_TRUE(director().music1->pending());
    auto* source = w.find("Main Camera")->get<platform::AudioSource>();
    w.run(5.0);
    EXPECT_EQ(later.waitingCount(), 7u) << "nothing is read before it is there";
    EXPECT_EQ(w.log().count(platform::LogLevel::Warning), 0u) << "a file still to come is not missing";
    if (hoofbeat::gamestate::musicON) {
        EXPECT_TRUE(source->isPlaying()) << "the opening tune waits, playing";
        EXPECT_TRUE(source->clip->pending());
    }

    arrive();
    w.step(7);
    EXPECT_EQ(later.waitingCount(), 0u) << "one a frame";
    for (const auto& t : laterTextures()) {
        EXPECT_FALSE(t->isPending()) << t->name();
        EXPECT_GT(t->width(), 1) << t->name();
    }
    for (const auto& clip : {director().music1, director().music2, director().music3})
        EXPECT_GT(clip->length(), 10.0f) << clip->name();
}

TEST_F(LaterFiles, ARunHoldsThemBackUnlessOneIsDrawn) {
    arrive();
    g = testing_support::loadMainScene(w);
    ASSERT_NE(g, nullptr);
    const std::size_t before = later.done();
    g->chakraBtn();  // the first tap starts the run
    w.run(3.0);
    EXPECT_EQ(later.done(), before) << "nothing is read during a run";

    // The night comes while the run is on: drawing its pictures asks for them at once.
    g->setbackgroundDuneNight();
    for (const auto& t : {g->dunebackgroundnight, g->dunegroundnight}) t->pixels();
    w.step(2);
    EXPECT_FALSE(g->dunebackgroundnight->isPending());
    EXPECT_FALSE(g->dunegroundnight->isPending());
    EXPECT_TRUE(g->darkground->isPending());

    game::ended = true;  // the run is over: the rest load behind the end panel
    w.step(8);
    EXPECT_EQ(later.waitingCount(), 0u);
}

}  // namespace
