#include "platform/app/resources.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/app/log.hpp"

#if defined(__ANDROID__)
#include <SDL.h>
#endif

// The installed assets folder relative to the installed program's folder (set by the build from
// the install layout).
#ifndef HOOFBEAT_INSTALLED_ASSETS
#define HOOFBEAT_INSTALLED_ASSETS "../share/hoofbeat"
#endif

namespace platform {

namespace {

#if defined(__ANDROID__)
// An Android app's assets are inside its package, not on disk: SDL's file layer opens them by
// their path relative to the package's assets folder.
SDL_RWops* openAsset(const std::filesystem::path& file) { return SDL_RWFromFile(file.c_str(), "rb"); }

bool isFile(const std::filesystem::path& file) {
    SDL_RWops* rw = openAsset(file);
    if (!rw) return false;
    SDL_RWclose(rw);
    return true;
}

std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& file) {
    SDL_RWops* rw = openAsset(file);
    if (!rw) return std::nullopt;
    const Sint64 size = SDL_RWsize(rw);
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    const bool whole = size >= 0 && SDL_RWread(rw, bytes.data(), 1, bytes.size()) == bytes.size();
    SDL_RWclose(rw);
    if (!whole) return std::nullopt;
    return bytes;
}

std::optional<Resources::Head> readHead(const std::filesystem::path& file, std::size_t most) {
    SDL_RWops* rw = openAsset(file);
    if (!rw) return std::nullopt;
    const Sint64 size = SDL_RWsize(rw);
    Resources::Head head;
    head.fileSize = size > 0 ? static_cast<std::size_t>(size) : 0;
    head.bytes.resize(std::min(head.fileSize, most));
    const bool read =
        size >= 0 && SDL_RWread(rw, head.bytes.data(), 1, head.bytes.size()) == head.bytes.size();
    SDL_RWclose(rw);
    if (!read) return std::nullopt;
    return head;
}
#else
bool isFile(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
}

std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& file) {
    // One read of the whole file: the music alone is megabytes, too many to take a byte at a time.
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(ec ? 0 : static_cast<std::size_t>(size));
    if (ec || !in ||
        !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return std::nullopt;
    return bytes;
}

std::optional<Resources::Head> readHead(const std::filesystem::path& file, std::size_t most) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    if (ec || !in) return std::nullopt;
    Resources::Head head;
    head.fileSize = static_cast<std::size_t>(size);
    head.bytes.resize(std::min(head.fileSize, most));
    if (!in.read(reinterpret_cast<char*>(head.bytes.data()), static_cast<std::streamsize>(head.bytes.size())))
        return std::nullopt;
    return head;
}
#endif

}  // namespace

std::optional<std::filesystem::path> Resources::locate(std::string_view path,
                                                       std::initializer_list<std::string_view> extensions) {
    // Resource paths are ours, but never let one climb out of the assets folder.
    if (path.empty() || path.find("..") != std::string_view::npos || path.front() == '/') {
        log_.warning("resource path refused: " + std::string(path));
        return std::nullopt;
    }
    for (std::string_view ext : extensions) {
        std::filesystem::path candidate = root_ / (std::string(path) + std::string(ext));
        if (isFile(candidate)) return candidate;
    }
    if (warned_.insert(std::string(path)).second)
        log_.warning("missing resource: " + std::string(path) + " (in " + root_.string() + ")");
    return std::nullopt;
}

bool Resources::present(std::string_view path, std::initializer_list<std::string_view> extensions) const {
    if (path.empty() || path.find("..") != std::string_view::npos || path.front() == '/') return false;
    for (std::string_view ext : extensions)
        if (isFile(root_ / (std::string(path) + std::string(ext)))) return true;
    return false;
}

std::optional<std::vector<std::uint8_t>> Resources::load(std::string_view path,
                                                         std::initializer_list<std::string_view> extensions,
                                                         std::filesystem::path* found) {
    auto file = locate(path, extensions);
    if (!file) return std::nullopt;
    if (found) *found = *file;
    auto bytes = readFile(*file);
    if (!bytes) log_.warning("unreadable resource: " + file->string());
    return bytes;
}

std::optional<Resources::Head> Resources::loadHead(std::string_view path,
                                                   std::initializer_list<std::string_view> extensions,
                                                   std::size_t most, std::filesystem::path* found) {
    auto file = locate(path, extensions);
    if (!file) return std::nullopt;
    if (found) *found = *file;
    auto head = readHead(*file, most);
    if (!head) log_.warning("unreadable resource: " + file->string());
    return head;
}

std::filesystem::path Resources::defaultRoot() {
    if (const char* env = std::getenv("HOOFBEAT_ASSETS"); env && *env) return env;
#if defined(__ANDROID__)
    // Paths relative to the package's assets folder, which SDL's file layer opens.
    return {};
#endif
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "assets";
    // A build folder keeps the assets beside the program; an install keeps them in its data
    // folder, found from where the program is rather than from where it was meant to go, so that
    // a moved or unpacked install finds them too.
    const auto beside = exe.parent_path() / "assets";
    if (std::filesystem::is_directory(beside, ec)) return beside;
    return (exe.parent_path() / HOOFBEAT_INSTALLED_ASSETS).lexically_normal();
}

}  // namespace platform
