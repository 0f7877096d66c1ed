// The alpha repair of drawn text. The graphics layer writes text with alpha 0; a canvas that keeps
// alpha gives every pixel the text changed its alpha back afterwards, by comparing it with the
// pixel before the text was drawn:
//   - the colour unchanged: the alpha it had;
//   - the text colour exactly: opaque (255);
//   - any other colour (an anti-aliased edge): lifted channel by channel (c x c x 216 / 65536 +
//     39, so that 0 becomes 39 and 255 becomes 253; not with ClearType) and the alpha it had.
// A pixel equal to the one before, alpha included, is left as it is.
#pragma once

#include <array>
#include <cstdint>

#include "platform/Gdi.h"

// The lift of an anti-aliased colour channel.
constexpr uint8_t LiftTextChannel(uint32_t c) { return static_cast<uint8_t>(((c * c * 216) >> 16) + 39); }

inline constexpr std::array<uint8_t, 256> kLiftedTextChannel = [] {
  std::array<uint8_t, 256> table{};
  for (uint32_t c = 0; c < 256; ++c) table[c] = LiftTextChannel(c);
  return table;
}();

inline void LiftTextColour(uint8_t* p) {
  p[0] = kLiftedTextChannel[p[0]];
  p[1] = kLiftedTextChannel[p[1]];
  p[2] = kLiftedTextChannel[p[2]];
}

// The repair of pixel p (B, G, R, A) that differs from before, its pixel before the text.
inline void RepairTextPixel(uint8_t* p, const uint8_t* before, const uint8_t text[3], bool lift) {
  if (p[0] == before[0] && p[1] == before[1] && p[2] == before[2]) {
    p[3] = before[3];
  } else if (p[0] == text[0] && p[1] == text[1] && p[2] == text[2]) {
    p[3] = 255;
  } else {
    if (lift) LiftTextColour(p);
    p[3] = before[3];
  }
}

// GdiDrawText(dc, text, count, &rect, format) without DT_CALCRECT, with every pixel it changes
// inside area repaired at once as above (lift: without ClearType), the pixels outside area drawn
// as GdiDrawText draws them. The result is that of drawing and then repairing area against a copy
// taken before; it is drawn in one walk when no pixel is written twice, which the face knows for
// the short texts it measured last. Returns false, having drawn nothing, when that is not known
// (a long text, glyphs that overlap, an underlined font): the caller then draws and repairs in
// two steps.
bool GdiDrawTextRepaired(HDC dc, const WCHAR* text, int count, const RECT& rect, UINT format, const RECT& area,
                         bool lift);
