// An image on a canvas: a sprite (texture) tinted by a colour; with no sprite, a plain rectangle.
#pragma once

#include "platform/render/texture.hpp"
#include "platform/ui/graphic.hpp"

namespace platform {

class Image : public Graphic {
public:
    // The whole texture is stretched over the element's rectangle; nullptr draws the plain colour.
    TexturePtr sprite;
};

}  // namespace platform
