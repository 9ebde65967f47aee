// A submitted recording's body as it arrives: gzip undone within a size cap (a few kilobytes can
// inflate to gigabytes), then held to be UTF-8 text, which both stores keep as it stands.
#pragma once

#include <optional>
#include <string>

namespace hoofbeat::server {

struct Upload {
    std::optional<std::string> text;  // the recording, when the body is one the server takes
    int status = 200;                 // otherwise the HTTP status, the error code and why
    std::string error, message;
};

// `encoding`: the Content-Encoding header's value ("" when absent).
Upload readUpload(const std::string& body, const std::string& encoding, std::size_t cap);

}  // namespace hoofbeat::server
