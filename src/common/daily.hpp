// The daily run: one track a day for every player, its seed drawn from the date in UTC alone.
// Dates are whole numbers, 20270104 for the 4th of January 2027.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hoofbeat {

// The seed of a day's run: the same on every device, and unlike any other day's.
std::uint64_t dailySeed(int day);
// The date of "2027-01-04", or 0 when the text is not a real date from 2000 to 9999.
int parseDate(std::string_view text);
// "2027-01-04" of 20270104.
std::string dateText(int day);
// Today in UTC by the system's clock.
int utcToday();

}  // namespace hoofbeat
