// Tiling a small source part over a large destination: the part is first repeated into a larger
// tile, which must give exactly the pixels of laying the small tiles one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "graphics/MemDIBSprite.h"
#include "graphics/StretchSettings.h"
#include "graphics/xImageEx.h"

namespace {

// A 24-bit picture of random colours, with a random alpha plane when alpha is set.
std::unique_ptr<CxImageEx> RandomImage(std::mt19937& random, int width, int height, bool alpha) {
  auto image = std::make_unique<CxImageEx>();
  image->Create(static_cast<DWORD>(width), static_cast<DWORD>(height), 24, kImageFormatPng);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t c = random();
      image->SetPixelColor(x, y, ImageColor{BYTE(c), BYTE(c >> 8), BYTE(c >> 16), 0}, false);
    }
  }
  if (alpha) {
    image->CreateAlpha();
    BYTE* plane = image->GetAlpha();
    for (int i = 0; i < width * height; ++i) plane[i] = static_cast<BYTE>(random() % 4 == 0 ? 255 : random());
  }
  return image;
}

void FillRandom(std::mt19937& random, CMemDIBSprite* canvas) {
  unsigned char* bits = canvas->GetPixelBits();
  const size_t bytes = 4 * static_cast<size_t>(canvas->GetWidth()) * canvas->GetHeight();
  for (size_t i = 0; i < bytes; ++i) bits[i] = static_cast<unsigned char>(random());
}

// The plain form: every tile of the source part's size laid from the destination's top-left
// corner, the last ones cut, each drawn on its own.
void LayTiles(CMemDIBSprite* canvas, CxImageEx* image, const RECT& source, const RECT& destination, BOOL smooth,
              BOOL noKey) {
  const int sw = source.right - source.left, sh = source.bottom - source.top;
  for (int64_t tx = destination.left; tx < destination.right; tx += sw) {
    const int64_t tileRight = std::min<int64_t>(tx + sw, destination.right);
    for (int64_t ty = destination.top; ty < destination.bottom; ty += sh) {
      const int64_t tileBottom = std::min<int64_t>(ty + sh, destination.bottom);
      const RECT tile{LONG(tx), LONG(ty), LONG(tileRight), LONG(tileBottom)};
      const RECT from{source.left, source.top, LONG(source.left + (tileRight - tx)), LONG(source.top + (tileBottom - ty))};
      image->DrawPartEx32(from, canvas->GetCanvasDC(), canvas->GetCanvasBitmap(), tile, smooth, noKey);
    }
  }
}

}  // namespace

TEST(ImageDrawTiles, ARepeatedTileGivesThePixelsOfTheSmallTiles) {
  std::mt19937 random(20261219);
  const StretchSettings tile{STRETCH_MODE_TILE, 0, 0, 0, 0};
  constexpr int kCanvasW = 150, kCanvasH = 110;
  // Fixed edge cases first (one-pixel and one-row parts, parts at the picture's far corner, a
  // destination hanging off every side), then random ones.
  struct Case {
    int width, height;
    RECT source, destination;
  };
  std::vector<Case> cases = {
      {3, 3, {1, 1, 2, 2}, {0, 0, kCanvasW, kCanvasH}},
      {5, 1, {0, 0, 5, 1}, {-7, -3, kCanvasW + 9, kCanvasH + 4}},
      {1, 6, {0, 0, 1, 6}, {13, 2, 140, 109}},
      {9, 7, {6, 4, 9, 7}, {-100, 50, 200, 51}},
      {70, 2, {0, 0, 70, 2}, {0, 0, kCanvasW, kCanvasH}},
  };
  for (int i = 0; i < 60; ++i) {
    const int w = 1 + static_cast<int>(random() % 12), h = 1 + static_cast<int>(random() % 12);
    const LONG l = static_cast<LONG>(random() % w), t = static_cast<LONG>(random() % h);
    const RECT source{l, t, l + 1 + static_cast<LONG>(random() % (w - l)), t + 1 + static_cast<LONG>(random() % (h - t))};
    const LONG x = static_cast<LONG>(random() % 60) - 30, y = static_cast<LONG>(random() % 60) - 30;
    cases.push_back({w, h, source, {x, y, x + 20 + LONG(random() % 180), y + 20 + LONG(random() % 140)}});
  }
  int n = 0;
  for (const Case& c : cases) {
    for (int variant = 0; variant < 4; ++variant) {
      const bool alpha = variant & 1;
      const BOOL smooth = (variant >> 1) & 1;
      SCOPED_TRACE("case " + std::to_string(n) + (alpha ? ", alpha" : ", opaque") + (smooth ? ", smoothed" : ""));
      const std::unique_ptr<CxImageEx> image = RandomImage(random, c.width, c.height, alpha);
      CMemDIBSprite drawn, expected;
      ASSERT_TRUE(drawn.CreateCanvas(kCanvasW, kCanvasH));
      ASSERT_TRUE(expected.CreateCanvas(kCanvasW, kCanvasH));
      FillRandom(random, &drawn);
      std::memcpy(expected.GetPixelBits(), drawn.GetPixelBits(), 4 * size_t{kCanvasW} * kCanvasH);
      CMemDIBSprite::DrawGridPart(&drawn, image.get(), tile, c.source, c.destination, smooth, FALSE);
      LayTiles(&expected, image.get(), c.source, c.destination, smooth, FALSE);
      ASSERT_EQ(std::memcmp(drawn.GetPixelBits(), expected.GetPixelBits(), 4 * size_t{kCanvasW} * kCanvasH), 0);
    }
    ++n;
  }
}
