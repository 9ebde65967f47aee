/*
 * Cuts the input first and escapes it after, so the limit counts input bytes and no escape is
 * split: 40 control bytes come out as 160 characters.
 */
#include "platform/app/quoted.hpp"

namespace platform {

namespace {
std::string escapedBytes(std::string_view shown, bool quote) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (const char c : shown) {
        // Where char is signed, byte 0xe9 is negative; unsigned, its shift gives 14, a valid index
        // into hex.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || (quote && c == '"')) {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte >= 0x20 && byte < 0x7f) {
            out += c;
        } else {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

std::string cut(std::string_view bytes, std::size_t most) {
    return bytes.size() > most ? "... (" + std::to_string(bytes.size()) + " bytes)" : "";
}
}  // namespace

std::string escapedText(std::string_view bytes, std::size_t most, bool quote) {
    return escapedBytes(bytes.substr(0, most), quote) + cut(bytes, most);
}

std::string quotedText(std::string_view bytes, std::size_t most) {
    // The closing quote goes before the cut mark, which keeps the mark apart from the quoted
    // bytes.
    return "\"" + escapedBytes(bytes.substr(0, most), true) + "\"" + cut(bytes, most);
}

}  // namespace platform
