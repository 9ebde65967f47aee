// Sound files as the game reads them: the length from the file's own structure, and only a file
// that passes goes on to the mixer's decoder (opened on SDL's silent "dummy" device).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace stress {

void fuzzClip(const std::uint8_t* data, std::size_t size, std::string_view extension);

}  // namespace stress
