#include "platform/render/frame_image.hpp"

#include <stb/stb_image_write.h>

namespace platform {

Colour FrameImage::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height || rgba.empty()) return colours::clear;
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return Colour::fromBytes(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
}

bool FrameImage::writePng(const std::filesystem::path& path, std::string* error) const {
    if (empty() || width <= 0 || height <= 0) {
        if (error) *error = "there is no frame to write";
        return false;
    }
    if (!stbi_write_png(path.string().c_str(), width, height, 4, rgba.data(), width * 4)) {
        if (error) *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace platform
