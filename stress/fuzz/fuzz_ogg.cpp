// Ogg files: every page's structure, order and checksum, then the mixer's decoder.
#include "fuzz_clip.hpp"
#include "fuzz_target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    stress::fuzzClip(data, size, ".ogg");
    return 0;
}
