// A text label on a canvas: DejaVu Sans Bold, sized in canvas units, aligned in its rectangle,
// with an optional outline in its own colour.
#pragma once

#include <memory>
#include <string>

#include "platform/core/math.hpp"
#include "platform/ui/graphic.hpp"

namespace platform {

struct TextLayout;

// Where the text sits in its rectangle (lines are aligned the same way horizontally).
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// Lines break at '\n' only; text wider than the rectangle overflows it unless minFontSize lets it
// shrink. Glyphs are baked for the
// exact pixel size the label draws at, so they stay crisp at every size. Text is UTF-8; glyphs
// outside Latin-1 draw as '?'. A Text takes pointer presses only when raycastTarget is set (it is
// off by default, as labels normally sit on buttons).
class Text : public Graphic {
public:
    Text();
    ~Text() override;

    std::string text;
    // Pixel height of a line at the reference size (canvas units).
    float fontSize = 14.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    // The outline: the text drawn four times, offset diagonally by outlineDistance (canvas units),
    // in outlineColour, under the text itself. Drawn faded (colour.a or the cross-fade below 1),
    // the outlined label fades as one picture: the outline never shows through the faded text.
    bool outline = false;
    Colour outlineColour = colours::black;
    Vec2 outlineDistance{1.0f, 1.0f};
    // Extra space between lines, as a factor of the font's own line height.
    float lineSpacing = 1.0f;
    // Above 0: a text whose widest line would be wider than the rectangle is drawn smaller, down
    // to this size, so that it fits (a coin box with a million coins in it).
    float minFontSize = 0.0f;

    // The glyphs as the screen canvas last laid them out (its own business: it lays the label
    // out again only when what the layout depends on changes).
    TextLayout& layoutCache() const;

private:
    mutable std::unique_ptr<TextLayout> layout_;
};

}  // namespace platform
