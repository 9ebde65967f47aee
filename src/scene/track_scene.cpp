#include "run/game.hpp"
#include "scene/scene_parts.hpp"

namespace hoofbeat {

void buildTrack(platform::World&, game&) {}

}  // namespace hoofbeat
