// WAV files: the format and data chunks, then the mixer's decoder.
#include "fuzz_clip.hpp"
#include "fuzz_target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    stress::fuzzClip(data, size, ".wav");
    return 0;
}
