// A check of a PNG file's structure before its image is decoded: the decoder grows its buffers
// to what the file's chunks and header claim before it finds they are not there, so a few
// damaged bytes had it ask for hundreds of megabytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Whether the bytes begin with the PNG signature.
bool looksLikePng(const std::vector<std::uint8_t>& bytes);
// Empty when every chunk lies inside the file with its checksum right, the header is one a PNG
// can have, and the image data can hold the pixels the header claims; else what is wrong.
std::string checkPng(const std::vector<std::uint8_t>& png);

}  // namespace platform
