// The small decorations: the screen and world texture scrollers, the rotator, the look-at, the
// ghostly alpha pulse and the sound starter of pooled track objects.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/audio_service.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/ui/raw_image.hpp"
#include "presentation/autorotate.hpp"
#include "presentation/ghoster.hpp"
#include "presentation/lookat.hpp"
#include "presentation/scroll.hpp"
#include "presentation/shirukanaudio.hpp"
#include "presentation/ui_scroll.hpp"
#include "run/class_wide_state.hpp"
#include "run/game.hpp"
#include "support/test_world.hpp"

namespace {

using platform::Object;
using platform::Vec3;
using testing_support::TestWorld;

TEST(UIscroll, StepsTheImageEveryFrameWhateverTheFrameLength) {
    struct Case {
        float fps;
        float widthsPerSecond;
    };
    for (const Case& c : {Case{60, 0.6f}, Case{30, 0.3f}}) {
        SCOPED_TRACE(c.fps);
        TestWorld w;
        Object& o = w.createObject("band");
        auto& image = o.add<platform::RawImage>();
        image.uvRect = {0.0f, 0.4f, 3.0f, 1.0f};
        o.add<hoofbeat::UIscroll>().scrollSpeed = 0.01f;
        w.time().setTimeScale(0);  // per frame, so also while the game is paused
        w.run(1.0, 1.0f / c.fps);
        EXPECT_NEAR(image.uvRect.x, c.widthsPerSecond, 1e-4);
        EXPECT_EQ(image.uvRect.y, 0.0f);
        EXPECT_EQ(image.uvRect.width, 3.0f);
        EXPECT_EQ(image.uvRect.height, 1.0f);
    }
}

class Scroller : public ::testing::Test {
protected:
    void SetUp() override { make(false); }
    void TearDown() override { hoofbeat::resetClassWideState(); }
    // A fresh world with one scrolling surface, as a previous run left the shared flags.
    void make(bool fixed) {
        hoofbeat::scroll::ended = true;
        hoofbeat::scroll::movingspeed = 0.85f;
        w = std::make_unique<TestWorld>();
        w->registerScene("surface", [this, fixed](platform::World& world) {
            Object& o = world.createObject("ground");
            renderer = &o.add<platform::MeshRenderer>(platform::Mesh::quad(), platform::Material::create());
            o.add<hoofbeat::scroll>().staticspeed = fixed;
        });
        w->loadScene("surface");
    }
    float offset() { return renderer->material()->mainTextureOffset.x; }

    std::unique_ptr<TestWorld> w;
    platform::MeshRenderer* renderer = nullptr;
};

TEST_F(Scroller, TheOffsetAtTenSecondsFollowsTheRunSpeedUnlessStatic) {
    for (bool fixed : {false, true}) {
        SCOPED_TRACE(fixed);
        make(fixed);
        w->step(600);
        EXPECT_FALSE(hoofbeat::scroll::ended);  // the set-up cleared what the last run left
        EXPECT_NEAR(w->time().time(), 10.0, 1e-5);
        EXPECT_NEAR(offset(), fixed ? 5.0f : 4.25f, 1e-4);
        EXPECT_EQ(renderer->material()->mainTextureOffset.y, 0.0f);
    }
}

TEST_F(Scroller, ASpeedChangeJumpsToTheNewSpeedsOffsetAndStillTimeStandsStill) {
    w->run(4.0);
    hoofbeat::scroll::movingspeed = 1.0f;
    w->step(1);
    EXPECT_NEAR(offset(), w->time().time() * 0.5, 1e-4);

    w->time().setTimeScale(0);
    const float paused = offset();
    w->run(2.0);
    EXPECT_EQ(offset(), paused);
}

TEST_F(Scroller, FreezesAtTheEndOfARunUntilTheNextSceneSetsUp) {
    w->run(2.0);
    hoofbeat::scroll::ended = true;
    w->step(1);
    const float frozen = offset();
    w->run(2.0);
    EXPECT_EQ(offset(), frozen);

    w->loadScene("surface");  // the next run
    w->step(2);
    EXPECT_FALSE(hoofbeat::scroll::ended);
    EXPECT_GT(offset(), frozen);
}

TEST(Autorotate, TurnsAtItsSpeedAboutItsOwnAxesOnGameTime) {
    TestWorld w;
    Object& o = w.createObject("star");
    o.transform().setLocalEulerAngles({0, 90, 0});
    o.add<hoofbeat::autorotate>().axe = {0, 0, 90};
    w.step(60);
    // A quarter turn about its own z, which the 90 degrees of yaw point along the world's x.
    const Vec3 up = o.transform().up();
    EXPECT_NEAR(up.x, 0, 1e-3f);
    EXPECT_NEAR(std::abs(up.z), 1, 1e-3f);
    EXPECT_NEAR(o.transform().forward().x, 1, 1e-3f);

    const platform::Quat before = o.transform().localRotation;
    w.time().setTimeScale(0);
    w.run(1.0);
    EXPECT_EQ(o.transform().localRotation, before);
}

TEST(Lookat, FacesTheTargetWithTheWorldsUpAfterTheUpdates) {
    TestWorld w;
    Object& target = w.createObject("camera");
    target.transform().localPosition = {3, 4, -12};
    Object& o = w.createObject("glow");
    o.transform().localPosition = {0, 4, 0};
    o.add<hoofbeat::lookat>().cameraTarget = &target;
    // Moved by an update of the same frame: faced all the same.
    struct Mover : platform::Component {
        Object* what = nullptr;
        void update() override { what->transform().localPosition.x += 1.0f; }
    };
    w.createObject("carrier").add<Mover>().what = &target;

    for (int frame = 0; frame < 3; ++frame) {
        w.step(1);
        const Vec3 toTarget = glm::normalize(target.transform().position() - o.transform().position());
        const Vec3 forward = o.transform().forward();
        EXPECT_NEAR(glm::dot(forward, toTarget), 1.0f, 1e-5f);
        EXPECT_NEAR(o.transform().right().y, 0.0f, 1e-5f);  // no roll
        EXPECT_GT(o.transform().up().y, 0.0f);
    }

    // Straight overhead there is still a facing, and no NaN.
    target.transform().localPosition = {0, 20, 0};
    w.find("carrier")->setActive(false);
    w.step(1);
    EXPECT_NEAR(o.transform().forward().y, 1.0f, 1e-5f);
    EXPECT_FALSE(std::isnan(o.transform().up().x));

    // Turned by something else, or moved itself with the target standing still: faced again.
    o.transform().setLocalEulerAngles({0, 90, 0});
    w.step(1);
    EXPECT_NEAR(o.transform().forward().y, 1.0f, 1e-5f);
    o.transform().localPosition = {0, 20, -5};
    w.step(1);
    EXPECT_NEAR(o.transform().forward().z, 1.0f, 1e-5f);
}

TEST(Ghoster, PulsesBetweenAThirdAndFullOneSecondEachWay) {
    TestWorld w;
    Object& ghost = w.createObject("ghost");
    Object& picture = w.createObject("volume", &ghost);
    auto& look = picture.add<platform::MeshRenderer>(platform::Mesh::quad(), platform::Material::create());
    ghost.add<hoofbeat::ghoster>().spriteBox = &picture;

    // A fade ends exactly on its value, in the frame its second has passed.
    auto framesUntil = [&](float alpha) {
        int frames = 0;
        while (look.alpha() != alpha && frames < 200) {
            w.step(1);
            ++frames;
        }
        return frames;
    };
    for (float alpha : {0.3f, 1.0f, 0.3f, 1.0f}) {
        SCOPED_TRACE(alpha);
        const int frames = framesUntil(alpha);
        EXPECT_GE(frames, 59);
        EXPECT_LE(frames, 63);
    }

    // On game time: the pulse holds while the game is paused.
    w.step(10);
    const float held = look.alpha();
    w.time().setTimeScale(0);
    w.run(2.0);
    EXPECT_EQ(look.alpha(), held);
}

class SoundStarter : public ::testing::Test {
protected:
    void SetUp() override {
        w.addService(platform::AudioService::create(w, false));
        w.registerTemplate("star", [](Object& root) {
            auto& src = root.add<platform::AudioSource>();
            src.clip = platform::AudioClip::silence("whirr", 1.0f);
            src.loop = true;
            root.add<hoofbeat::shirukanaudio>();
        });
    }
    void TearDown() override { hoofbeat::resetClassWideState(); }
    // Made like the pool makes its objects: created, then switched off at once.
    platform::AudioSource& pooled(bool sfx) {
        hoofbeat::game::sfxON = sfx;
        Object& o = w.instantiate("star");
        o.setActive(false);
        objects.push_back(&o);
        return *o.get<platform::AudioSource>();
    }
    TestWorld w;
    std::vector<Object*> objects;
};

TEST_F(SoundStarter, SoundsOnEachTripOntoTheTrackWithSoundEffectsOn) {
    // Made before the settings are read (a fresh installation's first set-ups): that decides nothing.
    platform::AudioSource& src = pooled(false);
    hoofbeat::game::sfxON = true;
    EXPECT_FALSE(src.isPlaying());  // in the pool
    for (int trip = 0; trip < 2; ++trip) {
        objects[0]->setActive(true);
        w.step(30);
        EXPECT_TRUE(src.isPlaying());
        objects[0]->setActive(false);
        w.step(1);
        EXPECT_FALSE(src.isPlaying());
    }
}

TEST_F(SoundStarter, WithSoundEffectsOffATripStaysSilentAndASwitchDuringItChangesNothing) {
    platform::AudioSource& src = pooled(true);
    hoofbeat::game::sfxON = false;
    objects[0]->setActive(true);
    w.step(5);
    hoofbeat::game::sfxON = true;
    w.step(30);
    EXPECT_FALSE(src.isPlaying());

    objects[0]->setActive(false);
    objects[0]->setActive(true);  // the next trip, with sound effects on
    w.step(5);
    hoofbeat::game::sfxON = false;
    w.step(30);
    EXPECT_TRUE(src.isPlaying());
}

TEST_F(SoundStarter, GoesOnWhileGameTimeStandsStill) {
    platform::AudioSource& src = pooled(true);
    objects[0]->setActive(true);
    w.step(10);
    w.time().setTimeScale(0);
    w.run(2.0);
    EXPECT_TRUE(src.isPlaying());
    EXPECT_FALSE(src.isPaused());
    w.time().setTimeScale(1);
    w.step(1);
    EXPECT_TRUE(src.isPlaying());
}

}  // namespace
