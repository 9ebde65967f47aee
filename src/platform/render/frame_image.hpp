// A captured frame: RGBA pixels with rows from the top, and its PNG file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/math.hpp"

namespace platform {

struct FrameImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // rows from the top, four bytes a pixel

    bool empty() const { return rgba.empty(); }
    // The pixel at x, y (0,0 the top left); clear black outside the image.
    Colour pixel(int x, int y) const;
    // Writes the image as a PNG; false with the reason in *error when it cannot be written.
    bool writePng(const std::filesystem::path& path, std::string* error = nullptr) const;
};

}  // namespace platform
