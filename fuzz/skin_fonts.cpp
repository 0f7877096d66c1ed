// The whole-skin target drawn with the real text backend (FreeType and fontconfig), so that
// font names, sizes and weights taken from a skin reach real glyphs.
#define SKNENG_FUZZ_FREETYPE 1
#include "skin_preview.cpp"  // NOLINT(bugprone-suspicious-include)
