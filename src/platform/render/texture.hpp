// A texture as the game sees it: RGBA pixels kept on the CPU (so headless runs load and swap
// textures like a window does); the renderer uploads a texture when its version changes.
// A texture read from a file is decoded on the first look at its pixels, so that runs which never
// draw (tests, simulations) do not pay for decoding every image of the scene, and lets its
// decoded pixels go once the renderer has its own copy (the file's bytes, about an eighth of
// them, stay to decode again if they are asked for once more).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class LaterLoads;
class Log;
class Resources;

class Texture {
public:
    Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba);
    // A coverage texture: one byte a pixel, drawn as white with that alpha (the font's glyphs),
    // a quarter of the memory of the same picture in RGBA on both sides of the upload.
    static std::shared_ptr<Texture> coverage(std::string name, int width, int height,
                                             std::vector<std::uint8_t> alpha);

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Rows from the top, channels() bytes a pixel; empty when a file's image data turned out
    // damaged.
    const std::vector<std::uint8_t>& pixels() const;
    // 4 (RGBA) or 1 (coverage).
    int channels() const { return channels_; }
    // A texture read from a file lets its decoded pixels go (the next look decodes them again);
    // any other keeps them, as nothing could make them again.
    void releasePixels() const;
    // Replaces the pixels with RGBA ones (a generated image); bumps the version.
    void replace(int width, int height, std::vector<std::uint8_t> rgba);
    std::uint64_t version() const { return version_; }
    // Nearest-neighbour sampling instead of mipmapped filtering.
    bool pixelated = false;
    // Wrap (repeat) rather than clamp at the edges: the scrolling world textures need it.
    bool repeat = true;

    // A texture from a PNG or JPEG file, decoded when its pixels are first wanted; nullptr when
    // the bytes are neither or claim a side longer than maxSide.
    // A body that fails to decode later is reported to `log`, when given, naming the texture.
    static std::shared_ptr<Texture> decode(std::string name, std::vector<std::uint8_t> bytes,
                                           Log* log = nullptr);
    static constexpr int maxSide = 8192;

    // A texture whose file comes later: one white pixel until arrive() gives it the file's bytes.
    static std::shared_ptr<Texture> pending(std::string name, Log* log = nullptr);
    // Takes the file's bytes in place of the placeholder (bumps the version) and decodes them;
    // false, with the placeholder kept and a warning, when they are not a sound image.
    bool arrive(std::vector<std::uint8_t> bytes);
    // Still waiting for its file.
    bool isPending() const { return pending_; }
    // Its pixels were looked at while it waited: something draws it and wants the file now.
    bool wanted() const { return wanted_; }

private:
    std::string name_;
    int width_, height_;
    int channels_ = 4;
    mutable std::vector<std::uint8_t> pixels_;
    mutable std::vector<std::uint8_t> encoded_;  // a file's bytes, while they decode
    std::uint64_t version_ = 1;
    Log* log_ = nullptr;
    bool pending_ = false;
    mutable bool wanted_ = false;
};

using TexturePtr = std::shared_ptr<Texture>;

// Textures loaded from the resources by path without extension, each decoded once.
class TextureCache {
public:
    explicit TextureCache(Resources& resources) : resources_(resources) {}
    // The texture, or nullptr (with one warning from the resources) when it is missing.
    TexturePtr load(std::string_view path);
    // The texture, its file read after the first frame through `later` (a placeholder until
    // then); with no `later`, as load().
    TexturePtr loadLater(std::string_view path, LaterLoads* later);
    void clear() { cache_.clear(); }

private:
    Resources& resources_;
    std::map<std::string, TexturePtr, std::less<>> cache_;
};

}  // namespace platform
