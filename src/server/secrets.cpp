/*
 * Makes random hex strings and digests, and joins and splits the tokens built from them. Both
 * kinds of bytes pass through one lowercase hex writer, and parsing accepts that same alphabet
 * only, so an uppercase digit makes a token unreadable.
 */
#include "server/secrets.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace hoofbeat::server {

namespace {

std::string hex(const unsigned char* data, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        // The high half of the byte comes first: 0xAF becomes "af".
        out[2 * i] = digits[data[i] >> 4];
        out[2 * i + 1] = digits[data[i] & 15];
    }
    return out;
}

bool isHex(std::string_view s) {
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

std::string randomHex(std::size_t bytes) {
    std::vector<unsigned char> buf(bytes);
    std::size_t got = 0;
    // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on from got until the buffer is full.
    while (got < bytes) {
        const ssize_t n = ::getrandom(buf.data() + got, bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error("the kernel's random generator failed");
        got += static_cast<std::size_t>(n);
    }
    return hex(buf.data(), bytes);
}

std::string sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return hex(digest, size);
}

bool sameSecret(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp reads the same number of bytes from both sides, so the lengths must match
    // first.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string makeToken(const std::string& player, const std::string& secret) { return player + "." + secret; }

std::optional<Token> parseToken(std::string_view text) {
    // A player id is 16 hex digits and a secret 64.
    if (text.size() != 16 + 1 + 64 || text[16] != '.') return std::nullopt;
    const std::string_view player = text.substr(0, 16), secret = text.substr(17);
    if (!isHex(player) || !isHex(secret)) return std::nullopt;
    return Token{std::string(player), std::string(secret)};
}

}  // namespace hoofbeat::server
