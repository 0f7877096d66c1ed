// Canvases made for a caller that writes every pixel, and the clear with a picture laid over it
// a row at a time: both give exactly the pixels of a zeroed canvas cleared and then covered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "graphics/MemDIBSprite.h"
#include "platform/PixelBlockPool.h"

namespace {

size_t Bytes(CMemDIBSprite* canvas) { return static_cast<size_t>(canvas->GetWidth()) * canvas->GetHeight() * 4; }

// Random pixels whose alpha is often 0 or 255, the two values the row forms treat apart.
void Scribble(CMemDIBSprite* canvas, std::mt19937& random) {
  unsigned char* p = canvas->GetPixelBits();
  for (size_t i = 0; i < Bytes(canvas); i += 4) {
    for (int c = 0; c < 3; ++c) p[i + c] = static_cast<unsigned char>(random());
    const unsigned pick = random() % 4;
    p[i + 3] = pick == 0 ? 0 : pick == 1 ? 255 : static_cast<unsigned char>(random());
  }
}

bool SamePixels(CMemDIBSprite* a, CMemDIBSprite* b) {
  return a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight() &&
         std::memcmp(a->GetPixelBits(), b->GetPixelBits(), Bytes(a)) == 0;
}

TEST(CanvasOverwrite, ClearUnderAPictureGivesTheClearThenTheBlit) {
  std::mt19937 random(1907);
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{1, 1}, {1, 9}, {9, 1}, {37, 5}, {64, 3}, {255, 2}};
  const DWORD colours[] = {0x00000000u, 0xFFFFFFFFu, 0x80112233u, 0x00FFFFFFu, 0xFF0000FFu, 0x01FEFEFEu};
  for (const Size size : sizes) {
    for (const DWORD colour : colours) {
      SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << " colour " << std::hex << colour);
      CMemDIBSprite source;
      ASSERT_TRUE(source.CreateCanvas(size.w, size.h));
      Scribble(&source, random);
      CMemDIBSprite plain;
      ASSERT_TRUE(plain.CreateCanvas(size.w, size.h));
      CMemDIBSprite::ClearCanvas(&plain, colour);
      CMemDIBSprite::AlphaBlendStretch(&plain, &source, kAlphaBlendOver, RECT{0, 0, size.w, size.h},
                                       RECT{0, 0, size.w, size.h});
      // Made to be overwritten over pixels left by an earlier use of the same size.
      CMemDIBSprite fast;
      ASSERT_TRUE(fast.CreateCanvas(size.w, size.h));
      Scribble(&fast, random);
      ASSERT_TRUE(fast.CreateCanvasToOverwrite(size.w, size.h));
      // A twin made to be overwritten, of the same size or of another, gets the same pixels.
      CMemDIBSprite twin;
      const bool sameSize = (size.w + size.h + colour) % 2 == 0;
      ASSERT_TRUE(twin.CreateCanvas(sameSize ? size.w : size.w + 1, size.h));
      Scribble(&twin, random);
      ASSERT_TRUE(twin.CreateCanvasToOverwrite(sameSize ? size.w : size.w + 1, size.h));
      CMemDIBSprite::ClearCanvasUnder(&fast, &source, colour, &twin);
      EXPECT_TRUE(SamePixels(&fast, &plain));
      EXPECT_TRUE(SamePixels(&twin, &plain)) << (sameSize ? "twin of the same size" : "twin of another size");
    }
  }
}

TEST(CanvasOverwrite, ClearUnderASourceOfAnotherSizeOrItselfIsThePlainForm) {
  std::mt19937 random(77);
  CMemDIBSprite small;
  ASSERT_TRUE(small.CreateCanvas(5, 4));
  Scribble(&small, random);
  CMemDIBSprite large;
  ASSERT_TRUE(large.CreateCanvas(9, 6));
  Scribble(&large, random);
  for (CMemDIBSprite* source : {&small, &large, static_cast<CMemDIBSprite*>(nullptr)}) {
    CMemDIBSprite plain;
    ASSERT_TRUE(plain.CreateCanvas(7, 5));
    CMemDIBSprite::ClearCanvas(&plain, 0xFF336699u);
    CMemDIBSprite::AlphaBlendStretch(&plain, source, kAlphaBlendOver, RECT{0, 0, 7, 5}, RECT{0, 0, 7, 5});
    CMemDIBSprite fast;
    ASSERT_TRUE(fast.CreateCanvas(7, 5));
    CMemDIBSprite twin;
    CMemDIBSprite::ClearCanvasUnder(&fast, source, 0xFF336699u, &twin);
    EXPECT_TRUE(SamePixels(&fast, &plain)) << (source ? source->GetWidth() : 0);
    EXPECT_TRUE(SamePixels(&twin, &plain)) << (source ? source->GetWidth() : 0);
  }
  // Laid over itself: the clear comes first, as in the plain form.
  CMemDIBSprite self;
  ASSERT_TRUE(self.CreateCanvas(6, 3));
  Scribble(&self, random);
  CMemDIBSprite::ClearCanvasUnder(&self, &self, 0x80FF0000u);
  CMemDIBSprite expected;
  ASSERT_TRUE(expected.CreateCanvas(6, 3));
  CMemDIBSprite::ClearCanvas(&expected, 0x80FF0000u);
  CMemDIBSprite::AlphaBlendStretch(&expected, &expected, kAlphaBlendOver, RECT{0, 0, 6, 3}, RECT{0, 0, 6, 3});
  EXPECT_TRUE(SamePixels(&self, &expected));
}

TEST(CanvasOverwrite, AZeroedCanvasMadeAfterOverwrittenOnesIsZero) {
  // Canvases of one size made to be overwritten, scribbled on and deleted, so that their blocks
  // are kept with those pixels; every zeroed canvas of that size made after them is zero.
  PixelBlockPool::Instance().FreeKept();
  std::mt19937 random(3);
  for (int round = 0; round < 3; ++round) {
    {
      CMemDIBSprite overwritten;
      ASSERT_TRUE(overwritten.CreateCanvasToOverwrite(40, 30));
      Scribble(&overwritten, random);
    }
    CMemDIBSprite zeroed;
    ASSERT_TRUE(zeroed.CreateCanvas(40, 30));
    const std::vector<unsigned char> zero(Bytes(&zeroed), 0);
    EXPECT_EQ(std::memcmp(zeroed.GetPixelBits(), zero.data(), zero.size()), 0) << round;
    Scribble(&zeroed, random);
  }
  PixelBlockPool::Instance().FreeKept();
}

TEST(CanvasOverwrite, ClearOutsideKeepsExactlyThePixelsOfTheKeptRectangles) {
  std::mt19937 random(515);
  const int w = 23;
  const int h = 9;
  auto inside = [](const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
  for (int round = 0; round < 200; ++round) {
    // Rectangles anywhere near the canvas: at and across its edges, empty, inverted, overlapping.
    const int count = round < 20 ? static_cast<int>(random() % 7) - 1 : static_cast<int>(random() % 5);
    RECT rects[6];
    for (int i = 0; i < 6; ++i) {
      const int a = static_cast<int>(random() % (w + 6)) - 3;
      const int b = static_cast<int>(random() % (w + 6)) - 3;
      const int c = static_cast<int>(random() % (h + 6)) - 3;
      const int d = static_cast<int>(random() % (h + 6)) - 3;
      const RECT ordered{std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d)};
      rects[i] = round % 3 == 0 ? RECT{a, c, b, d} : ordered;
    }
    SCOPED_TRACE(::testing::Message() << "round " << round << ", " << count << " rectangles");
    CMemDIBSprite canvas;
    ASSERT_TRUE(canvas.CreateCanvas(w, h));
    Scribble(&canvas, random);
    CMemDIBSprite before;
    CMemDIBSprite::CopyCanvas(&canvas, &before);
    CMemDIBSprite::ClearCanvasOutside(&canvas, rects, count);
    const bool keepsAny = count >= 0 && count <= CMemDIBSprite::kMaxKeptRects;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        bool kept = false;
        for (int i = 0; keepsAny && i < count; ++i) kept = kept || inside(rects[i], x, y);
        unsigned char got[4];
        unsigned char was[4];
        CMemDIBSprite::GetPixel(&canvas, x, y, got);
        CMemDIBSprite::GetPixel(&before, x, y, was);
        const unsigned char zero[4] = {0, 0, 0, 0};
        ASSERT_EQ(std::memcmp(got, kept ? was : zero, 4), 0) << x << ", " << y;
      }
    }
  }
}

}  // namespace
