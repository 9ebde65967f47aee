#include "platform/render/world_pass.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/render_registry.hpp"
#include "platform/render/render_settings.hpp"
#include "platform/render/renderer.hpp"

namespace platform {

namespace {

// Multiplies channel by channel, alpha included: a particle at alpha 0.5 under a material at alpha
// 0.5 is drawn at 0.25.
Colour times(const Colour& a, const Colour& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The GL state the submit stage has set, so that it is only touched when it changes between
// consecutive items.
struct Bindings {
    // The starting values match no real item (program 0, null pointers, -1 for the modes), so the
    // first draw sets its state whatever GL was left with.
    GLuint program = 0;
    const Material* material = nullptr;
    const Mesh* mesh = nullptr;
    GLsizei meshCount = 0;
    int blendMode = -1;
    int cull = -1;

    // Opaque items write depth. Blended ones are still tested against it but leave it alone, so
    // one see-through surface does not cut out another drawn after it.
    void setBlend(RenderMode mode) {
        const int want = static_cast<int>(mode);
        if (want == blendMode) return;
        blendMode = want;
        if (mode == RenderMode::Opaque) {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        } else {
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
            // Alpha has its own factors to keep the target's alpha whole: 0.5 drawn over 1 gives
            // 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75. The additive case
            // leaves the target's alpha as it was.
            if (mode == RenderMode::Transparent)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        }
    }
    void setCull(bool on) {
        if (static_cast<int>(on) == cull) return;
        cull = on;
        if (on)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
    }
};

// The grid dropHidden fills, over the screen in normalised device coordinates.
constexpr int coverColumns = 32, coverRows = 18;
constexpr float farthest = 2.0f;  // beyond any depth: not covered
// How far inside an edge a cell's corner must be, and how far beyond a surface an item must be,
// to count (in normalised device units, a twentieth of a pixel and about 0.6 units at 60).
constexpr float insideMargin = 1e-4f, depthMargin = 1e-4f;

// The part of a convex polygon in clip space on the inner side of the plane dot(p, plane) >= 0.
int clipPolygon(const Vec4* in, int n, const Vec4& plane, Vec4* out) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const Vec4& a = in[i];
        const Vec4& b = in[(i + 1) % n];
        const float da = glm::dot(a, plane), db = glm::dot(b, plane);
        if (da >= 0) out[m++] = a;
        if ((da >= 0) != (db >= 0)) out[m++] = a + (b - a) * (da / (da - db));
    }
    return m;
}

// Fills the cells an opaque rectangle (corners in order round it, in world space) wholly covers
// with the farthest depth it reaches in each; false when it covers none.
bool fillCover(std::vector<float>& cover, const Mat4& vp, const Vec3 corners[4]) {
    Vec4 a[8], b[8];
    for (int k = 0; k < 4; ++k) a[k] = vp * Vec4(corners[k], 1.0f);
    // Only what lies between the near and the far plane is drawn.
    int n = clipPolygon(a, 4, {0, 0, 1, 1}, b);
    n = clipPolygon(b, n, {0, 0, -1, 1}, a);
    if (n < 3) return false;
    Vec3 p[8];
    for (int k = 0; k < n; ++k) {
        if (a[k].w <= 0) return false;
        p[k] = Vec3(a[k]) / a[k].w;
    }
    // Its depth over the screen is a plane: z = dx x + dy y + z0, from its widest triangle.
    Vec3 normal(0.0f);
    for (int k = 2; k < n; ++k) {
        const Vec3 c = glm::cross(p[k - 1] - p[0], p[k] - p[0]);
        if (std::abs(c.z) > std::abs(normal.z)) normal = c;
    }
    if (std::abs(normal.z) < 1e-12f) return false;  // seen edge on
    const float dx = -normal.x / normal.z, dy = -normal.y / normal.z;
    const float z0 = p[0].z - dx * p[0].x - dy * p[0].y;
    const float turn = normal.z > 0 ? 1.0f : -1.0f;
    // Each edge as a line a x + b y + c > 0 inside (by the margin); then the grid's corner
    // points inside the polygon.
    Vec3 edges[8];
    for (int k = 0; k < n; ++k) {
        const Vec2 e0{p[k].x, p[k].y}, e1{p[(k + 1) % n].x, p[(k + 1) % n].y};
        const Vec2 e = (e1 - e0) * turn;
        edges[k] = {-e.y, e.x, e.y * e0.x - e.x * e0.y - insideMargin * glm::length(e)};
    }
    constexpr int pointsAcross = coverColumns + 1, pointsDown = coverRows + 1;
    bool inside[pointsAcross * pointsDown];
    for (int j = 0; j < pointsDown; ++j)
        for (int i = 0; i < pointsAcross; ++i) {
            const Vec3 q{-1.0f + 2.0f * i / coverColumns, -1.0f + 2.0f * j / coverRows, 1.0f};
            bool in = true;
            for (int k = 0; k < n && in; ++k) in = glm::dot(edges[k], q) > 0;
            inside[j * pointsAcross + i] = in;
        }
    bool any = false;
    for (int j = 0; j < coverRows; ++j)
        for (int i = 0; i < coverColumns; ++i) {
            const int c = j * pointsAcross + i;
            if (!inside[c] || !inside[c + 1] || !inside[c + pointsAcross] || !inside[c + pointsAcross + 1])
                continue;
            const float x0 = -1.0f + 2.0f * i / coverColumns, x1 = -1.0f + 2.0f * (i + 1) / coverColumns;
            const float y0 = -1.0f + 2.0f * j / coverRows, y1 = -1.0f + 2.0f * (j + 1) / coverRows;
            const float deepest = z0 + std::max(dx * x0, dx * x1) + std::max(dy * y0, dy * y1);
            float& cell = cover[static_cast<std::size_t>(j * coverColumns + i)];
            cell = std::min(cell, deepest + depthMargin);
            any = true;
        }
    return any;
}

// Whether a mesh's box cannot show: wholly outside one side of the view, or (with a cover) in
// front of the near plane and wholly inside covered cells, beyond their depths.
bool hiddenBox(const std::vector<float>* cover, const Mat4& vp, const Mat4& model, const Mesh& mesh) {
    const Vec3 lo = mesh.boundsMin(), hi = mesh.boundsMax();
    Vec4 c[8];
    for (int k = 0; k < 8; ++k)
        c[k] = vp * (model * Vec4(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z, 1.0f));
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f}) {
            bool allOut = true;
            for (int k = 0; k < 8 && allOut; ++k) allOut = c[k][axis] * side > c[k].w;
            if (allOut) return true;
        }
    if (!cover) return false;
    Vec2 low(1.0f), high(-1.0f);
    float nearest = farthest;
    for (const Vec4& p : c) {
        if (p.w <= 0 || p.z < -p.w) return false;  // reaches the camera's side of the near plane
        const Vec3 q = Vec3(p) / p.w;
        low = glm::min(low, Vec2(q));
        high = glm::max(high, Vec2(q));
        nearest = std::min(nearest, q.z);
    }
    auto cellOf = [](float at, int cells) {
        return std::clamp(static_cast<int>(std::floor((at + 1.0f) * 0.5f * cells)), 0, cells - 1);
    };
    const int i0 = cellOf(low.x, coverColumns), i1 = cellOf(high.x, coverColumns);
    const int j0 = cellOf(low.y, coverRows), j1 = cellOf(high.y, coverRows);
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i)
            if ((*cover)[static_cast<std::size_t>(j * coverColumns + i)] >= nearest) return false;
    return true;
}

}  // namespace

// Drops the items and with them their pointers into the scene. The particle vertices stay until
// particleQuads empties them.
void WorldPass::clear() {
    opaque_.clear();
    blended_.clear();
}

void WorldPass::draw(World& world, GlState& gl, Vec2 pixels, RenderStats& stats) {
    RenderRegistry& registry = RenderRegistry::of(world);
    Camera* camera = Camera::current(world);
    glDepthMask(GL_TRUE);
    if (!camera) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    const Colour clearColour = camera->clearColour;
    glClearColor(clearColour.r, clearColour.g, clearColour.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const Transform& camT = camera->object().transform();
    const Quat camRot = camT.rotation();
    const View view{camera->projectionMatrix(pixels.x / std::max(1.0f, pixels.y)) * camera->viewMatrix(),
                    camT.position(), camRot * Vec3(0, 0, 1), camRot * Vec3(1, 0, 0), camRot * Vec3(0, 1, 0)};

    collect(registry, view);
    dropHidden(view);
    particleQuads(registry, view, stats);
    sort();
    upload(gl);
    frameUniforms(world, registry, gl, view);
    submit(world, gl, stats);
}

// Stage 1: the live mesh renderers with their depth, opaque ones in one list, blended ones in the
// other.
void WorldPass::collect(const RenderRegistry& registry, const View& view) {
    opaque_.clear();
    blended_.clear();
    for (MeshRenderer* r : registry.meshRenderers) {
        const Material* m = r->sharedMaterial().get();
        const Mesh* mesh = r->mesh().get();
        if (!m || !mesh || mesh->indices().empty() || !r->isActiveAndEnabled()) continue;
        Item item{m, r, nullptr, mesh, r->object().transform().localToWorld(), 0.0f, 0, 0};
        const Vec3 centre = Vec3(item.model * Vec4(mesh->boundsCentre(), 1.0f));
        item.depth = glm::dot(centre - view.position, view.forward);
        if (std::isnan(item.depth)) item.depth = 0;  // sorts anywhere, but sorts
        (m->renderMode == RenderMode::Opaque ? opaque_ : blended_).push_back(item);
    }
}

// Stage 1b: mesh items that cannot show are left out: those wholly outside the view, and those
// wholly behind opaque flat surfaces (the sky behind the skyline and the ground). The surfaces
// fill a coarse grid of the screen's cells, each cell holding the farthest depth its nearest
// filling surface reaches in it; an item whose box lies in filled cells and beyond those depths
// everywhere would only fail the depth test.
void WorldPass::dropHidden(const View& view) {
    const Mat4& vp = view.viewProjection;
    cover_.assign(std::size_t(coverColumns * coverRows), farthest);
    bool anyCover = false;
    for (const Item& item : opaque_) {
        const Mesh& mesh = *item.mesh;
        if (!mesh.fillsFlatBounds()) continue;
        const Mat4& model = item.model;
        const Vec3 facing = glm::transpose(glm::inverse(glm::mat3(model))) * mesh.flatFacing();
        const Vec3 lo = mesh.boundsMin(), hi = mesh.boundsMax();
        const int flat = mesh.flatFacing().x != 0 ? 0 : mesh.flatFacing().y != 0 ? 1 : 2;
        const int u = (flat + 1) % 3, v = (flat + 2) % 3;
        Vec3 corners[4];
        for (int k = 0; k < 4; ++k) {
            Vec3 c = lo;
            c[u] = (k == 1 || k == 2) ? hi[u] : lo[u];
            c[v] = (k >= 2) ? hi[v] : lo[v];
            corners[k] = Vec3(model * Vec4(c, 1.0f));
        }
        // A culled back face draws nothing; a mirroring matrix turns which face is culled.
        if (!item.material->twoSided &&
            (glm::determinant(glm::mat3(model)) <= 0 || glm::dot(facing, view.position - corners[0]) <= 0))
            continue;
        anyCover |= fillCover(cover_, vp, corners);
    }
    auto hidden = [&](const Item& item) {
        return !item.renderer ? false : hiddenBox(anyCover ? &cover_ : nullptr, vp, item.model, *item.mesh);
    };
    std::erase_if(opaque_, hidden);
    std::erase_if(blended_, hidden);
}

// Stage 2: every live particle as a camera-facing quad, one run of quads per system.
void WorldPass::particleQuads(const RenderRegistry& registry, const View& view, RenderStats& stats) {
    sprites_.clear();
    for (ParticleSystem* ps : registry.particleSystems) {
        const Material* m = ps->material().get();
        if (!m || ps->particleCount() == 0 || !ps->isActiveAndEnabled()) continue;
        // The run starts at the quads already stored, four vertices to a quad: after a system of
        // 10 particles there are 40 vertices, so the next begins at quad 10.
        Item item{m, nullptr, ps, nullptr, Mat4(1.0f), 0.0f, sprites_.size() / 4, ps->particleCount()};
        const Vec2 scale = m->mainTextureScale, offset = m->mainTextureOffset;
        const Vec2 uvs[4] = {Vec2(0, 0) * scale + offset, Vec2(1, 0) * scale + offset,
                             Vec2(1, 1) * scale + offset, Vec2(0, 1) * scale + offset};
        // Particles kept in local space follow their object. The transform moves just their
        // centres; the size of a quad is not scaled by it.
        const Mat4 toWorld = ps->worldSpace ? Mat4(1.0f) : ps->object().transform().localToWorld();
        for (const Particle& p : ps->particles()) {
            const Vec3 centre = ps->worldSpace ? p.position : Vec3(toWorld * Vec4(p.position, 1.0f));
            const float half = ps->sizeOf(p) * 0.5f;
            const Vec3 r = view.right * half, u = view.up * half;
            SpriteVertex v{};
            packColour(v.rgba, times(ps->colourOf(p), m->colour));
            // Clockwise on screen from the top left, matching the order of uvs, so texture
            // coordinate (0, 0) lands at the top left corner.
            const Vec3 corners[4] = {centre - r + u, centre + r + u, centre + r - u, centre - r - u};
            for (int k = 0; k < 4; ++k) {
                v.position = corners[k];
                v.uv = uvs[k];
                sprites_.push_back(v);
            }
        }
        // The system is sorted as a whole by its object's position, even when its particles live
        // in world space; the particles inside it keep their own order.
        item.depth = glm::dot(ps->object().transform().position() - view.position, view.forward);
        stats.particlesDrawn += static_cast<int>(ps->particleCount());
        (m->renderMode == RenderMode::Opaque ? opaque_ : blended_).push_back(item);
    }
}

// Stage 3: opaque items front to back, so that the software renderer's depth test turns away
// the hidden pixels of what comes later before shading them (the far sky and skyline last); at
// one depth grouped by material and mesh (runs for instancing). Transparent ones back to front,
// then additive ones grouped by material and mesh.
void WorldPass::sort() {
    std::sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) {
        if (a.depth != b.depth) return a.depth < b.depth;
        if (a.material != b.material) return a.material < b.material;
        return a.mesh < b.mesh;
    });
    std::stable_sort(blended_.begin(), blended_.end(), [](const Item& a, const Item& b) {
        const bool aAdd = a.material->renderMode == RenderMode::Additive;
        const bool bAdd = b.material->renderMode == RenderMode::Additive;
        if (aAdd != bAdd) return !aAdd;
        if (!aAdd) return a.depth > b.depth;  // back to front
        if (a.material != b.material) return a.material < b.material;
        return a.mesh < b.mesh;
    });
}

// Stage 4: every mesh item's matrices, in drawing order, in one buffer; the particles' quads in
// another.
void WorldPass::upload(GlState& gl) {
    instances_.clear();
    for (std::vector<Item>* list : {&opaque_, &blended_})
        for (Item& item : *list) {
            if (!item.renderer) continue;
            // For a mesh item firstQuad holds its index in the instance buffer. Particle items
            // take no slot, and a run never spans one, so a run's matrices are contiguous.
            item.firstQuad = instances_.size();
            // The inverse transpose keeps normals upright under uneven scale: a scale of (2, 1, 1)
            // gives normals a factor of (0.5, 1, 1).
            instances_.push_back({item.model, glm::transpose(glm::inverse(glm::mat3(item.model)))});
        }
    gl.buffers.uploadInstances(instances_);
    if (!sprites_.empty()) gl.buffers.uploadSprites(sprites_);
}

// Stage 5: depth and face state, the camera and the lights of this frame.
void WorldPass::frameUniforms(World& world, const RenderRegistry& registry, GlState& gl, const View& view) {
    static_assert(LitPrograms::maxDirectional == Light::maxDirectional &&
                  LitPrograms::maxPoint == Light::maxPoint);
    const RenderSettings& settings = RenderSettings::of(world);
    FrameLights& f = lights_;
    f.directional = f.point = 0;
    for (Light* light : registry.lights) {
        if (!light->isActiveAndEnabled() || light->intensity <= 0) continue;
        const Vec3 colour = Vec3(light->colour.r, light->colour.g, light->colour.b) * light->intensity;
        const Transform& t = light->object().transform();
        if (light->type == LightType::Directional && f.directional < Light::maxDirectional) {
            f.directionalToward[f.directional] = -glm::normalize(t.forward());
            f.directionalColour[f.directional++] = colour;
        } else if (light->type == LightType::Point && f.point < Light::maxPoint) {
            f.pointPosition[f.point] = t.position();
            f.pointColour[f.point] = colour;
            f.pointRange[f.point++] = light->range;
        }
    }
    f.viewProjection = view.viewProjection;
    const Colour amb = settings.ambientColour;
    f.ambient = Vec3(amb.r, amb.g, amb.b) * settings.ambientIntensity;
    f.cameraPosition = view.position;
    ++frame_;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The view keeps the scene's right on the screen's right while looking along +z: that
    // mirrors handedness, so counter-clockwise faces appear clockwise.
    glFrontFace(GL_CW);
    glActiveTexture(GL_TEXTURE0);

    glUseProgram(gl.unlitProgram.id);
    glUniformMatrix4fv(gl.unlitProgram.uViewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));

    if (!sprites_.empty()) {
        glUseProgram(gl.spriteProgram.id);
        glUniformMatrix4fv(gl.spriteProgram.uViewProjection, 1, GL_FALSE,
                           glm::value_ptr(view.viewProjection));
    }
}

MeshProgram* WorldPass::litProgram(World& world, GlState& gl, const Material& m) {
    const FrameLights& f = lights_;
    std::string error;
    MeshProgram* p =
        gl.litPrograms.get(f.directional, f.point, m.specularExponent() > 0, m.litPerVertex, &error);
    if (!p) {
        if (!error.empty()) world.log().error(error);
        return nullptr;
    }
    if (p->frame == frame_) return p;
    p->frame = frame_;
    glUseProgram(p->id);
    glUniformMatrix4fv(p->uViewProjection, 1, GL_FALSE, glm::value_ptr(f.viewProjection));
    glUniform3fv(p->uAmbient, 1, glm::value_ptr(f.ambient));
    glUniform3fv(p->uCameraPosition, 1, glm::value_ptr(f.cameraPosition));
    if (f.directional) {
        glUniform3fv(p->uDirectionalToward, f.directional, glm::value_ptr(f.directionalToward[0]));
        glUniform3fv(p->uDirectionalColour, f.directional, glm::value_ptr(f.directionalColour[0]));
    }
    if (f.point) {
        glUniform3fv(p->uPointPosition, f.point, glm::value_ptr(f.pointPosition[0]));
        glUniform3fv(p->uPointColour, f.point, glm::value_ptr(f.pointColour[0]));
        glUniform1fv(p->uPointRange, f.point, f.pointRange);
    }
    return p;
}

// Stage 6: the draws, opaque list first; consecutive mesh items of one material and mesh go in
// one instanced draw.
void WorldPass::submit(World& world, GlState& gl, RenderStats& stats) {
    const SpriteProgram& sp = gl.spriteProgram;
    Bindings bound;
    // count: how many consecutive items (same material and mesh) this draw covers.
    auto drawItem = [&](const Item& item, std::size_t count) {
        const Material& m = *item.material;
        bound.setBlend(m.renderMode);
        if (item.renderer) {
            MeshProgram* chosen = m.lit ? litProgram(world, gl, m) : &gl.unlitProgram;
            if (!chosen) return;
            const MeshProgram& mp = *chosen;
            if (bound.program != mp.id) {
                glUseProgram(mp.id);
                bound.program = mp.id;
                bound.material = nullptr;
            }
            bound.setCull(!m.twoSided);
            if (bound.material != &m) {
                bound.material = &m;
                glBindTexture(GL_TEXTURE_2D, gl.cache.texture(m.mainTexture.get(), m.mainTexture));
                glUniform4f(mp.uColour, m.colour.r, m.colour.g, m.colour.b, m.colour.a);
                glUniform4f(mp.uUvTransform, m.mainTextureScale.x, m.mainTextureScale.y,
                            m.mainTextureOffset.x, m.mainTextureOffset.y);
                glUniform1f(mp.uShininess, m.specularExponent());
                glUniform1f(mp.uSpecular, m.specularStrength());
            }
            if (bound.mesh != item.mesh) {
                GpuCache::Mesh* gpu = gl.cache.mesh(item.renderer->mesh(), gl.buffers.instanceVbo);
                glBindVertexArray(gpu->vao);
                bound.mesh = item.mesh;
                bound.meshCount = gpu->count;
            }
            // Point the per-instance attributes at this run's matrices.
            glBindBuffer(GL_ARRAY_BUFFER, gl.buffers.instanceVbo);
            const auto stride = static_cast<GLsizei>(sizeof(Instance));
            const std::size_t base = item.firstQuad * sizeof(Instance);
            for (int c = 0; c < 4; ++c)
                glVertexAttribPointer(
                    3 + c, 4, GL_FLOAT, GL_FALSE, stride,
                    reinterpret_cast<void*>(base + offsetof(Instance, model) + c * sizeof(Vec4)));
            for (int c = 0; c < 3; ++c)
                glVertexAttribPointer(
                    7 + c, 3, GL_FLOAT, GL_FALSE, stride,
                    reinterpret_cast<void*>(base + offsetof(Instance, normalMatrix) + c * sizeof(glm::vec3)));
            glDrawElementsInstanced(GL_TRIANGLES, bound.meshCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(count));
            stats.meshesDrawn += static_cast<int>(count);
        } else {
            if (bound.program != sp.id) {
                glUseProgram(sp.id);
                bound.program = sp.id;
                glBindVertexArray(gl.buffers.spriteVao);
                bound.mesh = nullptr;
                bound.material = nullptr;
            }
            bound.setCull(false);
            glBindTexture(GL_TEXTURE_2D, gl.cache.texture(m.mainTexture.get(), m.mainTexture));
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.quadCount * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(item.firstQuad * 6 * sizeof(std::uint32_t)));
        }
        ++stats.drawCalls;
    };
    for (const std::vector<Item>* list : {&opaque_, &blended_}) {
        const std::vector<Item>& items = *list;
        for (std::size_t i = 0; i < items.size();) {
            std::size_t n = 1;
            if (items[i].renderer)
                while (i + n < items.size() && items[i + n].renderer &&
                       items[i + n].material == items[i].material && items[i + n].mesh == items[i].mesh)
                    ++n;
            drawItem(items[i], n);
            i += n;
        }
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

}  // namespace platform
