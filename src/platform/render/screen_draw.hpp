// What the screen canvas hands the renderer each frame: textured, coloured rectangles in
// drawing order (later ones on top), in window pixels with the origin at the top left.
#pragma once

#include <vector>

#include "platform/core/math.hpp"
#include "platform/render/texture.hpp"

namespace platform {

struct ScreenQuad {
    // The four corners in window pixels: top-left, top-right, bottom-right, bottom-left
    // (corners rather than a rectangle so that scaled and rotated elements draw as they are).
    Vec2 corners[4];
    // Texture coordinates of the same corners (0,0 the texture's top left).
    Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    TexturePtr texture;  // nullptr: a plain colour
    Colour colour;
    // Single-channel coverage in the texture's alpha (glyphs): colour.rgb with texture alpha.
    bool alphaMask = false;
};

class ScreenDrawList {
public:
    void clear() { quads_.clear(); }
    void add(ScreenQuad quad) { quads_.push_back(std::move(quad)); }
    const std::vector<ScreenQuad>& quads() const { return quads_; }

private:
    std::vector<ScreenQuad> quads_;
};

// Something drawn over the world (the screen canvas); the renderer draws its quads in order.
class ScreenLayer {
public:
    virtual ~ScreenLayer() = default;
    virtual void buildScreen(ScreenDrawList& out, Vec2 windowPixels) = 0;
};

}  // namespace platform
