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

Colour times(const Colour& a, const Colour& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The GL state the submit stage has set, so that it is only touched when it changes between
// consecutive items.
struct Bindings {
    GLuint program = 0;
    const Material* material = nullptr;
    const Mesh* mesh = nullptr;
    GLsizei meshCount = 0;
    int blendMode = -1;
    int cull = -1;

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

}  // namespace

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

// Stage 2: every live particle as a camera-facing quad, one run of quads per system.
void WorldPass::particleQuads(const RenderRegistry& registry, const View& view, RenderStats& stats) {
    sprites_.clear();
    for (ParticleSystem* ps : registry.particleSystems) {
        const Material* m = ps->material().get();
        if (!m || ps->particleCount() == 0 || !ps->isActiveAndEnabled()) continue;
        Item item{m, nullptr, ps, nullptr, Mat4(1.0f), 0.0f, sprites_.size() / 4, ps->particleCount()};
        const Vec2 scale = m->mainTextureScale, offset = m->mainTextureOffset;
        const Vec2 uvs[4] = {Vec2(0, 0) * scale + offset, Vec2(1, 0) * scale + offset,
                             Vec2(1, 1) * scale + offset, Vec2(0, 1) * scale + offset};
        const Mat4 toWorld = ps->worldSpace ? Mat4(1.0f) : ps->object().transform().localToWorld();
        for (const Particle& p : ps->particles()) {
            const Vec3 centre = ps->worldSpace ? p.position : Vec3(toWorld * Vec4(p.position, 1.0f));
            const float half = ps->sizeOf(p) * 0.5f;
            const Vec3 r = view.right * half, u = view.up * half;
            SpriteVertex v{};
            packColour(v.rgba, times(ps->colourOf(p), m->colour));
            const Vec3 corners[4] = {centre - r + u, centre + r + u, centre + r - u, centre - r - u};
            for (int k = 0; k < 4; ++k) {
                v.position = corners[k];
                v.uv = uvs[k];
                sprites_.push_back(v);
            }
        }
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
            item.firstQuad = instances_.size();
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
    MeshProgram* p = gl.litPrograms.get(f.directional, f.point, m.specularExponent() > 0, &error);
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
