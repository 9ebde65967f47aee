// Pages from other origins allowed to call the API (hoofbeat-server --allow-origin ORIGIN): a
// browser asks first (a preflight) before a request with a token or a body, and reads an
// answer only when it names the page's origin. Only origins the operator lists, each exactly;
// never "any origin", as the API takes bearer tokens.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "server/http_server.hpp"

namespace hoofbeat::server {

class CrossOrigin {
public:
    // Allows pages from `origin`: "http://HOST[:PORT]" or "https://HOST[:PORT]" as a browser
    // sends it (lower case, no path); false with the reason for anything else.
    bool allow(const std::string& origin, std::string* why);
    bool any() const { return !allowed_.empty(); }
    // The answer to a preflight (OPTIONS with an Origin) of an API path; nullopt for any other
    // request.
    std::optional<HttpResponse> preflight(const HttpRequest& request) const;
    // The headers that let the page of an allowed origin read `response`.
    void mark(const HttpRequest& request, HttpResponse& response) const;

private:
    bool allowed(const HttpRequest& request) const;
    std::set<std::string> allowed_;
};

}  // namespace hoofbeat::server
