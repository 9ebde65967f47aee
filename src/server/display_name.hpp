// Players' display names: what a name may hold, and the key that makes names unique whatever
// their case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hoofbeat::server {

inline constexpr std::size_t shortestName = 3;  // characters
inline constexpr std::size_t longestName = 24;  // characters
inline constexpr std::size_t longestNameBytes = 96;

// nullopt when `name` is a name a player may take; otherwise why not, in one line. A name is
// valid UTF-8 of 3 to 24 printable characters, with no control, bidirectional-override,
// zero-width or other invisible characters, no space at either end and no two spaces together.
std::optional<std::string> nameProblem(std::string_view name);
// The name with every letter in lower case: two names with one key are the same name.
std::string nameKey(std::string_view name);
// Whether `text` is valid UTF-8 holding no NUL: text both stores keep as it stands.
bool isUtf8Text(std::string_view text);

}  // namespace hoofbeat::server
