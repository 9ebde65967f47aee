#include "platform/render/texture.hpp"

#include <stb/stb_image.h>

#include "platform/app/resources.hpp"

namespace platform {

Texture::Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba)
    : name_(std::move(name)), width_(width), height_(height), pixels_(std::move(rgba)) {}

void Texture::replace(int width, int height, std::vector<std::uint8_t> rgba) {
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    ++version_;
}

std::shared_ptr<Texture> Texture::decode(std::string name, const std::vector<std::uint8_t>& bytes) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) return nullptr;
    std::vector<std::uint8_t> rgba(data, data + std::size_t(w) * h * 4);
    stbi_image_free(data);
    return std::make_shared<Texture>(std::move(name), w, h, std::move(rgba));
}

TexturePtr TextureCache::load(std::string_view path) {
    if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    TexturePtr tex;
    if (auto bytes = resources_.load(path, {".png", ".jpg"})) tex = Texture::decode(std::string(path), *bytes);
    cache_.emplace(std::string(path), tex);  // a missing texture is looked for once
    return tex;
}

}  // namespace platform
