// Enumerations whose values are shown, stored or given on the command line as texts: each keeps
// one table of value and exact text, and these two lookups read it both ways.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

template <class E>
struct Named {
    E value;
    std::string_view text;
};

// The text of a value: the first row's for a value with several; "" for one the table leaves out.
template <class E, std::size_t N>
constexpr std::string_view textOf(const Named<E> (&table)[N], E value) {
    for (const Named<E>& row : table)
        if (row.value == value) return row.text;
    return {};
}

// The value with exactly this text, if any.
template <class E, std::size_t N>
constexpr std::optional<E> valueOf(const Named<E> (&table)[N], std::string_view text) {
    for (const Named<E>& row : table)
        if (row.text == text) return row.value;
    return std::nullopt;
}

}  // namespace platform
