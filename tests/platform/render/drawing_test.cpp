// What the renderer draws, read back from an offscreen frame at a few pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/render/camera.hpp"
#include "platform/render/compiler_pages.hpp"
#include "platform/render/light.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/render_settings.hpp"
#include "platform/render/screen_draw.hpp"
#include "platform/render/window.hpp"
#include "support/offscreen.hpp"
#include "support/test_world.hpp"

using namespace platform;
using testing_support::closeColour;
using testing_support::TestWorld;

namespace {

constexpr int width = 320, height = 240;
const Colour sky = Colour::fromBytes(20, 30, 60);

// A 2x2 texture: red top left, green top right, blue bottom left, white bottom right.
TexturePtr quadrantTexture() {
    std::vector<std::uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    auto t = std::make_shared<Texture>("quadrants", 2, 2, std::move(px));
    t->pixelated = true;
    t->repeat = false;
    return t;
}

MaterialPtr unlit(Colour c, RenderMode mode = RenderMode::Opaque, TexturePtr texture = nullptr) {
    auto m = Material::create("unlit", c, std::move(texture));
    m->lit = false;
    m->renderMode = mode;
    return m;
}

Object& addMesh(World& w, const char* name, MeshPtr mesh, MaterialPtr material, Vec3 at,
                Object* parent = nullptr) {
    Object& o = w.createObject(name, parent);
    o.transform().localPosition = at;
    o.add<MeshRenderer>(std::move(mesh), std::move(material));
    return o;
}

// A camera at (0, 0, -10) looking along +z at the origin, and a sun shining the same way.
struct Stage {
    TestWorld world;
    Renderer* renderer = nullptr;
    Camera* camera = nullptr;
    Object* sun = nullptr;

    Stage() {
        renderer = testing_support::addOffscreenDisplay(world, width, height);
        Object& cam = world.createObject("camera");
        cam.transform().localPosition = {0, 0, -10};
        camera = &cam.add<Camera>();
        camera->clearColour = sky;
        camera->fieldOfView = 40;
        sun = &world.createObject("sun");
        sun->add<Light>(LightType::Directional);
        RenderSettings::of(world).ambientColour = {0.1f, 0.1f, 0.1f, 1};
    }
    Vec2 pixelOf(Vec3 p) const {
        const Vec3 s = camera->worldToScreenPoint(p, {width, height});
        return {s.x, s.y};
    }
    Colour at(const FrameImage& frame, Vec3 p) const {
        const Vec2 s = pixelOf(p);
        return frame.pixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }
};

std::string describe(Colour c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

}  // namespace

TEST(Drawing, SmallSceneShowsLitBoxTexturedQuadBlendingAndParticles) {
    Stage s;
    if (!s.renderer) return;
    TestWorld& w = s.world;
    // Left: a lit red box, facing the sun with one face.
    auto red = Material::create("red", Colour{0.9f, 0.1f, 0.1f, 1});
    addMesh(w, "box", Mesh::box(Vec3(1.5f)), red, {-2.5f, 1.2f, 0});
    // Right: the quadrant texture on a quad, which must read the right way round.
    addMesh(w, "picture", Mesh::quad(Vec2(2.0f)),
            unlit(colours::white, RenderMode::Opaque, quadrantTexture()), {2.5f, 1.2f, 0});
    // Middle bottom: half-transparent red over an opaque white quad (whose texture is missing).
    addMesh(w, "wall", Mesh::quad(Vec2(2.0f)), unlit(colours::white), {0, -1.5f, 1});
    addMesh(w, "glass", Mesh::quad(Vec2(1.0f)), unlit({1, 0, 0, 0.5f}, RenderMode::Transparent),
            {0, -1.5f, 0});
    // Right bottom: a burst of still yellow particles.
    Object& sparks = w.createObject("sparks");
    sparks.transform().localPosition = {2.5f, -1.5f, 0};
    auto& ps = sparks.add<ParticleSystem>();
    ps.bursts = {{0.0f, 40}};
    ps.startSpeed = 0.0f;
    ps.startLifetime = 5.0f;
    ps.startSize = 0.8f;
    ps.startColour = Colour{1, 1, 0, 1};
    w.step();
    ps.play();
    w.step(3);
    EXPECT_EQ(ps.particleCount(), 40u);

    const FrameImage frame = testing_support::captureFrame(w);
    ASSERT_EQ(frame.width, width);
    ASSERT_EQ(frame.height, height);

    // The scene's +x is the screen's right; the box (at -x) is on the left.
    EXPECT_LT(s.pixelOf({-2.5f, 1.2f, 0}).x, width / 2.0f);
    const Colour box = s.at(frame, {-2.5f, 1.2f, 0});
    EXPECT_GT(box.r, 0.7f) << describe(box);
    EXPECT_LT(box.g, 0.2f) << describe(box);
    // Without the sun only the ambient term lights it.
    s.sun->setActive(false);
    const Colour unlitBox = s.at(testing_support::captureFrame(w), {-2.5f, 1.2f, 0});
    EXPECT_LT(unlitBox.r, 0.25f) << describe(unlitBox);
    s.sun->setActive(true);

    struct Probe {
        const char* what;
        Vec3 where;
        Colour expected;
    } probes[] = {
        {"texture top left", {2.0f, 1.7f, 0}, {1, 0, 0, 1}},
        {"texture top right", {3.0f, 1.7f, 0}, {0, 1, 0, 1}},
        {"texture bottom left", {2.0f, 0.7f, 0}, {0, 0, 1, 1}},
        {"texture bottom right", {3.0f, 0.7f, 0}, {1, 1, 1, 1}},
        {"missing texture shows the colour", {0.8f, -1.5f, 1}, {1, 1, 1, 1}},
        {"transparent over opaque", {0, -1.5f, 0}, {1, 0.5f, 0.5f, 1}},
        {"particles", {2.5f, -1.5f, 0}, {1, 1, 0, 1}},
        {"clear colour", {0, 3.5f, 5}, sky},
    };
    for (const Probe& p : probes) {
        const Colour got = s.at(frame, p.where);
        EXPECT_TRUE(closeColour(got, p.expected)) << p.what << ": got " << describe(got);
    }

    // The PNG holds the same picture.
    const auto png = testing_support::tempPath("drawing.png");
    std::string error;
    ASSERT_TRUE(frame.writePng(png, &error)) << error;
    std::ifstream in(png, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto decoded = Texture::decode("shot", bytes);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->width(), width);
    EXPECT_EQ(decoded->pixels(), frame.rgba);
    std::filesystem::remove(png);

    // A damaged file: a sound header over a cut-off body leaves no pixels (the surface then shows
    // its colour alone, as for a missing texture); a header claiming a vast image is refused
    // before anything is allocated.
    const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2));
    auto damaged = Texture::decode("cut", cut);
    ASSERT_NE(damaged, nullptr);
    EXPECT_TRUE(damaged->pixels().empty());
    std::vector<std::uint8_t> vast = bytes;
    vast[16] = 0, vast[17] = 1, vast[18] = 0, vast[19] = 0;  // IHDR width 65536
    EXPECT_EQ(Texture::decode("vast", vast), nullptr);
}

TEST(Drawing, WhatIsInactiveOrDisabledIsNotDrawn) {
    struct Case {
        const char* what;
        void (*hide)(Object& box, Object& parent);
    } cases[] = {
        {"inactive object", [](Object& box, Object&) { box.setActive(false); }},
        {"inactive parent", [](Object&, Object& parent) { parent.setActive(false); }},
        {"disabled renderer", [](Object& box, Object&) { box.get<MeshRenderer>()->setEnabled(false); }},
    };
    for (const Case& c : cases) {
        Stage s;
        if (!s.renderer) return;
        Object& parent = s.world.createObject("parent");
        Object& box = addMesh(s.world, "box", Mesh::box(), unlit({0, 1, 0, 1}), {0, 0, 0}, &parent);
        s.world.step();
        EXPECT_TRUE(closeColour(s.at(testing_support::captureFrame(s.world), {0, 0, 0}), {0, 1, 0, 1}))
            << c.what;
        c.hide(box, parent);
        s.world.step();
        EXPECT_TRUE(closeColour(s.at(testing_support::captureFrame(s.world), {0, 0, 0}), sky)) << c.what;
    }
}

// What opaque flat surfaces wholly hide, and what lies wholly outside the view, is left out of
// the frame; what may still show is drawn. A green box stands at (0, 0, 10) (or beside the view),
// and in front of it at 5 whatever may hide it.
TEST(Drawing, WhatOpaqueFlatSurfacesWhollyHideIsLeftOut) {
    struct Case {
        const char* what;
        void (*build)(World& w, Object& box);
        bool boxDrawn;
        Colour seen;  // at the box's centre (unchecked when clear)
    } cases[] = {
        {"nothing in front", [](World&, Object&) {}, true, {0, 1, 0, 1}},
        {"behind a wall filling the view",
         [](World& w, Object&) {
             addMesh(w, "wall", Mesh::quad(Vec2(30)), unlit({1, 0, 0, 1}), {0, 0, 5});
         },
         false,
         {1, 0, 0, 1}},
        {"behind two halves overlapping in the middle",
         [](World& w, Object&) {
             addMesh(w, "left", Mesh::quad({15, 30}), unlit({1, 0, 0, 1}), {-7.25f, 0, 5});
             addMesh(w, "right", Mesh::quad({15, 30}), unlit({1, 0, 0, 1}), {7.25f, 0, 5});
         },
         false,
         {1, 0, 0, 1}},
        {"behind a lit wall",
         [](World& w, Object&) {
             addMesh(w, "wall", Mesh::plane(Vec2(30), 4), Material::create("lit", {1, 0, 0, 1}), {0, 0, 5})
                 .transform()
                 .setLocalEulerAngles({-90, 0, 0});
         },
         false,
         {0, 0, 0, 0}},
        {"in front of the wall",
         [](World& w, Object& box) {
             addMesh(w, "wall", Mesh::quad(Vec2(30)), unlit({1, 0, 0, 1}), {0, 0, 12});
             box.transform().localPosition = {0, 0, 10};
         },
         true,
         {0, 1, 0, 1}},
        {"behind a wall turned away (its back is culled)",
         [](World& w, Object&) {
             addMesh(w, "wall", Mesh::quad(Vec2(30)), unlit({1, 0, 0, 1}), {0, 0, 5})
                 .transform()
                 .setLocalEulerAngles({0, 180, 0});
         },
         true,
         {0, 1, 0, 1}},
        {"behind a two-sided wall turned away",
         [](World& w, Object&) {
             auto m = unlit({1, 0, 0, 1});
             m->twoSided = true;
             addMesh(w, "wall", Mesh::quad(Vec2(30)), m, {0, 0, 5})
                 .transform()
                 .setLocalEulerAngles({0, 180, 0});
         },
         false,
         {1, 0, 0, 1}},
        {"behind a transparent wall",
         [](World& w, Object&) {
             addMesh(w, "wall", Mesh::quad(Vec2(30)), unlit({1, 0, 0, 0.5f}, RenderMode::Transparent),
                     {0, 0, 5});
         },
         true,
         {0.5f, 0.5f, 0, 1}},
        {"behind a wall smaller than the box",
         [](World& w, Object& box) {
             addMesh(w, "wall", Mesh::quad(Vec2(1)), unlit({1, 0, 0, 1}), {0, 0, 5});
             box.transform().localScale = Vec3(8);
         },
         true,
         {1, 0, 0, 1}},
        {"behind a wall with a gap between its halves",
         [](World& w, Object&) {
             addMesh(w, "left", Mesh::quad({14.9f, 30}), unlit({1, 0, 0, 1}), {-7.55f, 0, 5});
             addMesh(w, "right", Mesh::quad({14.9f, 30}), unlit({1, 0, 0, 1}), {7.55f, 0, 5});
         },
         true,
         {0, 1, 0, 1}},
        {"beside the view",
         [](World&, Object& box) {
             box.transform().localPosition = {60, 0, 10};
         },
         false, sky},
    };
    for (const Case& c : cases) {
        Stage s;
        if (!s.renderer) return;
        Object& box = addMesh(s.world, "box", Mesh::box(), unlit({0, 1, 0, 1}), {0, 0, 10});
        c.build(s.world, box);
        s.world.step();
        const FrameImage frame = testing_support::captureFrame(s.world);
        int others = 0;
        for (const auto& o : s.world.objects())
            if (o->get<MeshRenderer>() && o.get() != &box) ++others;
        const int drawn = s.renderer->stats().meshesDrawn - others;
        EXPECT_EQ(drawn, c.boxDrawn ? 1 : 0) << c.what;
        if (c.seen.a > 0) {
            const Colour got = s.at(frame, {0, 0, 0});
            EXPECT_TRUE(closeColour(got, c.seen)) << c.what << ": got " << describe(got);
        }
    }
}

TEST(Drawing, MaterialChangesShowInTheNextFrame) {
    Stage s;
    if (!s.renderer) return;
    TestWorld& w = s.world;
    auto shared = unlit({1, 0, 0, 1});
    Object& left = addMesh(w, "left", Mesh::box(), shared, {-1.5f, 0, 0});
    addMesh(w, "right", Mesh::box(), shared, {1.5f, 0, 0});
    w.step();
    // A change to the shared material shows on both.
    shared->colour = {0, 0, 1, 1};
    w.step();
    FrameImage frame = testing_support::captureFrame(w);
    EXPECT_TRUE(closeColour(s.at(frame, {-1.5f, 0, 0}), {0, 0, 1, 1}));
    EXPECT_TRUE(closeColour(s.at(frame, {1.5f, 0, 0}), {0, 0, 1, 1}));
    // A renderer's own copy changes alone; so does a texture swapped on it.
    left.get<MeshRenderer>()->material()->colour = {0, 1, 0, 1};
    w.step();
    frame = testing_support::captureFrame(w);
    EXPECT_TRUE(closeColour(s.at(frame, {-1.5f, 0, 0}), {0, 1, 0, 1}));
    EXPECT_TRUE(closeColour(s.at(frame, {1.5f, 0, 0}), {0, 0, 1, 1}));
    auto texture = std::make_shared<Texture>("grey", 1, 1, std::vector<std::uint8_t>{128, 128, 128, 255});
    left.get<MeshRenderer>()->material()->colour = colours::white;
    left.get<MeshRenderer>()->material()->mainTexture = texture;
    w.step();
    EXPECT_TRUE(closeColour(s.at(testing_support::captureFrame(w), {-1.5f, 0, 0}), {0.5f, 0.5f, 0.5f, 1}));
    // Replacing the texture's pixels shows too.
    texture->replace(1, 1, {255, 255, 0, 255});
    w.step();
    EXPECT_TRUE(closeColour(s.at(testing_support::captureFrame(w), {-1.5f, 0, 0}), {1, 1, 0, 1}));
}

TEST(Drawing, PointLightsReachOnlyTheirRangeAndShininessAddsAHighlight) {
    Stage s;
    if (!s.renderer) return;
    TestWorld& w = s.world;
    s.sun->setActive(false);
    RenderSettings::of(w).ambientColour = colours::black;
    auto grey = Material::create("grey", Colour{0.5f, 0.5f, 0.5f, 1});
    addMesh(w, "near", Mesh::quad(Vec2(1.5f)), grey, {-2, 0, 0});
    addMesh(w, "far", Mesh::quad(Vec2(1.5f)), grey, {2, 0, 0});
    Object& lamp = w.createObject("lamp");
    lamp.transform().localPosition = {-2, 0, -1};
    auto& light = lamp.add<Light>(LightType::Point);
    light.range = 3;
    light.intensity = 2;
    w.step();
    FrameImage frame = testing_support::captureFrame(w);
    const Colour lit = s.at(frame, {-2, 0, 0});
    EXPECT_GT(lit.r, 0.3f) << describe(lit);
    EXPECT_TRUE(closeColour(s.at(frame, {2, 0, 0}), colours::black, 0.02f));
    grey->setFloat("_Shininess", 0.2f);
    grey->setFloat("_Specular", 1.0f);
    w.step();
    const Colour shiny = s.at(testing_support::captureFrame(w), {-2, 0, 0});
    EXPECT_GT(shiny.r, lit.r + 0.1f) << describe(shiny);
    lamp.setActive(false);
    w.step();
    EXPECT_TRUE(closeColour(s.at(testing_support::captureFrame(w), {-2, 0, 0}), colours::black, 0.02f));
}

// Each count of lights has a program of its own: every light counts, up to the maximum of each
// kind, with and without a highlight. A grey quad faces the camera with every light straight in
// front of it, so each one's share is its colour times its falloff, and its highlight as much.
TEST(Drawing, ALitSurfaceAddsUpEveryLightUpToTheMaximumOfEachKind) {
    Stage s;
    if (!s.renderer) return;
    TestWorld& w = s.world;
    const Colour ambient{0.04f, 0.04f, 0.04f, 1};
    RenderSettings::of(w).ambientColour = ambient;
    auto grey = Material::create("grey", Colour{0.5f, 0.5f, 0.5f, 1});
    addMesh(w, "wall", Mesh::quad(Vec2(4.0f)), grey, {0, 0, 0});
    // The sun shines along +z, straight onto the wall's face.
    std::vector<Light*> suns{s.sun->get<Light>(), &w.createObject("sun2").add<Light>(LightType::Directional),
                             &w.createObject("sun3").add<Light>(LightType::Directional)};
    std::vector<Light*> lamps;
    for (int i = 0; i < Light::maxPoint + 1; ++i) {
        Object& o = w.createObject("lamp");
        o.transform().localPosition = {0, 0, -2};  // 2 in front of the wall, range 4: falloff 1/4
        Light& l = o.add<Light>(LightType::Point);
        l.range = 4;
        lamps.push_back(&l);
    }
    const float sunShare = 0.06f, lampIntensity = 0.16f, lampShare = lampIntensity * 0.25f, specular = 0.5f;
    for (int directional : {0, 1, 2, 3})
        for (int point : {0, 1, 2, 3, Light::maxPoint, Light::maxPoint + 1})
            for (bool shiny : {false, true}) {
                for (int i = 0; i < 3; ++i) {
                    suns[i]->object().setActive(i < directional);
                    suns[i]->intensity = sunShare;
                }
                for (int i = 0; i < Light::maxPoint + 1; ++i) {
                    lamps[i]->object().setActive(i < point);
                    lamps[i]->intensity = lampIntensity;
                }
                if (shiny) {
                    grey->setFloat("_Shininess", 0.5f);
                    grey->setFloat("_Specular", specular);
                } else {
                    grey = Material::create("grey", Colour{0.5f, 0.5f, 0.5f, 1});
                    w.find("wall")->get<MeshRenderer>()->setSharedMaterial(grey);
                }
                w.step();
                const float light =
                    sunShare * static_cast<float>(std::min(directional, Light::maxDirectional)) +
                    lampShare * static_cast<float>(std::min(point, Light::maxPoint));
                const float expected = 0.5f * (ambient.r + light) + (shiny ? light * specular : 0.0f);
                const Colour got = s.at(testing_support::captureFrame(w), {0, 0, 0});
                EXPECT_NEAR(got.r, expected, 0.01f) << directional << " directional, " << point
                                                    << " point, shiny " << shiny << ": got " << describe(got);
            }
}

// A surface lit per vertex, split finely, looks as it does lit per pixel: a plane facing the
// camera under the sun, a point light close in front of it and a highlight, compared at points
// across it.
TEST(Drawing, AFinelySplitSurfaceLitPerVertexLooksAsLitPerPixel) {
    Stage s;
    if (!s.renderer) return;
    TestWorld& w = s.world;
    s.sun->get<Light>()->intensity = 0.4f;
    auto sand = Material::create("sand", Colour{0.8f, 0.7f, 0.5f, 1});
    sand->setFloat("_Shininess", 0.25f);
    addMesh(w, "ground", Mesh::plane(Vec2(8.0f), 64), sand, {0, 0, 0})
        .transform()
        .setLocalEulerAngles({-90, 0, 0});
    Object& lamp = w.createObject("lamp");
    lamp.transform().localPosition = {-1, 0.5f, -2};
    Light& light = lamp.add<Light>(LightType::Point);
    light.range = 6;
    light.intensity = 0.8f;
    std::vector<Vec3> points;
    for (float x = -3; x <= 3; x += 0.75f)
        for (float y = -3; y <= 3; y += 0.75f) points.push_back({x, y, 0});
    std::vector<Colour> perPixel;
    for (bool perVertex : {false, true}) {
        sand->litPerVertex = perVertex;
        w.step();
        const FrameImage frame = testing_support::captureFrame(w);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Colour got = s.at(frame, points[i]);
            if (!perVertex) {
                EXPECT_FALSE(closeColour(got, sky)) << "nothing drawn at " << i;
                perPixel.push_back(got);
            } else {
                EXPECT_TRUE(closeColour(got, perPixel[i], 0.02f))
                    << "at " << points[i].x << ", " << points[i].y << ": " << describe(got) << " against "
                    << describe(perPixel[i]);
            }
        }
    }
}

namespace {
struct TestLayer : Service, ScreenLayer {
    std::vector<ScreenQuad> quads;
    Vec2 seen{0.0f};
    void buildScreen(ScreenDrawList& out, Vec2 windowPixels) override {
        seen = windowPixels;
        for (const auto& q : quads) out.add(q);
    }
};
ScreenQuad rect(float x0, float y0, float x1, float y1, Colour c, TexturePtr t = nullptr, bool mask = false) {
    ScreenQuad q;
    q.corners[0] = {x0, y0};
    q.corners[1] = {x1, y0};
    q.corners[2] = {x1, y1};
    q.corners[3] = {x0, y1};
    q.colour = c;
    q.texture = std::move(t);
    q.alphaMask = mask;
    return q;
}
}  // namespace

TEST(Drawing, ScreenLayersDrawInOrderOverTheWorld) {
    Stage s;
    if (!s.renderer) return;
    TestWorld& w = s.world;
    addMesh(w, "box", Mesh::box(Vec3(20.0f)), unlit({0, 1, 0, 1}), {0, 0, 10});
    auto& layer = w.addService(std::make_unique<TestLayer>());
    // A glyph-like mask: its alpha is coverage, its colour ignored in favour of the quad's.
    auto glyph = std::make_shared<Texture>("glyph", 1, 1, std::vector<std::uint8_t>{0, 0, 0, 255});
    layer.quads = {rect(10, 10, 60, 60, {1, 0, 0, 1}), rect(40, 10, 90, 60, {0, 0, 1, 0.5f}),
                   rect(100, 10, 150, 60, {1, 1, 1, 1}, glyph, true)};
    w.step();
    const FrameImage frame = testing_support::captureFrame(w);
    EXPECT_EQ(layer.seen, Vec2(width, height));
    EXPECT_TRUE(closeColour(frame.pixel(20, 30), {1, 0, 0, 1}));
    EXPECT_TRUE(closeColour(frame.pixel(50, 30), {0.5f, 0, 0.5f, 1}));
    EXPECT_TRUE(closeColour(frame.pixel(80, 30), {0, 0.5f, 0.5f, 1}));
    EXPECT_TRUE(closeColour(frame.pixel(120, 30), {1, 1, 1, 1}));
    EXPECT_TRUE(closeColour(frame.pixel(200, 200), {0, 1, 0, 1}));
    // The overlay draws its panel over the top left corner.
    s.renderer->setOverlayVisible(true);
    w.step();
    EXPECT_LT(testing_support::captureFrame(w).pixel(3, 3).g, 0.6f);
    EXPECT_GT(s.renderer->stats().screenQuads, 3);
}

TEST(Drawing, ATextureDrawnSmallShowsTheAverageOfItsTexels) {
    // Black and white checks, one texel each, on a quad a few pixels wide: only the smaller
    // levels can show it, and every one of them must be there and average what is above it
    // (a missing level leaves the texture incomplete, which samples black). Sides that do not
    // halve evenly are among the cases.
    struct Case {
        int width, height;
        Colour colour;
    };
    const Case cases[] = {
        {64, 64, colours::white}, {96, 40, colours::white}, {63, 17, colours::white}, {64, 64, {1, 0, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Stage s;
        if (!s.renderer) return;
        std::vector<std::uint8_t> px(std::size_t(c.width) * c.height * 4, 255);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if ((x + y) % 2)
                    for (int k = 0; k < 3; ++k) px[(std::size_t(y) * c.width + x) * 4 + k] = 0;
        auto checks = std::make_shared<Texture>("checks", c.width, c.height, std::move(px));
        checks->pixelated = false;
        addMesh(s.world, "far", Mesh::quad(Vec2(0.4f)), unlit(c.colour, RenderMode::Opaque, checks),
                {0, 0, 0});
        s.world.step();
        const Colour seen = s.at(testing_support::captureFrame(s.world), {0, 0, 0});
        EXPECT_NEAR(seen.r, 0.5f * c.colour.r, 0.08f) << describe(seen);
        EXPECT_NEAR(seen.g, 0.5f * c.colour.g, 0.08f) << describe(seen);
        EXPECT_NEAR(seen.b, 0.5f * c.colour.b, 0.08f) << describe(seen);
    }
}

TEST(Drawing, AFileTextureLetsItsPixelsGoOnceDrawnAndDecodesThemAgainWhenAsked) {
    // A 2x2 picture from PNG bytes, drawn (pixelated and mipmapped), then changed by nothing.
    FrameImage picture;
    picture.width = picture.height = 2;
    picture.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const auto png = testing_support::tempPath("two-by-two.png");
    std::string error;
    ASSERT_TRUE(picture.writePng(png, &error)) << error;
    std::ifstream in(png, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    for (bool pixelated : {true, false}) {
        SCOPED_TRACE(pixelated ? "pixelated" : "mipmapped");
        Stage s;
        if (!s.renderer) return;
        auto texture = Texture::decode("picture", bytes);
        ASSERT_NE(texture, nullptr);
        texture->pixelated = pixelated;
        texture->repeat = false;
        addMesh(s.world, "picture", Mesh::quad(Vec2(2.0f)),
                unlit(colours::white, RenderMode::Opaque, texture), {0, 0, 0});
        s.world.step();
        const FrameImage first = testing_support::captureFrame(s.world);
        // Drawn again from the GL copy: the same frame.
        s.world.step();
        const FrameImage again = testing_support::captureFrame(s.world);
        EXPECT_EQ(first.rgba, again.rgba);
        EXPECT_TRUE(closeColour(s.at(again, {-0.5f, 0.5f, 0}), {1, 0, 0, 1}, 0.1f));
        // Asked for, the pixels are the file's again.
        EXPECT_EQ(texture->pixels(), picture.rgba);
    }
}

TEST(Drawing, ACoverageTextureDrawsTheQuadsColourAtItsCoverage) {
    Stage s;
    if (!s.renderer) return;
    TestWorld& w = s.world;
    addMesh(w, "box", Mesh::box(Vec3(20.0f)), unlit({0, 1, 0, 1}), {0, 0, 10});
    auto& layer = w.addService(std::make_unique<TestLayer>());
    struct Case {
        std::uint8_t coverage;
        bool alphaMask;
        Colour expected;
    };
    // One byte a pixel, whether or not the quad asks for a mask: never drawn as a red picture.
    const Case cases[] = {{255, true, {1, 0, 1, 1}},
                          {255, false, {1, 0, 1, 1}},
                          {0, true, {0, 1, 0, 1}},
                          {128, true, {0.5f, 0.5f, 0.5f, 1}}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto texture = Texture::coverage("coverage", 1, 1, {cases[i].coverage});
        const float x = 10.0f + 40.0f * float(i);
        layer.quads.push_back(rect(x, 10, x + 30, 40, {1, 0, 1, 1}, texture, cases[i].alphaMask));
    }
    w.step();
    const FrameImage frame = testing_support::captureFrame(w);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(closeColour(frame.pixel(25 + 40 * int(i), 25), cases[i].expected, 0.02f));
    }
}

TEST(Drawing, TheShadersAlsoRunOnOpenGlEs) {
    setenv("HOOFBEAT_GLES", "1", 1);
    Stage s;
    unsetenv("HOOFBEAT_GLES");
    if (!s.renderer) return;
    if (!s.world.service<Window>()->isGles()) GTEST_SKIP() << "this driver offers no OpenGL ES 3.0 context";
    TestWorld& w = s.world;
    addMesh(w, "box", Mesh::box(Vec3(1.5f)), Material::create("red", Colour{0.9f, 0.1f, 0.1f, 1}),
            {-1, 0, 0});
    Object& fx = w.createObject("sparks");
    fx.transform().localPosition = {1.5f, 0, 0};
    auto& ps = fx.add<ParticleSystem>();
    ps.startSpeed = 0.0f;
    ps.startSize = 1.0f;
    auto& layer = w.addService(std::make_unique<TestLayer>());
    layer.quads = {rect(0, 0, 20, 20, {0, 0, 1, 1})};
    w.step();
    ps.emit(1);
    w.step();
    const FrameImage frame = testing_support::captureFrame(w);
    EXPECT_GT(s.at(frame, {-1, 0, 0}).r, 0.7f);
    EXPECT_TRUE(closeColour(s.at(frame, {1.5f, 0, 0}), colours::white));
    EXPECT_TRUE(closeColour(frame.pixel(5, 5), {0, 0, 1, 1}));
}

TEST(Drawing, ShadersBuiltAfterTheCompilersCodeWentDrawAsBefore) {
    Stage s;
    if (!s.renderer) return;
    TestWorld& w = s.world;
    std::ifstream maps("/proc/self/maps");
    const bool llvm =
        std::string((std::istreambuf_iterator<char>(maps)), {}).find("libLLVM") != std::string::npos;
    // Built after the renderer let the compiler's code go at its start: textured, plain and
    // blended surfaces.
    addMesh(w, "picture", Mesh::quad(Vec2(2.0f)),
            unlit(colours::white, RenderMode::Opaque, quadrantTexture()), {2.5f, 1.2f, 0});
    auto wall = unlit(colours::white);
    addMesh(w, "wall", Mesh::quad(Vec2(2.0f)), wall, {0, -1.5f, 1});
    addMesh(w, "glass", Mesh::quad(Vec2(1.0f)), unlit({1, 0, 0, 0.5f}, RenderMode::Transparent),
            {0, -1.5f, 0});
    const auto look = [&](Colour wallSeen) {
        const FrameImage frame = testing_support::captureFrame(w);
        struct Probe {
            const char* what;
            Vec3 where;
            Colour expected;
        } probes[] = {
            {"texture top left", {2.0f, 1.7f, 0}, {1, 0, 0, 1}},
            {"texture bottom right", {3.0f, 0.7f, 0}, {1, 1, 1, 1}},
            {"wall", {0.8f, -1.5f, 1}, wallSeen},
            {"transparent over the wall", {0, -1.5f, 0}, {1, 0.5f * wallSeen.g, 0.5f * wallSeen.b, 1}},
            {"clear colour", {0, 3.5f, 5}, sky}};
        for (const Probe& p : probes) {
            const Colour got = s.at(frame, p.where);
            EXPECT_TRUE(closeColour(got, p.expected)) << p.what << ": got " << describe(got);
        }
    };
    w.step();
    look(colours::white);
    // A presented frame lets it go itself (the first one always).
    if (llvm) {
        EXPECT_EQ(releaseCompilerCode(), 0u);
    }
    // The lit shaders, built with it gone, draw as they should and paged it in again.
    wall->lit = true;
    const FrameImage lit = testing_support::captureFrame(w);
    const Colour seen = s.at(lit, {0.8f, -1.5f, 1});
    if (llvm) {
        EXPECT_GT(releaseCompilerCode(), 0u);
    }
    EXPECT_GT(seen.r, 0.7f) << describe(seen);
    EXPECT_TRUE(closeColour(seen, {seen.r, seen.r, seen.r, 1}, 0.02f)) << describe(seen);
    w.step();
    look(seen);
}

TEST(Drawing, AWorldDrawnBelowFullSizeIsStretchedUnderScreenLayersDrawnWhole) {
    Stage s;
    if (!s.renderer) return;
    TestWorld& w = s.world;
    // The left half of the view green, the right half blue; a screen rectangle with sharp edges.
    addMesh(w, "left", Mesh::quad(Vec2(20.0f)), unlit({0, 1, 0, 1}), {-10, 0, 5});
    addMesh(w, "right", Mesh::quad(Vec2(20.0f)), unlit({0, 0, 1, 1}), {10, 0, 5});
    auto& layer = w.addService(std::make_unique<TestLayer>());
    layer.quads = {rect(101, 11, 103, 13, {1, 0, 0, 1})};
    s.renderer->setRenderScale(0.5f, false);
    w.step();
    const FrameImage frame = testing_support::captureFrame(w);
    EXPECT_FLOAT_EQ(s.renderer->stats().renderScale, 0.5f);
    ASSERT_EQ(frame.width, width);
    EXPECT_TRUE(closeColour(frame.pixel(40, 200), {0, 1, 0, 1}));
    EXPECT_TRUE(closeColour(frame.pixel(280, 200), {0, 0, 1, 1}));
    // The screen's layers keep every pixel: a rectangle two pixels wide is still two pixels wide.
    EXPECT_TRUE(closeColour(frame.pixel(101, 11), {1, 0, 0, 1}));
    EXPECT_TRUE(closeColour(frame.pixel(102, 12), {1, 0, 0, 1}));
    EXPECT_FALSE(closeColour(frame.pixel(103, 12), {1, 0, 0, 1}));
    EXPECT_FALSE(closeColour(frame.pixel(100, 12), {1, 0, 0, 1}));
    // Back at full size, nothing is stretched.
    s.renderer->setRenderScale(1.0f, false);
    w.step();
    testing_support::captureFrame(w);
    EXPECT_FLOAT_EQ(s.renderer->stats().renderScale, 1.0f);
}
