#include "platform/render/png_check.hpp"

#include <array>
#include <cstring>

namespace platform {

namespace {

constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Deflate gives at most about 1032 bytes for each byte it is given; a little more for the
// stream's own header and the last block.
constexpr std::uint64_t mostInflation = 1040;
constexpr std::uint64_t inflationSlack = 4096;

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The chunk checksum: CRC-32 (reflected, polynomial 0xedb88320) over the type and the data.
std::uint32_t chunkCrc(const std::uint8_t* data, std::size_t size) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// Samples per pixel for a colour type, 0 for none a PNG has; and whether the depth suits it.
int samplesOf(std::uint8_t colourType, std::uint8_t depth) {
    const auto depthIs = [depth](std::initializer_list<int> allowed) {
        for (int d : allowed)
            if (d == depth) return true;
        return false;
    };
    switch (colourType) {
        case 0:
            return depthIs({1, 2, 4, 8, 16}) ? 1 : 0;
        case 2:
            return depthIs({8, 16}) ? 3 : 0;
        case 3:
            return depthIs({1, 2, 4, 8}) ? 1 : 0;
        case 4:
            return depthIs({8, 16}) ? 2 : 0;
        case 6:
            return depthIs({8, 16}) ? 4 : 0;
    }
    return 0;
}

}  // namespace

bool looksLikePng(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= sizeof signature && std::memcmp(bytes.data(), signature, sizeof signature) == 0;
}

std::string checkPng(const std::vector<std::uint8_t>& png) {
    if (!looksLikePng(png)) return "is not a PNG file";
    std::uint32_t width = 0, height = 0;
    int samples = 0, depth = 0;
    bool interlaced = false;
    std::uint64_t imageData = 0;
    bool ended = false;
    for (std::size_t at = sizeof signature; !ended;) {
        if (png.size() - at < 12) return "is cut off (no end chunk)";
        const std::uint8_t* chunk = png.data() + at;
        const std::uint64_t length = be32(chunk);
        const std::string type(reinterpret_cast<const char*>(chunk + 4), 4);
        if (length > png.size() - at - 12)
            return "has a chunk that claims " + std::to_string(length) + " bytes where the file holds " +
                   std::to_string(png.size() - at - 12) + " (cut off or damaged)";
        if (chunkCrc(chunk + 4, 4 + length) != be32(chunk + 8 + length))
            return "has a damaged chunk at byte " + std::to_string(at) + " (checksum)";
        const std::uint8_t* data = chunk + 8;
        if (at == sizeof signature) {
            if (type != "IHDR" || length != 13) return "does not begin with its header";
            width = be32(data);
            height = be32(data + 4);
            depth = data[8];
            samples = samplesOf(data[9], data[8]);
            interlaced = data[12] == 1;
            if (width == 0 || height == 0 || samples == 0 || data[10] != 0 || data[11] != 0 || data[12] > 1)
                return "has a header no PNG has";
        } else if (type == "IDAT") {
            imageData += length;
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    // The filtered rows the image data must inflate to: one filter byte a row (a row per pass
    // when interlaced, at most seven passes), and the row's samples.
    const std::uint64_t rowBytes = (std::uint64_t(width) * samples * depth + 7) / 8;
    const std::uint64_t rows = std::uint64_t(height) * (interlaced ? 7 : 1);
    const std::uint64_t needed = std::uint64_t(height) * rowBytes + rows;
    if (needed > imageData * mostInflation + inflationSlack)
        return "claims " + std::to_string(width) + "x" + std::to_string(height) + " pixels, more than its " +
               std::to_string(imageData) + " bytes of image data can hold";
    return {};
}

}  // namespace platform
