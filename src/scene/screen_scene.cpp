#include "run/game.hpp"
#include "scene/scene_parts.hpp"

namespace hoofbeat {

void buildScreen(platform::World&, game&) {}

}  // namespace hoofbeat
