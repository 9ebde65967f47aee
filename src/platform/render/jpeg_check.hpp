// A check of a JPEG file's header segments before its image is decoded: the decoder trusts the
// counts of a Huffman table (more than 256 codes wrote past its table) and allocates the image a
// frame header claims before it reads a byte of the image's data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Whether the bytes begin as a JPEG file does.
bool looksLikeJpeg(const std::vector<std::uint8_t>& bytes);
// Empty when every segment up to the image data lies inside the file and holds what its kind
// allows, there is one frame header the decoder reads, and the data after the headers can hold
// the pixels it claims; else what is wrong.
std::string checkJpeg(const std::vector<std::uint8_t>& jpeg);

}  // namespace platform
