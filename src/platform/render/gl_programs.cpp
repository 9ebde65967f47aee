// The renderer's programs and streamed buffers: compiled, linked and laid out once at start.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/render/gl_state.hpp"
#include "platform/render/shaders.hpp"

namespace platform {

namespace {

// The source is the version line, the defines, a prelude (the shared lighting) and the body.
GLuint compileShader(GLenum kind, const char* prefix, const char* body, const char* what,
                     const char* defines = "", const char* prelude = "") {
    const GLuint shader = glCreateShader(kind);
    // GLSL wants the version line ahead of everything else, and the defines have to precede the
    // prelude and body whose preprocessor conditions and loops may read them, so the order of this
    // array matters.
    const char* sources[] = {prefix, defines, prelude, body};
    glShaderSource(shader, 4, sources, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // The log is cut to what fits in 2048 bytes. The shader is deleted before the throw, so a
    // caller has nothing of this stage to free.
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error(std::string("the ") + what + " shader does not compile: " + log);
    }
    return shader;
}

// Each stage can have the shared lighting in front of it (and the defines it needs).
struct Lighting {
    // Borrowed, not copied: the string must outlive the linkProgram call, as the local one in
    // LitPrograms::get does.
    const char* defines = "";
    bool inVertex = false, inFragment = false;
};

// Builds both stages and links them; the caller owns the returned program. Each failure throws
// after deleting the GL objects made so far.
GLuint linkProgram(const char* prefix, const char* vertex, const char* fragment, const char* what,
                   const Lighting& lit = {}) {
    const GLuint vs = compileShader(GL_VERTEX_SHADER, prefix, vertex, what, lit.defines,
                                    lit.inVertex ? shaders::lighting : "");
    GLuint fs = 0;
    try {
        fs = compileShader(GL_FRAGMENT_SHADER, prefix, fragment, what, lit.defines,
                           lit.inFragment ? shaders::lighting : "");
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion here; GL keeps it until the program itself
    // goes, so deleting the program later frees all three.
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

}  // namespace

namespace {

// Needs a linked program, since linking settles the locations. They then stay fixed, so one lookup
// for each program is enough.
void locate(MeshProgram& mesh) {
    auto at = [&](const char* name) { return glGetUniformLocation(mesh.id, name); };
    mesh.uViewProjection = at("uViewProjection");
    mesh.uUvTransform = at("uUvTransform");
    mesh.uColour = at("uColour");
    mesh.uAmbient = at("uAmbient");
    mesh.uCameraPosition = at("uCameraPosition");
    mesh.uShininess = at("uShininess");
    mesh.uSpecular = at("uSpecular");
    mesh.uDirectionalToward = at("uDirectionalToward");
    mesh.uDirectionalColour = at("uDirectionalColour");
    mesh.uPointPosition = at("uPointPosition");
    mesh.uPointColour = at("uPointColour");
    mesh.uPointRange = at("uPointRange");
    mesh.uTexture = at("uTexture");
}

}  // namespace

void createPrograms(bool gles, MeshProgram& unlit, SpriteProgram& sprite) {
    const char* prefix = gles ? shaders::esPrefix : shaders::desktopPrefix;
    unlit.id = linkProgram(prefix, shaders::meshVertex, shaders::unlitFragment, "unlit mesh");
    try {
        sprite.id = linkProgram(prefix, shaders::spriteVertex, shaders::spriteFragment, "sprite");
    } catch (...) {
        glDeleteProgram(unlit.id);
        // Zeroed so that a later GlState::destroy does not delete the same name a second time.
        unlit.id = 0;
        throw;
    }
    locate(unlit);
    sprite.uViewProjection = glGetUniformLocation(sprite.id, "uViewProjection");
    sprite.uTexture = glGetUniformLocation(sprite.id, "uTexture");
    // Sampler uniforms are stored in the program, and glUniform1i writes to the one in use, so
    // each is made current once to point it at texture unit 0. The sprite program is left in use.
    glUseProgram(unlit.id);
    glUniform1i(unlit.uTexture, 0);
    glUseProgram(sprite.id);
    glUniform1i(sprite.uTexture, 0);
}

void LitPrograms::create(bool gles) {
    gles_ = gles;
    std::string error;
    // This one build failing stops the start; later builds through get only return nullptr,
    // leaving the caller to cope.
    if (!get(1, 0, true, false, &error)) throw std::runtime_error(error);
}

void LitPrograms::destroy() {
    for (MeshProgram& p : programs_)
        if (p.id) glDeleteProgram(p.id);
    programs_ = {};
    // The failures are forgotten too, so a create after this tries every program afresh.
    failed_ = {};
}

// The pointer leads into a fixed array and stays good until destroy. A program built by this call
// is left in use, but one found already built is not bound, so callers must not count on either.
MeshProgram* LitPrograms::get(int directional, int point, bool specular, bool perVertex, std::string* error) {
    directional = std::clamp(directional, 0, maxDirectional);
    point = std::clamp(point, 0, maxPoint);
    // Packs the four choices into one index, the vertex flag varying fastest. One directional and
    // three point lights, no highlight, per vertex: ((1 * 9 + 3) * 2 + 0) * 2 + 1 = 49. The
    // largest is ((2 * 9 + 8) * 2 + 1) * 2 + 1 = 107, the last of the 108 slots.
    const int slot =
        ((directional * (maxPoint + 1) + point) * 2 + (specular ? 1 : 0)) * 2 + (perVertex ? 1 : 0);
    MeshProgram& p = programs_[static_cast<std::size_t>(slot)];
    if (p.id) return &p;
    // Without this a broken program would be compiled again at each request; `error` is left
    // untouched here.
    if (failed_[static_cast<std::size_t>(slot)]) return nullptr;
    const std::string defines = "#define DIRECTIONAL_LIGHTS " + std::to_string(directional) +
                                "\n#define POINT_LIGHTS " + std::to_string(point) + "\n#define SPECULAR " +
                                (specular ? "1" : "0") + "\n";
    try {
        const char* prefix = gles_ ? shaders::esPrefix : shaders::desktopPrefix;
        // The defines reach both stages either way; the flags choose which one gets the lighting
        // code in front.
        p.id = perVertex ? linkProgram(prefix, shaders::vertexLitVertex, shaders::vertexLitFragment,
                                       "mesh lit per vertex", {defines.c_str(), true, false})
                         : linkProgram(prefix, shaders::meshVertex, shaders::meshFragment, "lit mesh",
                                       {defines.c_str(), false, true});
    } catch (const std::exception& e) {
        // linkProgram threw before the assignment, so p.id is still 0 and this flag alone marks
        // the slot as tried.
        failed_[static_cast<std::size_t>(slot)] = true;
        if (error) *error = e.what();
        return nullptr;
    }
    locate(p);
    glUseProgram(p.id);
    glUniform1i(p.uTexture, 0);
    return &p;
}

void StreamBuffers::create() {
    glGenBuffers(1, &instanceVbo);
    glGenVertexArrays(1, &spriteVao);
    glGenBuffers(1, &spriteVbo);
    glGenBuffers(1, &quadIbo);
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    // The vertex array records this binding, so it must be bound first; ensureQuadIndices relies
    // on that to reach quadIbo.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    const auto stride = static_cast<GLsizei>(sizeof(SpriteVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
    glEnableVertexAttribArray(2);
    // Normalised: the shader reads bytes 0 to 255 as 0.0 to 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, rgba)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, mask)));
    glBindVertexArray(0);
}

void StreamBuffers::destroy() {
    if (spriteVao) glDeleteVertexArrays(1, &spriteVao);
    if (spriteVbo) glDeleteBuffers(1, &spriteVbo);
    if (quadIbo) glDeleteBuffers(1, &quadIbo);
    if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
}

// The indices depend only on a quad's place in the buffer, so they are rewritten only when more
// quads are needed than ever before.
void StreamBuffers::ensureQuadIndices(std::size_t quads) {
    if (quads <= quadIboQuads) return;
    // Doubling from at least 1024 keeps rebuilds rare: 3000 quads make room for 4096.
    std::size_t n = std::max<std::size_t>(1024, quadIboQuads);
    while (n < quads) n *= 2;
    std::vector<std::uint32_t> idx(n * 6);
    for (std::size_t q = 0; q < n; ++q) {
        const auto b = static_cast<std::uint32_t>(q * 4);
        // Two triangles sharing the diagonal from corner 0 to corner 2, so the four vertices must
        // run around the quad's edge. Quad 2 gives 8, 9, 10, 8, 10, 11.
        const std::uint32_t pattern[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
        std::copy(pattern, pattern + 6, idx.begin() + static_cast<std::ptrdiff_t>(q * 6));
    }
    glBindVertexArray(spriteVao);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)),
                 idx.data(), GL_DYNAMIC_DRAW);
    glBindVertexArray(0);
    quadIboQuads = n;
}

void StreamBuffers::uploadSprites(const std::vector<SpriteVertex>& vertices) {
    ensureQuadIndices(vertices.size() / 4);
    const std::size_t bytes = vertices.size() * sizeof(SpriteVertex);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    // Grows to at least double: with room for 1000 bytes, a need of 1200 allocates 2000. The
    // buffer keeps its name, so the attribute pointers in spriteVao still hold.
    if (bytes > spriteVboBytes) {
        spriteVboBytes = std::max(bytes, spriteVboBytes * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spriteVboBytes), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
}

void StreamBuffers::uploadInstances(const std::vector<Instance>& instances) {
    if (instances.empty()) return;
    const std::size_t bytes = instances.size() * sizeof(Instance);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // The mesh vertex arrays refer to this buffer by name, so it is given new storage in place
    // rather than replaced.
    if (bytes > instanceVboBytes) {
        instanceVboBytes = std::max(bytes, instanceVboBytes * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceVboBytes), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
}

void GlState::create(bool gles) {
    // The steps that throw std::runtime_error come first, so a failed build has only these two
    // programs to undo, before the cache or buffers exist.
    createPrograms(gles, unlitProgram, spriteProgram);
    try {
        litPrograms.create(gles);
    } catch (...) {
        glDeleteProgram(unlitProgram.id);
        glDeleteProgram(spriteProgram.id);
        unlitProgram = {};
        spriteProgram = {};
        throw;
    }
    cache.create();
    buffers.create();
}

void GlState::destroy() {
    cache.destroy();
    buffers.destroy();
    litPrograms.destroy();
    if (unlitProgram.id) glDeleteProgram(unlitProgram.id);
    if (spriteProgram.id) glDeleteProgram(spriteProgram.id);
    unlitProgram = {};
    spriteProgram = {};
}

void packColour(std::uint8_t out[4], const Colour& c) {
    // Clamping comes first because converting an out-of-range float to a byte is undefined. Adding
    // a half rounds: 0.5 gives 128, and 1.0 gives 255.5, cut to 255.
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    out[0] = byte(c.r);
    out[1] = byte(c.g);
    out[2] = byte(c.b);
    out[3] = byte(c.a);
}

}  // namespace platform
