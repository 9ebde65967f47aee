// Private to the renderer: the world drawn through the first active camera, in stages: collect
// the mesh renderers, leave out what cannot show, build the particles' quads, sort (opaque front
// to back, transparent back to front, additive last), upload the instances and quads, set the
// frame's uniforms, submit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/render/gl_state.hpp"

namespace platform {

class Material;
class MeshRenderer;
class ParticleSystem;
class RenderRegistry;
class World;
struct RenderStats;

class WorldPass {
public:
    // Clears the frame and draws the world into it; black without a camera.
    void draw(World& world, GlState& gl, Vec2 pixels, RenderStats& stats);
    // Forgets this frame's items (the scene they point into is going).
    void clear();

private:
    // The camera's view of this frame.
    struct View {
        Mat4 viewProjection;
        Vec3 position, forward, right, up;
    };
    // One thing to draw this frame: a mesh renderer, or a particle system's run of quads.
    struct Item {
        const Material* material;
        const MeshRenderer* renderer;  // nullptr: particles
        const ParticleSystem* particles;
        const Mesh* mesh;
        Mat4 model;
        float depth;                       // distance along the view direction
        std::size_t firstQuad, quadCount;  // particles' quads, or a mesh's instance index
    };

    void collect(const RenderRegistry& registry, const View& view);
    void dropHidden(const View& view);
    void particleQuads(const RenderRegistry& registry, const View& view, RenderStats& stats);
    void sort();
    void upload(GlState& gl);
    void frameUniforms(World& world, const RenderRegistry& registry, GlState& gl, const View& view);
    // The lit program for this frame's lights and the material, its frame uniforms set; nullptr
    // when it does not build.
    MeshProgram* litProgram(World& world, GlState& gl, const Material& m);
    void submit(World& world, GlState& gl, RenderStats& stats);

    // The camera and lights of this frame, as the lit programs read them.
    struct FrameLights {
        Mat4 viewProjection{1.0f};
        Vec3 ambient{0.0f}, cameraPosition{0.0f};
        int directional = 0, point = 0;
        Vec3 directionalToward[LitPrograms::maxDirectional], directionalColour[LitPrograms::maxDirectional];
        Vec3 pointPosition[LitPrograms::maxPoint], pointColour[LitPrograms::maxPoint];
        float pointRange[LitPrograms::maxPoint];
    };
    FrameLights lights_;
    std::uint64_t frame_ = 0;

    std::vector<Item> opaque_, blended_;
    std::vector<float> cover_;  // dropHidden's grid of covered cells
    std::vector<Instance> instances_;
    std::vector<SpriteVertex> sprites_;
};

}  // namespace platform
