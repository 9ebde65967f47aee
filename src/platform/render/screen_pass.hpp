// Private to the renderer: every ScreenLayer service's quads (and the developer overlay) drawn
// over the world in order, runs of one texture in one draw.
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/render/gl_state.hpp"
#include "platform/render/screen_draw.hpp"

namespace platform {

class World;
struct RenderStats;

class ScreenPass {
public:
    // Lays the layers out for the drawable's pixels and draws them; overlayText, when given,
    // goes on top of everything.
    void draw(World& world, GlState& gl, Vec2 pixels, const std::string* overlayText, RenderStats& stats);
    // Forgets this frame's quads (their textures may belong to the scene that is going).
    void clear() { screen_.clear(); }

private:
    ScreenDrawList screen_;
    std::vector<SpriteVertex> vertices_;
};

}  // namespace platform
