/*
 * Creates a label's glyph layout on the first request for it.
 */
#include "platform/ui/text.hpp"

#include "platform/ui/text_mesh.hpp"

namespace platform {

Text::Text() { raycastTarget = false; }

// Defined here because unique_ptr needs the complete TextLayout to delete it.
Text::~Text() = default;

TextLayout& Text::layoutCache() const {
    if (!layout_) layout_ = std::make_unique<TextLayout>();
    return *layout_;
}

}  // namespace platform
