/*
 * Turns a request body into text, or into a refusal with an HTTP status and error code: the
 * encoding decides whether gunzip runs, then the size and UTF-8 tests apply to the decoded text.
 * The text is set only on success, so a caller can tell the outcomes apart by it.
 */
#include "server/upload.hpp"

#include <zlib.h>

#include "server/display_name.hpp"

namespace hoofbeat::server {

namespace {

std::optional<std::string> gunzip(const std::string& in, std::size_t cap) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib take a gzip header and nothing else.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
    std::string out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    char buf[16384];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(buf, sizeof buf - z.avail_out);
        // Tested after each chunk, so the output passes the cap by at most one 16384-byte buffer.
        if (out.size() > cap) break;
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) break;  // cut short
    }
    inflateEnd(&z);
    // Bytes after the gzip stream are refused too: the body is one recording.
    if (rc != Z_STREAM_END || out.size() > cap || z.avail_in != 0) return std::nullopt;
    return out;
}

Upload refused(int status, std::string error, std::string message) {
    Upload u;
    u.status = status;
    u.error = std::move(error);
    u.message = std::move(message);
    return u;
}

}  // namespace

Upload readUpload(const std::string& body, const std::string& encoding, std::size_t cap) {
    std::string text;
    if (encoding == "gzip") {
        auto inflated = gunzip(body, cap);
        if (!inflated)
            return refused(400, "bad_recording", "the body is not gzip, or inflates past the size limit");
        text = std::move(*inflated);
    } else if (encoding.empty() || encoding == "identity") {
        text = body;
    } else {
        return refused(415, "unsupported_encoding", "a recording is sent as it is or with gzip");
    }
    // Only a body sent as it is can fail here: an oversized gzip one was refused above, with 400
    // instead of 413.
    if (text.size() > cap) return refused(413, "too_large", "the recording is larger than this server takes");
    if (!isUtf8Text(text)) return refused(400, "bad_recording", "a recording is UTF-8 text");
    Upload u;
    u.text = std::move(text);
    return u;
}

}  // namespace hoofbeat::server
