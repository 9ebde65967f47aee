// A screen image that shows a rectangle of its texture: move uvRect to scroll the texture.
#pragma once

#include "platform/render/texture.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"

namespace platform {

class RawImage : public Graphic {
public:
    TexturePtr texture;
    // The part of the texture shown, in texture fractions with (0,0) the texture's bottom left;
    // values past 1 repeat the texture when it repeats (Texture::repeat).
    Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace platform
