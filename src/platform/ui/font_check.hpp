// A check of a TrueType file against everything the glyph reader will read: stb_truetype trusts
// its input's offsets, and a damaged font crashed the game at its first text or read past the
// file. A font that passes can be read by it without leaving the file's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Empty when the font is sound, else what is wrong with it.
std::string checkTrueType(const std::vector<std::uint8_t>& ttf);

}  // namespace platform
