#include "presentation/scroll.hpp"

#include "platform/core/world.hpp"
#include "platform/render/mesh_renderer.hpp"

namespace hoofbeat {

void scroll::start() { ended = false; }

float scroll::offsetAt(double gameTime) const {
    // From the elapsed game time, never accumulated: a speed change jumps to the new speed's
    // offset, and while game time stands still the texture stands still with it.
    double offset = gameTime * scrollSpeed;
    if (!staticspeed) offset *= movingspeed;
    return static_cast<float>(offset);
}

void scroll::update() {
    if (ended) return;
    auto* r = rendererOf_(&object());
    if (!r) return;
    // The renderer's own material, so that other surfaces sharing the template's stay still.
    r->material()->mainTextureOffset = {offsetAt(world().time().time()), 0.0f};
}

}  // namespace hoofbeat
