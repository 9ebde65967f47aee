// The frame-sequence animator: frames loaded from the resources by their five-digit paths, one
// advance per completed wait (slower while jumping), a switch of sequence that carries the frame
// count on, missing frames, and sequences of one frame or none.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/render/material.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "presentation/image_sequence_single_texture.hpp"
#include "support/test_world.hpp"

namespace {

namespace fs = std::filesystem;
using hoofbeat::ImageSequenceSingleTexture;

// The smallest PNG there is: one transparent pixel. Frames tell apart by their paths.
constexpr std::array<unsigned char, 67> onePixelPng = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00,
    0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01,
    0x0D, 0x0A, 0x2D, 0xB4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

class Animator : public testing::Test {
protected:
    void SetUp() override {
        dir = testing_support::tempPath("animator");
        writeFrames("Run", 6);
        writeFrames("Fire", 3);
        writeFrames("One", 1);
        fs::remove(dir / "Run" / "horse00002.png");  // a missing frame
        platform::WorldConfig config = testing_support::testConfig();
        config.assetsRoot = dir;
        world = std::make_unique<testing_support::TestWorld>(config);
    }
    void TearDown() override {
        world.reset();
        fs::remove_all(dir);
    }

    void writeFrames(const std::string& folder, int n) {
        fs::create_directories(dir / folder);
        for (int i = 0; i < n; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "horse%05d.png", i);
            std::ofstream(dir / folder / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(onePixelPng.data()), onePixelPng.size());
        }
    }

    ImageSequenceSingleTexture& animated(const std::string& folder, int frames) {
        platform::Object& o = world->createObject("runner");
        auto& r = o.add<platform::MeshRenderer>(platform::Mesh::quad(), platform::Material::create("shared"));
        renderer = &r;
        auto& a = o.add<ImageSequenceSingleTexture>();
        a.folderName = folder;
        a.imageSequenceName = "horse";
        a.numberOfFrames = frames;
        return a;
    }

    // One physics step per frame.
    void steps(int n) { world->step(n, platform::Time::fixedDeltaTime); }

    std::string shown() const {
        const auto& t = renderer->sharedMaterial()->mainTexture;
        return t ? t->name() : "";
    }

    fs::path dir;
    std::unique_ptr<testing_support::TestWorld> world;
    platform::MeshRenderer* renderer = nullptr;
};

TEST_F(Animator, ShowsNothingUntilTheFirstAdvanceOnItsOwnMaterial) {
    ImageSequenceSingleTexture& a = animated("Run", 6);
    steps(1);
    EXPECT_EQ(a.frameOnShow(), nullptr);
    EXPECT_EQ(shown(), "");
    EXPECT_TRUE(renderer->ownsMaterial());
    steps(2);  // the first wait ends in the second step; the material takes it at the third
    EXPECT_EQ(a.frameIndex(), 1);
    EXPECT_EQ(shown(), "Run/horse00001");
}

struct Pace {
    const char* name;
    float frameLength;
    bool jumping;
    int pictures;  // advances in twelve seconds
};

// At the game's own frame lengths, where frames and 0.02 s physics steps do not line up. Each
// wait counts from the step that starts it, which began up to a step and a frame before the
// frame's time; a routine never resumes in the frame that started it, and the next wait starts
// at the next step after the advance. Running (0.0167 s): the wait has ended by the next frame,
// so a picture every two frames, 30 a second at 60 frames and 15 at 30. Jumping (0.13 s): about
// 8 a second at 60 frames and 7.5 at 30. Counted from the frame's time instead, the gallop fell
// to 20 a second at 60 frames and the jump to 6.5 and 6.
class AnimatorPace : public Animator, public testing::WithParamInterface<Pace> {};

TEST_P(AnimatorPace, AdvancesOncePerWaitCountedFromItsPhysicsStep) {
    const Pace& p = GetParam();
    ImageSequenceSingleTexture& a = animated("Run", 6);
    a.jumping = p.jumping;
    world->step(1, p.frameLength);
    a.jumping = p.jumping;  // set-up clears it
    int advances = 0;
    int last = a.frameIndex();
    const int frames = static_cast<int>(std::lround(12.0 / p.frameLength));
    for (int i = 0; i < frames; ++i) {
        world->step(1, p.frameLength);
        if (a.frameIndex() != last) ++advances;
        last = a.frameIndex();
    }
    EXPECT_NEAR(advances, p.pictures, 1);
}

INSTANTIATE_TEST_SUITE_P(FrameLengthsRunningAndJumping, AnimatorPace,
                         testing::Values(Pace{"running60", 1.0f / 60, false, 359},
                                         Pace{"jumping60", 1.0f / 60, true, 95},
                                         Pace{"running30", 1.0f / 30, false, 180},
                                         Pace{"jumping30", 1.0f / 30, true, 90}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Animator, ASwitchFromSixToThreeFramesAtFrameFiveShowsFrameZeroNext) {
    ImageSequenceSingleTexture& a = animated("Run", 6);
    steps(1);
    while (a.frameIndex() != 5) steps(1);
    a.folderName = "Fire";
    a.numberOfFrames = 3;
    a.resetFolder();
    EXPECT_EQ(a.frameOnShow()->name(), "Run/horse00005");  // the old frame stays until then
    while (a.frameIndex() == 5) steps(1);
    EXPECT_EQ(a.frameIndex(), 0);
    EXPECT_EQ(a.frameOnShow()->name(), "Fire/horse00000");
}

TEST_F(Animator, AMissingFrameShowsNoTexture) {
    ImageSequenceSingleTexture& a = animated("Run", 6);
    steps(1);
    while (a.frameIndex() != 2) steps(1);
    EXPECT_EQ(a.frameOnShow(), nullptr);
    steps(1);
    EXPECT_EQ(shown(), "");
}

TEST_F(Animator, OneFrameShowsAllTheTime) {
    animated("One", 1);
    steps(5);
    for (int i = 0; i < 10; ++i) {
        steps(1);
        EXPECT_EQ(shown(), "One/horse00000");
    }
}

TEST_F(Animator, NoFramesKeepsTheFrameOnShow) {
    ImageSequenceSingleTexture& a = animated("Run", 6);
    steps(1);
    while (a.frameIndex() != 3) steps(1);
    a.numberOfFrames = 0;
    a.resetFolder();
    steps(20);
    EXPECT_EQ(a.frameIndex(), 3);
    EXPECT_EQ(shown(), "Run/horse00003");
}

}  // namespace
