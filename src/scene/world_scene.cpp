#include "run/game.hpp"
#include "scene/scene_parts.hpp"

namespace hoofbeat {

void buildWorld(platform::World&, game&) {}

}  // namespace hoofbeat
