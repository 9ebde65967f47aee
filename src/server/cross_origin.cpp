/*
 * Keeps a set of web origins and answers browsers' cross-origin requests against it. An origin is
 * checked for form and stored by allow; preflight then answers an OPTIONS request on a /v1/ path
 * by itself, and mark adds the headers a browser looks for to a given response, a granted
 * preflight's included. Both decide through allowed, an exact string match on the request's Origin
 * header.
 */
#include "server/cross_origin.hpp"

#include <cctype>

namespace hoofbeat::server {

namespace {

constexpr std::size_t mostOrigins = 64;

}  // namespace

bool CrossOrigin::allow(const std::string& origin, std::string* why) {
    const auto no = [&](const char* text) {
        if (why) *why = "--allow-origin \"" + origin.substr(0, 100) + "\" " + text;
        return false;
    };
    // Checked before the form, so once 64 are stored even a repeat of a stored origin is refused.
    if (allowed_.size() >= mostOrigins) return no("is one too many (64 at most)");
    std::string rest;
    for (const char* scheme : {"http://", "https://"})
        if (origin.rfind(scheme, 0) == 0) rest = origin.substr(std::string(scheme).size());
    if (rest.empty() || origin.size() > 256)
        return no("wants http://HOST[:PORT] or https://HOST[:PORT], as the page's address starts");
    // The first colon splits host from port: "localhost:8080" gives "localhost" and "8080". A
    // slash, as in "a.example/x", stays in the host and fails its character check.
    const std::size_t colon = rest.find(':');
    const std::string host = rest.substr(0, colon);
    if (host.empty()) return no("has no host");
    for (char c : host)
        if (!(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
              c == '.' || c == '-'))
            return no("has a host of lower-case letters, digits, dots and dashes only");
    if (colon != std::string::npos) {
        const std::string port = rest.substr(colon + 1);
        // Five digits at most keep std::stol below from overflowing; refusing a leading 0 rules
        // out port 0 and second spellings such as 080.
        if (port.empty() || port.size() > 5 || port.front() == '0') return no("has a port of 1 to 65535");
        for (char c : port)
            if (!std::isdigit(static_cast<unsigned char>(c))) return no("has a port of digits (and no path)");
        if (std::stol(port) > 65535) return no("has a port of 1 to 65535");
    }
    allowed_.insert(origin);
    return true;
}

bool CrossOrigin::allowed(const HttpRequest& request) const {
    const auto it = request.headers.find("origin");
    return it != request.headers.end() && allowed_.count(it->second) > 0;
}

std::optional<HttpResponse> CrossOrigin::preflight(const HttpRequest& request) const {
    if (request.method != "OPTIONS" || !request.headers.count("origin") || request.path.rfind("/v1/", 0) != 0)
        return std::nullopt;
    HttpResponse res;
    if (!allowed(request)) {
        res.status = 403;
        res.body =
            R"({"error":"origin_not_allowed","message":"pages from this origin may not call this server"})";
        return res;
    }
    res.status = 204;
    res.headers = {{"Access-Control-Allow-Methods", "GET, POST, PUT"},
                   {"Access-Control-Allow-Headers",
                    "Authorization, Content-Type, Content-Encoding, Idempotency-Key, Run-Ticket"},
                   {"Access-Control-Max-Age", "600"}};
    // Comes after the assignment above, which replaces the whole header list, while mark appends
    // to it.
    mark(request, res);
    return res;
}

void CrossOrigin::mark(const HttpRequest& request, HttpResponse& response) const {
    if (allowed_.empty()) return;
    // Added for refused or absent origins too, so that a cache does not reuse an answer made for
    // one origin for another.
    response.headers.emplace_back("Vary", "Origin");
    if (!allowed(request)) return;
    response.headers.emplace_back("Access-Control-Allow-Origin", request.headers.at("origin"));
    response.headers.emplace_back("Access-Control-Expose-Headers", "Retry-After");
}

}  // namespace hoofbeat::server
