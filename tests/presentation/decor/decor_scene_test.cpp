// The scene "main" as the program loads it: the music on the camera the menu's toggle works on,
// the world's textures scrolling, and the throwing star and the ghost spinning, pulsing and
// sounding while on the track.
#include <gtest/gtest.h>

#include <string>

#include "platform/audio/audio_source.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/ui/raw_image.hpp"
#include "presentation/music.hpp"
#include "presentation/scroll.hpp"
#include "presentation/ui_scroll.hpp"
#include "run/class_wide_state.hpp"
#include "run/game.hpp"
#include "support/main_scene_world.hpp"
#include "support/test_world.hpp"
#include "track/spawner.hpp"

namespace {

using hoofbeat::game;
using platform::Object;

class DecorInMain : public ::testing::Test {
protected:
    void SetUp() override {
        g = testing_support::loadMainScene(w);
        ASSERT_NE(g, nullptr);
    }
    void TearDown() override { hoofbeat::resetClassWideState(); }
    // A pooled copy of a template, put on the track as the spawner does (switched on).
    Object* fromPool(const std::string& name) {
        for (Object* o : hoofbeat::spawner::freeList())
            if (o->name() == name + "(Clone)") {
                o->setActive(true);
                return o;
            }
        ADD_FAILURE() << "no " << name << " in the pool";
        return nullptr;
    }
    float groundOffset() const {
        return g->ground->get<platform::MeshRenderer>()->material()->mainTextureOffset.x;
    }

    testing_support::TestWorld w;
    game* g = nullptr;
};

TEST_F(DecorInMain, TheOpeningTuneOfTheFirstThemePlaysOnTheCamera) {
    Object* camera = w.find("Main Camera");
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->get<hoofbeat::music>(), nullptr);
    auto* src = camera->get<platform::AudioSource>();
    ASSERT_NE(src, nullptr);
    ASSERT_TRUE(game::musicON);  // a fresh installation has music on
    ASSERT_NE(src->clip, nullptr);
    const bool night =
        g->backgroundname == hoofbeat::Theme::DuneNight || g->backgroundname == hoofbeat::Theme::WaterDay;
    EXPECT_EQ(src->clip->name(), night ? "music/opening_night" : "music/opening_day");
    EXPECT_GT(src->clip->length(), 1.0f);
    EXPECT_TRUE(src->isPlaying());

    // The opening tune plays on under the pause menu, where game time stands still, and ends
    // there; the loop waits for game time to run again.
    g->ShowInGameMenu();
    const std::string opening = src->clip->name();
    w.run(src->clip->length() + 1.2);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->clip->name(), opening);
    g->HideInGameMenu();
    w.run(1.1);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(src->clip->name(), "music/loop");
}

TEST_F(DecorInMain, TheWorldScrollsWithTheRunAndStopsAtItsEnd) {
    for (Object* surface : {g->ground, g->background1, g->sky})
        EXPECT_NE(surface->get<hoofbeat::scroll>(), nullptr);
    const float before = groundOffset();
    w.run(1.0);
    const float moved = groundOffset();
    EXPECT_GT(moved, before);

    hoofbeat::scroll::ended = true;
    w.run(1.0);
    EXPECT_EQ(groundOffset(), moved);
}

TEST_F(DecorInMain, ThePauseMenusStarsDriftWhileTheGameIsPaused) {
    g->ShowInGameMenu();
    Object* band = g->inGamePanel->findChild("starbandtop");
    ASSERT_NE(band, nullptr);
    ASSERT_NE(band->get<hoofbeat::UIscroll>(), nullptr);
    const float x = band->get<platform::RawImage>()->uvRect.x;
    w.step(30);
    EXPECT_NE(band->get<platform::RawImage>()->uvRect.x, x);
}

TEST_F(DecorInMain, OnTheTrackTheStarSpinsAndWhirrsAndTheGhostPulsesAndWails) {
    ASSERT_TRUE(game::sfxON);
    Object* star = fromPool("shurikanprefab");
    Object* ghost = fromPool("ghostprefab");
    ASSERT_TRUE(star && ghost);
    const platform::Quat turned = star->findChild("volume")->transform().localRotation;
    auto* ghostLook = ghost->findChild("volume")->get<platform::MeshRenderer>();
    const float alpha = ghostLook->alpha();
    w.run(0.5);

    for (auto [o, sound] : {std::pair{star, "sounds/whirr"}, std::pair{ghost, "sounds/wail"}}) {
        auto* src = o->get<platform::AudioSource>();
        ASSERT_NE(src, nullptr);
        ASSERT_NE(src->clip, nullptr);
        EXPECT_EQ(src->clip->name(), sound);
        EXPECT_TRUE(src->isPlaying()) << o->name();
        EXPECT_TRUE(src->loop);
    }
    EXPECT_NE(star->findChild("volume")->transform().localRotation, turned);
    // The spin turns the picture, not the reach: the star's volume is round.
    EXPECT_NE(star->findChild("volume")->get<platform::SphereCollider>(), nullptr);
    EXPECT_LT(ghostLook->alpha(), alpha);

    // Back in the pool: silent.
    star->setActive(false);
    w.step(1);
    EXPECT_FALSE(star->get<platform::AudioSource>()->isPlaying());
}

}  // namespace
