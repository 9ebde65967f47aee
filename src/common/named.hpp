// The engine's value and text tables (platform/app/named.hpp), in the game's own namespace.
#pragma once

#include "platform/app/named.hpp"

namespace hoofbeat {

using platform::Named;
using platform::textOf;
using platform::valueOf;

}  // namespace hoofbeat
