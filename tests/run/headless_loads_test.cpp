// A headless run loads nothing it never uses: no sound library (SDL_mixer and its decoders are
// opened only when a window opens an audio device).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "run/game.hpp"
#include "support/main_scene_world.hpp"
#include "support/test_world.hpp"

namespace {

bool mapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(library) != std::string::npos) return true;
    return false;
}

TEST(HeadlessLoads, APlayedRunBindsNoSoundLibrary) {
    testing_support::TestWorld w;
    hoofbeat::game* g = testing_support::loadMainScene(w);
    ASSERT_NE(g, nullptr);
    g->chakraBtn();  // the first tap starts the run
    w.run(5.0);
    EXPECT_TRUE(g->matchStarted);
    for (const char* library : {"libSDL2_mixer", "libfluidsynth", "libmodplug"})
        EXPECT_FALSE(mapped(library)) << library << " is loaded";
}

}  // namespace
