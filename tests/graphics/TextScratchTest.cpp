// Text drawn one after another on one canvas, whose saved background block is kept from one text
// to the next, gives the pixels of each text drawn on a fresh canvas with the same background.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "graphics/Fonts.h"
#include "graphics/MemDIBSprite.h"
#include "platform/TextBackend.h"

namespace {

struct TextStep {
  int x, y;
  const char16_t* text;
  BOOL clearType;
};

std::vector<unsigned char> PixelsOf(CMemDIBSprite* canvas) {
  const BITMAP& b = canvas->GetBitmapDesc();
  const auto* bits = static_cast<const unsigned char*>(b.bmBits);
  return std::vector<unsigned char>(bits, bits + static_cast<size_t>(b.bmWidthBytes) * b.bmHeight);
}

std::unique_ptr<CMemDIBSprite> RandomCanvas(int w, int h, unsigned seed) {
  auto canvas = std::make_unique<CMemDIBSprite>();
  EXPECT_TRUE(canvas->CreateCanvas(w, h));
  const BITMAP& b = canvas->GetBitmapDesc();
  std::mt19937 random(seed);
  auto* bits = static_cast<unsigned char*>(b.bmBits);
  for (size_t i = 0; i < static_cast<size_t>(b.bmWidthBytes) * b.bmHeight; ++i) {
    bits[i] = static_cast<unsigned char>(random() % 4 == 0 ? 0 : random());
  }
  return canvas;
}

TEST(CanvasTextScratch, KeptBlockGivesThePixelsOfAFreshOne) {
  UseTestTextBackend();
  GdiSetLogPixels(96);
  HFONT font = CreateFontEx(12, u"宋体", 0, 0);
  // Large, small, larger, clipped at every edge, empty, and off the canvas.
  const TextStep steps[] = {
      {2, 2, u"abcdefgh", FALSE},  {10, 4, u"a", FALSE},        {0, 0, u"中文ab\r\n字x", FALSE},
      {-5, -6, u"xyz", TRUE},      {50, 30, u"clipped", FALSE}, {3, 40, u"q", TRUE},
      {200, 200, u"gone", FALSE},  {1, 1, u"", FALSE},          {4, 20, u"abcdefghijkl", FALSE},
  };
  auto kept = RandomCanvas(64, 44, 7);
  unsigned step = 0;
  for (const TextStep& s : steps) {
    SCOPED_TRACE(step);
    GdiSetFontSmoothingType(s.clearType ? FE_FONTSMOOTHINGCLEARTYPE : FE_FONTSMOOTHINGSTANDARD);
    auto fresh = std::make_unique<CMemDIBSprite>();
    ASSERT_TRUE(fresh->CreateCanvas(64, 44));
    CMemDIBSprite::CopyCanvas(kept.get(), fresh.get());
    ASSERT_EQ(PixelsOf(fresh.get()), PixelsOf(kept.get()));
    const COLORREF colour = RGB(20 * step, 200 - 10 * step, 90);
    CMemDIBSprite::DrawTextW(kept.get(), s.x, s.y, s.text, font, colour);
    CMemDIBSprite::DrawTextW(fresh.get(), s.x, s.y, s.text, font, colour);
    EXPECT_EQ(PixelsOf(kept.get()), PixelsOf(fresh.get()));
    // New background for the next step, so that a stale block would show.
    auto next = RandomCanvas(64, 44, 100 + step++);
    CMemDIBSprite::CopyCanvas(next.get(), kept.get());
  }
  GdiSetFontSmoothingType(FE_FONTSMOOTHINGSTANDARD);
  DeleteObject(font);
}

}  // namespace
