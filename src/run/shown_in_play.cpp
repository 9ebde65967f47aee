/*
 * Recomputes the mesh renderer's enabled flag on each late update; without a run the picture stays
 * off.
 */
#include "run/shown_in_play.hpp"

#include "platform/render/mesh_renderer.hpp"
#include "run/game.hpp"

namespace hoofbeat {

void ShownInPlay::lateUpdate() {
    const bool over = run && run->Panel && run->Panel->activeInHierarchy();
    if (auto* picture = pictureOf_(&object())) picture->setEnabled(run && run->matchStarted && !over);
}

}  // namespace hoofbeat
