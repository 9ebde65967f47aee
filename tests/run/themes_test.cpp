// The world themes: what each setter shows, the first theme of a run, the cycle at new waves.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/look.hpp"
#include "platform/render/light.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"
#include "support/run_world.hpp"

namespace {

using hoofbeat::game;
using testing_support::RunWorld;

// One row per setter. The name is compared with the text of the current theme and also becomes the
// test's name; the background and ground are names that the test world resolves to textures.
struct ThemeCase {
    void (game::*setter)();
    const char* name;
    const char* background;
    const char* ground;
    bool lightOn;
    // The sky texture for each scripted draw 1, 2, 3 (empty: the sky is kept).
    std::vector<const char*> skies;
    float shininess;
};

// Inside this namespace the fixture hides the game's own theme type of the same name, which is why
// that one is written as hoofbeat::Theme in this file.
class Theme : public ::testing::TestWithParam<ThemeCase> {};

// Each round first puts the scene into a state no setter should leave behind (a dim red light, a
// hidden sky, a stopped effect), so every check after the call proves that the setter did the
// work.
TEST_P(Theme, SetsTexturesLightSkyAndShininess) {
    const ThemeCase& c = GetParam();
    for (int draw = 1; draw <= 3; ++draw) {
        // A new world for each draw keeps the sky, light and effect of one round from passing the
        // checks of the next.
        RunWorld w;
        w.load();
        auto& light = *w.obj("pointlight").get<platform::Light>();
        light.intensity = 0.3f;
        light.colour = {1, 0, 0, 1};
        const platform::TexturePtr skyBefore = hoofbeat::look::mainTexture(&w.obj("sky"));
        w.obj("sky").setActive(false);
        w.obj("transitionParticles").get<platform::ParticleSystem>()->stop();

        // Scripted only after the load, because the set-up takes a draw itself to choose the first
        // theme and would use this value up.
        w.random().script({static_cast<double>(draw)});
        (w.controller().*c.setter)();

        EXPECT_EQ(hoofbeat::text(w.controller().backgroundname), c.name);
        EXPECT_EQ(hoofbeat::look::mainTexture(&w.obj("background1")), w.texture(c.background));
        EXPECT_EQ(hoofbeat::look::mainTexture(&w.obj("ground")), w.texture(c.ground));
        EXPECT_EQ(w.shown("pointlight"), c.lightOn);
        if (std::string(c.name) == "dunenight") {
            // Left as the last lit theme set it.
            EXPECT_FLOAT_EQ(light.intensity, 0.3f);
        } else {
            // The dark theme comes through here too: its light object is switched off, yet the
            // intensity and colour are still set. Only dune night leaves them alone.
            EXPECT_FLOAT_EQ(light.intensity, 0.85f);
            EXPECT_EQ(light.colour, platform::colours::white);
        }
        const platform::TexturePtr sky = hoofbeat::look::mainTexture(&w.obj("sky"));
        if (c.skies.empty()) {
            EXPECT_EQ(sky, skyBefore);
            // The one scripted value is still waiting, so the setter took no draw at all, rather
            // than drawing and ignoring the result.
            EXPECT_EQ(w.random().scriptedLeft(), 1u) << "dune day draws nothing";
        } else if (draw <= static_cast<int>(c.skies.size())) {
            // Draw n stands for entry n - 1. Dune night lists two skies, so in its third round 3
            // <= 2 is false and the texture is not compared, while the other checks still run.
            EXPECT_EQ(sky, w.texture(c.skies[draw - 1])) << "draw " << draw;
        }
        EXPECT_TRUE(w.shown("sky"));
        EXPECT_TRUE(w.obj("transitionParticles").get<platform::ParticleSystem>()->isPlaying());
        EXPECT_FLOAT_EQ(w.obj("ground").get<platform::MeshRenderer>()->material()->getFloat("_Shininess"),
                        c.shininess);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Setters, Theme,
    ::testing::Values(
        ThemeCase{
            &game::setbackgroundDuneDay, "duneday", "dunebackground", "duneground", true, {}, 0.2453521f},
        ThemeCase{&game::setbackgroundDuneNight,
                  "dunenight",
                  "dunebackgroundnight",
                  "dunegroundnight",
                  false,
                  {"SkyTexture1", "SkyTexture2"},
                  0.2453521f},
        ThemeCase{&game::setWaterground,
                  "waterday",
                  "waterbackground",
                  "waterground",
                  true,
                  {"SkyTexture1", "SkyTexture2", "SkyTexture3"},
                  0.4453521f},
        ThemeCase{&game::setDarkground,
                  "dark",
                  "darkbackground",
                  "darkground",
                  false,
                  {"SkyTexture1", "SkyTexture2", "SkyTexture3"},
                  0.09f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Themes, TheFirstThemeIsDuneDayOrWaterOverManySeeds) {
    // A multiset keeps duplicates, so count() gives the number of runs that began with each theme.
    std::multiset<std::string> seen;
    for (std::uint64_t seed = 1; seed <= 120; ++seed) {
        RunWorld w(seed);
        w.load();
        seen.emplace(hoofbeat::text(w.controller().backgroundname));
    }
    // The two counts adding up to 120 rules out any third theme. Equal chances would give about 60
    // each, so the lower bound of 30 leaves wide room for an uneven spread over these seeds.
    EXPECT_EQ(seen.count("duneday") + seen.count("waterday"), 120u);
    EXPECT_GT(seen.count("duneday"), 30u);
    EXPECT_GT(seen.count("waterday"), 30u);
}

TEST(Themes, TheFirstThemeFollowsTheDraw) {
    for (auto [draw, name] : {std::pair{1.0, "duneday"}, {2.0, "waterday"}}) {
        RunWorld w;
        // Scripted before the load this time, since the draw under test is the one the set-up
        // makes.
        w.random().script({draw});
        w.load();
        EXPECT_EQ(hoofbeat::text(w.controller().backgroundname), name);
    }
}

TEST(Themes, TheCycleFromWaterAndDuneDayKeepingDarksSky) {
    RunWorld w;
    w.random().script({2});  // water first
    w.load();
    ASSERT_EQ(hoofbeat::text(w.controller().backgroundname), "waterday");

    // This value goes to the dark theme's sky draw, so SkyTexture3 is certain and can be
    // recognised again after the next switch.
    w.random().script({3});
    ASSERT_TRUE(w.controller().nextTheme());
    EXPECT_EQ(hoofbeat::text(w.controller().backgroundname), "dark");
    EXPECT_EQ(hoofbeat::look::mainTexture(&w.obj("sky")), w.texture("SkyTexture3"));

    ASSERT_TRUE(w.controller().nextTheme());
    EXPECT_EQ(hoofbeat::text(w.controller().backgroundname), "duneday");
    EXPECT_EQ(hoofbeat::look::mainTexture(&w.obj("sky")), w.texture("SkyTexture3"))
        << "dune day keeps dark's sky";

    // A full circle of four switches from dune day back to dune day. Nothing is scripted, as the
    // skies may be anything here and only the order of the themes counts.
    for (const char* next : {"dunenight", "waterday", "dark", "duneday"}) {
        ASSERT_TRUE(w.controller().nextTheme());
        EXPECT_EQ(hoofbeat::text(w.controller().backgroundname), next);
    }

    // A theme outside the cycle switches nothing.
    w.controller().backgroundname = hoofbeat::Theme::None;
    EXPECT_FALSE(w.controller().nextTheme());
    EXPECT_EQ(w.controller().backgroundname, hoofbeat::Theme::None);
}

TEST(Themes, CallingASetterAgainDrawsAnotherSkyAndReplaysTheEffect) {
    RunWorld w;
    w.load();
    auto& effect = *w.obj("transitionParticles").get<platform::ParticleSystem>();
    // One value for each call below: the first call takes 1 and the second 3, so finding
    // SkyTexture3 at the end proves that the second call drew again although the theme was already
    // showing.
    w.random().script({1, 3});
    w.controller().setWaterground();
    w.run(2.0);  // the burst dies out
    EXPECT_FALSE(effect.isPlaying());
    w.controller().setWaterground();
    EXPECT_TRUE(effect.isPlaying());
    EXPECT_EQ(hoofbeat::look::mainTexture(&w.obj("sky")), w.texture("SkyTexture3"));
}

}  // namespace
