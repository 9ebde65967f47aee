// GPU copies of meshes and textures, uploaded on first use and again when their source changes.
#include "platform/render/gl_state.hpp"

namespace platform {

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
    if (!texture || texture->width() <= 0 || texture->height() <= 0 ||
        texture->pixels().size() <
            static_cast<std::size_t>(texture->width()) * texture->height() * texture->channels())
        return white_;
    Tex& gpu = textures_[texture];
    const bool sameSource = !gpu.source.expired() && gpu.source.lock().get() == texture;
    if (!gpu.id) glGenTextures(1, &gpu.id);
    glBindTexture(GL_TEXTURE_2D, gpu.id);
    if (!sameSource || gpu.version != texture->version()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const bool coverage = texture->channels() == 1;
        glTexImage2D(GL_TEXTURE_2D, 0, coverage ? GL_R8 : GL_RGBA8, texture->width(), texture->height(), 0,
                     coverage ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, texture->pixels().data());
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
