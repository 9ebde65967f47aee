/*
 * Checks names and other text as UTF-8 and derives a lower-case key from a name. All three public
 * functions rest on decode, which turns bytes into code points or reports a fault. nameProblem
 * then applies its rules character by character and returns the first one broken, or nullopt;
 * nameKey lowers each character and encodes it again. Character classes and case mappings come
 * from one shared locale object.
 */
#include "server/display_name.hpp"

#include <locale.h>
#include <wctype.h>

#include <vector>

namespace hoofbeat::server {

namespace {

// The C library's character classes and case mappings for all of Unicode.
locale_t unicode() {
    // Made once, on first use, and kept for the life of the process. Handing it to the _l
    // functions keeps results independent of the process's global locale; "C" is the fallback
    // where "C.UTF-8" cannot be had.
    static const locale_t locale = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }();
    return locale;
}

// Decodes UTF-8 strictly (no overlong forms, surrogates or values past U+10FFFF); false on any fault.
bool decode(std::string_view s, std::vector<char32_t>& out) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        char32_t c = 0;
        std::size_t n = 0;
        if (b < 0x80) {
            c = b;
            n = 1;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            n = 2;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            n = 3;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            n = 4;
        } else {
            return false;
        }
        // A sequence cut short by the end of the text fails here, before the loop below would read
        // past it.
        if (i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            const auto cb = static_cast<unsigned char>(s[i + k]);
            if ((cb & 0xC0) != 0x80) return false;
            // Each further byte adds six bits: for C3 A9, c starts as 3 and becomes 3 * 64 + 0x29
            // = 0xE9.
            c = (c << 6) | (cb & 0x3F);
        }
        // Indexed by n: the smallest character that needs n bytes. C0 80 decodes to 0, below 0x80,
        // and so is refused as overlong.
        static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        out.push_back(c);
        i += n;
    }
    return true;
}

// The reverse of decode for one character, with no validity check of its own: 0xE9 becomes C3 A9
// again.
void encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Characters that change how text around them shows, or show as nothing.
bool invisible(char32_t c) {
    return c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 || c == 0x180E ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
           c == 0x3164 || c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFFF) ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0000 && c <= 0xE0FFF) || (c >= 0xE000 && c <= 0xF8FF) ||
           c >= 0xF0000;
}

}  // namespace

std::optional<std::string> nameProblem(std::string_view name) {
    // The byte limit comes first, so an oversized name is turned away without being decoded.
    if (name.size() > longestNameBytes)
        return "a name is at most " + std::to_string(longestName) + " characters";
    std::vector<char32_t> chars;
    if (!decode(name, chars)) return "a name is text in UTF-8";
    if (chars.size() < shortestName || chars.size() > longestName)
        return "a name is " + std::to_string(shortestName) + " to " + std::to_string(longestName) +
               " characters";
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return "a name holds no control characters";
        if (invisible(c)) return "a name holds no invisible or direction-changing characters";
        if (c != ' ' && !iswgraph_l(static_cast<wint_t>(c), unicode()))
            return "a name holds printable characters only";
        if (c == ' ' && (i == 0 || i + 1 == chars.size())) return "a name does not start or end with a space";
        // A leading space has already returned above, so i is at least 1 here and chars[i - 1]
        // exists.
        if (c == ' ' && chars[i - 1] == ' ') return "a name has no two spaces together";
    }
    return std::nullopt;
}

bool isUtf8Text(std::string_view text) {
    // decode accepts a zero byte as an ordinary character, so it has to be refused separately.
    if (text.find('\0') != std::string_view::npos) return false;
    // Plain ASCII is most of every recording: only the rest is decoded.
    std::size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    if (i == text.size()) return true;
    std::vector<char32_t> chars;
    // Every byte skipped is a whole character, so decoding starts on a character boundary.
    return decode(text.substr(i), chars);
}

std::string nameKey(std::string_view name) {
    std::vector<char32_t> chars;
    // Text that is not UTF-8 serves as its own key, unchanged.
    if (!decode(name, chars)) return std::string(name);
    std::string key;
    // Names that differ only in case get the same key: "Star" and "STAR" both give "star".
    for (char32_t c : chars)
        encode(static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), unicode())), key);
    return key;
}

}  // namespace hoofbeat::server
