// The whole game, headless, played from any input (see game_play.hpp), its invariants checked
// after every frame. HOOFBEAT_FUZZ_RECORD=FILE writes the session played as a recording, for
// `hoofbeat --replay FILE` (set it when running one input, a crash's reproducer).
#include <cstdlib>

#include "fuzz_target.hpp"
#include "game_play.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* recordTo = std::getenv("HOOFBEAT_FUZZ_RECORD");
    const stress::GamePlayResult result = stress::playGameInput(data, size, recordTo ? recordTo : "");
    stress::fuzzCheck(result.failure.empty(),
                      "after frame " + std::to_string(result.frames) + ": " + result.failure);
    return 0;
}
