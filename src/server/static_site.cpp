/*
 * Answers GET and HEAD requests with files from one folder. For each request the path becomes a
 * relative name, the name is opened beneath the folder, and the bytes come from memory if the open
 * file still matches the kept copy, or else from disk. A compressed neighbour may then replace the
 * bytes before the ETag is made. The folder has to be opened successfully first, since later reads
 * start from its descriptor and resolved path. The kept files and their byte count are shared
 * between requests under one mutex.
 */
#include "server/static_site.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace hoofbeat::server {

namespace {

// The length is that of the path as sent, escapes included; the depth counts the file name as a
// segment.
constexpr std::size_t longestPath = 1024;
constexpr int deepestPath = 16;

struct Type {
    const char* suffix;
    const char* type;
};
constexpr Type types[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".wasm", "application/wasm"},
    {".data", "application/octet-stream"},
    {".webmanifest", "application/manifest+json"},
    {".json", "application/json"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".svg", "image/svg+xml"},
    {".txt", "text/plain; charset=utf-8"},
};

// The size test comes first because the subtraction would wrap for a text shorter than the ending.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Compares case as written, so "a.PNG" gets the fallback type.
const char* typeOf(const std::string& name) {
    for (const Type& t : types)
        if (endsWith(name, t.suffix)) return t.type;
    return "application/octet-stream";
}

HttpResponse plain(int status, const char* text) {
    HttpResponse r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = text;
    return r;
}

// Whether the browser takes `encoding` ("br", "gzip") by its Accept-Encoding: listed, and not
// with q=0.
bool accepts(const std::string& header, const std::string& encoding) {
    std::size_t at = 0;
    // Takes one comma-separated part per turn; the last part sets the position past the end, which
    // stops the loop. For "gzip;q=0, br" and "br", the first part has another name and the second
    // returns true.
    while (at <= header.size()) {
        std::size_t end = header.find(',', at);
        if (end == std::string::npos) end = header.size();
        std::string part = header.substr(at, end - at);
        at = end + 1;
        std::string name = part.substr(0, part.find(';'));
        const auto trim = [](std::string& s) {
            while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(s.begin());
            while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
        };
        trim(name);
        if (name != encoding) continue;
        const std::size_t q = part.find("q=");
        if (q == std::string::npos) return true;
        // "gzip;q=0.5" gives 0.5 and is taken, "gzip;q=0" is not, and a value that is no number
        // reads as 0.
        return std::strtod(part.c_str() + q + 2, nullptr) > 0;
    }
    return false;
}

}  // namespace

StaticSite::~StaticSite() {
    if (folder_ >= 0) ::close(folder_);
}

bool StaticSite::open(const std::string& folder, std::string* error) {
    char real[PATH_MAX];
    // The folder's own links are resolved once here, so that openInside can compare resolved paths
    // with this one as a prefix.
    if (!::realpath(folder.c_str(), real)) {
        if (error) *error = "--web " + folder + ": no such folder";
        return false;
    }
    folder_ = ::open(real, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) {
        if (error) *error = "--web " + folder + ": not a folder this server can read";
        return false;
    }
    folderPath_ = real;
    std::int64_t modified = 0;
    // Goes through the same read as a request, so an index page that is too large or leads out of
    // the folder stops the start as well.
    if (!read("index.html", &modified)) {
        if (error) *error = "--web " + folder + ": holds no index.html (make web builds the page)";
        return false;
    }
    return true;
}

bool StaticSite::serves(const HttpRequest& request) {
    // "/v1" and "/v1/runs" are left to the API, while "/v1x" is a file path.
    return request.path != "/v1" && request.path.rfind("/v1/", 0) != 0;
}

std::optional<std::string> StaticSite::fileOf(const std::string& path) {
    if (path.empty() || path.front() != '/' || path.size() > longestPath) return std::nullopt;
    const auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Percent escapes undone (a "+" is a plus in a path), then the path read segment by segment.
    std::string decoded;
    // Decoding comes before the split, so "%2e%2e" is judged as ".." and "%2F" as a separator. For
    // "%2e" the value is 2 * 16 + 14 = 46, a dot.
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            decoded += path[i];
            continue;
        }
        if (i + 2 >= path.size() || hexValue(path[i + 1]) < 0 || hexValue(path[i + 2]) < 0)
            return std::nullopt;
        decoded += static_cast<char>(hexValue(path[i + 1]) * 16 + hexValue(path[i + 2]));
        i += 2;
    }
    // The decoded text cannot be empty here, as the path began with a slash. "/" becomes
    // "/index.html".
    if (decoded.back() == '/') decoded += "index.html";
    std::string name;
    int depth = 0;
    std::size_t at = 1;
    while (at <= decoded.size()) {
        std::size_t end = decoded.find('/', at);
        if (end == std::string::npos) end = decoded.size();
        const std::string segment = decoded.substr(at, end - at);
        at = end + 1;
        // An empty segment comes from a doubled slash, as in "/a//b"; the test for a leading dot
        // covers ".", ".." and hidden names together.
        if (segment.empty() || segment.front() == '.' || ++depth > deepestPath) return std::nullopt;
        for (char c : segment)
            if (static_cast<unsigned char>(c) < 32 || c == 127 || c == '\\') return std::nullopt;
        name += (name.empty() ? "" : "/") + segment;
    }
    return name;
}

int StaticSite::openInside(const std::string& name) const {
    // The kernel resolves the name beneath the folder and refuses a ".." or a link that leads
    // out of it; where openat2 is missing (an old kernel, a filter), the resolved path is
    // checked against the folder's and the last step is opened without following a link.
    open_how how{};
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; read then turns the FIFO away
    // as no regular file.
    how.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, folder_, name.c_str(), &how, sizeof how);
    // Other errors, such as a missing file or a link leading outside, are final and do not reach
    // the second way.
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
    char real[PATH_MAX];
    const std::string full = folderPath_ + "/" + name;
    if (!::realpath(full.c_str(), real)) return -1;
    const std::string resolved = real;
    // The added slash keeps "/srv/web2/a" from passing as inside "/srv/web".
    if (resolved.rfind(folderPath_ + "/", 0) != 0) return -1;
    return ::open(real, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
}

std::shared_ptr<const std::string> StaticSite::read(const std::string& name, std::int64_t* modified) {
    const int fd = openInside(name);
    if (fd < 0) return nullptr;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // The checks use the open descriptor, so they hold for the very file that is read below, even
    // if the name is given to another file meanwhile. The size limit also bounds the allocation.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) > limits_.fileBytes)
        return nullptr;
    *modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    {
        std::lock_guard lock(mutex_);
        auto it = kept_.find(name);
        // A file replaced by a rename has another inode, and one rewritten in place normally
        // another time or size, so either is read afresh.
        if (it != kept_.end() && it->second.device == st.st_dev && it->second.inode == st.st_ino &&
            it->second.modified == *modified &&
            it->second.bytes->size() == static_cast<std::size_t>(st.st_size))
            return it->second.bytes;
    }
    auto bytes = std::make_shared<std::string>(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    // Reads without the lock, so a slow disk does not hold up requests for kept files. Two
    // requests may read the same file at once.
    while (got < bytes->size()) {
        const ssize_t n = ::pread(fd, bytes->data() + got, bytes->size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return nullptr;  // shortened while read: not served half
        got += static_cast<std::size_t>(n);
    }
    std::lock_guard lock(mutex_);
    auto it = kept_.find(name);
    if (it != kept_.end()) {
        // The old copy's size leaves the count before the new one is added; otherwise the count
        // would drift upward. Responses still holding the old bytes keep them alive through their
        // shared pointer.
        keptBytes_ -= it->second.bytes->size();
        kept_.erase(it);
    }
    // Past the bound, what is kept is let go (the next requests read their files again).
    if (keptBytes_ + bytes->size() > limits_.cacheBytes) {
        kept_.clear();
        keptBytes_ = 0;
    }
    // A file larger than the whole cache is still returned, just not kept.
    if (bytes->size() <= limits_.cacheBytes) {
        kept_[name] = {st.st_dev, st.st_ino, *modified, bytes};
        keptBytes_ += bytes->size();
    }
    return bytes;
}

HttpResponse StaticSite::answer(const HttpRequest& request) {
    HttpResponse res;
    if (request.method != "GET" && request.method != "HEAD") {
        res = plain(405, "GET and HEAD only\n");
        res.headers.emplace_back("Allow", "GET, HEAD");
    } else if (const std::optional<std::string> name = fileOf(request.path); !name) {
        res = plain(404, "no such file\n");
    } else {
        std::int64_t modified = 0;
        std::shared_ptr<const std::string> bytes = read(*name, &modified);
        if (!bytes) {
            res = plain(404, "no such file\n");
        } else {
            // The compressed copy, when the browser takes it and it is not older than the file.
            const auto encodings = request.headers.find("accept-encoding");
            std::string encoding;
            // Brotli is tried first; a missing or outdated .br copy leaves gzip its turn.
            for (const auto& [coding, suffix] : {std::pair{"br", ".br"}, std::pair{"gzip", ".gz"}}) {
                if (encodings == request.headers.end() || !accepts(encodings->second, coding)) continue;
                std::int64_t packedModified = 0;
                auto packed = read(*name + suffix, &packedModified);
                if (packed && packedModified >= modified) {
                    bytes = std::move(packed);
                    modified = packedModified;
                    encoding = coding;
                    break;
                }
            }
            char etag[80];
            // Time and size in hex, then the encoding, as the compressed bytes need a tag of their
            // own: time 255 and 16 bytes in br give "ff-10-br" within the quotes.
            std::snprintf(etag, sizeof etag, "\"%llx-%zx%s%s\"", static_cast<unsigned long long>(modified),
                          bytes->size(), encoding.empty() ? "" : "-", encoding.c_str());
            const auto asked = request.headers.find("if-none-match");
            if (asked != request.headers.end() && asked->second == etag) {
                res.status = 304;
                res.contentType = typeOf(*name);
            } else {
                res.status = 200;
                // The type comes from the requested name, not from the .br or .gz copy, since
                // Content-Encoding already tells of the packing.
                res.contentType = typeOf(*name);
                res.file = std::move(bytes);
                if (!encoding.empty()) res.headers.emplace_back("Content-Encoding", encoding);
            }
            res.headers.emplace_back("ETag", etag);
            // Tells caches to keep the answers for different Accept-Encoding values apart.
            res.headers.emplace_back("Vary", "Accept-Encoding");
            res.headers.emplace_back("Cache-Control", "no-cache");
        }
    }
    res.headers.emplace_back("X-Content-Type-Options", "nosniff");
    res.headers.emplace_back("Hoofbeat-Services", "here");
    return res;
}

}  // namespace hoofbeat::server
