/*
 * Finds out whether an application is registered for a link scheme by reading the desktop's files
 * directly. The environment becomes two folder lists, configuration and applications, with the
 * user's own folder ahead of the system ones. The search goes through the configuration folders,
 * then the applications folders, and stops at the first match. Nothing is kept between calls, so
 * each search reads the files again.
 */
#include "platform/app/link_handlers.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

// An unset or empty variable counts as the fallback list. The order of the entries is kept.
std::vector<fs::path> pathList(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    const std::string text = value && *value ? value : fallback;
    std::vector<fs::path> out;
    std::size_t from = 0;
    while (from <= text.size()) {
        // After the last colon find gives npos, which is clamped to the text's end: "/etc/xdg"
        // ends at 8, and the next start, 9, ends the loop.
        const std::size_t colon = std::min(text.find(':', from), text.size());
        // Relative entries are ignored, as the base directory rules ask.
        if (colon > from && text[from] == '/') out.emplace_back(text.substr(from, colon - from));
        from = colon + 1;
    }
    return out;
}

// A relative value is treated as unset. Without HOME as well the result is empty, and the caller
// leaves that folder out.
fs::path homeRelative(const char* variable, const char* underHome) {
    if (const char* value = std::getenv(variable); value && *value == '/') return value;
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / underHome;
    return {};
}

std::string trimmed(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

// Whether a list of "type=app;app;" lines names an application for `type` outside the sections
// that take associations away.
bool listsHandler(const fs::path& file, const std::string& type) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    bool removing = false;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (!line.empty() && line.front() == '[') {
            // Decided anew at each section header, so entries in a section after the removed ones
            // count again.
            removing = line == "[Removed Associations]";
            continue;
        }
        if (removing || line.compare(0, type.size(), type) != 0) continue;
        const std::string rest = trimmed(line.substr(type.size()));
        // So far the type has matched only as a prefix; requiring "=" next keeps
        // "x-scheme-handler/market" from matching a line for "x-scheme-handler/marketplace".
        if (rest.empty() || rest.front() != '=') continue;
        // A value that is empty or all semicolons names no application, so the search goes on.
        if (trimmed(rest.substr(1)).find_first_not_of(';') != std::string::npos) return true;
    }
    return false;
}

// Whether a desktop entry declares the type among its MimeType list.
bool declaresType(const fs::path& file, const std::string& type) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.compare(0, 9, "MimeType=") != 0) continue;
        // Semicolons at both ends let the first and last entries match whole too: "a;b" becomes
        // ";a;b;".
        const std::string list = ";" + line.substr(9) + ";";
        if (list.find(";" + type + ";") != std::string::npos) return true;
    }
    return false;
}

}  // namespace

std::string linkScheme(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme(url.substr(0, colon));
    if (!std::isalpha(static_cast<unsigned char>(scheme.front()))) return {};
    for (char& c : scheme) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return {};
        c = static_cast<char>(std::tolower(u));
    }
    return scheme;
}

HandlerFolders handlerFoldersFromEnvironment() {
    HandlerFolders f;
    if (fs::path home = homeRelative("XDG_CONFIG_HOME", ".config"); !home.empty()) f.config.push_back(home);
    for (fs::path& p : pathList("XDG_CONFIG_DIRS", "/etc/xdg")) f.config.push_back(std::move(p));
    if (fs::path home = homeRelative("XDG_DATA_HOME", ".local/share"); !home.empty())
        f.applications.push_back(home / "applications");
    for (const fs::path& p : pathList("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        f.applications.push_back(p / "applications");
    return f;
}

bool schemeHasHandler(std::string_view scheme, const HandlerFolders& folders) {
    if (scheme.empty()) return false;
    const std::string type = "x-scheme-handler/" + std::string(scheme);
    // mimeapps.list, and a desktop's own "<desktop>-mimeapps.list" beside it.
    const auto listsIn = [&](const fs::path& dir) {
        // With an error code, a folder that does not exist gives an empty walk instead of an
        // exception.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            const std::string name = entry.path().filename().string();
            // The suffix is 14 characters long, and a longer name is required so that something
            // stands before the hyphen.
            const bool list = name == "mimeapps.list" ||
                              (name.size() > 14 && name.compare(name.size() - 14, 14, "-mimeapps.list") == 0);
            if (list && listsHandler(entry.path(), type)) return true;
        }
        return false;
    };
    for (const fs::path& dir : folders.config)
        if (listsIn(dir)) return true;
    for (const fs::path& dir : folders.applications) {
        if (listsIn(dir) || listsHandler(dir / "mimeinfo.cache", type)) return true;
        // Entries installed since the cache was last built.
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(dir, ec))
            if (entry.path().extension() == ".desktop" && declaresType(entry.path(), type)) return true;
    }
    return false;
}

}  // namespace platform
