#include "platform/render/texture.hpp"

#include <stb/stb_image.h>

#include "platform/app/log.hpp"
#include "platform/app/resources.hpp"
#include "platform/core/later_loads.hpp"
#include "platform/render/jpeg_check.hpp"
#include "platform/render/png_check.hpp"

namespace platform {

Texture::Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba)
    : name_(std::move(name)), width_(width), height_(height), pixels_(std::move(rgba)) {}

std::shared_ptr<Texture> Texture::coverage(std::string name, int width, int height,
                                           std::vector<std::uint8_t> alpha) {
    auto texture = std::make_shared<Texture>(std::move(name), width, height, std::move(alpha));
    texture->channels_ = 1;
    return texture;
}

const std::vector<std::uint8_t>& Texture::pixels() const {
    if (pending_) wanted_ = true;
    if (!encoded_.empty() && pixels_.empty()) {
        int w = 0, h = 0, channels = 0;
        // The decoder trusts a file's lengths, counts and header: it is given only files that
        // hold what they claim.
        const std::string damage = looksLikePng(encoded_) ? checkPng(encoded_) : checkJpeg(encoded_);
        stbi_uc* data = damage.empty()
                            ? stbi_load_from_memory(encoded_.data(), static_cast<int>(encoded_.size()), &w,
                                                    &h, &channels, 4)
                            : nullptr;
        // The header was read when the texture was made; a body that fails to decode leaves no
        // pixels, so the surface shows its colour alone, as for a missing texture.
        if (data && w == width_ && h == height_) {
            pixels_.assign(data, data + std::size_t(w) * h * 4);
        } else {
            pixels_.clear();
            // Damaged bytes are tried once.
            encoded_.clear();
            encoded_.shrink_to_fit();
            if (log_)
                log_->warning("unreadable image " + name_ + ": " +
                              (!damage.empty()
                                   ? "the file " + damage
                                   : std::string("its data does not decode (") +
                                         (data ? "another size than its header" : stbi_failure_reason()) +
                                         ")"));
        }
        stbi_image_free(data);
    }
    return pixels_;
}

void Texture::releasePixels() const {
    if (encoded_.empty()) return;
    pixels_.clear();
    pixels_.shrink_to_fit();
}

void Texture::replace(int width, int height, std::vector<std::uint8_t> rgba) {
    encoded_.clear();
    width_ = width;
    height_ = height;
    channels_ = 4;
    pixels_ = std::move(rgba);
    ++version_;
}

std::shared_ptr<Texture> Texture::decode(std::string name, std::vector<std::uint8_t> bytes, Log* log) {
    int w = 0, h = 0, channels = 0;
    // The game's images are PNG and JPEG files: the decoder's readers of other kinds would take
    // damaged bytes of any name, and they trust their input more. A header claiming more than a
    // texture can hold is refused before anything is allocated.
    // A JPEG's header segments are read whole to find its size, so they are checked first.
    if (bytes.empty() || !(looksLikePng(bytes) || (looksLikeJpeg(bytes) && checkJpeg(bytes).empty())) ||
        !stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels) || w <= 0 ||
        h <= 0 || w > maxSide || h > maxSide)
        return nullptr;
    auto texture = std::make_shared<Texture>(std::move(name), w, h, std::vector<std::uint8_t>{});
    texture->encoded_ = std::move(bytes);
    texture->log_ = log;
    return texture;
}

std::shared_ptr<Texture> Texture::pending(std::string name, Log* log) {
    auto texture =
        std::make_shared<Texture>(std::move(name), 1, 1, std::vector<std::uint8_t>{255, 255, 255, 255});
    texture->pending_ = true;
    texture->log_ = log;
    return texture;
}

bool Texture::arrive(std::vector<std::uint8_t> bytes) {
    pending_ = false;
    auto read = decode(name_, std::move(bytes), log_);
    if (!read) {
        if (log_)
            log_->warning("unreadable image " + name_ + ": not a sound PNG or JPEG image of at most " +
                          std::to_string(maxSide) + " pixels a side");
        return false;
    }
    width_ = read->width_;
    height_ = read->height_;
    channels_ = 4;
    encoded_ = std::move(read->encoded_);
    pixels_.clear();
    ++version_;
    // Decoded now, while nothing is drawn that a stall would show; the renderer sends it when it
    // first draws it.
    pixels();
    return !pixels_.empty();
}

TexturePtr TextureCache::load(std::string_view path) {
    if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    TexturePtr tex;
    std::filesystem::path file;
    if (auto bytes = resources_.load(path, {".png", ".jpg"}, &file)) {
        Log& log = resources_.log();
        tex = Texture::decode(std::string(path), std::move(*bytes), &log);
        if (!tex)
            log.warning("unreadable image " + file.string() + ": not a sound PNG or JPEG image of at most " +
                        std::to_string(Texture::maxSide) + " pixels a side");
    }
    cache_.emplace(std::string(path), tex);  // a missing texture is looked for once
    return tex;
}

TexturePtr TextureCache::loadLater(std::string_view path, LaterLoads* later) {
    if (!later) return load(path);
    if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    Log& log = resources_.log();
    TexturePtr tex = Texture::pending(std::string(path), &log);
    cache_.emplace(std::string(path), tex);
    Resources& resources = resources_;
    const std::string name(path);
    later->add({name,
                [&resources, name] {
                    return resources.present(name, {".png", ".jpg"});
                },
                [&resources, name, tex] {
                    if (auto bytes = resources.load(name, {".png", ".jpg"})) tex->arrive(std::move(*bytes));
                },
                [tex] { return tex->wanted(); }});
    return tex;
}

}  // namespace platform
