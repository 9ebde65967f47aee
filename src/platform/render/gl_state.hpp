// Private to the renderer: every OpenGL object it owns, in one struct (the programs, the GPU
// copies of meshes and textures, the streamed buffers), and the vertex layouts it streams.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/render/gl.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/texture.hpp"

namespace platform {

// One mesh drawn: its matrices, read per instance by the mesh program.
struct Instance {
    Mat4 model;
    glm::mat3 normalMatrix;
};

// One corner of a particle or screen quad, as the sprite program reads it.
struct SpriteVertex {
    Vec3 position;
    Vec2 uv;
    std::uint8_t rgba[4];
    float mask;  // 0 colour times texture, 1 glyph coverage in the texture's alpha, 2 colour alone
};

// A mesh program (instanced) and its uniform locations (gl_programs.cpp); the unlit program has
// only the first few, and a lit one only those of the lights it counts (the rest are -1, which
// GL ignores).
struct MeshProgram {
    GLuint id = 0;
    GLint uViewProjection = -1, uUvTransform = -1, uColour = -1, uAmbient = -1, uCameraPosition = -1,
          uShininess = -1, uSpecular = -1, uDirectionalToward = -1, uDirectionalColour = -1,
          uPointPosition = -1, uPointColour = -1, uPointRange = -1, uTexture = -1;
    std::uint64_t frame = 0;  // the frame whose camera and lights its uniforms hold
};

// The lit programs, one for each count of directional and point lights, with and without the
// highlight; each is built the first time a surface needs it.
class LitPrograms {
public:
    static constexpr int maxDirectional = 2, maxPoint = 8;

    // Builds the program for one directional light with a highlight, so that a fault in the
    // source shows at start; throws std::runtime_error saying what does not build.
    void create(bool gles);
    void destroy();
    // The program for these counts (clamped to the maxima), lit per pixel or per vertex, built
    // now when it is not yet; nullptr when it does not build (`error` then says why, once).
    MeshProgram* get(int directional, int point, bool specular, bool perVertex, std::string* error);

private:
    static constexpr int slots = (maxDirectional + 1) * (maxPoint + 1) * 2 * 2;
    bool gles_ = false;
    std::array<MeshProgram, slots> programs_{};
    std::array<bool, slots> failed_{};
};

// The sprite program (particles and screen quads) and its uniform locations.
struct SpriteProgram {
    GLuint id = 0;
    GLint uViewProjection = -1, uTexture = -1;
};

// Compiles and links the unlit and sprite programs in the current context; throws
// std::runtime_error saying which does not compile or link (nothing is left behind then).
void createPrograms(bool gles, MeshProgram& unlit, SpriteProgram& sprite);

// GPU copies of meshes and textures, made on first use and made again when their source changes
// (gpu_cache.cpp). Keyed by the source's address, checked against a weak pointer to it, so that
// a new mesh at a freed one's address is never mistaken for it.
class GpuCache {
public:
    struct Mesh {
        std::weak_ptr<platform::Mesh> source;
        std::uint64_t version = 0;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };

    // The white 1x1 texture that stands in for a missing one.
    void create();
    void destroy();
    GLuint whiteTexture() const { return white_; }
    // The name to bind for the texture, uploaded and filtered as it asks (this leaves it bound);
    // the white texture when there is no usable one.
    GLuint texture(const Texture* texture, const TexturePtr& owner);
    // The mesh's vertex array, its per-instance matrices read from instanceVbo.
    Mesh* mesh(const MeshPtr& mesh, GLuint instanceVbo);
    // Lets go of the copies whose sources are gone.
    void prune();

private:
    struct Tex {
        std::weak_ptr<Texture> source;
        std::uint64_t version = 0;
        GLuint id = 0;
        bool pixelated = false, repeat = true, mipmapped = false;
    };
    std::unordered_map<const platform::Mesh*, Mesh> meshes_;
    std::unordered_map<const Texture*, Tex> textures_;
    GLuint white_ = 0;
};

// The buffers streamed every frame: the sprite quads' vertices and their shared indices, and the
// mesh instances' matrices (each grows when a frame needs more, never shrinks).
struct StreamBuffers {
    GLuint spriteVao = 0, spriteVbo = 0, quadIbo = 0, instanceVbo = 0;
    std::size_t spriteVboBytes = 0, instanceVboBytes = 0, quadIboQuads = 0;

    void create();
    void destroy();
    // Sends the vertices (four a quad) with enough indices for them.
    void uploadSprites(const std::vector<SpriteVertex>& vertices);
    void uploadInstances(const std::vector<Instance>& instances);

private:
    void ensureQuadIndices(std::size_t quads);
};

// Everything the renderer holds in the GL context.
struct GlState {
    LitPrograms litPrograms;   // lit surfaces
    MeshProgram unlitProgram;  // unlit surfaces
    SpriteProgram spriteProgram;
    GpuCache cache;
    StreamBuffers buffers;

    // In the current context; throws std::runtime_error when a program does not build.
    void create(bool gles);
    // In the current context.
    void destroy();
};

// Colour to four bytes, rounded, clamped to 0..1 first.
void packColour(std::uint8_t out[4], const Colour& c);

}  // namespace platform
