// Outside bytes (a file's line, a command-line word) as a message may show them: in double
// quotes, cut short, and with every byte that is not printable ASCII written as an escape, so a
// damaged file can neither flood a terminal nor send it control codes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The most bytes of outside text a message shows by default.
inline constexpr std::size_t quotedLength = 40;

// The text with `\\`, `\n`, `\r`, `\t` and `\xNN` for the rest of the unprintable bytes (and
// `\"` where `quote` says so); past `most` bytes it is cut and ends `... (N bytes)`.
std::string escapedText(std::string_view bytes, std::size_t most = quotedLength, bool quote = false);
// The same in double quotes: `"text"`, or `"text"... (N bytes)` when cut.
std::string quotedText(std::string_view bytes, std::size_t most = quotedLength);

}  // namespace platform
