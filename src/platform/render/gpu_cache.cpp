// GPU copies of meshes and textures, uploaded on first use and again when their source changes.
#include "platform/render/gl_state.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// Every smaller level of the bound texture, made here and sent one by one. The driver's own
// mipmap making draws each level from the one above, and a software driver waits for every
// such draw: about 300 ms of the first frame for the game's textures, against a few here. Each
// texel is the average of the texels of the level above that it covers, in part at the edges
// when a side does not halve evenly (a 2x2 block when it does).
void uploadSmallerLevels(const Texture& texture) {
    const int channels = texture.channels();
    const GLenum format = channels == 1 ? GL_RED : GL_RGBA;
    const GLint internal = channels == 1 ? GL_R8 : GL_RGBA8;
    struct Tap {
        int first = 0;
        float weights[4] = {};  // of texels first, first + 1, ...
        int count = 0;
    };
    // What each of `to` texels covers of `from`: a span of from/to texels (2 to 3).
    const auto taps = [](int from, int to, std::vector<Tap>& out) {
        out.assign(std::size_t(to), Tap{});
        const double span = double(from) / double(to);
        for (int i = 0; i < to; ++i) {
            const double lo = i * span, hi = (i + 1) * span;
            Tap& tap = out[std::size_t(i)];
            tap.first = int(lo);
            for (int t = tap.first; t < from && t < hi && tap.count < 4; ++t)
                tap.weights[tap.count++] = float((std::min(hi, t + 1.0) - std::max(lo, double(t))) / span);
        }
    };
    // The level above: the texture's own pixels at first (not copied), then the last one made.
    const std::uint8_t* above = texture.pixels().data();
    std::vector<std::uint8_t> level, last;
    std::vector<float> rows;
    std::vector<Tap> xs, ys;
    // Any other sides: across first (every row of the level above), then down.
    const auto downsample = [&](int aw, int ah, int w, int h) {
        taps(aw, w, xs);
        taps(ah, h, ys);
        rows.assign(std::size_t(w) * ah * channels, 0.0f);
        for (int y = 0; y < ah; ++y)
            for (int x = 0; x < w; ++x) {
                const Tap& t = xs[std::size_t(x)];
                float* out = &rows[(std::size_t(y) * w + x) * channels];
                for (int k = 0; k < t.count; ++k) {
                    const std::uint8_t* in = &above[(std::size_t(y) * aw + t.first + k) * channels];
                    for (int c = 0; c < channels; ++c) out[c] += t.weights[k] * float(in[c]);
                }
            }
        for (int y = 0; y < h; ++y) {
            const Tap& t = ys[std::size_t(y)];
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < channels; ++c) {
                    float sum = 0;
                    for (int k = 0; k < t.count; ++k)
                        sum += t.weights[k] * rows[(std::size_t(t.first + k) * w + x) * channels + c];
                    level[(std::size_t(y) * w + x) * channels + c] =
                        static_cast<std::uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
                }
        }
    };
    int aw = texture.width(), ah = texture.height();
    for (int n = 1; aw > 1 || ah > 1; ++n) {
        const int w = std::max(1, aw / 2), h = std::max(1, ah / 2);
        level.resize(std::size_t(w) * h * channels);
        if (w * 2 == aw && h * 2 == ah) {
            // Sides that halve exactly (most levels): each texel the rounded mean of a 2x2 block.
            for (int y = 0; y < h; ++y) {
                const std::uint8_t* r0 = &above[std::size_t(2 * y) * aw * channels];
                const std::uint8_t* r1 = r0 + std::size_t(aw) * channels;
                std::uint8_t* out = &level[std::size_t(y) * w * channels];
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < channels; ++c) {
                        const std::size_t a = std::size_t(2 * x) * channels + c, b = a + channels;
                        out[std::size_t(x) * channels + c] =
                            static_cast<std::uint8_t>((r0[a] + r0[b] + r1[a] + r1[b] + 2) / 4);
                    }
            }
        } else {
            downsample(aw, ah, w, h);
        }
        glTexImage2D(GL_TEXTURE_2D, n, internal, w, h, 0, format, GL_UNSIGNED_BYTE, level.data());
        last.swap(level);
        above = last.data();
        aw = w;
        ah = h;
    }
}

}  // namespace

void GpuCache::create() {
    // A missing texture samples as white, so the material's colour shows alone.
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void GpuCache::destroy() {
    for (auto& [_, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    meshes_.clear();
    for (auto& [_, t] : textures_) glDeleteTextures(1, &t.id);
    textures_.clear();
    if (white_) glDeleteTextures(1, &white_);
    white_ = 0;
}

GLuint GpuCache::texture(const Texture* texture, const TexturePtr& owner) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return white_;
    const auto found = textures_.find(texture);
    const bool sameSource = found != textures_.end() && !found->second.source.expired() &&
                            found->second.source.lock().get() == texture;
    const bool fresh = !sameSource || found->second.version != texture->version();
    // The pixels are only looked at to be sent: a texture read from a file has let them go since.
    if (fresh && texture->pixels().size() <
                     static_cast<std::size_t>(texture->width()) * texture->height() * texture->channels())
        return white_;
    Tex& gpu = found != textures_.end() ? found->second : textures_[texture];
    if (!gpu.id) glGenTextures(1, &gpu.id);
    glBindTexture(GL_TEXTURE_2D, gpu.id);
    if (fresh) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const bool coverage = texture->channels() == 1;
        glTexImage2D(GL_TEXTURE_2D, 0, coverage ? GL_R8 : GL_RGBA8, texture->width(), texture->height(), 0,
                     coverage ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, texture->pixels().data());
        gpu.mipmapped = false;
        gpu.source = owner;
        gpu.version = texture->version();
        gpu.pixelated = !texture->pixelated;  // forces the filter state below
    }
    // A coverage texture (a glyph atlas, one for each size of text) is drawn at its own size:
    // it has no smaller levels, which would hold a third as much again (about 3 MB of atlases at
    // 2340x1080) and be made again each time a glyph is added.
    const bool levels = !texture->pixelated && texture->channels() != 1;
    if (gpu.pixelated != texture->pixelated || gpu.repeat != texture->repeat || !sameSource) {
        if (levels && !gpu.mipmapped) {
            uploadSmallerLevels(*texture);
            gpu.mipmapped = true;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        texture->pixelated ? GL_NEAREST
                        : levels           ? GL_LINEAR_MIPMAP_LINEAR
                                           : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, texture->pixelated ? GL_NEAREST : GL_LINEAR);
        const GLint wrap = texture->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        gpu.pixelated = texture->pixelated;
        gpu.repeat = texture->repeat;
    }
    // Every level the filter needs is sent: the GL copy is the one that counts now.
    if (!levels || gpu.mipmapped) texture->releasePixels();
    return gpu.id;
}

GpuCache::Mesh* GpuCache::mesh(const MeshPtr& mesh, GLuint instanceVbo) {
    Mesh& gpu = meshes_[mesh.get()];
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

void GpuCache::prune() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform
