// The browser build's files served by the game-services server itself (hoofbeat-server --web
// DIR), so that the page and the API share one origin and the page needs no cross-origin
// permission. Only GET (and HEAD) of regular files inside the folder, opened so that neither ".." nor a
// symbolic link leads out of it; each file sent brotli- or gzip-compressed from the FILE.br or
// FILE.gz beside it when the browser takes that encoding, with its type, an ETag, and a
// revalidation on every use (a new build is seen at once). Every answer says that this origin
// serves the game services, which the page reads to find them.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "server/http_server.hpp"

namespace hoofbeat::server {

struct StaticSiteLimits {
    std::size_t fileBytes = 64u << 20;    // a larger file is not served
    std::size_t cacheBytes = 256u << 20;  // the files kept in memory between requests
};

class StaticSite {
public:
    explicit StaticSite(StaticSiteLimits limits = {}) : limits_(limits) {}
    ~StaticSite();
    StaticSite(const StaticSite&) = delete;
    StaticSite& operator=(const StaticSite&) = delete;

    // Opens the folder; false with the reason (not a folder, no index.html in it).
    bool open(const std::string& folder, std::string* error);
    // Whether a request is the site's: every path but the API's (/v1/...).
    static bool serves(const HttpRequest& request);
    HttpResponse answer(const HttpRequest& request);

    // The file a request's path names inside the folder ("index.html" for "/" and for a path
    // ending in "/"), or nullopt for a path that is not a plain one: a bad escape, a NUL, a
    // backslash, an empty, "." or ".." segment, a name starting with ".", or too long.
    static std::optional<std::string> fileOf(const std::string& path);

private:
    struct Kept {
        dev_t device = 0;
        ino_t inode = 0;
        std::int64_t modified = 0;  // ns
        std::shared_ptr<const std::string> bytes;
    };
    // The file's bytes, read or kept; null when it cannot be opened inside the folder or is
    // not a regular file of at most limits_.fileBytes. *modified: its time (ns).
    std::shared_ptr<const std::string> read(const std::string& name, std::int64_t* modified);
    int openInside(const std::string& name) const;

    StaticSiteLimits limits_;
    int folder_ = -1;
    std::string folderPath_;
    std::mutex mutex_;
    std::map<std::string, Kept> kept_;
    std::size_t keptBytes_ = 0;
};

}  // namespace hoofbeat::server
