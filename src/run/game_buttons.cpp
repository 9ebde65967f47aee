// The tap and power buttons of the run controller.
#include "run/game.hpp"

namespace hoofbeat {

void game::chakraBtn() {}

void game::chakra2Btn() {}

void game::disableChakra() {}

}  // namespace hoofbeat
