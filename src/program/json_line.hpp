// The program's JSON lines (the headless line, the simulation's run records, a recording's
// result): nlohmann-json documents that keep their keys in the order they were added, written on
// one line with every figure in seconds to the millisecond, so a line is the same bytes from
// every build and a line read back and written again is the same bytes as before.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace hoofbeat {

using Json = nlohmann::ordered_json;

// How many decimals a real number under this key is written with (the numbers of a list take
// their list's key); -1 for keys that have no fixed count, written as the library writes them.
int decimalsOf(std::string_view key);

// The document as one line: no spaces, keys in their order, real numbers with the decimals of
// their key (a number that is not finite is null), texts escaped by the library (bytes that are
// not UTF-8 become U+FFFD).
std::string jsonLine(const Json& document);

// The document a line holds; nullopt for text that is not one JSON value, or that nests deeper
// than the program's lines ever do.
std::optional<Json> parseJsonLine(std::string_view text);

// Reading a document without trusting its shape: the value under the key when it is there and of
// that kind, else `otherwise` (also for a document that is not an object).
double numberAt(const Json& object, const char* key, double otherwise = 0);
bool flagAt(const Json& object, const char* key, bool otherwise = false);
std::string textAt(const Json& object, const char* key);

}  // namespace hoofbeat
