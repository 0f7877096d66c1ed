// Image drawing on canvases: the pixel pipeline of the two image blits (paths, keys, alpha,
// sampling, clipping), the nine-grid in both modes, and the cut of image parts.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "graphics/MemDIBSprite.h"
#include "graphics/StretchSettings.h"
#include "graphics/xImageEx.h"
#include "graphics/xImageSprite.h"
#include "tests/graphics/CanvasTestPixels.h"
#include "tests/support/ImageFixtures.h"

namespace {

// A 24-bit image whose pixel at (x, y), y from the top, has red x, green y and blue `blue`;
// with an alpha plane of 255 when alpha is set.
std::unique_ptr<CxImageEx> CoordinateImage(int width, int height, bool alpha, BYTE blue = 0) {
  auto image = std::make_unique<CxImageEx>();
  image->Create(static_cast<DWORD>(width), static_cast<DWORD>(height), 24, kImageFormatPng);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image->SetPixelColor(x, height - 1 - y, ImageColor{blue, static_cast<BYTE>(y), static_cast<BYTE>(x), 0}, false);
    }
  }
  if (alpha) image->CreateAlpha();
  return image;
}

// A one-row 24-bit image of the given blue values.
std::unique_ptr<CxImageEx> RowImage(std::initializer_list<int> blues, int rows = 1) {
  auto image = std::make_unique<CxImageEx>();
  image->Create(static_cast<DWORD>(blues.size()), static_cast<DWORD>(rows), 24, 0);
  for (int y = 0; y < rows; ++y) {
    int x = 0;
    for (int b : blues) image->SetPixelColor(x++, y, ImageColor{static_cast<BYTE>(b), 0, 0, 0}, false);
  }
  return image;
}

struct Canvas {
  CMemDIBSprite sprite;
  Canvas(int w, int h) { EXPECT_TRUE(sprite.CreateCanvas(w, h)); }
  HDC dc() { return sprite.GetCanvasDC(); }
  HBITMAP dib() { return sprite.GetCanvasBitmap(); }
  Pixel at(int x, int y) { return At(&sprite, x, y); }
  // Red and green of a pixel drawn from a coordinate image: its source x and y.
  std::pair<int, int> source(int x, int y) {
    const Pixel p = at(x, y);
    return {static_cast<int>(p[2]), static_cast<int>(p[1])};
  }
  void fill(Pixel p) {
    for (int y = 0; y < sprite.GetHeight(); ++y) {
      for (int x = 0; x < sprite.GetWidth(); ++x) Put(&sprite, x, y, p);
    }
  }
};

constexpr Pixel kClear{0, 0, 0, 0};

}  // namespace

// ---- The pixel pipeline ----

TEST(ImageDrawPipeline, OpaquePathWritesFullAlphaAndAlphaPlaneScales) {
  auto image = CoordinateImage(4, 3, false, 9);
  Canvas c(6, 5);
  ASSERT_TRUE(image->DrawEx32(c.dc(), c.dib(), 1, 1, -1, -1, FALSE));
  EXPECT_EQ(c.at(1, 1), (Pixel{9, 0, 0, 255}));
  EXPECT_EQ(c.at(4, 3), (Pixel{9, 2, 3, 255}));
  EXPECT_EQ(c.at(0, 0), kClear);
  EXPECT_EQ(c.at(5, 4), kClear);
  // The context's state was saved and restored: no saved level is left behind.
  EXPECT_EQ(SaveDC(c.dc()), 1);

  // Alpha plane value 128: alpha 128 with alpha maximum 255, 64 with 127; over a transparent
  // canvas the colour stays exact.
  const struct {
    BYTE max;
    unsigned alpha;
  } cases[] = {{255, 128}, {127, 64}};
  for (const auto& k : cases) {
    auto translucent = CoordinateImage(2, 1, true, 200);
    translucent->GetAlpha()[0] = 128;
    translucent->SetAlphaMax(k.max);
    Canvas t(2, 1);
    translucent->DrawEx32(t.dc(), t.dib(), 0, 0, -1, -1, FALSE);
    EXPECT_EQ(t.at(0, 0), (Pixel{200, 0, 0, k.alpha})) << int(k.max);
    EXPECT_EQ(t.at(1, 0), (Pixel{200, 0, 1, k.max == 255 ? 255u : 127u}));
  }

  // Over an opaque canvas: the canvas blits' alpha-over rule.
  auto half = RowImage({200});
  half->CreateAlpha();
  half->GetAlpha()[0] = 100;
  Canvas o(1, 1);
  o.fill(Pixel{50, 60, 70, 200});
  half->DrawEx32(o.dc(), o.dib(), 0, 0, -1, -1, FALSE);
  // ao = 200 + 100 - 78 = 222; blue = ((200 x 100 + 50 x 200) x 256 - 50 x 200 x 100) / (222 x 256)
  EXPECT_EQ(o.at(0, 0), (Pixel{(30000u * 256 - 1000000) / (222 * 256), (12000u * 256 - 1200000) / (222 * 256),
                               (14000u * 256 - 1400000) / (222 * 256), 222}));
}

TEST(ImageDrawPipeline, AlphaOverMatchesTheBlendRuleForEveryAlphaPair) {
  // Column x has source alpha x, row y destination alpha y: all 65536 pairs in one draw.
  const struct {
    BYTE s, d;
  } colours[] = {{200, 50}, {0, 255}, {255, 0}, {13, 250}};
  for (const auto& k : colours) {
    SCOPED_TRACE(testing::Message() << int(k.s) << " over " << int(k.d));
    auto image = std::make_unique<CxImageEx>();
    image->Create(256, 1, 24, 0);
    image->CreateAlpha();
    for (int x = 0; x < 256; ++x) {
      image->SetPixelColor(x, 0, ImageColor{k.s, k.s, k.s, static_cast<BYTE>(x)}, true);
    }
    Canvas c(256, 256);
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) Put(&c.sprite, x, y, Pixel{k.d, k.d, k.d, static_cast<unsigned>(y)});
    }
    ASSERT_TRUE(image->DrawPartEx32(RECT{0, 0, 256, 1}, c.dc(), c.dib(), RECT{0, 0, 256, 256}, FALSE, FALSE));
    for (unsigned da = 0; da < 256; ++da) {
      for (unsigned a = 0; a < 256; ++a) {
        Pixel expected{k.d, k.d, k.d, da};
        if (a == 255) {
          expected = Pixel{k.s, k.s, k.s, 255};
        } else if (a != 0) {
          const unsigned ao = da + a - da * a / 255;
          const unsigned v = ((k.s * a + k.d * da) * 256 - k.d * da * a) / (ao * 256);
          expected = Pixel{v, v, v, ao};
        }
        ASSERT_EQ(c.at(static_cast<int>(a), static_cast<int>(da)), expected) << a << " over " << da;
      }
    }
  }
}

TEST(ImageDrawPipeline, TransparentColourKeysUnlessNoKey) {
  // A 24-bit state image keyed on magenta without an alpha plane, and the same with a plane.
  for (bool plane : {false, true}) {
    SCOPED_TRACE(plane ? "alpha plane" : "no alpha plane");
    auto image = std::make_unique<CxImageEx>();
    image->Create(3, 1, 24, 0);
    image->SetPixelColor(0, 0, ImageColor{255, 0, 255, 0}, false);
    image->SetPixelColor(1, 0, ImageColor{1, 2, 3, 0}, false);
    image->SetPixelColor(2, 0, ImageColor{255, 0, 255, 0}, false);
    if (plane) image->CreateAlpha();
    image->SetTransparentColor(ImageColor{255, 0, 255, 0});
    image->SetTransparentIndex(0);
    for (BOOL noKey : {FALSE, TRUE}) {
      Canvas c(3, 1);
      c.fill(Pixel{7, 7, 7, 77});
      ASSERT_TRUE(image->DrawPartEx32(RECT{0, 0, 3, 1}, c.dc(), c.dib(), RECT{0, 0, 3, 1}, FALSE, noKey));
      const bool keyed = !noKey || plane;  // with a plane the key still applies
      EXPECT_EQ(c.at(0, 0), keyed ? (Pixel{7, 7, 7, 77}) : (Pixel{255, 0, 255, 255})) << noKey;
      EXPECT_EQ(c.at(1, 0), (Pixel{1, 2, 3, 255}));
    }
    // The whole-image blit has no noKey: the key applies.
    Canvas w(3, 1);
    image->DrawEx32(w.dc(), w.dib(), 0, 0, -1, -1, FALSE);
    EXPECT_EQ(w.at(2, 0), kClear);
  }

  // A palette image keys on its index, even where another index has the same colour.
  auto palette = std::make_unique<CxImageEx>();
  palette->Create(2, 1, 8, 0);
  palette->SetPaletteColor(1, ImageColor{255, 0, 255, 0});
  palette->SetPaletteColor(2, ImageColor{255, 0, 255, 0});
  palette->SetPixelIndex(0, 0, 1);
  palette->SetPixelIndex(1, 0, 2);
  palette->SetTransparentIndex(1);
  Canvas p(2, 1);
  palette->DrawPartEx32(RECT{0, 0, 2, 1}, p.dc(), p.dib(), RECT{0, 0, 2, 1}, FALSE, FALSE);
  EXPECT_EQ(p.at(0, 0), kClear);
  EXPECT_EQ(p.at(1, 0), (Pixel{255, 0, 255, 255}));
}

TEST(ImageDrawPipeline, AlphaPaletteMultipliesTheEntryAlpha) {
  auto image = std::make_unique<CxImageEx>();
  image->Create(2, 1, 1, 0);
  image->SetPaletteColor(0, ImageColor{10, 20, 30, 127});
  image->SetPaletteColor(1, ImageColor{40, 50, 60, 0});
  image->SetPixelIndex(1, 0, 1);
  image->SetAlphaPalette(true);
  Canvas c(2, 1);
  image->DrawEx32(c.dc(), c.dib(), 0, 0, 2, 1, FALSE);
  EXPECT_EQ(c.at(0, 0), (Pixel{10, 20, 30, 127}));  // (128 x 255) >> 8
  EXPECT_EQ(c.at(1, 0), kClear);                    // (1 x 255) >> 8 = 0: untouched
}

TEST(ImageDrawPipeline, NearestSamplingAndClippingAtEveryEdge) {
  auto image = CoordinateImage(4, 4, true);
  // At x = -5 the image's columns 5 onwards land on column 0: here a 10-wide copy.
  auto wide = CoordinateImage(10, 2, true);
  Canvas c(8, 2);
  ASSERT_TRUE(wide->DrawEx32(c.dc(), c.dib(), -5, 0, -1, -1, FALSE));
  for (int x = 0; x < 5; ++x) EXPECT_EQ(c.source(x, 0), (std::pair{5 + x, 0})) << x;
  EXPECT_EQ(c.at(5, 0), kClear);

  // A 2:1 enlargement cut on each side: the visible part continues the sampling.
  const struct {
    int x, y;
    int firstX, firstY;  // canvas pixel (0, 0) or the first drawn one, and its source
  } cases[] = {{-2, 0, 1, 0}, {0, -2, 0, 1}, {-3, -3, 1, 1}};
  for (const auto& k : cases) {
    Canvas e(6, 6);
    ASSERT_TRUE(image->DrawEx32(e.dc(), e.dib(), k.x, k.y, 8, 8, FALSE));
    EXPECT_EQ(e.source(0, 0), (std::pair{k.firstX, k.firstY})) << k.x << "," << k.y;
    EXPECT_EQ(e.source(4, 4).first, (4 - k.x) / 2);
  }
  // Right and bottom edges: the drawn area stops at the canvas.
  auto marked = CoordinateImage(4, 4, true, 9);
  Canvas r(5, 5);
  ASSERT_TRUE(marked->DrawEx32(r.dc(), r.dib(), 3, 3, 8, 8, FALSE));
  EXPECT_EQ(r.at(4, 4), (Pixel{9, 0, 0, 255}));  // the enlarged image's first pixel
  EXPECT_EQ(r.at(2, 2), kClear);

  // Nothing to draw.
  Canvas n(4, 4);
  EXPECT_FALSE(image->DrawEx32(n.dc(), n.dib(), 4, 0, 2, 2, FALSE));
  EXPECT_FALSE(image->DrawEx32(n.dc(), n.dib(), 0, -2, 2, 2, FALSE));
  EXPECT_FALSE(image->DrawEx32(n.dc(), n.dib(), 0, 0, 0, 2, FALSE));
  EXPECT_FALSE(image->DrawEx32(nullptr, n.dib(), 0, 0, 2, 2, FALSE));
  EXPECT_FALSE(image->DrawEx32(n.dc(), nullptr, 0, 0, 2, 2, FALSE));
  EXPECT_FALSE(image->DrawPartEx32(RECT{0, 0, 5, 1}, n.dc(), n.dib(), RECT{0, 0, 2, 2}, FALSE, FALSE));
  EXPECT_FALSE(image->DrawPartEx32(RECT{1, 1, 1, 2}, n.dc(), n.dib(), RECT{0, 0, 2, 2}, FALSE, FALSE));
  EXPECT_FALSE(image->DrawPartEx32(RECT{0, 0, 2, 2}, n.dc(), n.dib(), RECT{3, 0, 2, 2}, FALSE, FALSE));
  EXPECT_FALSE(image->DrawPartEx32(RECT{0, 0, 2, 2}, n.dc(), n.dib(), RECT{4, 4, 8, 8}, FALSE, FALSE));
  image->SetEnabled(false);
  EXPECT_FALSE(image->DrawEx32(n.dc(), n.dib(), 0, 0, 2, 2, FALSE));
  EXPECT_EQ(n.at(0, 0), kClear);
  CxImageEx empty;
  EXPECT_FALSE(empty.DrawEx32(n.dc(), n.dib(), 0, 0, 2, 2, FALSE));
}

TEST(ImageDrawPipeline, PartSamplingCountsFromThePartsCorner) {
  auto image = CoordinateImage(8, 8, true);
  Canvas c(6, 6);
  // Part (2, 3)-(5, 5), 3 x 2, enlarged to 6 x 4: column i takes 2 + i / 2, row j 3 + j / 2.
  ASSERT_TRUE(image->DrawPartEx32(RECT{2, 3, 5, 5}, c.dc(), c.dib(), RECT{0, 1, 6, 5}, FALSE, FALSE));
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 6; ++i) EXPECT_EQ(c.source(i, 1 + j), (std::pair{2 + i / 2, 3 + j / 2})) << i << "," << j;
  }
  EXPECT_EQ(c.at(0, 0), kClear);
  // Reduced 2:1 from the bottom edge up: destination rows from the bottom take part rows
  // (from the bottom) 0, 2.
  Canvas r(2, 2);
  ASSERT_TRUE(image->DrawPartEx32(RECT{0, 4, 4, 8}, r.dc(), r.dib(), RECT{0, 0, 2, 2}, FALSE, FALSE));
  EXPECT_EQ(r.source(0, 1), (std::pair{0, 7}));
  EXPECT_EQ(r.source(1, 0), (std::pair{2, 5}));
}

TEST(ImageDrawPipeline, LargeEnlargementsStayInsideTheImage) {
  // Accumulating 1/8194 per column in single precision reaches 1.0 at the last column: the
  // nearest pixel is held at the last one (a 1 x 1 image must not read a second pixel).
  auto pixel = RowImage({77});
  pixel->CreateAlpha();
  Canvas c(8194, 1);
  ASSERT_TRUE(pixel->DrawEx32(c.dc(), c.dib(), 0, 0, 8194, 1, FALSE));
  EXPECT_EQ(c.at(8193, 0), (Pixel{77, 0, 0, 255}));
  Canvas t(1, 8194);
  ASSERT_TRUE(pixel->DrawEx32(t.dc(), t.dib(), 0, 0, 1, 8194, FALSE));
  EXPECT_EQ(t.at(0, 0), (Pixel{77, 0, 0, 255}));
  EXPECT_EQ(t.at(0, 8193), (Pixel{77, 0, 0, 255}));
  // A part held inside its own rectangle, not the image's next column.
  auto strip = RowImage({10, 20});
  Canvas p(8194, 1);
  ASSERT_TRUE(strip->DrawPartEx32(RECT{0, 0, 1, 1}, p.dc(), p.dib(), RECT{0, 0, 8194, 1}, FALSE, TRUE));
  EXPECT_EQ(p.at(8193, 0), (Pixel{10, 0, 0, 255}));
}

TEST(ImageDrawPipeline, BilinearAndBicubicSmoothingMatchHandComputedValues) {
  // Samples lie at the centres of the destination pixels: destination column i samples picture
  // position (i + 0.5) x fx - 0.5, pixel centres being whole numbers.
  // Whole image, bilinear: 2 -> 4 columns sample at -0.25, 0.25, 0.75, 1.25 (edges clamped).
  auto two = RowImage({0, 100});
  Canvas b(4, 1);
  ASSERT_TRUE(two->DrawEx32(b.dc(), b.dib(), 0, 0, 4, 1, TRUE));
  const unsigned bilinear[4] = {0, 25, 75, 100};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(b.at(x, 0)[0], bilinear[x]) << x;

  // Part, bicubic (a = -0.5): 4 -> 8 columns sample at -0.25, 0.25, ..., 3.25. The weights at a
  // quarter are -0.0703125, 0.8671875, 0.2265625, -0.0234375 (mirrored at three quarters), so
  // 0.25 gives 0.2265625 x 100 - 0.0234375 x 200 = 17.97, 1.25 gives 129.69, 2.25 186.72.
  auto four = RowImage({0, 100, 200, 100});
  Canvas k(8, 1);
  ASSERT_TRUE(four->DrawPartEx32(RECT{0, 0, 4, 1}, k.dc(), k.dib(), RECT{0, 0, 8, 1}, TRUE, FALSE));
  const unsigned bicubic[8] = {0, 18, 73, 130, 189, 187, 123, 93};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(k.at(x, 0)[0], bicubic[x]) << x;

  // Reduced in both directions: the average of the 2 x 2 pixels the destination pixel covers.
  auto grid = RowImage({0, 100, 200, 100}, 2);
  for (int x = 0; x < 4; ++x) grid->SetPixelColor(x, 1, ImageColor{255, 0, 0, 0}, false);  // top row
  Canvas a(2, 1);
  ASSERT_TRUE(grid->DrawEx32(a.dc(), a.dib(), 0, 0, 2, 1, TRUE));
  EXPECT_EQ(a.at(0, 0)[0], 153u);  // (0 + 100 + 255 + 255) / 4 = 152.5, rounded
  EXPECT_EQ(a.at(1, 0)[0], 203u);  // (200 + 100 + 255 + 255) / 4
}

TEST(ImageDrawPipeline, SmoothedAxesDrawnAtTheirOwnSizeAreCopiedExactly) {
  // A frame with a one-pixel teal line on one side and a dark line on the other over a varied
  // inside, drawn smoothed as a nine-grid with one-pixel margins into a larger rectangle. The
  // edge parts holding the lines are stretched along the lines but keep their thickness, and
  // the corners keep both sizes, so the lines come out exactly as they are in the picture,
  // unmixed with the rows or columns beside them.
  const ImageColor teal{143, 138, 46, 0}, dark{40, 30, 20, 0};
  for (const bool horizontalLines : {true, false}) {
    for (const bool alphaPlane : {false, true}) {
      auto image = std::make_unique<CxImageEx>();
      image->Create(6, 6, 24, kImageFormatPng);
      for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
          const int across = horizontalLines ? y : x;
          const ImageColor inside{0, static_cast<BYTE>(40 * y), static_cast<BYTE>(40 * x), 0};
          image->SetPixelColor(x, 5 - y, across == 0 ? teal : across == 5 ? dark : inside, false);
        }
      }
      if (alphaPlane) image->CreateAlpha();
      const RECT source{0, 0, 6, 6};
      const StretchSettings stretch{STRETCH_MODE_STRETCH, 1, 1, 1, 1};
      Canvas c(40, 30);
      CMemDIBSprite::DrawAlpah(&c.sprite, image.get(), 0, 0, 40, 30, &source, &stretch, TRUE, FALSE);
      const int length = horizontalLines ? 40 : 30;
      for (int i = 0; i < length; ++i) {
        const Pixel first = horizontalLines ? c.at(i, 0) : c.at(0, i);
        const Pixel last = horizontalLines ? c.at(i, 29) : c.at(39, i);
        ASSERT_EQ(first, (Pixel{143, 138, 46, 255})) << i << " " << horizontalLines << alphaPlane;
        ASSERT_EQ(last, (Pixel{40, 30, 20, 255})) << i << " " << horizontalLines << alphaPlane;
      }
    }
  }
}

// ---- DrawAlpah and the nine-grid ----

TEST(ImageDrawNineGrid, StretchKeepsCornersAndStretchesEdgesAndCentre) {
  auto image = CoordinateImage(30, 30, true);
  const RECT source{0, 0, 30, 30};
  const StretchSettings stretch{STRETCH_MODE_STRETCH, 10, 10, 10, 10};
  Canvas c(100, 40);
  CMemDIBSprite::DrawAlpah(&c.sprite, image.get(), 0, 0, 100, 40, &source, &stretch, FALSE, FALSE);
  // Corners unscaled.
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      EXPECT_EQ(c.source(x, y), (std::pair{x, y}));
      EXPECT_EQ(c.source(90 + x, 30 + y), (std::pair{20 + x, 20 + y}));
    }
  }
  // Top edge: 80 columns from 10 (column i takes 10 + i / 8); left edge: 20 rows from 10,
  // anchored at the bottom (row 29 - k takes 19 - k / 2).
  for (int i = 0; i < 80; ++i) EXPECT_EQ(c.source(10 + i, 3), (std::pair{10 + i / 8, 3})) << i;
  for (int k = 0; k < 20; ++k) EXPECT_EQ(c.source(4, 29 - k), (std::pair{4, 19 - k / 2})) << k;
  EXPECT_EQ(c.source(50, 20), (std::pair{15, 15}));  // centre: (10 + 40 / 8, 19 - 9 / 2)
  EXPECT_EQ(c.at(99, 39)[3], 255u);

  // Smaller than the source in both directions: drawn whole, reduced, without the grid.
  Canvas s(20, 20);
  CMemDIBSprite::DrawAlpah(&s.sprite, image.get(), 0, 0, 20, 20, &source, &stretch, FALSE, FALSE);
  EXPECT_EQ(s.source(0, 19), (std::pair{0, 29}));
  EXPECT_EQ(s.source(19, 0).first, 28);  // trunc(19 x 1.5)
}

TEST(ImageDrawNineGrid, TileLaysSourceSizedTilesCutAtTheEdges) {
  auto image = CoordinateImage(30, 30, true);
  const RECT source{0, 0, 30, 30};
  const StretchSettings tile{STRETCH_MODE_TILE, 10, 10, 10, 10};
  // A 10 x 10 centre into 25 x 25: tiles at 0, 10 and 20, the last ones 5 wide or tall from the
  // source's top-left.
  Canvas c(45, 45);
  CMemDIBSprite::DrawAlpah(&c.sprite, image.get(), 0, 0, 45, 45, &source, &tile, FALSE, FALSE);
  for (int i = 0; i < 25; ++i) {
    const int expected = 10 + i % 10;
    EXPECT_EQ(c.source(10 + i, 10 + i), (std::pair{expected, expected})) << i;
    EXPECT_EQ(c.source(10 + i, 2), (std::pair{expected, 2})) << i;   // top edge tiled across
    EXPECT_EQ(c.source(40, 10 + i), (std::pair{25, expected})) << i;  // right edge tiled down
  }
  EXPECT_EQ(c.source(44, 44), (std::pair{29, 29}));

  // Tiles far off the canvas are skipped without changing the visible ones.
  Canvas off(20, 20);
  CMemDIBSprite::DrawAlpah(&off.sprite, image.get(), -100005, 0, 100025, 20, &source, &tile, FALSE, FALSE);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(off.source(x, 5).first, 10 + (x + 100005 - 10) % 10) << x;
}

TEST(ImageDrawNineGrid, MarginsLargerThanTheDestination) {
  auto image = CoordinateImage(30, 30, true);
  const RECT source{0, 0, 30, 30};
  const StretchSettings stretch{STRETCH_MODE_STRETCH, 10, 10, 10, 10};
  // cy equal to top + bottom margins: the middle row has no height and draws nothing.
  Canvas flat(60, 20);
  CMemDIBSprite::DrawAlpah(&flat.sprite, image.get(), 0, 0, 60, 20, &source, &stretch, FALSE, FALSE);
  EXPECT_EQ(flat.source(0, 9), (std::pair{0, 9}));
  EXPECT_EQ(flat.source(0, 10), (std::pair{0, 20}));
  // cy below them: the bottom row is drawn over the top one, later in each column.
  Canvas thin(60, 15);
  CMemDIBSprite::DrawAlpah(&thin.sprite, image.get(), 0, 0, 60, 15, &source, &stretch, FALSE, FALSE);
  EXPECT_EQ(thin.source(0, 4), (std::pair{0, 4}));
  EXPECT_EQ(thin.source(0, 5), (std::pair{0, 20}));
  EXPECT_EQ(thin.source(59, 14), (std::pair{29, 29}));

}

struct GridMarginCase {
  int left, top, right, bottom;
  // Where the middle's one source column (row) lands, and a pixel of the right (bottom) part.
  int middleColumn, rightColumnAt55, middleRow, bottomRowAt35;
};

TEST(ImageDrawNineGrid, MarginsAreLimitedToThePictureLeavingAMiddle) {
  // Margins beyond the source part or below 0 are limited to it before the grid is cut: neither
  // is negative and the left (top) one is kept first, leaving at least one source column (row)
  // for the middle, so that a larger destination has no hole.
  const int lo = INT_MIN, hi = INT_MAX;
  const GridMarginCase cases[] = {
      // left 20 + right 20 > 30: right cut to 9, middle = column 20, right part 21..29 at 51..59
      {20, 20, 20, 20, 20, 25, 20, 25},
      // left 30 (the whole part): left cut to 29, right to 0; the middle is the last column
      {30, 30, 0, 0, 29, 29, 29, 29},
      // negative margins count as 0: the whole part is stretched
      {-5, -5, -7, -7, -1, 27, -1, 26},
      {hi, hi, hi, hi, 29, 29, 29, 29},
      {lo, lo, hi, hi, 0, 25, 0, 25},
  };
  auto image = CoordinateImage(40, 40, true);
  const RECT part{5, 5, 35, 35};  // a 30 x 30 part inside a larger picture
  for (const GridMarginCase& m : cases) {
    const StretchSettings stretch{STRETCH_MODE_STRETCH, m.left, m.top, m.right, m.bottom};
    Canvas c(60, 40);
    CMemDIBSprite::DrawAlpah(&c.sprite, image.get(), 0, 0, 60, 40, &part, &stretch, FALSE, FALSE);
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 60; ++x) ASSERT_EQ(c.at(x, y)[3], 255u) << "hole at " << x << "," << y << " left " << m.left;
    }
    if (m.middleColumn >= 0) {
      EXPECT_EQ(c.source(m.middleColumn + 1, 0).first, 5 + m.middleColumn) << m.left;
    }
    EXPECT_EQ(c.source(55, 0).first, 5 + m.rightColumnAt55) << m.left;
    if (m.middleRow >= 0) {
      EXPECT_EQ(c.source(0, m.middleRow + 1).second, 5 + m.middleRow) << m.top;
    }
    EXPECT_EQ(c.source(0, 35).second, 5 + m.bottomRowAt35) << m.top;
  }
}

TEST(ImageDrawNineGrid, EntryPointsAndSmoothingOfUnscaledParts) {
  // Opaque image, part drawn at its own size with smoothing asked: copied exactly.
  auto image = CoordinateImage(8, 8, false);
  Canvas c(4, 4);
  const RECT part{2, 2, 6, 6};
  CMemDIBSprite::DrawAlpah(&c.sprite, image.get(), 0, 0, 4, 4, &part, nullptr, TRUE, FALSE);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c.source(i, i), (std::pair{2 + i, 2 + i})) << i;
  // Stretch settings but no larger destination: one part; a negative size draws nothing.
  const StretchSettings stretch{STRETCH_MODE_TILE, 1, 1, 1, 1};
  Canvas d(4, 4);
  CMemDIBSprite::DrawAlpah(&d.sprite, image.get(), 0, 0, -1, -1, &part, &stretch, TRUE, FALSE);
  EXPECT_EQ(d.at(0, 0), kClear);
  // Without a source rectangle: the whole image scaled; null images draw nothing.
  Canvas w(4, 4);
  CMemDIBSprite::DrawAlpah(&w.sprite, image.get(), 0, 0, 4, 4, nullptr, &stretch, FALSE, FALSE);
  EXPECT_EQ(w.source(3, 3), (std::pair{6, 7}));  // the bottom row samples the image's bottom row
  EXPECT_EQ(CMemDIBSprite::DrawAlpah(&w.sprite, nullptr, 0, 0, 4, 4, nullptr, nullptr, FALSE, FALSE), 0);
  EXPECT_EQ(CMemDIBSprite::DrawNineGrid(&w.sprite, image.get(), &part, nullptr, 0, 0, 9, 9, FALSE, FALSE), 0);

  // Through a sprite: destination rectangle and position-and-size forms.
  testsupport::PngSpec png;
  png.width = 2;
  png.height = 2;
  png.colorType = 2;
  png.samples = {10, 0, 0, 20, 0, 0, 30, 0, 0, 40, 0, 0};
  const testsupport::Bytes bytes = testsupport::MakePng(png);
  CxImageSprite sprite;
  ASSERT_TRUE(sprite.Load(u"p.png", bytes.data(), static_cast<DWORD>(bytes.size()), kImageFormatPng, ColorAdjust{}));
  Canvas s(4, 4);
  CMemDIBSprite::DrawAlpahRect(&s.sprite, &sprite, RECT{1, 1, 3, 3}, nullptr, nullptr, FALSE, FALSE);
  EXPECT_EQ(s.at(1, 1), (Pixel{0, 0, 10, 255}));
  EXPECT_EQ(s.at(2, 2), (Pixel{0, 0, 40, 255}));
  EXPECT_EQ(s.at(0, 0), kClear);
  CMemDIBSprite::DrawAlpahSize(&s.sprite, &sprite, 2, 0, 2, 1, nullptr, nullptr, FALSE, FALSE);
  EXPECT_EQ(s.at(3, 0), (Pixel{0, 0, 40, 255}));  // halved height: the bottom row
  CxImageSprite none;
  EXPECT_EQ(CMemDIBSprite::DrawAlpahRect(&s.sprite, &none, RECT{0, 0, 4, 4}, nullptr, nullptr, FALSE, FALSE), 0);
  EXPECT_EQ(CMemDIBSprite::DrawAlpahRect(&s.sprite, nullptr, RECT{0, 0, 4, 4}, nullptr, nullptr, FALSE, FALSE), 0);
}

TEST(ImageDrawNineGrid, ExtremeArgumentsStayInsideCanvasAndImage) {
  // Sizes, positions and margins at the ends of the integer range: all arithmetic is 64-bit and
  // clipped, so these draw what lies on the canvas or nothing (the sanitizer builds check).
  auto image = CoordinateImage(4, 4, true, 9);
  const RECT source{0, 0, 4, 4};
  const RECT pixel{1, 1, 2, 2};
  const int lo = INT_MIN, hi = INT_MAX;
  const StretchSettings margins[] = {{STRETCH_MODE_STRETCH, hi, hi, hi, hi}, {STRETCH_MODE_TILE, lo, lo, lo, lo},
                                     {STRETCH_MODE_TILE, 0, 0, 0, 0}, {STRETCH_MODE_STRETCH, 1, lo, hi, 1}};
  const RECT places[] = {{lo, lo, hi, hi}, {lo + 10, 0, hi, 16}, {hi - 1, hi - 1, hi, hi}, {-3, -3, 40, 40}};
  for (const RECT& place : places) {
    Canvas c(16, 16);
    CMemDIBSprite::DrawAlpah(&c.sprite, image.get(), place.left, place.top, place.right, place.bottom, nullptr,
                             nullptr, TRUE, FALSE);
    image->DrawPartEx32(source, c.dc(), c.dib(), place, TRUE, FALSE);
    for (const StretchSettings& m : margins) {
      CMemDIBSprite::DrawAlpah(&c.sprite, image.get(), place.left, place.top, place.right, place.bottom, &source, &m,
                               FALSE, FALSE);
      CMemDIBSprite::DrawAlpah(&c.sprite, image.get(), place.left, place.top, place.right, place.bottom, &pixel, &m,
                               FALSE, TRUE);
    }
  }
  // A one-pixel tile over the whole canvas from far outside it.
  Canvas t(16, 16);
  const StretchSettings tile{STRETCH_MODE_TILE, 0, 0, 0, 0};
  CMemDIBSprite::DrawAlpah(&t.sprite, image.get(), -100, -100, hi, hi, &pixel, &tile, FALSE, FALSE);
  EXPECT_EQ(t.at(15, 15), (Pixel{9, 1, 1, 255}));
}

// ---- Cutting parts ----

TEST(ImageDrawCopyPart, CutsAFrameOfAFourStateStrip) {
  auto strip = CoordinateImage(72, 19, true);
  for (int y = 0; y < 19; ++y) {
    for (int x = 0; x < 72; ++x) strip->GetAlpha()[72 * (18 - y) + x] = static_cast<BYTE>(x + y);
  }
  CxImageEx frame;
  ASSERT_TRUE(CxImageEx::CopyPartEx32(RECT{18, 0, 36, 19}, &frame, strip.get()));
  EXPECT_EQ(frame.GetWidth(), 18u);
  EXPECT_EQ(frame.GetHeight(), 19u);
  EXPECT_EQ(frame.GetBpp(), 24u);
  ASSERT_TRUE(frame.HasAlpha());
  for (int y = 0; y < 19; ++y) {
    for (int x = 0; x < 18; ++x) {
      const ImageColor p = frame.GetPixelColor(x, 18 - y, true);
      ASSERT_EQ(p, (ImageColor{0, static_cast<BYTE>(y), static_cast<BYTE>(18 + x), static_cast<BYTE>(18 + x + y)}))
          << x << "," << y;
    }
  }
  // A rectangle reaching past the strip is cut to it; an empty one leaves the destination empty.
  ASSERT_TRUE(CxImageEx::CopyPartEx32(RECT{60, -4, 90, 10}, &frame, strip.get()));
  EXPECT_EQ(frame.GetWidth(), 12u);
  EXPECT_EQ(frame.GetHeight(), 10u);
  EXPECT_EQ(frame.GetPixelColor(11, 0, false), (ImageColor{0, 9, 71, 0}));
  EXPECT_FALSE(CxImageEx::CopyPartEx32(RECT{80, 0, 90, 19}, &frame, strip.get()));
  EXPECT_FALSE(frame.HasPixels());
  CxImageEx empty;
  EXPECT_FALSE(CxImageEx::CopyPartEx32(RECT{0, 0, 4, 4}, &frame, &empty));

  // A palette source is raised to 24 bits in place; without a plane the part has none.
  CxImageEx palette;
  palette.Create(4, 2, 8, kImageFormatGif);
  palette.SetPaletteColor(3, ImageColor{1, 2, 3, 0});
  palette.SetPixelIndex(2, 1, 3);
  ASSERT_TRUE(CxImageEx::CopyPartEx32(RECT{2, 0, 4, 2}, &frame, &palette));
  EXPECT_EQ(palette.GetBpp(), 24u);
  EXPECT_FALSE(frame.HasAlpha());
  EXPECT_EQ(frame.GetType(), kImageFormatGif);
  EXPECT_EQ(frame.GetPixelColor(0, 1, false), (ImageColor{1, 2, 3, 0}));
}

TEST(ImageDrawPipeline, SmoothedPartsOfAnyWidthGiveTheSamePixels) {
  // Two pixels stretched to 16384 columns at 1/8192 per column: on an 8192-wide canvas the part
  // is clipped to its first source pixel at the same scale, so both canvases must show the same
  // first 8192 columns, however wide a part the drawing samples by rows.
  for (const bool alphaPlane : {false, true}) {
    auto image = RowImage({10, 250}, 3);
    image->SetPixelColor(0, 2, ImageColor{200, 40, 90, 0}, false);
    if (alphaPlane) image->CreateAlpha();
    Canvas narrow(8192, 5), wide(16384, 5);
    ASSERT_TRUE(image->DrawPartEx32(RECT{0, 0, 2, 3}, narrow.dc(), narrow.dib(), RECT{0, 0, 16384, 5}, TRUE, FALSE));
    ASSERT_TRUE(image->DrawPartEx32(RECT{0, 0, 2, 3}, wide.dc(), wide.dib(), RECT{0, 0, 16384, 5}, TRUE, FALSE));
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 8192; x += 7) ASSERT_EQ(narrow.at(x, y), wide.at(x, y)) << x << "," << y << " " << alphaPlane;
    }
  }
}

TEST(ImageDrawNineGrid, ExampleStatusBarKeepsItsOnePixelBorders) {
  // The example skin's status bar background (48 x 28, margins 28, 6, 8, 6) drawn smoothed at
  // the bar's 202 x 28: its one-pixel teal top and bottom lines lie in rows drawn at their own
  // height, so across the stretched middle they stay exactly teal (46, 138, 143), the row
  // inside them exactly (250, 250, 248) (red, green, blue).
  const testsupport::Bytes bytes =
      testsupport::ReadFileBytes(std::string(SKNENG_SOURCE_DIR) + "/examples/example-skin/status_bg.png");
  CxImageSprite sprite;
  ASSERT_TRUE(sprite.Load(u"status_bg.png", bytes.data(), static_cast<DWORD>(bytes.size()), kImageFormatPng,
                          ColorAdjust{}));
  const RECT source{0, 0, 48, 28};
  const StretchSettings stretch{STRETCH_MODE_STRETCH, 28, 6, 8, 6};
  Canvas c(202, 28);
  CMemDIBSprite::DrawAlpahRect(&c.sprite, &sprite, RECT{0, 0, 202, 28}, &source, &stretch, TRUE, FALSE);
  for (int x = 28; x < 194; ++x) {
    ASSERT_EQ(c.at(x, 0), (Pixel{143, 138, 46, 255})) << x;
    ASSERT_EQ(c.at(x, 27), (Pixel{143, 138, 46, 255})) << x;
    ASSERT_EQ(c.at(x, 1), (Pixel{248, 250, 250, 255})) << x;
  }
}
