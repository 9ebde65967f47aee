#include "platform/render/frame_image.hpp"

#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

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
    // Encoded in memory and written here: stb's own file writer checks none of its writes, and
    // a full disk gave an empty file and success.
    std::string png;
    const auto append = [](void* out, void* data, int size) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4) || png.empty()) {
        if (error) *error = "cannot encode the frame as PNG";
        return false;
    }
    std::error_code ec;
    const bool existed = std::filesystem::exists(path, ec);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        if (error) *error = "cannot write " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    int why = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        why = errno;
    }
    if (!written) {
        // A part of a picture is no picture; only a file this write made is taken away.
        if (!existed) std::filesystem::remove(path, ec);
        if (error) *error = "cannot write " + path.string() + ": " + std::strerror(why);
    }
    return written;
}

}  // namespace platform
