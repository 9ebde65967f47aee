// Meshes generated in code (box, quad, plane, cylinder, sphere and composites of them), kept as
// CPU-side vertices so headless runs build them too; the renderer uploads one when first drawn.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.hpp"

namespace platform {

struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;  // (0,0) the texture's top left
};

class Mesh;
using MeshPtr = std::shared_ptr<Mesh>;

// Triangles with outward faces wound counter-clockwise when seen from outside.
class Mesh {
public:
    Mesh(std::string name, std::vector<Vertex> vertices, std::vector<std::uint32_t> indices);

    const std::string& name() const { return name_; }
    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    // Replaces the geometry; bumps the version so the renderer uploads it again.
    void replace(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices);
    std::uint64_t version() const { return version_; }
    // Axis-aligned bounds of the vertices in the mesh's own space.
    Vec3 boundsMin() const { return boundsMin_; }
    Vec3 boundsMax() const { return boundsMax_; }
    Vec3 boundsCentre() const { return (boundsMin_ + boundsMax_) * 0.5f; }
    // Whether the triangles lie in one face of the bounds, all facing one way, and cover that
    // whole rectangle (a quad, a plane, quads side by side): drawn opaque, such a surface hides
    // whatever lies wholly behind it, which the renderer then leaves out.
    bool fillsFlatBounds() const { return fillsFlatBounds_; }
    // The axis those triangles face along (+1 or -1 on one axis), when they fill their bounds.
    Vec3 flatFacing() const { return flatFacing_; }

    // A box centred on the origin with these edge lengths; each face maps the whole texture.
    static MeshPtr box(Vec3 size = Vec3(1.0f));
    // A quad in the x-y plane centred on the origin, facing -z (towards a camera with no
    // rotation standing on its -z side), width along x and height along y.
    static MeshPtr quad(Vec2 size = Vec2(1.0f));
    // A plane in the x-z plane facing +y, centred on the origin, split into cells per side;
    // the texture covers it once (scale the material to tile).
    static MeshPtr plane(Vec2 size = Vec2(10.0f), int cells = 1);
    // The same split into cells.x across (along x) and cells.y down (along z).
    static MeshPtr plane(Vec2 size, glm::ivec2 cells);
    // An upright cylinder (axis y) centred on the origin, with caps.
    static MeshPtr cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
    // A UV sphere centred on the origin.
    static MeshPtr sphere(float radius = 0.5f, int segments = 24, int rings = 16);

    // One piece of a composite: a mesh placed by a matrix in the composite's space.
    struct Part {
        MeshPtr mesh;
        Mat4 placement{1.0f};
    };
    // The parts merged into one mesh (one draw call), e.g. a post with a sign on it.
    static MeshPtr combine(std::string name, std::initializer_list<Part> parts);

private:
    void computeBounds();
    void computeFlatCover();

    std::string name_;
    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::uint64_t version_ = 1;
    Vec3 boundsMin_{0.0f}, boundsMax_{0.0f};
    bool fillsFlatBounds_ = false;
    Vec3 flatFacing_{0.0f};
};

}  // namespace platform
