#include "common/daily.hpp"

#include <charconv>
#include <chrono>
#include <cstdio>

namespace hoofbeat {

std::uint64_t dailySeed(int day) {
    // splitmix64 of the date with a mark of the daily run's own, so that no day's seed is the
    // small number a player gives with --seed.
    std::uint64_t z = 0x6461696c79000000ULL ^ static_cast<std::uint64_t>(static_cast<std::uint32_t>(day));
    z += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

int parseDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return 0;
    const auto number = [&](std::size_t at, std::size_t length) {
        int v = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    const int y = number(0, 4), m = number(5, 2), d = number(8, 2);
    if (y < 2000 || m < 1 || m > 12 || d < 1) return 0;
    const std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(unsigned(m)),
                                           std::chrono::day(unsigned(d))};
    if (!date.ok()) return 0;
    return y * 10000 + m * 100 + d;
}

std::string dateText(int day) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", day / 10000 % 10000, day / 100 % 100, day % 100);
    return buf;
}

int utcToday() {
    const auto days = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    const std::chrono::year_month_day date{days};
    return int(date.year()) * 10000 + int(unsigned(date.month())) * 100 + int(unsigned(date.day()));
}

}  // namespace hoofbeat
