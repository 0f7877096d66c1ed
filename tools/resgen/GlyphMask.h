// Glyph coverage from the project's text layer: text drawn on a canvas in the selected text
// backend (FreeType with the installed fonts), read back as a 0..255 mask cropped to its ink.
#pragma once

#include <cstdint>
#include <vector>

namespace resgen {

struct GlyphMask {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;  // width x height, top row first
};

// Renders text in face at an em height of emPixels; bold uses weight 700. Empty when the font
// cannot be made or nothing is inked.
GlyphMask RenderGlyph(const char16_t* text, const char16_t* face, int emPixels, bool bold);

}  // namespace resgen
