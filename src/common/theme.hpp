// The four world themes a run cycles through, and their names as the report and tests show them.
#pragma once

#include <string_view>

#include "common/named.hpp"

namespace hoofbeat {

// None: before the first theme is set (or a value from outside the cycle).
enum class Theme { None, DuneDay, DuneNight, WaterDay, Dark };

inline constexpr Named<Theme> themeNames[] = {{Theme::None, ""},
                                              {Theme::DuneDay, "duneday"},
                                              {Theme::DuneNight, "dunenight"},
                                              {Theme::WaterDay, "waterday"},
                                              {Theme::Dark, "dark"}};

constexpr std::string_view text(Theme t) { return textOf(themeNames, t); }
// The theme of a name; None for any other text.
constexpr Theme themeNamed(std::string_view name) { return valueOf(themeNames, name).value_or(Theme::None); }

}  // namespace hoofbeat
