#include "run/game.hpp"
#include "scene/scene_parts.hpp"

namespace hoofbeat {

void buildRunner(platform::World&, game&) {}

}  // namespace hoofbeat
