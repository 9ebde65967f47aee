/*
 * Builds triangle meshes as CPU-side vertex and index lists and derives facts about their shape.
 * The basic generators collect positions, normals and texture coordinates, pass the lists through
 * orientTriangles to settle the winding, then move them into a new Mesh; combine instead keeps the
 * winding its source meshes have. Construction and replace both measure the bounds from the stored
 * vertices, and for a mesh with vertices the flat-cover test follows, since it compares triangle
 * edges with those bounds. Triangles are read as index triples, so one or two indices left over at
 * the end are ignored.
 */
#include "platform/render/mesh.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// Turns each triangle so that it winds counter-clockwise around its vertices' normals: the
// generators then only have to get positions and normals right.
void orientTriangles(const std::vector<Vertex>& v, std::vector<std::uint32_t>& idx) {
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        const Vertex& a = v[idx[i]];
        const Vertex& b = v[idx[i + 1]];
        const Vertex& c = v[idx[i + 2]];
        const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        // Summing the three corner normals gives the facing of a curved patch too, where no single
        // normal equals the face's. A triangle without area gives a zero product and stays as it
        // is.
        if (glm::dot(face, a.normal + b.normal + c.normal) < 0) std::swap(idx[i + 1], idx[i + 2]);
    }
}

// A flat rectangle facing `normal`, with `up` the texture's top; as seen from the front the
// texture reads the right way round (right = normal x up, the camera's convention).
void addFace(std::vector<Vertex>& v, std::vector<std::uint32_t>& idx, Vec3 centre, Vec3 normal, Vec3 up,
             float halfWidth, float halfHeight) {
    // For normal (0,0,-1) and up (0,1,0) this gives (1,0,0). Both arguments must be unit length
    // and perpendicular, or the half sizes no longer measure the rectangle.
    const Vec3 right = glm::cross(normal, up);
    // Taken before the pushes, so the face's indices start at its own first corner when v already
    // holds other faces.
    const auto base = static_cast<std::uint32_t>(v.size());
    v.push_back({centre - right * halfWidth + up * halfHeight, normal, {0, 0}});
    v.push_back({centre + right * halfWidth + up * halfHeight, normal, {1, 0}});
    v.push_back({centre + right * halfWidth - up * halfHeight, normal, {1, 1}});
    v.push_back({centre - right * halfWidth - up * halfHeight, normal, {0, 1}});
    for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + k);
}

}  // namespace

Mesh::Mesh(std::string name, std::vector<Vertex> vertices, std::vector<std::uint32_t> indices)
    : name_(std::move(name)), vertices_(std::move(vertices)), indices_(std::move(indices)) {
    // Runs in the body because it reads the vertices and indices the initialisers have just moved
    // in.
    computeBounds();
}

// Takes the new indices as given: nothing here turns triangles to match their normals, so the
// caller must supply the winding. The name stays.
void Mesh::replace(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    ++version_;
    computeBounds();
}

void Mesh::computeBounds() {
    if (vertices_.empty()) {
        boundsMin_ = boundsMax_ = Vec3(0.0f);
        return;
    }
    // Starts from a real vertex, not zero, so a mesh lying away from the origin does not get
    // bounds stretched to include it.
    boundsMin_ = boundsMax_ = vertices_.front().position;
    for (const Vertex& v : vertices_) {
        boundsMin_ = glm::min(boundsMin_, v.position);
        boundsMax_ = glm::max(boundsMax_, v.position);
    }
    computeFlatCover();
}

// Flat in one axis, every triangle wound the same way about it, and every edge either met by
// the reverse edge of another triangle or lying on a side of the rectangle: then the triangles
// cover each point inside the rectangle equally often, and so at least once. A hole, a gap, a
// stray or turned triangle or a T-junction leaves an edge unmet (and only costs the saving).
void Mesh::computeFlatCover() {
    // Cleared first, so that each early return below leaves the answer at "does not fill".
    fillsFlatBounds_ = false;
    flatFacing_ = Vec3(0.0f);
    // Limits the sorting done on each construction or replacement: a plane of 22 by 22 cells (968
    // triangles) is examined, one of 23 by 23 (1058) is not.
    constexpr std::size_t mostTriangles = 1024;
    if (indices_.size() < 3 || indices_.size() > 3 * mostTriangles) return;
    const Vec3 extent = boundsMax_ - boundsMin_;
    int flat = -1;
    for (int a = 0; a < 3; ++a) {
        if (extent[a] > 0.0f) continue;
        if (flat >= 0) return;  // a line or a point
        flat = a;
    }
    if (flat < 0) return;
    // Taking the axes in cyclic order makes u cross v point along +flat, so the sign of a
    // triangle's 2D cross product is also the direction it faces. For a unit quad flat is z, u is
    // x and v is y; its first triangle has ab = (1,0) and ac = (1,-1), giving -1, hence a facing
    // of -z.
    const int u = (flat + 1) % 3, v = (flat + 2) % 3;
    using Edge = std::array<float, 4>;  // from (u, v) to (u, v)
    std::vector<Edge> edges;
    edges.reserve(indices_.size());
    float winding = 0;
    for (std::size_t i = 0; i + 2 < indices_.size(); i += 3) {
        Vec2 p[3];
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t index = indices_[i + static_cast<std::size_t>(k)];
            if (index >= vertices_.size()) return;
            p[k] = {vertices_[index].position[u], vertices_[index].position[v]};
        }
        const Vec2 ab = p[1] - p[0], ac = p[2] - p[0];
        const float cross = ab.x * ac.y - ab.y * ac.x;
        if (cross == 0.0f) continue;  // covers nothing
        const float sign = cross > 0 ? 1.0f : -1.0f;
        if (winding == 0)
            winding = sign;
        else if (sign != winding)
            return;
        for (int k = 0; k < 3; ++k) {
            const Vec2 a = p[k], b = p[(k + 1) % 3];
            edges.push_back({a.x, a.y, b.x, b.y});
        }
    }
    if (winding == 0) return;
    const float lowU = boundsMin_[u], highU = boundsMax_[u], lowV = boundsMin_[v], highV = boundsMax_[v];
    // Exact comparison works because the bounds are copied from these same coordinates. Both ends
    // must lie on the same side: a diagonal from corner to corner touches the sides but runs along
    // none.
    auto onSide = [&](const Edge& e) {
        return (e[0] == lowU && e[2] == lowU) || (e[0] == highU && e[2] == highU) ||
               (e[1] == lowV && e[3] == lowV) || (e[1] == highV && e[3] == highV);
    };
    // A sorted copy lets each count be a binary search instead of a scan over all the edges.
    std::vector<Edge> sorted = edges;
    std::sort(sorted.begin(), sorted.end());
    auto count = [&](const Edge& e) {
        const auto [first, last] = std::equal_range(sorted.begin(), sorted.end(), e);
        return last - first;
    };
    // Compares counts, not mere presence, so stacked layers still match. In a quad four of the six
    // edges lie on sides, and the diagonal occurs once in each direction.
    for (const Edge& e : edges)
        if (!onSide(e) && count(e) != count(Edge{e[2], e[3], e[0], e[1]})) return;
    fillsFlatBounds_ = true;
    flatFacing_[flat] = winding;
}

MeshPtr Mesh::box(Vec3 size) {
    std::vector<Vertex> v;
    std::vector<std::uint32_t> idx;
    const Vec3 h = size * 0.5f;
    // Each face gets its own four corners (24 vertices, 36 indices), because a corner shared by
    // three faces would need three normals.
    addFace(v, idx, {0, 0, -h.z}, {0, 0, -1}, {0, 1, 0}, h.x, h.y);
    addFace(v, idx, {0, 0, h.z}, {0, 0, 1}, {0, 1, 0}, h.x, h.y);
    addFace(v, idx, {-h.x, 0, 0}, {-1, 0, 0}, {0, 1, 0}, h.z, h.y);
    addFace(v, idx, {h.x, 0, 0}, {1, 0, 0}, {0, 1, 0}, h.z, h.y);
    addFace(v, idx, {0, h.y, 0}, {0, 1, 0}, {0, 0, 1}, h.x, h.z);
    addFace(v, idx, {0, -h.y, 0}, {0, -1, 0}, {0, 0, -1}, h.x, h.z);
    orientTriangles(v, idx);
    return std::make_shared<Mesh>("Box", std::move(v), std::move(idx));
}

MeshPtr Mesh::quad(Vec2 size) {
    std::vector<Vertex> v;
    std::vector<std::uint32_t> idx;
    addFace(v, idx, Vec3(0.0f), {0, 0, -1}, {0, 1, 0}, size.x * 0.5f, size.y * 0.5f);
    orientTriangles(v, idx);
    return std::make_shared<Mesh>("Quad", std::move(v), std::move(idx));
}

MeshPtr Mesh::plane(Vec2 size, int cells) { return plane(size, glm::ivec2(cells)); }

MeshPtr Mesh::plane(Vec2 size, glm::ivec2 cells) {
    // At least one cell each way, as the counts are divisors below.
    cells = glm::max(cells, glm::ivec2(1));
    std::vector<Vertex> v;
    std::vector<std::uint32_t> idx;
    // One more vertex than cells in a row; this is also the stride from a vertex to the one below
    // it.
    const int across = cells.x + 1;
    for (int j = 0; j <= cells.y; ++j)
        for (int i = 0; i < across; ++i) {
            const float u = static_cast<float>(i) / cells.x;
            const float t = static_cast<float>(j) / cells.y;
            // Texture top towards +z (away from a camera on the -z side), left at -x.
            v.push_back({{(u - 0.5f) * size.x, 0, (0.5f - t) * size.y}, {0, 1, 0}, {u, t}});
        }
    for (int j = 0; j < cells.y; ++j)
        for (int i = 0; i < cells.x; ++i) {
            const auto a = static_cast<std::uint32_t>(j * across + i);
            const auto b = a + 1, c = a + static_cast<std::uint32_t>(across), d = c + 1;
            for (std::uint32_t k : {a, b, d, a, d, c}) idx.push_back(k);
        }
    orientTriangles(v, idx);
    return std::make_shared<Mesh>("Plane", std::move(v), std::move(idx));
}

MeshPtr Mesh::cylinder(float radius, float height, int segments) {
    segments = std::max(3, segments);
    std::vector<Vertex> v;
    std::vector<std::uint32_t> idx;
    const float h = height * 0.5f;
    // The last step repeats the first position with u = 1 instead of 0. Sharing one vertex there
    // would squeeze the whole texture backwards into the last segment.
    for (int i = 0; i <= segments; ++i) {
        const float u = static_cast<float>(i) / segments;
        const float a = u * 2 * pi;
        const Vec3 n{std::sin(a), 0, std::cos(a)};
        v.push_back({n * radius + Vec3(0, h, 0), n, {u, 0}});
        v.push_back({n * radius - Vec3(0, h, 0), n, {u, 1}});
    }
    for (int i = 0; i < segments; ++i) {
        // Vertices come in pairs, upper at even and lower at odd indices, so a to a + 3 are the
        // corners of one side strip.
        const auto a = static_cast<std::uint32_t>(2 * i);
        for (std::uint32_t k : {a, a + 1, a + 3, a, a + 3, a + 2}) idx.push_back(k);
    }
    // The caps repeat the rim positions with vertical normals, which keeps the edge sharp under
    // lighting. Both use the same index order, so one comes out reversed and relies on
    // orientTriangles.
    for (float side : {1.0f, -1.0f}) {
        const auto centre = static_cast<std::uint32_t>(v.size());
        const Vec3 n{0, side, 0};
        v.push_back({{0, side * h, 0}, n, {0.5f, 0.5f}});
        for (int i = 0; i <= segments; ++i) {
            const float a = static_cast<float>(i) / segments * 2 * pi;
            v.push_back({{std::sin(a) * radius, side * h, std::cos(a) * radius},
                         n,
                         {0.5f + 0.5f * std::sin(a), 0.5f - 0.5f * std::cos(a)}});
        }
        for (int i = 0; i < segments; ++i)
            for (std::uint32_t k : {centre, centre + 1 + i, centre + 2 + i}) idx.push_back(k);
    }
    orientTriangles(v, idx);
    return std::make_shared<Mesh>("Cylinder", std::move(v), std::move(idx));
}

MeshPtr Mesh::sphere(float radius, int segments, int rings) {
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    std::vector<Vertex> v;
    std::vector<std::uint32_t> idx;
    for (int r = 0; r <= rings; ++r) {
        const float t = static_cast<float>(r) / rings;
        const float polar = t * pi;
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / segments;
            const float a = u * 2 * pi;
            const Vec3 n{std::sin(polar) * std::sin(a), std::cos(polar), std::sin(polar) * std::cos(a)};
            v.push_back({n * radius, n, {u, t}});
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const auto a = static_cast<std::uint32_t>(r) * row + static_cast<std::uint32_t>(s);
            const auto b = a + row;
            // At r = 0 the points a and a + 1 are both the top pole, so this triangle would have
            // no area; the test below does the same for the bottom pole. The default 24 by 16
            // sphere has 24 * 15 * 2 = 720 triangles.
            if (r > 0)
                for (std::uint32_t k : {a, b, a + 1}) idx.push_back(k);
            if (r < rings - 1)
                for (std::uint32_t k : {a + 1, b, b + 1}) idx.push_back(k);
        }
    orientTriangles(v, idx);
    return std::make_shared<Mesh>("Sphere", std::move(v), std::move(idx));
}

MeshPtr Mesh::combine(std::string name, std::initializer_list<Part> parts) {
    std::vector<Vertex> v;
    std::vector<std::uint32_t> idx;
    for (const Part& part : parts) {
        if (!part.mesh) continue;
        const auto base = static_cast<std::uint32_t>(v.size());
        // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
        // turns (1,1,0) into (0.5,1,0), which is then normalised. The placement's upper 3x3 must
        // be invertible.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(part.placement)));
        const bool mirrored = glm::determinant(glm::mat3(part.placement)) < 0;
        for (const Vertex& src : part.mesh->vertices()) {
            Vertex out = src;
            out.position = Vec3(part.placement * Vec4(src.position, 1.0f));
            out.normal = glm::normalize(normalMatrix * src.normal);
            v.push_back(out);
        }
        const auto& in = part.mesh->indices();
        for (std::size_t i = 0; i + 2 < in.size(); i += 3) {
            // Shifted by base, since the part's indices count from its own first vertex.
            idx.push_back(base + in[i]);
            // A mirroring placement turns the winding inside out: turn it back.
            idx.push_back(base + in[mirrored ? i + 2 : i + 1]);
            idx.push_back(base + in[mirrored ? i + 1 : i + 2]);
        }
    }
    return std::make_shared<Mesh>(std::move(name), std::move(v), std::move(idx));
}

}  // namespace platform
