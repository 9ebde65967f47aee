// For the tests of recordings and their replays: a file's bytes read and written whole, and a
// recording replayed headless in this process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

std::string readText(const std::filesystem::path& file);
// The file holds exactly `text` afterwards.
void writeText(const std::filesystem::path& file, const std::string& text);

// The JSON line of the recording replayed headless (for `frames` frames when given); fails the
// test unless the replay ends with status 0.
std::string replayHeadless(const std::filesystem::path& file, std::optional<std::uint64_t> frames = {});

}  // namespace testing_support
