// Materials, mesh renderers and generated meshes, headless.
#include <gtest/gtest.h>

#include "platform/render/camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "support/test_world.hpp"

using namespace platform;
using testing_support::TestWorld;

// Both renderers start on the same material object. The first material() call gives `a` a copy of
// its own, so the two sharedMaterial() results are compared before that call.
TEST(Materials, SharedUntilTheRendererTakesItsOwnCopy) {
    TestWorld w;
    auto coin = Material::create("coin", {1, 0.8f, 0, 1});
    coin->setFloat("_Shininess", 0.4f);
    auto& a = w.createObject("a").add<MeshRenderer>(Mesh::box(), coin);
    auto& b = w.createObject("b").add<MeshRenderer>(Mesh::box(), coin);
    w.step();
    EXPECT_EQ(a.sharedMaterial(), b.sharedMaterial());
    const MaterialPtr own = a.material();
    EXPECT_NE(own, coin);
    EXPECT_EQ(a.material(), own);  // made once
    EXPECT_EQ(own->getFloat("_Shininess"), 0.4f);
    EXPECT_EQ(own->colour, coin->colour);
    // Writing to the copy must leave the original alone: coin keeps its red of 1, and `b`, which
    // never asked for a copy, still points at coin.
    own->colour.r = 0;
    EXPECT_EQ(coin->colour.r, 1.0f);
    EXPECT_EQ(b.sharedMaterial(), coin);
    // Setting a shared material again lets a later material() copy that one.
    a.setSharedMaterial(coin);
    // Ownership is checked before material() is called again, because that call makes a new copy.
    // The red of 1 read from it afterwards, not the 0 written above, shows that it came from coin
    // and not from the earlier copy.
    EXPECT_FALSE(a.ownsMaterial());
    EXPECT_NE(a.material(), coin);
    EXPECT_EQ(a.material()->colour.r, 1.0f);
}

// The fade lasts 0.5 s and the world runs for 0.6 s, so the tween has ended when alpha is read.
// The shared material keeps its alpha of 1 because the fade works on the renderer's own copy;
// otherwise every user of that material would fade too.
TEST(Materials, FadeTweensDriveTheRenderersOwnAlpha) {
    TestWorld w;
    auto shared = Material::create("shared");
    Object& o = w.createObject("ghost");
    auto& r = o.add<MeshRenderer>(Mesh::quad(), shared);
    w.step();
    TweenOptions opt;
    opt.time = 0.5f;
    w.tweens().fadeTo(o, 0.0f, opt);
    w.run(0.6);
    EXPECT_NEAR(r.alpha(), 0.0f, 1e-4f);
    EXPECT_EQ(shared->colour.a, 1.0f);
}

// An unset property yields the caller's fallback, here 0.25. Setting the same name twice replaces
// the value, so 0.9 is read back and not 0.7.
TEST(Materials, FloatPropertiesFallBackWhenUnset) {
    Material m;
    EXPECT_FALSE(m.hasFloat("_Shininess"));
    EXPECT_EQ(m.getFloat("_Shininess", 0.25f), 0.25f);
    m.setFloat("_Shininess", 0.7f);
    m.setFloat("_Shininess", 0.9f);
    EXPECT_TRUE(m.hasFloat("_Shininess"));
    EXPECT_EQ(m.getFloat("_Shininess"), 0.9f);
}

TEST(Materials, ShadingValuesFollowTheNamedPropertiesAndTheirCopies) {
    struct Case {
        float shininess;  // negative: never set
        float specular;   // negative: never set
        // An exponent of 0 stands for no highlight. A set shininess s gives s * 128 but no less
        // than 1, so 0.2 gives 25.6 and 0 gives 1.
        float exponent, strength;
    };
    const Case cases[] = {
        {-1, -1, 0.0f, 0.5f},      // no highlight
        {0.2f, -1, 25.6f, 0.5f},   // 0..1 to an exponent of 128 at most, strength as it defaults
        {0.0f, 1.0f, 1.0f, 1.0f},  // a set shininess of 0 still lights a broad highlight
        {-1, 0.8f, 0.0f, 0.8f},    // a strength alone turns nothing on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shininess << " " << c.specular);
        auto m = Material::create("m");
        // Negative entries skip the call, since leaving a property unset differs from setting it
        // to 0: unset shininess gives exponent 0, while a set 0 gives 1.
        if (c.shininess >= 0) m->setFloat("_Shininess", c.shininess);
        if (c.specular >= 0) m->setFloat("_Specular", c.specular);
        EXPECT_FLOAT_EQ(m->specularExponent(), c.exponent);
        EXPECT_FLOAT_EQ(m->specularStrength(), c.strength);
        // A clone must give the same shading values without its properties being set again.
        const MaterialPtr copy = m->clone();
        EXPECT_FLOAT_EQ(copy->specularExponent(), c.exponent);
        EXPECT_FLOAT_EQ(copy->specularStrength(), c.strength);
    }
}

TEST(Meshes, GeneratedShapesAreClosedOutwardAndSized) {
    struct Case {
        const char* what;
        MeshPtr mesh;
        // Full extent along each axis, not half: a cylinder of radius 0.5 and height 2 measures 1,
        // 2, 1, and two unit boxes set 1 apart in y measure 2 in height.
        Vec3 size;
    } cases[] = {
        {"box", Mesh::box({1, 2, 3}), {1, 2, 3}},
        {"quad", Mesh::quad({2, 1}), {2, 1, 0}},
        {"plane", Mesh::plane({4, 6}, 3), {4, 0, 6}},
        {"cylinder", Mesh::cylinder(0.5f, 2, 16), {1, 2, 1}},
        {"sphere", Mesh::sphere(1, 16, 8), {2, 2, 2}},
        {"composite",
         Mesh::combine("post",
                       {{Mesh::box(), Mat4(1.0f)}, {Mesh::box(), glm::translate(Mat4(1.0f), Vec3(0, 1, 0))}}),
         {1, 2, 1}},
    };
    for (const Case& c : cases) {
        const Mesh& m = *c.mesh;
        // These two checks guard the triangle loop: with no indices it would pass without testing
        // anything, and with a count not divisible by 3 it would read past the end.
        ASSERT_FALSE(m.indices().empty()) << c.what;
        ASSERT_EQ(m.indices().size() % 3, 0u) << c.what;
        const Vec3 size = m.boundsMax() - m.boundsMin();
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(size[k], c.size[k], 1e-4f) << c.what << " axis " << k;
        // Every triangle winds counter-clockwise around its outward normal.
        for (std::size_t i = 0; i < m.indices().size(); i += 3) {
            const Vertex& a = m.vertices()[m.indices()[i]];
            const Vertex& b = m.vertices()[m.indices()[i + 1]];
            const Vertex& d = m.vertices()[m.indices()[i + 2]];
            // The cross product of two edges points to the side from which the corners run
            // counter-clockwise.
            const Vec3 face = glm::cross(b.position - a.position, d.position - a.position);
            // A triangle with no area has no direction, so the strict comparison below would fail
            // on it.
            if (glm::length(face) < 1e-9f) continue;  // a sphere's pole
            // The three vertex normals are summed because on a curved shape each may lean away
            // from the flat face. Only the sign of the dot product matters.
            EXPECT_GT(glm::dot(face, a.normal + b.normal + d.normal), 0) << c.what << " triangle " << i / 3;
        }
    }
    // The quad faces a camera that looks along +z.
    EXPECT_EQ(Mesh::quad()->vertices()[0].normal, Vec3(0, 0, -1));
}

// What the renderer may let hide what lies behind it: flat, one way round, and whole.
TEST(Meshes, FlatMeshesKnowWhetherTheyFillTheirBounds) {
    // Keeps the source's vertices and swaps only the index list, so these cases differ from the
    // whole mesh just in their triangles.
    auto withTriangles = [](const MeshPtr& from, std::vector<std::uint32_t> indices) {
        return std::make_shared<Mesh>("cut", from->vertices(), std::move(indices));
    };
    const MeshPtr quad = Mesh::quad({2, 2});
    const MeshPtr grid = Mesh::plane({3, 3}, 3);
    std::vector<std::uint32_t> ring;  // the grid without its middle cell
    // Each cell takes six consecutive indices, two triangles. In a 3 by 3 grid stored row by row
    // the middle cell is number 4, so indices 24 to 29 are skipped.
    for (std::size_t i = 0; i < grid->indices().size(); i += 6)
        if (i != 4 * 6)
            ring.insert(ring.end(), grid->indices().begin() + std::ptrdiff_t(i),
                        grid->indices().begin() + std::ptrdiff_t(i + 6));
    const auto& q = quad->indices();
    // The quad is 2 wide: a shift of 2 makes the copies meet edge to edge, a shift of 1 makes them
    // overlap by half.
    const Mat4 right = glm::translate(Mat4(1.0f), Vec3(2, 0, 0)),
               halfRight = glm::translate(Mat4(1.0f), Vec3(1, 0, 0));
    struct Case {
        const char* what;
        MeshPtr mesh;
        // False doesn't prove a gap: the half-overlapping quads do cover their joint 3 by 2
        // bounds, yet false is expected. True is the answer that must be right, since it lets a
        // surface hide others.
        bool fills;
        Vec3 facing;
    } cases[] = {
        {"quad", quad, true, {0, 0, -1}},
        {"plane of cells", grid, true, {0, 1, 0}},
        {"two quads side by side",
         Mesh::combine("pair", {{quad, Mat4(1.0f)}, {quad, right}}),
         true,
         {0, 0, -1}},
        {"a quad twice over",
         Mesh::combine("twice", {{quad, Mat4(1.0f)}, {quad, Mat4(1.0f)}}),
         true,
         {0, 0, -1}},
        {"box", Mesh::box(), false, {}},
        {"two quads overlapping by half",
         Mesh::combine("overlap", {{quad, Mat4(1.0f)}, {quad, halfRight}}),
         false,
         {}},
        {"half a quad", withTriangles(quad, {q[0], q[1], q[2]}), false, {}},
        {"a quad with one triangle turned",
         withTriangles(quad, {q[0], q[1], q[2], q[3], q[5], q[4]}),
         false,
         {}},
        {"a plane with a hole", withTriangles(grid, ring), false, {}},
        {"no triangles",
         std::make_shared<Mesh>("empty", quad->vertices(), std::vector<std::uint32_t>{}),
         false,
         {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.mesh->fillsFlatBounds(), c.fills) << c.what;
        if (c.fills) {
            // The facing is compared only for meshes that fill their bounds; the empty entries in
            // the other rows are never read.
            EXPECT_EQ(c.mesh->flatFacing(), c.facing) << c.what;
        }
    }
}

// The camera stands 14 units in front of the point (0, 4, 0), which therefore lands at the centre
// of the 1280 by 720 screen, (640, 360), with depth 14 in z. Screen y grows downwards, and a
// negative z marks a point behind the camera.
TEST(Cameras, LookAlongForwardWithTheSceneRightOnTheScreenRight) {
    TestWorld w;
    Object& o = w.createObject("camera");
    o.transform().localPosition = {0, 4, -14};
    auto& cam = o.add<Camera>();
    Object& other = w.createObject("second");
    auto& second = other.add<Camera>();
    w.step();
    const Vec2 screen{1280, 720};
    const Vec3 origin = cam.worldToScreenPoint({0, 4, 0}, screen);
    EXPECT_NEAR(origin.x, 640, 0.01f);
    EXPECT_NEAR(origin.y, 360, 0.01f);
    EXPECT_NEAR(origin.z, 14, 1e-4f);
    EXPECT_GT(cam.worldToScreenPoint({1, 4, 0}, screen).x, 640);
    EXPECT_LT(cam.worldToScreenPoint({0, 5, 0}, screen).y, 360);  // up is up
    EXPECT_LT(cam.worldToScreenPoint({0, 4, -20}, screen).z, 0);  // behind
    // Turned 90 degrees about y, it looks along +x.
    o.transform().setEulerAngles({0, 90, 0});
    // The point lies 10 units along +x from the camera, so it is centred only once the turn has
    // taken effect, which happens here without another world step.
    EXPECT_NEAR(cam.worldToScreenPoint({10, 4, -14}, screen).x, 640, 0.01f);
    // The first active, enabled camera draws.
    EXPECT_EQ(Camera::current(w), &cam);
    // Deactivating the object and disabling the component each rule a camera out at once, with no
    // step between. With none left the result is null, so callers must allow for that.
    o.setActive(false);
    EXPECT_EQ(Camera::current(w), &second);
    second.setEnabled(false);
    EXPECT_EQ(Camera::current(w), nullptr);
}
