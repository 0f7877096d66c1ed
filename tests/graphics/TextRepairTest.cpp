// The alpha repair after drawing text, over random canvases and saved copies and their edge
// values, against the per-pixel rule: an unchanged colour takes the saved alpha, the text colour
// becomes opaque, any other colour is lifted (without ClearType) and takes the saved alpha.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "graphics/MemDIBSprite.h"

namespace {

uint8_t Lift(uint32_t c) { return static_cast<uint8_t>(((c * c * 216) >> 16) + 39); }

// The rule on one pixel p with its saved pixel s (B, G, R, A).
void Repair(uint8_t* p, const uint8_t* s, const uint8_t text[3], bool clearType) {
  if (p[0] == s[0] && p[1] == s[1] && p[2] == s[2]) {
    p[3] = s[3];
    return;
  }
  if (p[0] == text[0] && p[1] == text[1] && p[2] == text[2]) {
    p[3] = 255;
    return;
  }
  if (!clearType) {
    for (int c = 0; c < 3; ++c) p[c] = Lift(p[c]);
  }
  p[3] = s[3];
}

TEST(TextRepair, EveryPixelFollowsTheRule) {
  std::mt19937 random(2102);
  const COLORREF colour = RGB(200, 100, 50);
  const uint8_t text[3] = {50, 100, 200};  // B, G, R
  const int w = 37;
  const int h = 11;
  const RECT area{3, 2, 3 + 29, 2 + 7};  // widths not a multiple of the runs compared at once
  for (int round = 0; round < 200; ++round) {
    CMemDIBSprite canvas;
    ASSERT_TRUE(canvas.CreateCanvas(w, h));
    uint8_t* bits = canvas.GetPixelBits();
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    // The saved copy of the area, bottom row first as on the canvas.
    std::vector<uint8_t> saved;
    for (int y = area.bottom - 1; y >= area.top; --y) {
      for (int x = area.left; x < area.right; ++x) {
        uint8_t s[4];
        for (uint8_t& c : s) c = static_cast<uint8_t>(random());
        const unsigned pick = random() % 4;
        if (pick == 0) s[3] = 0;
        if (pick == 1) s[3] = 255;
        saved.insert(saved.end(), s, s + 4);
        uint8_t* p = bits + (static_cast<size_t>(h - 1 - y) * w + x) * 4;
        // What drawing left: the pixel untouched (most often, in runs), the text colour, the
        // same colour with alpha 0, or a blend with alpha 0.
        const unsigned kind = (x / 5 + y + round) % 7 < 4 ? 0 : random() % 4;
        std::memcpy(p, s, 4);
        if (kind == 1) std::memcpy(p, text, 3);
        if (kind >= 1) p[3] = 0;
        if (kind == 3) {
          for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(random() % 2 ? 0 : random() % 2 ? 255 : random());
        }
      }
    }
    for (const bool clearType : {false, true}) {
      SCOPED_TRACE(clearType ? "ClearType" : "standard");
      std::vector<uint8_t> before(bits, bits + bytes);
      std::vector<uint8_t> expected = before;
      const uint8_t* s = saved.data();
      for (int y = area.bottom - 1; y >= area.top; --y) {
        for (int x = area.left; x < area.right; ++x, s += 4) {
          Repair(expected.data() + (static_cast<size_t>(h - 1 - y) * w + x) * 4, s, text, clearType);
        }
      }
      const int count = (area.right - area.left) * (area.bottom - area.top);
      CMemDIBSprite::SetTextBkCanvasAlpha(saved.data(), &canvas, count, colour, clearType ? TRUE : FALSE, area);
      ASSERT_EQ(std::memcmp(bits, expected.data(), bytes), 0) << "round " << round;
      std::memcpy(bits, before.data(), bytes);
    }
  }
}

}  // namespace
