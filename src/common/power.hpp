// The four chakra powers a wave's lamp can store for the power button, and their names.
#pragma once

#include <string_view>

#include "common/named.hpp"

namespace hoofbeat {

// None: no power stored.
enum class Power { None, Dark, Ghost, Crown, Fire };

inline constexpr Named<Power> powerNames[] = {{Power::None, ""},
                                              {Power::Dark, "dark"},
                                              {Power::Ghost, "ghost"},
                                              {Power::Crown, "crown"},
                                              {Power::Fire, "fire"}};

constexpr std::string_view text(Power p) { return textOf(powerNames, p); }

}  // namespace hoofbeat
