// Whether anything on a freedesktop system is registered to open links of a scheme, read from
// the same files the desktop's link opener consults: the mimeapps.list files, the applications'
// mimeinfo.cache and the applications' own desktop entries.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The scheme of a link ("market" for "market://details?id=..."); empty when it has none.
std::string linkScheme(std::string_view url);

// The folders that hold mimeapps.list files, then the applications folders, as the XDG base
// directory variables (or their defaults) give them, most important first.
struct HandlerFolders {
    std::vector<std::filesystem::path> config;  // each may hold mimeapps.list
    std::vector<std::filesystem::path>
        applications;  // each may hold mimeapps.list, mimeinfo.cache, *.desktop
};
HandlerFolders handlerFoldersFromEnvironment();

// Whether some application is registered for links of `scheme` in those folders.
bool schemeHasHandler(std::string_view scheme, const HandlerFolders& folders);

}  // namespace platform
