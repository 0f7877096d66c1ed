// The canvas: life cycle, pixel layout, blits in every mode, flatten, margins, clipping.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>

#include "graphics/MemDIBSprite.h"
#include "tests/graphics/CanvasTestPixels.h"

namespace {


// Checks CMemDIBSprite by drawing on small canvases in memory and comparing single pixels with
// values worked out by hand or by a formula in the test. Canvas() gives a zeroed canvas, and
// Numbered() fills one with its own coordinates, so a pixel that arrives in a blit tells which
// source pixel it came from. Put() and At() write and read those pixels as B, G, R, A with y
// counted from the top, although the rows are stored bottom up. Right and bottom edges of
// rectangles are exclusive throughout. Each test builds its own canvases, so the tests do not
// depend on their order.
std::unique_ptr<CMemDIBSprite> Canvas(int w, int h) {
  auto canvas = std::make_unique<CMemDIBSprite>();
  // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function returning
  // void. After a failure the caller still gets a canvas object, though an empty one.
  EXPECT_TRUE(canvas->CreateCanvas(w, h));
  return canvas;
}

// A source whose pixel (x, y) is (B x, G y, R 7, A 255), so every position is recognisable.
std::unique_ptr<CMemDIBSprite> Numbered(int w, int h) {
  auto canvas = Canvas(w, h);
  for (int y = 0; y < h; ++y) {
    // Put() narrows each channel to a byte, so coordinates are distinct only up to 255. A canvas
    // wider or higher than 256 would repeat its numbers.
    for (int x = 0; x < w; ++x) Put(canvas.get(), x, y, Pixel{static_cast<unsigned>(x), static_cast<unsigned>(y), 7, 255});
  }
  return canvas;
}

TEST(CanvasLifeCycle, CreateRefusesEmptySizesAndDropsTheOldCanvas) {
  CMemDIBSprite canvas;
  EXPECT_EQ(canvas.IsEmpty(), 1);
  EXPECT_EQ(canvas.GetWidth(), 0);
  EXPECT_EQ(canvas.GetBits(), nullptr);
  // A usable 4 x 3 canvas is made before each refused size, so the checks below show that a
  // refused creation also gives up the canvas held before and does not leave it in place.
  for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-1, 5}}) {
    ASSERT_TRUE(canvas.CreateCanvas(4, 3));
    EXPECT_EQ(canvas.IsEmpty(), 0);
    EXPECT_FALSE(canvas.CreateCanvas(w, h));
    EXPECT_EQ(canvas.IsEmpty(), 1);
    EXPECT_EQ(canvas.GetWidth(), 0);
    EXPECT_EQ(canvas.GetHeight(), 0);
    EXPECT_EQ(canvas.GetCanvasDC(), nullptr);
  }
  // 100000 x 100000 is 10^10 pixels, which no 32-bit product can hold; the size has to be refused
  // before such a product is relied on.
  EXPECT_FALSE(canvas.CreateCanvas(100000, 100000));  // past the pixel cap
  EXPECT_EQ(canvas.IsEmpty(), 1);
}

TEST(CanvasLifeCycle, NewCanvasIsZeroAndRowsAreStoredBottomUp) {
  auto canvas = Canvas(3, 2);
  const unsigned char* bits = canvas->GetBits();
  for (int i = 0; i < 3 * 2 * 4; ++i) ASSERT_EQ(bits[i], 0) << i;
  EXPECT_EQ(canvas->GetBitmapDesc().bmWidthBytes, 12);
  // A COLORREF keeps red in its lowest byte while the canvas stores blue first. Three different
  // values make a swap of red and blue visible in the byte checks below.
  const COLORREF colour = RGB(0x30, 0x20, 0x10);  // R 0x30, G 0x20, B 0x10
  CMemDIBSprite::SetPixelRGBA(canvas.get(), 2, 0, &colour, 0x40);
  // Row 0 from the top is the last stored row.
  const unsigned char* p = bits + (2 - 1 - 0) * 12 + 2 * 4;
  EXPECT_EQ(p[0], 0x10);
  EXPECT_EQ(p[1], 0x20);
  EXPECT_EQ(p[2], 0x30);
  EXPECT_EQ(p[3], 0x40);
  EXPECT_EQ(At(canvas.get(), 2, 0), (Pixel{0x10, 0x20, 0x30, 0x40}));
  // Filled with 9 beforehand, so the zero sum shows that a read outside the canvas (x 3 at width
  // 3) clears the output as well as returning false.
  unsigned char out[4] = {9, 9, 9, 9};
  EXPECT_FALSE(CMemDIBSprite::GetPixel(canvas.get(), 3, 0, out));
  EXPECT_EQ(out[0] + out[1] + out[2] + out[3], 0);
}

TEST(CanvasLifeCycle, DestroyAndRecreateAndSafeDelete) {
  auto canvas = Canvas(5, 5);
  HDC dc = canvas->GetCanvasDC();
  // Taken while the first DC still exists; after DestroyCanvas the old handle must not be used, so
  // the font of the recreated canvas is asked for through a new GetCanvasDC call.
  HGDIOBJ stockFont = GetCurrentObject(dc, OBJ_FONT);
  canvas->DestroyCanvas();
  EXPECT_EQ(canvas->IsEmpty(), 1);
  ASSERT_TRUE(canvas->CreateCanvas(2, 2));
  EXPECT_EQ(At(canvas.get(), 1, 1), (Pixel{0, 0, 0, 0}));
  EXPECT_EQ(GetObjectType(GetCurrentObject(canvas->GetCanvasDC(), OBJ_FONT)), OBJ_FONT);
  EXPECT_NE(stockFont, nullptr);
  // Ownership must leave the unique_ptr first: SafeDeleteSprite deletes the sprite and nulls the
  // pointer it is given, and a unique_ptr still holding the sprite would delete it a second time.
  CMemDIBSprite* raw = canvas.release();
  SafeDeleteSprite(&raw);
  EXPECT_EQ(raw, nullptr);
  SafeDeleteSprite(&raw);  // a null sprite is fine
}

TEST(CanvasFill, ClearWritesEveryPixelAndDropsTheSavedAlpha) {
  auto canvas = Canvas(4, 3);
  // The plane saved here is all zero. Were it still there after the clear, the restore below would
  // bring alpha 0, so the 128 read at the end shows that the plane is gone.
  CMemDIBSprite::SaveAlphaPlane(canvas.get());
  // The colour has blue in bits 16 to 23 and red in the lowest byte, as in a COLORREF with alpha
  // on top. AlphaBlendWithColor reads its colour the other way round, with red in bits 16 to 23.
  CMemDIBSprite::ClearCanvas(canvas.get(), 0x80FF0000u);  // A 128, B 255
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) ASSERT_EQ(At(canvas.get(), x, y), (Pixel{255, 0, 0, 128}));
  }
  CMemDIBSprite::RestoreAlphaQuarter(canvas.get());  // no plane any more: nothing
  EXPECT_EQ(At(canvas.get(), 0, 0)[3], 128u);
}

TEST(CanvasFill, FlattenOverColour) {
  // Pixel 0 stays fully transparent and must become the colour itself, pixel 1 is opaque and must
  // not change, and pixel 2 is mixed.
  auto canvas = Canvas(3, 1);
  Put(canvas.get(), 1, 0, Pixel{9, 8, 7, 255});
  Put(canvas.get(), 2, 0, Pixel{200, 100, 0, 128});
  // For the blue of pixel 2, 200 x 128 + 51 x 127 = 32077, and divided by 256 this truncates to
  // 125. Green gives 17118 / 256 = 66; dividing by 255 would give 67. An opaque pixel must skip
  // this sum, since 9 x 255 / 256 would already lose one.
  CMemDIBSprite::AlphaBlendWithColor(canvas.get(), 0xFF112233u);  // A 255, R 0x11, G 0x22, B 0x33
  EXPECT_EQ(At(canvas.get(), 0, 0), (Pixel{0x33, 0x22, 0x11, 255}));
  EXPECT_EQ(At(canvas.get(), 1, 0), (Pixel{9, 8, 7, 255}));
  EXPECT_EQ(At(canvas.get(), 2, 0), (Pixel{125, 66, 8, 255}));
  // A colour less opaque than the pixel keeps the pixel's alpha.
  auto second = Canvas(1, 1);
  Put(second.get(), 0, 0, Pixel{0, 0, 0, 100});
  // The colour's alpha is 0x40 = 64, below the pixel's 100, so the result must not drop to 64.
  CMemDIBSprite::AlphaBlendWithColor(second.get(), 0x40000000u);
  EXPECT_EQ(At(second.get(), 0, 0)[3], 100u);
}

// One source pixel laid over one destination pixel, with the result expected in the given mode.
// Pixels are in B, G, R, A order.
struct BlendCase {
  int mode;
  Pixel source;
  Pixel destination;
  Pixel expected;
};

TEST(CanvasBlit, CombinesOnePixelInEachMode) {
  const Pixel opaque{200, 100, 50, 255};
  const Pixel half{200, 100, 50, 100};
  const Pixel clear{0, 0, 0, 0};
  // Blue in the third row: alpha becomes 100 + 128 - 50 = 178, and the colour is weighted by both
  // alphas, giving 63. Mode 0 with the same pixels ignores the destination's alpha in the colour,
  // (10 x 128 + 200 x 127) / 256 = 104, and ends at alpha 128. In modes 0 and 1 a source alpha of
  // 0 changes nothing and 255 replaces the pixel.
  const BlendCase cases[] = {
      {1, {10, 20, 30, 100}, clear, {10, 20, 30, 100}},  // over transparent: the source exactly
      {1, {10, 20, 30, 128}, opaque, {105, 60, 40, 255}},
      {1, {10, 20, 30, 128}, half, {63, 42, 35, 178}},
      {1, {10, 20, 30, 0}, half, half},
      {1, {10, 20, 30, 255}, half, {10, 20, 30, 255}},
      {0, {10, 20, 30, 128}, half, {104, 59, 39, 128}},
      {0, {10, 20, 30, 0}, half, half},
      {0, {10, 20, 30, 255}, half, {10, 20, 30, 255}},
      {2, {10, 20, 30, 0}, opaque, {10, 20, 30, 0}},  // a copy punches holes
      {2, {10, 20, 30, 128}, opaque, {10, 20, 30, 128}},
      {3, {10, 20, 30, 128}, half, half},  // unknown mode: unchanged
  };
  for (const BlendCase& c : cases) {
    // New canvases for each case, because a blit changes its destination and the next case would
    // otherwise start from that result.
    auto source = Canvas(1, 1);
    auto destination = Canvas(1, 1);
    Put(source.get(), 0, 0, c.source);
    Put(destination.get(), 0, 0, c.destination);
    EXPECT_EQ(CMemDIBSprite::AlphaBlendStretch(destination.get(), source.get(), c.mode, RECT{0, 0, 1, 1},
                                               RECT{0, 0, 1, 1}),
              0);
    EXPECT_EQ(At(destination.get(), 0, 0), c.expected) << "mode " << c.mode << " source alpha " << c.source[3];
  }
}

TEST(CanvasBlit, AlphaOverFastPathsMatchTheGeneralRule) {
  auto source = Canvas(1, 1);
  auto destination = Canvas(1, 1);
  // Source alphas 0 and 255 are left to the table in the test above. Starting at 1 also keeps ao
  // above 0, so the division below is defined even over a transparent destination.
  for (unsigned sa : {1u, 2u, 64u, 127u, 128u, 200u, 254u}) {
    for (unsigned da : {0u, 1u, 100u, 254u, 255u}) {
      for (unsigned sc : {0u, 77u, 255u}) {
        for (unsigned dc : {0u, 130u, 255u}) {
          Put(source.get(), 0, 0, Pixel{sc, sc, sc, sa});
          Put(destination.get(), 0, 0, Pixel{dc, dc, dc, da});
          CMemDIBSprite::AlphaBlendStretch(destination.get(), source.get(), 1, RECT{0, 0, 1, 1}, RECT{0, 0, 1, 1});
          // The product is divided by 255 and truncated before it is subtracted: 128 over 100
          // gives 228 - 50 = 178. Over alpha 0 this leaves ao = sa, and the colour formula then
          // returns sc exactly.
          const unsigned ao = da + sa - da * sa / 255;
          // Everything is scaled by 256 so that the overlap dc x da x sa can be taken off in whole
          // numbers. As sa is below 256, the subtraction cannot go below zero in unsigned
          // arithmetic.
          const unsigned c = ((sc * sa + dc * da) * 256 - dc * da * sa) / (ao * 256);
          ASSERT_EQ(At(destination.get(), 0, 0), (Pixel{c, c, c, ao})) << sa << " over " << da << " " << sc << "/" << dc;
        }
      }
    }
  }
}

TEST(CanvasBlit, EnlargedRowsAreAnchoredAtTheBottom) {
  auto source = Numbered(1, 3);
  auto destination = Canvas(1, 7);
  // Row k from the bottom takes source row trunc(k x 3 / 7): k = 2 gives 6 / 7, row 0, and k = 3
  // gives 9 / 7, row 1. Counting from the top would put the three-row group at the other end,
  // which is why the sizes do not divide evenly.
  CMemDIBSprite::AlphaBlendStretch(destination.get(), source.get(), 2, RECT{0, 0, 1, 7}, RECT{0, 0, 1, 3});
  // From the bottom, destination rows take source rows 0, 0, 0, 1, 1, 2, 2 (from the bottom).
  const int fromBottom[7] = {0, 0, 0, 1, 1, 2, 2};
  for (int k = 0; k < 7; ++k) {
    // k and fromBottom count upwards, while At() and the green channel count from the top, hence 6
    // - k and 2 - fromBottom[k].
    EXPECT_EQ(At(destination.get(), 0, 6 - k)[1], static_cast<unsigned>(2 - fromBottom[k])) << k;
  }
}

TEST(CanvasBlit, ReducedColumnsSkipSourceColumns) {
  auto source = Numbered(6, 1);
  auto destination = Canvas(3, 1);
  // Two source columns fall on each destination column. The first of each pair is taken as it is,
  // with no averaging, so the blues are 0, 2 and 4.
  CMemDIBSprite::AlphaBlendStretch(destination.get(), source.get(), 1, RECT{0, 0, 3, 1}, RECT{0, 0, 6, 1});
  EXPECT_EQ(At(destination.get(), 0, 0)[0], 0u);
  EXPECT_EQ(At(destination.get(), 1, 0)[0], 2u);
  EXPECT_EQ(At(destination.get(), 2, 0)[0], 4u);
}

TEST(CanvasBlit, LeftOverhangAtTwiceTheSizeStartsFurtherRight) {
  auto source = Numbered(10, 1);
  auto destination = Canvas(12, 1);
  // Ten of the twenty destination columns lie left of the canvas. At twice the size they use up
  // five source columns, so column 0 starts at source column 5 and each source column fills two.
  CMemDIBSprite::AlphaBlendStretch(destination.get(), source.get(), 1, RECT{-10, 0, 10, 1}, RECT{0, 0, 10, 1});
  for (int i = 0; i < 10; ++i) EXPECT_EQ(At(destination.get(), i, 0), (Pixel{5u + i / 2, 0, 7, 255})) << i;
  EXPECT_EQ(At(destination.get(), 10, 0), (Pixel{0, 0, 0, 0}));
}

TEST(CanvasBlit, BottomOverhangAtTwiceTheSizeKeepsTheTopRows) {
  auto source = Numbered(1, 4);
  auto destination = Canvas(1, 6);
  // Rows 4 to 11 are asked for but only 4 and 5 exist. The source has to be cut to its row 0
  // before rows are walked from the bottom; starting at the uncut bottom would show source row 3
  // here.
  CMemDIBSprite::AlphaBlendStretch(destination.get(), source.get(), 2, RECT{0, 4, 1, 12}, RECT{0, 0, 1, 4});
  EXPECT_EQ(At(destination.get(), 0, 3), (Pixel{0, 0, 0, 0}));
  EXPECT_EQ(At(destination.get(), 0, 4), (Pixel{0, 0, 7, 255}));
  EXPECT_EQ(At(destination.get(), 0, 5), (Pixel{0, 0, 7, 255}));
}

TEST(CanvasBlit, OneToOneClipsAtEveryEdge) {
  // The first four hang over the left, right, top and bottom edge, the next two over opposite
  // corners. Then come one wholly beyond the right edge, one ending exactly at column 0, and one
  // fully inside.
  const RECT placements[] = {
      {-2, 1, 2, 5}, {4, 1, 8, 5}, {1, -2, 5, 2}, {1, 4, 5, 8}, {-2, -2, 2, 2}, {4, 4, 8, 8},
      {6, 0, 10, 4}, {-4, 0, 0, 4}, {1, 1, 5, 5},
  };
  for (const RECT& d : placements) {
    auto source = Numbered(4, 4);
    auto destination = Canvas(6, 6);
    CMemDIBSprite::AlphaBlendStretch(destination.get(), source.get(), 1, d, RECT{0, 0, 4, 4});
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 6; ++x) {
        const bool inside = x >= d.left && x < d.right && y >= d.top && y < d.bottom;
        // Clipping must not shift the picture: with d.left at -2, column 0 shows source column 2.
        const Pixel expected = inside ? Pixel{static_cast<unsigned>(x - d.left), static_cast<unsigned>(y - d.top), 7, 255}
                                      : Pixel{0, 0, 0, 0};
        ASSERT_EQ(At(destination.get(), x, y), expected) << d.left << "," << d.top << " at " << x << "," << y;
      }
    }
  }
}

TEST(CanvasBlit, CopiesOfWholeRowsTakeTheirRowsInDrawingOrder) {
  // Mode 2 one to one over whole rows. Between two canvases, destination rows 2 .. 5 take source
  // rows 1 .. 4 and the others stay. Onto itself rows are copied from the bottom up: moved down
  // one row, each row is read before it is written; moved up one row, every row written takes
  // the row below it as just written, so all take the bottom row.
  auto source = Numbered(5, 6);
  auto destination = Canvas(5, 8);
  CMemDIBSprite::AlphaBlendStretch(destination.get(), source.get(), 2, RECT{0, 2, 5, 6}, RECT{0, 1, 5, 5});
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 5; ++x) {
      const Pixel expected = y >= 2 && y < 6 ? Pixel{unsigned(x), unsigned(y - 1), 7, 255} : Pixel{0, 0, 0, 0};
      ASSERT_EQ(At(destination.get(), x, y), expected) << x << "," << y;
    }
  }
  struct Move {
    RECT d, s;
    unsigned sourceRowOf[6];  // the original row each row holds afterwards
  };
  // Row 0 in the first move and row 5 in the second lie outside the destination rectangle, so they
  // keep their own content. In the second move row 4 takes row 5, then row 3 takes the new row 4,
  // and so on up to row 0.
  const Move moves[] = {{{0, 1, 5, 6}, {0, 0, 5, 5}, {0, 0, 1, 2, 3, 4}}, {{0, 0, 5, 5}, {0, 1, 5, 6}, {5, 5, 5, 5, 5, 5}}};
  for (const Move& move : moves) {
    auto canvas = Numbered(5, 6);
    CMemDIBSprite::AlphaBlendStretch(canvas.get(), canvas.get(), 2, move.d, move.s);
    for (int y = 0; y < 6; ++y) {
      ASSERT_EQ(At(canvas.get(), 3, y), (Pixel{3, move.sourceRowOf[y], 7, 255})) << move.d.top << ": " << y;
    }
  }
}

TEST(CanvasBlit, RefusesSourceRectanglesOutsideTheSource) {
  auto source = Numbered(4, 4);
  auto destination = Canvas(4, 4);
  // Each of the first four leaves the source by one pixel on one side, and the last has no width.
  // A destination rectangle is clipped when it overhangs, but a source rectangle like these makes
  // the whole blit do nothing.
  const RECT sources[] = {{-1, 0, 3, 3}, {0, -1, 3, 3}, {0, 0, 5, 4}, {0, 0, 4, 5}, {2, 0, 2, 4}};
  for (const RECT& s : sources) {
    CMemDIBSprite::AlphaBlendStretch(destination.get(), source.get(), 2, RECT{0, 0, 4, 4}, s);
    EXPECT_EQ(At(destination.get(), 1, 1), (Pixel{0, 0, 0, 0}));
  }
  // A sprite on which CreateCanvas was never called has no pixels, so the blit must return before
  // touching either side, whether it is the destination or the source.
  CMemDIBSprite empty;
  CMemDIBSprite::AlphaBlendStretch(&empty, source.get(), 2, RECT{0, 0, 4, 4}, RECT{0, 0, 4, 4});
  CMemDIBSprite::AlphaBlendStretch(destination.get(), &empty, 2, RECT{0, 0, 4, 4}, RECT{0, 0, 4, 4});
  EXPECT_EQ(At(destination.get(), 1, 1), (Pixel{0, 0, 0, 0}));
}

TEST(CanvasBlit, AlphaBlendAtNeedsAnOriginOnTheCanvas) {
  auto source = Numbered(3, 3);
  auto destination = Canvas(5, 5);
  // A negative origin is refused whole, where AlphaBlendStretch would clip and draw the rest.
  // Overhang at the right and bottom is clipped, as the call at (4, 3) shows.
  CMemDIBSprite::AlphaBlendAt(destination.get(), source.get(), -1, 0);
  CMemDIBSprite::AlphaBlendAt(destination.get(), source.get(), 0, -1);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 5; ++x) ASSERT_EQ(At(destination.get(), x, y)[3], 0u);
  }
  CMemDIBSprite::AlphaBlendAt(destination.get(), source.get(), 4, 3);  // one column, two rows
  EXPECT_EQ(At(destination.get(), 4, 3), (Pixel{0, 0, 7, 255}));
  EXPECT_EQ(At(destination.get(), 4, 4), (Pixel{0, 1, 7, 255}));
  EXPECT_EQ(At(destination.get(), 3, 3)[3], 0u);
}

TEST(CanvasBlit, ClipScaledRectsKeepsTheScale) {
  RECT d{}, s{};
  // The source comes first, then the destination, then the size of the destination canvas before
  // that of the source. The scale is 20 / 10 = 2: ten columns cut at the left remove five source
  // columns, and the right edge at 8 maps to (8 + 10) / 2 = 9. Vertically the cut is 4 / 2 = 2 and
  // the bottom (8 + 4) / 2 = 6.
  ClipScaledRects(RECT{0, 0, 10, 10}, RECT{-10, -4, 10, 16}, SIZE{8, 8}, SIZE{10, 10}, &d, &s);
  EXPECT_EQ(s.left, 5);
  EXPECT_EQ(s.top, 2);
  EXPECT_EQ(s.right, 9);
  EXPECT_EQ(s.bottom, 6);
  EXPECT_EQ(d.left, 0);
  EXPECT_EQ(d.top, 0);
  EXPECT_EQ(d.right, 8);
  EXPECT_EQ(d.bottom, 8);
  // An empty rectangle comes back as it was.
  ClipScaledRects(RECT{3, 3, 3, 9}, RECT{-5, -5, 50, 50}, SIZE{8, 8}, SIZE{10, 10}, &d, &s);
  EXPECT_EQ(d.left, -5);
  EXPECT_EQ(s.left, 3);
  // Extreme coordinates neither overflow nor draw.
  ClipScaledRects(RECT{0, 0, 1, 1}, RECT{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, SIZE{8, 8}, SIZE{1, 1}, &d, &s);
  // The rectangle is 2^32 - 1 wide, more than a 32-bit subtraction can hold. The same extremes are
  // sent through the blit as well as through the clipping alone.
  auto source = Numbered(1, 1);
  auto destination = Canvas(8, 8);
  CMemDIBSprite::AlphaBlendStretch(destination.get(), source.get(), 1, RECT{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
                                   RECT{0, 0, 1, 1});
}

TEST(CanvasBlit, ClipScaledRectsLeavesRectanglesInsideTheirCanvasesAsTheyAre) {
  // The blit skips the clipping when both rectangles lie inside their canvases, so the clipping
  // must give them back unchanged at every scale, down to one pixel and up to huge canvases.
  std::mt19937 random(4101);
  for (int round = 0; round < 20000; ++round) {
    // A quarter of the rounds use sizes up to 2^30, a quarter sizes of 1 to 3, and the rest up to
    // 2000. With a limit of 2^30 every edge still fits in 32 bits.
    const int limit = round % 4 == 0 ? 1 << 30 : round % 4 == 1 ? 3 : 2000;
    auto size = [&] { return 1 + static_cast<int>(random() % static_cast<unsigned>(limit)); };
    const SIZE destinationSize{size(), size()}, sourceSize{size(), size()};
    // Picks a span that is never empty and never leaves 0 .. extent: the two picks are at most
    // extent - 1, and one is added to the larger. Picks 5 and 2 give 2 .. 6, and equal picks give
    // a single pixel.
    auto span = [&](int extent, LONG* low, LONG* high) {
      const int a = static_cast<int>(random() % static_cast<unsigned>(extent));
      const int b = static_cast<int>(random() % static_cast<unsigned>(extent));
      *low = std::min(a, b);
      *high = std::max(a, b) + 1;
    };
    RECT d{}, s{};
    span(destinationSize.cx, &d.left, &d.right);
    span(destinationSize.cy, &d.top, &d.bottom);
    span(sourceSize.cx, &s.left, &s.right);
    span(sourceSize.cy, &s.top, &s.bottom);
    RECT clippedDestination{}, clippedSource{};
    ClipScaledRects(s, d, destinationSize, sourceSize, &clippedDestination, &clippedSource);
    auto same = [](const RECT& a, const RECT& b) {
      return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    ASSERT_TRUE(same(clippedDestination, d) && same(clippedSource, s))
        << d.left << "," << d.top << "," << d.right << "," << d.bottom << " from " << s.left << "," << s.top << ","
        << s.right << "," << s.bottom;
  }
}

TEST(CanvasCopy, CopyRectAlwaysWritesFromRowZero) {
  auto source = Numbered(4, 4);
  auto destination = Canvas(4, 4);
  // The 1 is the destination column. There is no destination row to give: source row 2, the top of
  // the rectangle, lands on row 0 and source row 3 on row 1.
  CMemDIBSprite::CopyRect(destination.get(), source.get(), 1, RECT{1, 2, 3, 4});
  EXPECT_EQ(At(destination.get(), 1, 0), (Pixel{1, 2, 7, 255}));
  EXPECT_EQ(At(destination.get(), 2, 1), (Pixel{2, 3, 7, 255}));
  EXPECT_EQ(At(destination.get(), 1, 2)[3], 0u);
  EXPECT_EQ(At(destination.get(), 0, 0)[3], 0u);
  // Columns are cut at the destination's right edge.
  CMemDIBSprite::CopyRect(destination.get(), source.get(), 3, RECT{0, 0, 4, 1});
  EXPECT_EQ(At(destination.get(), 3, 0), (Pixel{0, 0, 7, 255}));

  CMemDIBSprite copy;
  // The destination has no canvas yet; CopyCanvas gives it the size of the source.
  CMemDIBSprite::CopyCanvas(source.get(), &copy);
  ASSERT_EQ(copy.GetWidth(), 4);
  EXPECT_EQ(At(&copy, 3, 2), (Pixel{3, 2, 7, 255}));

  // A destination of the source's size keeps nothing of what it held.
  auto held = Numbered(4, 4);
  // The temporary canvas lives until the end of this statement, long enough for the copy. Its
  // zeroed pixels must replace the numbered ones, alpha included.
  CMemDIBSprite::CopyCanvas(Canvas(4, 4).get(), held.get());
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(held.get(), x, y), (Pixel{0, 0, 0, 0})) << x << "," << y;
  }

  // A canvas copied onto itself keeps its size and pixels (recreating it first would wipe the
  // very pixels to be copied).
  CMemDIBSprite::CopyCanvas(&copy, &copy);
  ASSERT_EQ(copy.GetWidth(), 4);
  ASSERT_EQ(copy.GetHeight(), 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(&copy, x, y), (Pixel{unsigned(x), unsigned(y), 7, 255})) << x << "," << y;
  }
}

TEST(CanvasBlit, RatiosRoundingToOneAreScaledWithinTheSource) {
  // 2^24 - 1 source pixels into 2^24: the single-precision ratio lies within 1e-7 of 1, but the
  // sizes differ, so the blit is scaled: the last destination pixel takes the last source pixel,
  // trunc((2^24 - 1) x ratio) = 2^24 - 2, instead of reading one past the source, and the one
  // before it takes trunc((2^24 - 2) x ratio) = 2^24 - 3.
  constexpr int kLong = 1 << 24;
  const Pixel body{1, 2, 3, 255};
  const Pixel last{9, 8, 7, 255};
  // Columns and rows are scaled separately, so the same sizes are tried along each axis with the
  // other one pixel long.
  for (const bool horizontal : {true, false}) {
    const int sw = horizontal ? kLong - 1 : 1, sh = horizontal ? 1 : kLong - 1;
    const int dw = horizontal ? kLong : 1, dh = horizontal ? 1 : kLong;
    auto source = Canvas(sw, sh);
    // ClearCanvas takes blue from bits 16 to 23, so this colour is blue 1, green 2, red 3, the
    // same as body.
    CMemDIBSprite::ClearCanvas(source.get(), 0xFF010203u);
    // The last pixel in the direction the blit walks: the right end, or the top (rows are
    // walked from the bottom).
    Put(source.get(), horizontal ? sw - 1 : 0, 0, last);
    auto destination = Canvas(dw, dh);
    CMemDIBSprite::AlphaBlendStretch(destination.get(), source.get(), 2, RECT{0, 0, dw, dh}, RECT{0, 0, sw, sh});
    EXPECT_EQ(At(destination.get(), horizontal ? dw - 1 : 0, 0), last) << horizontal;
    EXPECT_EQ(At(destination.get(), horizontal ? dw - 2 : 0, horizontal ? 0 : 1), body) << horizontal;
    // The pixel where the walk starts, the left end or the bottom row, must still come from the
    // first source pixel.
    EXPECT_EQ(At(destination.get(), 0, horizontal ? 0 : dh - 1), body) << horizontal;
  }
}

TEST(CanvasPixels, OpaqueAndZeroAlphaRectanglesAreLimitedToTheCanvas) {
  auto canvas = Canvas(4, 4);
  Put(canvas.get(), 1, 1, Pixel{0, 0, 0, 9});
  // The part on the canvas is (0, 0) to (1, 1). Pixel (1, 1) keeps its 9, since only an alpha of
  // exactly 0 is replaced, and (2, 2) lies just past the exclusive edge.
  CMemDIBSprite::SetAlphaWhereZero(canvas.get(), RECT{-5, -5, 2, 2}, 50);
  EXPECT_EQ(At(canvas.get(), 0, 0)[3], 50u);
  EXPECT_EQ(At(canvas.get(), 1, 1)[3], 9u);
  EXPECT_EQ(At(canvas.get(), 2, 2)[3], 0u);
  CMemDIBSprite::SetOpaqueRect(canvas.get(), RECT{3, 3, 99, 99});
  EXPECT_EQ(At(canvas.get(), 3, 3)[3], 255u);
  EXPECT_EQ(At(canvas.get(), 2, 3)[3], 0u);
  CMemDIBSprite::SetOpaque(canvas.get());
  EXPECT_EQ(At(canvas.get(), 2, 2)[3], 255u);
}

TEST(CanvasPixels, MaskEqualPixelsKeepsOnlyWhatChanged) {
  auto reference = Numbered(6, 6);
  auto region = Canvas(3, 2);
  // Region pixel (x, y) now equals reference pixel (x + 2, y + 3). The same rectangle must go to
  // MaskEqualPixels, which uses it to find the reference pixel to compare with.
  CMemDIBSprite::CopyRect(region.get(), reference.get(), 0, RECT{2, 3, 5, 5});
  Put(region.get(), 1, 1, Pixel{99, 99, 99, 255});  // drawn on
  // Pixels that equal the reference get alpha 0 and those that differ keep theirs, so only the one
  // drawn on at (1, 1) stays visible.
  CMemDIBSprite::MaskEqualPixels(region.get(), RECT{2, 3, 5, 5}, reference.get());
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(At(region.get(), x, y)[3], x == 1 && y == 1 ? 255u : 0u) << x << "," << y;
  }
  // A rectangle starting left of the reference skips its rows whole.
  auto other = Canvas(2, 1);
  CMemDIBSprite::CopyRect(other.get(), reference.get(), 0, RECT{0, 0, 2, 1});
  CMemDIBSprite::MaskEqualPixels(other.get(), RECT{-1, 0, 1, 1}, reference.get());
  EXPECT_EQ(At(other.get(), 1, 0)[3], 255u);
}

TEST(CanvasPixels, SavedAlphaComesBackAtAQuarter) {
  auto canvas = Canvas(3, 1);
  Put(canvas.get(), 0, 0, Pixel{1, 1, 1, 255});
  Put(canvas.get(), 1, 0, Pixel{1, 1, 1, 3});
  Put(canvas.get(), 2, 0, Pixel{1, 1, 1, 4});
  CMemDIBSprite::SaveAlphaPlane(canvas.get());
  // Overwrites the live alpha, so that the values restored can only come from the saved plane. A
  // quarter of the live alpha would be 63 for all three pixels.
  CMemDIBSprite::SetOpaque(canvas.get());
  EXPECT_EQ(CMemDIBSprite::RestoreAlphaQuarter(canvas.get()), 1);
  // The quarter is truncated: 255 gives 63, 3 gives 0 and 4 gives 1, so faint pixels vanish
  // altogether.
  EXPECT_EQ(At(canvas.get(), 0, 0)[3], 63u);
  EXPECT_EQ(At(canvas.get(), 1, 0)[3], 0u);
  EXPECT_EQ(At(canvas.get(), 2, 0)[3], 1u);
}

TEST(CanvasPixels, SaveRegionCopiesInStorageOrder) {
  auto canvas = Numbered(4, 4);
  RECT clipped{};
  std::unique_ptr<unsigned char[]> buffer;
  int count = -1;
  // The rectangle is first cut to the canvas, from x -1 to x 0, leaving 2 x 2 pixels. The count is
  // in pixels, while the buffer holds four bytes for each.
  CMemDIBSprite::SaveRegion(canvas.get(), RECT{-1, 1, 2, 3}, &clipped, &buffer, &count);
  EXPECT_EQ(clipped.left, 0);
  EXPECT_EQ(clipped.top, 1);
  EXPECT_EQ(clipped.right, 2);
  EXPECT_EQ(clipped.bottom, 3);
  ASSERT_EQ(count, 4);
  ASSERT_TRUE(buffer);
  // The bottom row (y 2) first, left to right.
  EXPECT_EQ(buffer[0], 0);
  // Byte 1 is the green of the first pixel, its y of 2. Byte 4 is the blue of the second, x 1, and
  // byte 9 the green of the third, which begins the row above at y 1.
  EXPECT_EQ(buffer[1], 2);
  EXPECT_EQ(buffer[4], 1);
  EXPECT_EQ(buffer[9], 1);
  // The buffer still holds the four pixels from before. With nothing left after clipping it must
  // be emptied and the count set to 0.
  CMemDIBSprite::SaveRegion(canvas.get(), RECT{5, 5, 9, 9}, &clipped, &buffer, &count);
  EXPECT_FALSE(buffer);
  EXPECT_EQ(count, 0);
}

// Pixels to make visible on a 10 x 10 canvas, and the number of empty columns or rows expected on
// each side. Pixel (3, 4) alone leaves 3 at the left, 4 above, 10 - 1 - 3 = 6 at the right and 5
// below.
struct MarginCase {
  std::vector<std::pair<int, int>> visible;
  int left, top, right, bottom;
};

TEST(CanvasMargins, AreTheBoundingBoxOfVisiblePixels) {
  // With no visible pixel the call still succeeds, and the margins 9, 9, 0, 0 are the same as if
  // only the bottom right pixel were visible. A caller cannot tell the two apart from the margins.
  const MarginCase cases[] = {
      {{{3, 4}}, 3, 4, 6, 5},
      {{{0, 0}, {9, 9}}, 0, 0, 0, 0},
      {{}, 9, 9, 0, 0},
      {{{9, 0}, {2, 7}}, 2, 0, 0, 2},
  };
  for (const MarginCase& c : cases) {
    auto canvas = Canvas(10, 10);
    // Black with alpha 1 is enough to count as visible: the margins depend on alpha, not on
    // colour.
    for (auto [x, y] : c.visible) Put(canvas.get(), x, y, Pixel{0, 0, 0, 1});
    int left = -1, top = -1, right = -1, bottom = -1;
    EXPECT_TRUE(CMemDIBSprite::GetTransparentMargins(canvas.get(), &left, &top, &right, &bottom));
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(right, c.right);
    EXPECT_EQ(bottom, c.bottom);
  }
  CMemDIBSprite empty;
  // Starting at -1, so that the zero sum shows the outputs are written even when the call returns
  // false for a sprite without a canvas.
  int left = -1, top = -1, right = -1, bottom = -1;
  EXPECT_FALSE(CMemDIBSprite::GetTransparentMargins(&empty, &left, &top, &right, &bottom));
  EXPECT_EQ(left + top + right + bottom, 0);
}

}  // namespace
