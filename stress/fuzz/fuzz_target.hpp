// What every fuzz target shares: the entry point libFuzzer calls (and the corpus runner of the
// normal test build calls for each file), a failed check that stops the run where a sanitizer
// would, and a scratch folder of this process's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace stress {

// Says what does not hold and aborts, so that libFuzzer keeps the input as a crash.
[[noreturn]] void fuzzFail(const std::string& what);
inline void fuzzCheck(bool holds, const std::string& what) {
    if (!holds) fuzzFail(what);
}

// An empty folder for this process's files, made at the first call and reused.
const std::filesystem::path& scratchDir();

}  // namespace stress
