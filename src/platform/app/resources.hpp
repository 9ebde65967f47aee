// The game's files, found by a path without extension inside the assets folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Log;

class Resources {
public:
    Resources(std::filesystem::path root, Log& log) : root_(std::move(root)), log_(log) {}

    const std::filesystem::path& root() const { return root_; }
    void setRoot(std::filesystem::path root) { root_ = std::move(root); }

    // The file for `path` (no extension) with the first of `extensions` that exists; a missing
    // file gives nothing and one warning per path.
    std::optional<std::filesystem::path> locate(std::string_view path,
                                                std::initializer_list<std::string_view> extensions);
    // Whether the file for `path` is there, with the first of `extensions` that exists; quiet
    // (a file that arrives later is asked after each frame until it is there).
    bool present(std::string_view path, std::initializer_list<std::string_view> extensions) const;
    // The bytes of that file; `found`, when given, is set to the file read.
    std::optional<std::vector<std::uint8_t>> load(std::string_view path,
                                                  std::initializer_list<std::string_view> extensions,
                                                  std::filesystem::path* found = nullptr);
    // The first `most` bytes of that file (all of a shorter one) and the whole file's size: for
    // what needs only a file's header (a silent run's sound lengths).
    struct Head {
        std::vector<std::uint8_t> bytes;
        std::size_t fileSize = 0;
    };
    std::optional<Head> loadHead(std::string_view path, std::initializer_list<std::string_view> extensions,
                                 std::size_t most, std::filesystem::path* found = nullptr);
    Log& log() { return log_; }

    // $HOOFBEAT_ASSETS when set, else the assets folder beside the running program (a build),
    // else the install's data folder found from the program's own place (an install).
    static std::filesystem::path defaultRoot();

private:
    std::filesystem::path root_;
    Log& log_;
    std::set<std::string, std::less<>> warned_;
};

}  // namespace platform
