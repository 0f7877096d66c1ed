// The FreeType and fontconfig text backend.
//
// Faces: "宋体", "新宋体", "SimSun" and "NSimSun" are drawn with AR PL UMing, "Arial" with
// Liberation Sans; any other name (an empty one too) is fontconfig's best match for that family
// with language zh-cn. A character the face lacks is drawn from the first face in fontconfig's
// sorted list for the font that has it.
// Sizes: a negative height is the em height in pixels; a positive one the cell height, the em
// being height x unitsPerEm / (usWinAscent + usWinDescent); 0 means a cell height of 16. Em
// heights are limited to 1..1000 pixels. Ascent and descent come from usWinAscent/usWinDescent.
// Weight 600 and above takes a bold face when the family has one, else the glyphs are made
// bolder and one pixel wider. Advances are hinted whole pixels, without kerning; glyphs are
// grayscale, with the font's embedded bitmaps where it has them at that size.
// Faces, fallbacks and glyphs are cached with bounded caches.
#pragma once

#include <string>

#include "platform/TextBackend.h"

TextBackend& FreeTypeTextBackendInstance();
// Whether fontconfig or FreeType has been started: only the first face or font look-up does.
bool FreeTypeBackendStarted();

// The face file and family a font record resolves to (before any per-character fallback).
struct ResolvedFontFace {
  std::string file;
  int index = 0;
  std::string family;
  bool bold = false;  // the file itself is bold (no synthetic emboldening needed)
};
ResolvedFontFace ResolveFontFace(const LOGFONTW& font);
