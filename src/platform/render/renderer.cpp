#include "platform/render/renderer.hpp"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/dev_overlay.hpp"
#include "platform/render/display_core.hpp"
#include "platform/render/light.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/render_registry.hpp"
#include "platform/render/render_settings.hpp"
#include "platform/render/screen_draw.hpp"
#include "platform/render/shaders.hpp"
#include "platform/render/window.hpp"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

GLuint compileShader(GLenum kind, const char* prefix, const char* body, const char* what) {
    const GLuint shader = glCreateShader(kind);
    const char* sources[] = {prefix, body};
    glShaderSource(shader, 2, sources, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error(std::string("the ") + what + " shader does not compile: " + log);
    }
    return shader;
}

GLuint linkProgram(const char* prefix, const char* vertex, const char* fragment, const char* what) {
    const GLuint vs = compileShader(GL_VERTEX_SHADER, prefix, vertex, what);
    GLuint fs = 0;
    try {
        fs = compileShader(GL_FRAGMENT_SHADER, prefix, fragment, what);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        glDeleteProgram(program);
        throw std::runtime_error(std::string("the ") + what + " shaders do not link: " + log);
    }
    return program;
}

struct Instance {
    Mat4 model;
    glm::mat3 normalMatrix;
};

struct SpriteVertex {
    Vec3 position;
    Vec2 uv;
    std::uint8_t rgba[4];
    float mask;
};

void packColour(std::uint8_t out[4], const Colour& c) {
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    out[0] = byte(c.r);
    out[1] = byte(c.g);
    out[2] = byte(c.b);
    out[3] = byte(c.a);
}

Colour times(const Colour& a, const Colour& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

struct Renderer::Impl {
    World& world;
    Window& window;
    std::shared_ptr<DisplayCore> core;

    struct GpuMesh {
        std::weak_ptr<Mesh> source;
        std::uint64_t version = 0;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    struct GpuTexture {
        std::weak_ptr<Texture> source;
        std::uint64_t version = 0;
        GLuint id = 0;
        bool pixelated = false, repeat = true, mipmapped = false;
    };
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Texture*, GpuTexture> textures;

    // Mesh program and its uniform locations.
    GLuint meshProgram = 0;
    GLint uViewProjection = -1, uUvTransform = -1, uColour = -1, uLit = -1, uAmbient = -1,
          uCameraPosition = -1, uShininess = -1, uSpecular = -1, uDirectionalCount = -1,
          uDirectionalToward = -1, uDirectionalColour = -1, uPointCount = -1, uPointPosition = -1,
          uPointColour = -1, uPointRange = -1, uMeshTexture = -1;
    GLuint spriteProgram = 0;
    GLint uSpriteViewProjection = -1, uSpriteTexture = -1;

    GLuint whiteTexture = 0;
    GLuint spriteVao = 0, spriteVbo = 0, quadIbo = 0, instanceVbo = 0;
    std::size_t spriteVboBytes = 0, instanceVboBytes = 0;
    std::vector<Instance> instances;
    std::size_t quadIboQuads = 0;
    std::vector<SpriteVertex> spriteVertices;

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
    std::vector<Item> opaque, blended;
    ScreenDrawList screen;

    RenderStats stats;
    int lastScreenQuads = 0;  // the overlay is built before this frame's screen is counted
    bool overlay = false;
    Clock::time_point lastRender{};
    double fpsAccumSeconds = 0;
    int fpsFrames = 0;
    double fps = 0;
    std::uint64_t drawnFrames = 0;

    Impl(World& w, Window& win) : world(w), window(win), core(displayOf(win)) {}

    void createResources();
    void destroyResources();
    GLuint textureFor(const Texture* texture, const TexturePtr& owner);
    GpuMesh* meshFor(const MeshPtr& mesh);
    void ensureQuadIndices(std::size_t quads);
    void uploadSprites();
    void prune();
    void draw();
    void drawWorld(Vec2 pixels);
    void drawScreen(Vec2 pixels);
    void overlayText(std::string& out) const;
};

void Renderer::Impl::createResources() {
    const char* prefix = core->gles ? shaders::esPrefix : shaders::desktopPrefix;
    meshProgram = linkProgram(prefix, shaders::meshVertex, shaders::meshFragment, "mesh");
    try {
        spriteProgram = linkProgram(prefix, shaders::spriteVertex, shaders::spriteFragment, "sprite");
    } catch (...) {
        glDeleteProgram(meshProgram);
        meshProgram = 0;
        throw;
    }
    auto at = [&](const char* name) { return glGetUniformLocation(meshProgram, name); };
    uViewProjection = at("uViewProjection");
    uUvTransform = at("uUvTransform");
    uColour = at("uColour");
    uLit = at("uLit");
    uAmbient = at("uAmbient");
    uCameraPosition = at("uCameraPosition");
    uShininess = at("uShininess");
    uSpecular = at("uSpecular");
    uDirectionalCount = at("uDirectionalCount");
    uDirectionalToward = at("uDirectionalToward");
    uDirectionalColour = at("uDirectionalColour");
    uPointCount = at("uPointCount");
    uPointPosition = at("uPointPosition");
    uPointColour = at("uPointColour");
    uPointRange = at("uPointRange");
    uMeshTexture = at("uTexture");
    uSpriteViewProjection = glGetUniformLocation(spriteProgram, "uViewProjection");
    uSpriteTexture = glGetUniformLocation(spriteProgram, "uTexture");
    glUseProgram(meshProgram);
    glUniform1i(uMeshTexture, 0);
    glUseProgram(spriteProgram);
    glUniform1i(uSpriteTexture, 0);

    // A missing texture samples as white, so the material's colour shows alone.
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenBuffers(1, &instanceVbo);
    glGenVertexArrays(1, &spriteVao);
    glGenBuffers(1, &spriteVbo);
    glGenBuffers(1, &quadIbo);
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    const auto stride = static_cast<GLsizei>(sizeof(SpriteVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, rgba)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, mask)));
    glBindVertexArray(0);
}

void Renderer::Impl::destroyResources() {
    core->makeCurrent();
    for (auto& [_, m] : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    meshes.clear();
    for (auto& [_, t] : textures) glDeleteTextures(1, &t.id);
    textures.clear();
    if (whiteTexture) glDeleteTextures(1, &whiteTexture);
    if (spriteVao) glDeleteVertexArrays(1, &spriteVao);
    if (spriteVbo) glDeleteBuffers(1, &spriteVbo);
    if (quadIbo) glDeleteBuffers(1, &quadIbo);
    if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
    if (meshProgram) glDeleteProgram(meshProgram);
    if (spriteProgram) glDeleteProgram(spriteProgram);
}

GLuint Renderer::Impl::textureFor(const Texture* texture, const TexturePtr& owner) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0 ||
        texture->pixels().size() < static_cast<std::size_t>(texture->width()) * texture->height() * 4)
        return whiteTexture;
    GpuTexture& gpu = textures[texture];
    const bool sameSource = !gpu.source.expired() && gpu.source.lock().get() == texture;
    if (!gpu.id) glGenTextures(1, &gpu.id);
    glBindTexture(GL_TEXTURE_2D, gpu.id);
    if (!sameSource || gpu.version != texture->version()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texture->pixels().data());
        gpu.mipmapped = false;
        gpu.source = owner;
        gpu.version = texture->version();
        gpu.pixelated = !texture->pixelated;  // forces the filter state below
    }
    if (gpu.pixelated != texture->pixelated || gpu.repeat != texture->repeat || !sameSource) {
        if (!texture->pixelated && !gpu.mipmapped) {
            glGenerateMipmap(GL_TEXTURE_2D);
            gpu.mipmapped = true;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        texture->pixelated ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, texture->pixelated ? GL_NEAREST : GL_LINEAR);
        const GLint wrap = texture->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        gpu.pixelated = texture->pixelated;
        gpu.repeat = texture->repeat;
    }
    return gpu.id;
}

Renderer::Impl::GpuMesh* Renderer::Impl::meshFor(const MeshPtr& mesh) {
    GpuMesh& gpu = meshes[mesh.get()];
    const bool sameSource = !gpu.source.expired() && gpu.source.lock() == mesh;
    if (sameSource && gpu.version == mesh->version()) return &gpu;
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
    }
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices().size() * sizeof(Vertex)),
                 mesh->vertices().data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->indices().size() * sizeof(std::uint32_t)),
                 mesh->indices().data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    // The per-instance matrices; each draw points them at its run.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (GLuint a = 3; a <= 9; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
        glVertexAttribPointer(a, a < 7 ? 4 : 3, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(sizeof(Instance)),
                              nullptr);
    }
    glBindVertexArray(0);
    gpu.source = mesh;
    gpu.version = mesh->version();
    gpu.count = static_cast<GLsizei>(mesh->indices().size());
    return &gpu;
}

void Renderer::Impl::ensureQuadIndices(std::size_t quads) {
    if (quads <= quadIboQuads) return;
    std::size_t n = std::max<std::size_t>(1024, quadIboQuads);
    while (n < quads) n *= 2;
    std::vector<std::uint32_t> idx(n * 6);
    for (std::size_t q = 0; q < n; ++q) {
        const auto b = static_cast<std::uint32_t>(q * 4);
        const std::uint32_t pattern[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
        std::copy(pattern, pattern + 6, idx.begin() + static_cast<std::ptrdiff_t>(q * 6));
    }
    glBindVertexArray(spriteVao);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)),
                 idx.data(), GL_DYNAMIC_DRAW);
    glBindVertexArray(0);
    quadIboQuads = n;
}

void Renderer::Impl::uploadSprites() {
    ensureQuadIndices(spriteVertices.size() / 4);
    const std::size_t bytes = spriteVertices.size() * sizeof(SpriteVertex);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    if (bytes > spriteVboBytes) {
        spriteVboBytes = std::max(bytes, spriteVboBytes * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spriteVboBytes), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), spriteVertices.data());
}

void Renderer::Impl::prune() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

void Renderer::Impl::draw() {
    const auto start = Clock::now();
    const double cpuStart = threadCpuMs();
    core->makeCurrent();
    stats = {};
    if (++drawnFrames % 120 == 0) prune();
    const Vec2 pixels = window.sizePixels();
    glViewport(0, 0, static_cast<GLsizei>(pixels.x), static_cast<GLsizei>(pixels.y));
    drawWorld(pixels);
    drawScreen(pixels);
    stats.submitMs = threadCpuMs() - cpuStart;
    stats.drawWallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Renderer::Impl::drawWorld(Vec2 pixels) {
    RenderRegistry& registry = RenderRegistry::of(world);
    Camera* camera = Camera::current(world);
    glDepthMask(GL_TRUE);
    if (!camera) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    const Colour clear = camera->clearColour;
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const Mat4 view = camera->viewMatrix();
    const Mat4 viewProjection = camera->projectionMatrix(pixels.x / std::max(1.0f, pixels.y)) * view;
    const Transform& camT = camera->object().transform();
    const Vec3 camPos = camT.position();
    const Quat camRot = camT.rotation();
    const Vec3 camForward = camRot * Vec3(0, 0, 1);
    const Vec3 camRight = camRot * Vec3(1, 0, 0);
    const Vec3 camUp = camRot * Vec3(0, 1, 0);

    // What to draw, and in which list.
    opaque.clear();
    blended.clear();
    for (MeshRenderer* r : registry.meshRenderers) {
        const Material* m = r->sharedMaterial().get();
        const Mesh* mesh = r->mesh().get();
        if (!m || !mesh || mesh->indices().empty() || !r->isActiveAndEnabled()) continue;
        Item item{m, r, nullptr, mesh, r->object().transform().localToWorld(), 0.0f, 0, 0};
        if (m->renderMode == RenderMode::Opaque) {
            opaque.push_back(item);
        } else {
            const Vec3 centre = Vec3(item.model * Vec4(mesh->boundsCentre(), 1.0f));
            item.depth = glm::dot(centre - camPos, camForward);
            blended.push_back(item);
        }
    }
    spriteVertices.clear();
    for (ParticleSystem* ps : registry.particleSystems) {
        const Material* m = ps->material().get();
        if (!m || ps->particleCount() == 0 || !ps->isActiveAndEnabled()) continue;
        Item item{m, nullptr, ps, nullptr, Mat4(1.0f), 0.0f, spriteVertices.size() / 4, ps->particleCount()};
        const Vec2 scale = m->mainTextureScale, offset = m->mainTextureOffset;
        const Vec2 uvs[4] = {Vec2(0, 0) * scale + offset, Vec2(1, 0) * scale + offset,
                             Vec2(1, 1) * scale + offset, Vec2(0, 1) * scale + offset};
        const Mat4 toWorld = ps->worldSpace ? Mat4(1.0f) : ps->object().transform().localToWorld();
        for (const Particle& p : ps->particles()) {
            const Vec3 centre = ps->worldSpace ? p.position : Vec3(toWorld * Vec4(p.position, 1.0f));
            const float half = ps->sizeOf(p) * 0.5f;
            const Vec3 r = camRight * half, u = camUp * half;
            SpriteVertex v{};
            packColour(v.rgba, times(ps->colourOf(p), m->colour));
            const Vec3 corners[4] = {centre - r + u, centre + r + u, centre + r - u, centre - r - u};
            for (int k = 0; k < 4; ++k) {
                v.position = corners[k];
                v.uv = uvs[k];
                spriteVertices.push_back(v);
            }
        }
        item.depth = glm::dot(ps->object().transform().position() - camPos, camForward);
        stats.particlesDrawn += static_cast<int>(ps->particleCount());
        (m->renderMode == RenderMode::Opaque ? opaque : blended).push_back(item);
    }

    std::sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) {
        if (a.material != b.material) return a.material < b.material;
        return a.mesh < b.mesh;
    });
    std::stable_sort(blended.begin(), blended.end(), [](const Item& a, const Item& b) {
        const bool aAdd = a.material->renderMode == RenderMode::Additive;
        const bool bAdd = b.material->renderMode == RenderMode::Additive;
        if (aAdd != bAdd) return !aAdd;
        if (!aAdd) return a.depth > b.depth;  // back to front
        if (a.material != b.material) return a.material < b.material;
        return a.mesh < b.mesh;
    });

    // Every mesh item's matrices, in drawing order, in one buffer.
    instances.clear();
    for (std::vector<Item>* list : {&opaque, &blended})
        for (Item& item : *list) {
            if (!item.renderer) continue;
            item.firstQuad = instances.size();
            instances.push_back({item.model, glm::transpose(glm::inverse(glm::mat3(item.model)))});
        }
    if (!instances.empty()) {
        const std::size_t bytes = instances.size() * sizeof(Instance);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        if (bytes > instanceVboBytes) {
            instanceVboBytes = std::max(bytes, instanceVboBytes * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceVboBytes), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
    }

    // Lights of this frame.
    const RenderSettings& settings = RenderSettings::of(world);
    Vec3 dirToward[Light::maxDirectional], dirColour[Light::maxDirectional];
    Vec3 pointPos[Light::maxPoint], pointColour[Light::maxPoint];
    float pointRange[Light::maxPoint];
    int dirCount = 0, pointCount = 0;
    for (Light* light : registry.lights) {
        if (!light->isActiveAndEnabled() || light->intensity <= 0) continue;
        const Vec3 colour = Vec3(light->colour.r, light->colour.g, light->colour.b) * light->intensity;
        const Transform& t = light->object().transform();
        if (light->type == LightType::Directional && dirCount < Light::maxDirectional) {
            dirToward[dirCount] = -glm::normalize(t.forward());
            dirColour[dirCount++] = colour;
        } else if (light->type == LightType::Point && pointCount < Light::maxPoint) {
            pointPos[pointCount] = t.position();
            pointColour[pointCount] = colour;
            pointRange[pointCount++] = light->range;
        }
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The view keeps the scene's right on the screen's right while looking along +z: that
    // mirrors handedness, so counter-clockwise faces appear clockwise.
    glFrontFace(GL_CW);
    glActiveTexture(GL_TEXTURE0);

    glUseProgram(meshProgram);
    glUniformMatrix4fv(uViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    const Colour amb = settings.ambientColour;
    glUniform3f(uAmbient, amb.r * settings.ambientIntensity, amb.g * settings.ambientIntensity,
                amb.b * settings.ambientIntensity);
    glUniform3fv(uCameraPosition, 1, glm::value_ptr(camPos));
    glUniform1i(uDirectionalCount, dirCount);
    if (dirCount) {
        glUniform3fv(uDirectionalToward, dirCount, glm::value_ptr(dirToward[0]));
        glUniform3fv(uDirectionalColour, dirCount, glm::value_ptr(dirColour[0]));
    }
    glUniform1i(uPointCount, pointCount);
    if (pointCount) {
        glUniform3fv(uPointPosition, pointCount, glm::value_ptr(pointPos[0]));
        glUniform3fv(uPointColour, pointCount, glm::value_ptr(pointColour[0]));
        glUniform1fv(uPointRange, pointCount, pointRange);
    }

    if (!spriteVertices.empty()) {
        uploadSprites();
        glUseProgram(spriteProgram);
        glUniformMatrix4fv(uSpriteViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    }

    // State is only touched when it changes between consecutive items.
    GLuint program = 0;
    const Material* material = nullptr;
    const Mesh* boundMesh = nullptr;
    GLsizei meshCount = 0;
    int blendMode = -1;
    int cull = -1;
    auto setBlend = [&](RenderMode mode) {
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
    };
    auto setCull = [&](bool on) {
        if (static_cast<int>(on) == cull) return;
        cull = on;
        if (on)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
    };
    // count: how many consecutive items (same material and mesh) this draw covers.
    auto drawItem = [&](const Item& item, std::size_t count) {
        const Material& m = *item.material;
        setBlend(m.renderMode);
        if (item.renderer) {
            if (program != meshProgram) {
                glUseProgram(meshProgram);
                program = meshProgram;
                material = nullptr;
            }
            setCull(!m.twoSided);
            if (material != &m) {
                material = &m;
                glBindTexture(GL_TEXTURE_2D, textureFor(m.mainTexture.get(), m.mainTexture));
                glUniform4f(uColour, m.colour.r, m.colour.g, m.colour.b, m.colour.a);
                glUniform4f(uUvTransform, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x,
                            m.mainTextureOffset.y);
                glUniform1i(uLit, m.lit ? 1 : 0);
                const bool shiny = m.hasFloat("_Shininess");
                glUniform1f(uShininess, shiny ? std::max(1.0f, m.getFloat("_Shininess") * 128.0f) : 0.0f);
                glUniform1f(uSpecular, m.getFloat("_Specular", 0.5f));
            }
            if (boundMesh != item.mesh) {
                GpuMesh* gpu = meshFor(item.renderer->mesh());
                glBindVertexArray(gpu->vao);
                boundMesh = item.mesh;
                meshCount = gpu->count;
            }
            // Point the per-instance attributes at this run's matrices.
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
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
            glDrawElementsInstanced(GL_TRIANGLES, meshCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(count));
            stats.meshesDrawn += static_cast<int>(count) - 1;
            ++stats.meshesDrawn;
        } else {
            if (program != spriteProgram) {
                glUseProgram(spriteProgram);
                program = spriteProgram;
                glBindVertexArray(spriteVao);
                boundMesh = nullptr;
                material = nullptr;
            }
            setCull(false);
            glBindTexture(GL_TEXTURE_2D, textureFor(m.mainTexture.get(), m.mainTexture));
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.quadCount * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(item.firstQuad * 6 * sizeof(std::uint32_t)));
        }
        ++stats.drawCalls;
    };
    for (std::vector<Item>* list : {&opaque, &blended}) {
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

void Renderer::Impl::drawScreen(Vec2 pixels) {
    screen.clear();
    // Layers lay out in drawable pixels, the unit the input reports pointer positions in (on a
    // high-DPI display larger than the window's size in points).
    const Vec2 layout = pixels;
    // A copy of the list: a layer may add a service while it builds.
    for (ScreenLayer* layer : world.servicesOf<ScreenLayer>()) {
        world.guarded(nullptr, "screen layer", [&] { layer->buildScreen(screen, layout); });
    }
    if (overlay) {
        std::string text;
        overlayText(text);
        buildOverlayQuads(screen, text, std::max(1.0f, layout.y / 480.0f));
    }
    const auto& quads = screen.quads();
    stats.screenQuads = static_cast<int>(quads.size());
    lastScreenQuads = stats.screenQuads;
    if (quads.empty()) return;

    spriteVertices.clear();
    for (const ScreenQuad& q : quads) {
        SpriteVertex v{};
        packColour(v.rgba, q.colour);
        v.mask = !q.texture ? 2.0f : q.alphaMask ? 1.0f : 0.0f;
        for (int k = 0; k < 4; ++k) {
            v.position = Vec3(q.corners[k], 0.0f);
            v.uv = q.uv[k];
            spriteVertices.push_back(v);
        }
    }
    uploadSprites();
    glBindVertexArray(spriteVao);
    glUseProgram(spriteProgram);
    const Mat4 projection = glm::ortho(0.0f, layout.x, layout.y, 0.0f, -1.0f, 1.0f);
    glUniformMatrix4fv(uSpriteViewProjection, 1, GL_FALSE, glm::value_ptr(projection));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    // Runs of quads with the same texture go in one draw; plain quads join any run.
    std::size_t runStart = 0;
    const Texture* runTexture = nullptr;
    const TexturePtr* runOwner = nullptr;
    auto flush = [&](std::size_t end) {
        if (end == runStart) return;
        glBindTexture(GL_TEXTURE_2D, runOwner ? textureFor(runTexture, *runOwner) : whiteTexture);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - runStart) * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(runStart * 6 * sizeof(std::uint32_t)));
        ++stats.drawCalls;
        runStart = end;
        runTexture = nullptr;
        runOwner = nullptr;
    };
    for (std::size_t i = 0; i < quads.size(); ++i) {
        const Texture* t = quads[i].texture.get();
        if (!t) continue;
        if (runTexture && t != runTexture) flush(i);
        runTexture = t;
        runOwner = &quads[i].texture;
    }
    flush(quads.size());
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

void Renderer::Impl::overlayText(std::string& out) const {
    const FrameStats& s = world.stats();
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "%.1f fps   frame %.2f ms\n"
                  "physics %.2f (%d steps)  updates %.2f  routines %.2f  render %.2f ms\n"
                  "objects %zu   draw calls %d   meshes %d   particles %d   screen quads %d",
                  fps, s.totalMs, s.physicsMs, s.physicsSteps, s.updateMs, s.routinesMs, s.renderMs,
                  world.objects().size(), stats.drawCalls, stats.meshesDrawn, stats.particlesDrawn,
                  lastScreenQuads);
    out = buf;
}

// --- Renderer --------------------------------------------------------------------------------

Renderer::Renderer(World& world, Window& window) : impl_(std::make_unique<Impl>(world, window)) {
    // Made now so that no component's creation adds a service while the world walks them.
    RenderRegistry::of(world);
    RenderSettings::of(world);
    impl_->core->makeCurrent();
    impl_->createResources();
    window.addEventSink(this);
}

Renderer::~Renderer() {
    std::erase(impl_->core->sinks, static_cast<SdlEventSink*>(this));
    impl_->destroyResources();
}

Renderer& Renderer::install(World& world, Window& window) {
    return world.addService(std::make_unique<Renderer>(world, window));
}

void Renderer::render(World&) {
    const auto now = Clock::now();
    if (impl_->lastRender != Clock::time_point{}) {
        impl_->fpsAccumSeconds += std::chrono::duration<double>(now - impl_->lastRender).count();
        ++impl_->fpsFrames;
        if (impl_->fpsAccumSeconds >= 0.5) {
            impl_->fps = impl_->fpsFrames / impl_->fpsAccumSeconds;
            impl_->fpsAccumSeconds = 0;
            impl_->fpsFrames = 0;
        }
    }
    impl_->lastRender = now;
    impl_->draw();
    impl_->window.present();
}

void Renderer::sceneUnloading(World&) {
    impl_->opaque.clear();
    impl_->blended.clear();
    impl_->screen.clear();
}

void Renderer::draw() { impl_->draw(); }

FrameImage Renderer::captureFrame() {
    impl_->draw();
    const Vec2 pixels = impl_->window.sizePixels();
    FrameImage image;
    image.width = static_cast<int>(pixels.x);
    image.height = static_cast<int>(pixels.y);
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    std::vector<std::uint8_t> flipped(row * static_cast<std::size_t>(image.height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    // GL reads rows from the bottom; images keep them from the top.
    image.rgba.resize(flipped.size());
    for (int y = 0; y < image.height; ++y)
        std::copy_n(flipped.begin() +
                        static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(image.height - 1 - y)),
                    row, image.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
    // The frame is opaque whatever the blending left in the alpha channel.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

const RenderStats& Renderer::stats() const { return impl_->stats; }

bool Renderer::overlayVisible() const { return impl_->overlay; }

void Renderer::setOverlayVisible(bool visible) { impl_->overlay = visible; }

void Renderer::onSdlEvent(const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F3)
        impl_->overlay = !impl_->overlay;
}

}  // namespace platform
