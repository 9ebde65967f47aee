// Secrets: random ids and tokens from the kernel's generator, and their SHA-256 digests. A
// player's token is kept only as its digest, and digests are compared in constant time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hoofbeat::server {

// `bytes` random bytes from getrandom, written as lowercase hex.
std::string randomHex(std::size_t bytes);
// The SHA-256 digest of `text`, as lowercase hex.
std::string sha256Hex(std::string_view text);
// Whether two strings are equal, in a time that depends only on their lengths.
bool sameSecret(std::string_view a, std::string_view b);

// A bearer token is the player's id, a dot and a secret; the store keeps the secret's digest.
struct Token {
    std::string player;
    std::string secret;
};
std::string makeToken(const std::string& player, const std::string& secret);
// nullopt for anything not shaped like a token (so nothing unbounded reaches a query).
std::optional<Token> parseToken(std::string_view text);

}  // namespace hoofbeat::server
