// A check of a TrueType file against everything the glyph reader will read: stb_truetype trusts
// its input's offsets, and a damaged font crashed the game at its first text or read past the
// file. A font that passes can be read by it without leaving the file's bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Empty when the font is sound, else what is wrong with it.
std::string checkTrueType(const std::vector<std::uint8_t>& ttf);
// The same for a reader that draws only some of the font's glyphs: its tables, its character map
// and its kerning are checked whole, and of its outlines only glyph 0 (what a missing character
// becomes), the glyphs usedGlyphs names and the glyphs they are made of. usedGlyphs is called once
// the character map has passed, so it may look characters up in it (stbtt_FindGlyphIndex); a
// damaged outline no one draws then costs nothing, and checking the few drawn ones little.
std::string checkTrueType(const std::vector<std::uint8_t>& ttf,
                          const std::function<std::vector<std::uint32_t>()>& usedGlyphs);

}  // namespace platform
