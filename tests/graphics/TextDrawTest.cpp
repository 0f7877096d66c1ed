// Text, lines and rectangles on canvases, with the test text backend (fixed cells, solid boxes):
// a -16 font has ppem 16, ascent 12, Latin advance 8 (box 7 wide), CJK advance 16.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "graphics/Fonts.h"
#include "graphics/MemDIBSprite.h"
#include "tests/graphics/CanvasTestPixels.h"
#include "platform/TextBackend.h"

namespace {


// Each test starts from the same process-wide settings and its own font. One test switches
// smoothing to ClearType, so TearDown puts the standard type back for whatever runs next.
class CanvasText : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestTextBackend();
    // The resolution must be set before the font is made, because points turn into a height at
    // creation: 12 * 96 / 72 = 16.
    GdiSetLogPixels(96);
    GdiSetFontSmoothingType(FE_FONTSMOOTHINGSTANDARD);
    font_ = CreateFontEx(12, u"宋体", 0, 0);  // height -16
  }
  void TearDown() override {
    DeleteObject(font_);
    GdiSetFontSmoothingType(FE_FONTSMOOTHINGSTANDARD);
  }
  // A fill of 0 gives pixels {0, 0, 0, 0}, which lets a test tell drawn from untouched. The size
  // check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
  std::unique_ptr<CMemDIBSprite> Canvas(int w, int h, DWORD fill = 0) {
    auto canvas = std::make_unique<CMemDIBSprite>();
    EXPECT_TRUE(canvas->CreateCanvas(w, h));
    CMemDIBSprite::ClearCanvas(canvas.get(), fill);
    return canvas;
  }
  HFONT font_ = nullptr;
};

// Black goes up by one; white and magenta go down by one, and magenta's zero green stays. Without
// the step, black text on a cleared canvas would equal the saved background, and the alpha repair
// would take it for untouched and leave it transparent.
TEST_F(CanvasText, NudgeMovesBlackWhiteAndMagentaOneStep) {
  EXPECT_EQ(CMemDIBSprite::NudgeTextColor(0x000000), 0x010101u);
  EXPECT_EQ(CMemDIBSprite::NudgeTextColor(0xFFFFFF), 0xFEFEFEu);
  EXPECT_EQ(CMemDIBSprite::NudgeTextColor(0xFF00FF), 0xFE00FEu);
  EXPECT_EQ(CMemDIBSprite::NudgeTextColor(0x7F000000), 0x7F010101u);  // the top byte is kept
  EXPECT_EQ(CMemDIBSprite::NudgeTextColor(0x123456), 0x123456u);
}

// The return value is the total height, while size receives the widest line and that same height.
// "ab中" is 8 + 8 + 16 = 32 wide.
TEST_F(CanvasText, GetStrSizeMeasuresLinesOfAdvances) {
  SIZE size{};
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(CMemDIBSprite::GetStrSize(dc, &size, u"ab中", font_), 16);
  EXPECT_EQ(size.cx, 32);
  EXPECT_EQ(size.cy, 16);
  // "\r\n" counts as one break, and a lone "\n" or "\r" as one each, so this is four lines of 16.
  // The widest is "xyz" with 3 * 8 = 24.
  EXPECT_EQ(CMemDIBSprite::GetStrSize(nullptr, &size, u"ab\r\ncd\nxyz\rq", font_), 64);  // screen context
  EXPECT_EQ(size.cx, 24);
  EXPECT_EQ(size.cy, 64);
  EXPECT_EQ(CMemDIBSprite::GetStrSize(dc, &size, u"a&b", font_), 16);  // '&' is a character
  EXPECT_EQ(size.cx, 24);
  for (const char16_t* text : {static_cast<const char16_t*>(nullptr), u""}) {
    // Starting from 5, 5 shows that null or empty text writes zeros to size and does not just
    // leave it alone.
    size = SIZE{5, 5};
    EXPECT_EQ(CMemDIBSprite::GetStrSize(dc, &size, text, font_), 0);
    EXPECT_EQ(size.cx + size.cy, 0);
  }
  EXPECT_EQ(CMemDIBSprite::GetStrSize(dc, &size, u"a", nullptr), 0);
  // The previous font is back in the context afterwards.
  EXPECT_NE(GetCurrentObject(dc, OBJ_FONT), font_);
  DeleteDC(dc);
}

// The box covers columns 5 to 11 and rows 4 to 15, 12 rows being the ascent. Black arrives as 1,
// 1, 1 after the nudge, so the repair can recognise it and set alpha 255.
TEST_F(CanvasText, DrawTextOnTransparentCanvasMakesSolidPixelsOpaque) {
  auto canvas = Canvas(30, 22);
  CMemDIBSprite::DrawTextW(canvas.get(), 5, 4, u"A", font_, 0x000000);
  for (int y = 0; y < 22; ++y) {
    for (int x = 0; x < 30; ++x) {
      const bool glyph = x >= 5 && x < 12 && y >= 4 && y < 16;
      ASSERT_EQ(At(canvas.get(), x, y), (glyph ? Pixel{1, 1, 1, 255} : Pixel{0, 0, 0, 0})) << x << "," << y;
    }
  }
  EXPECT_NE(GetCurrentObject(canvas->GetCanvasDC(), OBJ_FONT), font_);
}

// The advances put A at column 6, the space at 14 and B at 22. Drawing clears the alpha of what it
// touches, so the space and the gaps must get 0x4D from the saved copy, while the boxes become
// opaque.
TEST_F(CanvasText, DrawTextGivesUntouchedPixelsTheirAlphaBack) {
  auto canvas = Canvas(30, 24, 0x4D1E140Au);  // A 0x4D, B 0x1E, G 0x14, R 0x0A
  const Pixel background = At(canvas.get(), 0, 0);
  CMemDIBSprite::DrawTextW(canvas.get(), 6, 5, u"A B", font_, RGB(200, 10, 20));
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 30; ++x) {
      const bool glyph = ((x >= 6 && x < 13) || (x >= 22 && x < 29)) && y >= 5 && y < 17;
      ASSERT_EQ(At(canvas.get(), x, y), (glyph ? Pixel{20, 10, 200, 255} : background)) << x << "," << y;
    }
  }
}

// Text starting at -5 is moved to column 0, not cut: A fills columns 0 to 6, column 7 is the gap
// and B fills 8 to 14.
TEST_F(CanvasText, DrawTextLeftOfTheCanvasStartsAtColumnZero) {
  auto canvas = Canvas(30, 16);
  CMemDIBSprite::DrawTextW(canvas.get(), -5, 0, u"AB", font_, RGB(9, 9, 9));
  EXPECT_EQ(At(canvas.get(), 0, 0)[3], 255u);
  EXPECT_EQ(At(canvas.get(), 6, 0)[3], 255u);
  EXPECT_EQ(At(canvas.get(), 7, 0)[3], 0u);
  EXPECT_EQ(At(canvas.get(), 8, 0)[3], 255u);
  // The text rectangle still ends at x + width = 11, so the repair reaches column 13 only:
  // column 14 is drawn but keeps the layer's alpha 0.
  EXPECT_EQ(At(canvas.get(), 13, 0), (Pixel{9, 9, 9, 255}));
  EXPECT_EQ(At(canvas.get(), 14, 0), (Pixel{9, 9, 9, 0}));
  EXPECT_EQ(At(canvas.get(), 15, 0), (Pixel{0, 0, 0, 0}));
}

// Calls the repair directly on four hand-made pixels, one for each outcome. The saved alphas 40 to
// 43 all differ, so a result also shows which saved pixel it came from.
TEST_F(CanvasText, RepairLiftsEdgePixelsUnlessClearType) {
  const COLORREF colour = RGB(50, 60, 70);
  for (BOOL clearType : {FALSE, TRUE}) {
    auto canvas = Canvas(4, 1);
    // The saved copy: four pixels of one row.
    const unsigned char saved[16] = {1, 2, 3, 40, 1, 2, 3, 41, 1, 2, 3, 42, 0, 0, 0, 43};
    Put(canvas.get(), 0, 0, Pixel{1, 2, 3, 0});  // unchanged colour
    Put(canvas.get(), 1, 0, Pixel{70, 60, 50, 0});  // the text colour
    Put(canvas.get(), 2, 0, Pixel{128, 128, 128, 0});  // an edge pixel
    Put(canvas.get(), 3, 0, Pixel{0, 255, 128, 0});
    CMemDIBSprite::SetTextBkCanvasAlpha(saved, canvas.get(), 4, colour, clearType, RECT{0, 0, 4, 1});
    EXPECT_EQ(At(canvas.get(), 0, 0), (Pixel{1, 2, 3, 40}));
    EXPECT_EQ(At(canvas.get(), 1, 0), (Pixel{70, 60, 50, 255}));
    // Lifting maps a channel c to (c * c * 216 >> 16) + 39: 128 gives 54 + 39 = 93, 255 gives 214
    // + 39 = 253, and 0 gives 39. ClearType keeps the colour, but the saved alpha is still
    // restored.
    EXPECT_EQ(At(canvas.get(), 2, 0), (clearType ? Pixel{128, 128, 128, 42} : Pixel{93, 93, 93, 42}));
    EXPECT_EQ(At(canvas.get(), 3, 0), (clearType ? Pixel{0, 255, 128, 43} : Pixel{39, 253, 93, 43}));
    // A pixel count that does not fit the area repairs nothing.
    Put(canvas.get(), 0, 0, Pixel{1, 2, 3, 0});
    // The count is 3 but the rectangle holds 4 pixels, so the call must return before touching the
    // alpha just reset to 0.
    CMemDIBSprite::SetTextBkCanvasAlpha(saved, canvas.get(), 3, colour, clearType, RECT{0, 0, 4, 1});
    EXPECT_EQ(At(canvas.get(), 0, 0)[3], 0u);
  }
}

// The margin reaches from column 5 back to column 2, so the grey pixel at column 4 is lifted to 93
// and the one at column 1 is not.
TEST_F(CanvasText, DrawText2LiftsOtherPixelsNearTheTextAndKeepsAlpha) {
  auto canvas = Canvas(40, 24, 0x80FFFFFFu);
  Put(canvas.get(), 4, 4, Pixel{128, 128, 128, 33});  // another drawing, inside the 3-pixel margin
  Put(canvas.get(), 1, 4, Pixel{128, 128, 128, 34});  // outside it
  CMemDIBSprite::DrawText2(canvas.get(), 5, 5, 30, 16, u"AB", font_, RGB(0, 0, 255), RGB(255, 255, 255));
  EXPECT_EQ(At(canvas.get(), 4, 4), (Pixel{93, 93, 93, 33}));
  EXPECT_EQ(At(canvas.get(), 1, 4), (Pixel{128, 128, 128, 34}));
  // White is left at 255 here; lifting would have made it 253.
  EXPECT_EQ(At(canvas.get(), 12, 5), (Pixel{255, 255, 255, 128}));  // the gap between boxes
  // Drawn pixels carry the layer's alpha 0; DrawText2 itself leaves every alpha alone.
  EXPECT_EQ(At(canvas.get(), 5, 5), (Pixel{255, 0, 0, 0}));
  GdiSetFontSmoothingType(FE_FONTSMOOTHINGCLEARTYPE);
  // The first call already changed this pixel to 93, so it is set again before checking that
  // ClearType skips the lift.
  Put(canvas.get(), 4, 4, Pixel{128, 128, 128, 33});
  CMemDIBSprite::DrawText2(canvas.get(), 5, 5, 30, 16, u"AB", font_, RGB(0, 0, 255), RGB(255, 255, 255));
  EXPECT_EQ(At(canvas.get(), 4, 4), (Pixel{128, 128, 128, 33}));
}

// Covers a sprite that never had CreateCanvas called, empty text and null text. With nothing
// visible the left margin comes back as width - 1, here 9.
TEST_F(CanvasText, NothingIsDrawnWithoutCanvasOrText) {
  CMemDIBSprite empty;
  EXPECT_EQ(CMemDIBSprite::DrawTextW(&empty, 0, 0, u"A", font_, 0), 0);
  auto canvas = Canvas(10, 10);
  CMemDIBSprite::DrawTextW(canvas.get(), 0, 0, u"", font_, 0);
  CMemDIBSprite::DrawText2(canvas.get(), 0, 0, 10, 10, nullptr, font_, 0, 0);
  int l, t, r, b;
  CMemDIBSprite::GetTransparentMargins(canvas.get(), &l, &t, &r, &b);
  EXPECT_EQ(l, 9);  // nothing visible
}

// A colour entry as the engine keeps them.
struct TestColorItem {
  explicit TestColorItem(COLORREF c, BYTE a = 255) : color(c), alpha(a) {}
  ~TestColorItem() {
    if (pen) DeleteObject(pen);
  }
  COLORREF color;
  BYTE alpha;
  // Null until DrawAlphaLines creates it. The item owns the pen and deletes it, so items are held
  // by unique_ptr: a copy would delete the same pen twice.
  HPEN pen = nullptr;
};

// Item i has red i and alpha 100 + i, so one pixel tells which item drew it and whether that
// item's own alpha was applied.
std::vector<std::unique_ptr<TestColorItem>> ThreeItems() {
  std::vector<std::unique_ptr<TestColorItem>> items;
  for (BYTE i = 1; i <= 3; ++i) items.push_back(std::make_unique<TestColorItem>(RGB(i, 0, 0), static_cast<BYTE>(100 + i)));
  return items;
}

// Rows are inclusive at both ends, and index 0 of each array stands for column 10.
struct BandCase {
  BOOL reverse, shrinkStart, shrinkEnd;
  int redAtColumn[3];  // red of the item drawn at columns 10, 11, 12
  int firstRow[3], lastRow[3];
};

// A vertical line from row 0 to row 20 becomes three lines side by side, one per item, going right
// from column 10. The end row is exclusive, so full lines stop at 19. Each shrink flag shortens
// every further line by one more row at its end: with both set, column 12 runs from 2 to 17.
TEST_F(CanvasText, DrawAlphaLinesLaysABandOfLines) {
  const BandCase cases[] = {
      {FALSE, FALSE, FALSE, {1, 2, 3}, {0, 0, 0}, {19, 19, 19}},
      {TRUE, FALSE, FALSE, {3, 2, 1}, {0, 0, 0}, {19, 19, 19}},
      {FALSE, TRUE, TRUE, {1, 2, 3}, {0, 1, 2}, {19, 18, 17}},
      {FALSE, TRUE, FALSE, {1, 2, 3}, {0, 1, 2}, {19, 19, 19}},
  };
  for (const BandCase& c : cases) {
    auto canvas = Canvas(30, 30);
    auto items = ThreeItems();
    CMemDIBSprite::DrawAlphaLines(items, canvas.get(), 10, 0, 10, 20, c.reverse, c.shrinkStart, c.shrinkEnd, TRUE);
    for (int column = 0; column < 3; ++column) {
      const unsigned red = static_cast<unsigned>(c.redAtColumn[column]);
      for (int y = 0; y < 30; ++y) {
        const bool drawn = y >= c.firstRow[column] && y <= c.lastRow[column];
        ASSERT_EQ(At(canvas.get(), 10 + column, y), (drawn ? Pixel{0, 0, red, 100 + red} : Pixel{0, 0, 0, 0}))
            << "column " << 10 + column << " row " << y;
      }
    }
    EXPECT_EQ(At(canvas.get(), 9, 5)[3], 0u);
    EXPECT_EQ(At(canvas.get(), 13, 5)[3], 0u);
    EXPECT_NE(items[0]->pen, nullptr);  // created and left in the item
  }
}

TEST_F(CanvasText, DrawAlphaLinesHorizontalAndDiagonal) {
  auto canvas = Canvas(30, 30);
  auto items = ThreeItems();
  // The alpha fix is on here so that any line drawn by mistake would show up in the margins.
  CMemDIBSprite::DrawAlphaLines(items, canvas.get(), 2, 5, 9, 6, FALSE, FALSE, FALSE, TRUE);
  int l, t, r, b;
  CMemDIBSprite::GetTransparentMargins(canvas.get(), &l, &t, &r, &b);
  EXPECT_EQ(l, 29);  // a diagonal draws nothing
  CMemDIBSprite::DrawAlphaLines(items, canvas.get(), 2, 5, 9, 5, FALSE, FALSE, FALSE, FALSE);
  EXPECT_EQ(At(canvas.get(), 2, 5), (Pixel{0, 0, 1, 0}));  // without fixAlpha the alpha stays 0
  // A horizontal band grows downwards: the third item lies on row 7. Column 9 is the exclusive
  // end, so column 8 is the last one drawn.
  EXPECT_EQ(At(canvas.get(), 8, 7), (Pixel{0, 0, 3, 0}));
  EXPECT_EQ(At(canvas.get(), 9, 5)[2], 0u);
}

// The pen of width 2 paints rows 5 and 6, and the repair must give alpha 90 to both, not just to
// the row named in the call.
TEST_F(CanvasText, DrawPenLineRepairsAlongWidePens) {
  auto canvas = Canvas(12, 12);
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 200, 0));
  CMemDIBSprite::DrawPenLine(canvas.get(), 2, 5, 8, 5, pen, 90, TRUE);
  EXPECT_EQ(At(canvas.get(), 2, 5), (Pixel{0, 200, 0, 90}));
  EXPECT_EQ(At(canvas.get(), 7, 6), (Pixel{0, 200, 0, 90}));
  EXPECT_EQ(At(canvas.get(), 1, 5)[3], 0u);
  // Drawn right to left the repair rectangle is empty.
  CMemDIBSprite::DrawPenLine(canvas.get(), 8, 9, 2, 9, pen, 90, TRUE);
  EXPECT_EQ(At(canvas.get(), 5, 9), (Pixel{0, 200, 0, 0}));
  // The pen has to be out of the context before it is deleted, since GDI refuses to delete a pen
  // that is still selected.
  EXPECT_NE(GetCurrentObject(canvas->GetCanvasDC(), OBJ_PEN), pen);
  EXPECT_TRUE(DeleteObject(pen));
}

// The drawn list holds the exact set of pixels expected on an 8 x 8 canvas, as x, y pairs.
struct SolidLineCase {
  int length, x, y;
  BOOL vertical;
  std::vector<std::pair<int, int>> drawn;
};

// A positive length includes both ends, so length 3 from column 2 paints columns 2 to 5, yet
// length 0 or less paints nothing. Parts outside are cut: length 4 from -2 spans -2 to 2 and
// leaves columns 0 to 2.
TEST_F(CanvasText, DrawSolidLineDrawsOnlyItsPartOnTheCanvas) {
  const SolidLineCase cases[] = {
      {0, 2, 0, FALSE, {}},
      {3, 2, 0, FALSE, {{2, 0}, {3, 0}, {4, 0}, {5, 0}}},
      {4, -2, 1, FALSE, {{0, 1}, {1, 1}, {2, 1}}},
      {5, 1, -1, FALSE, {}},  // wholly above the canvas
      {5, 8, 1, TRUE, {}},  // wholly right of it
      {20, 3, 5, TRUE, {{3, 5}, {3, 6}, {3, 7}}},
      {-3, 4, 4, FALSE, {}},
  };
  for (const SolidLineCase& c : cases) {
    auto canvas = Canvas(8, 8);
    CMemDIBSprite::DrawSolidLine(canvas.get(), c.length, c.x, c.y, c.vertical, 0x80112233u);
    int count = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // The canvas starts with alpha 0 and the line writes 0x80, so a non-zero alpha marks a
        // painted pixel. The count and the listed positions together rule out strays.
        if (At(canvas.get(), x, y)[3] != 0) {
          ++count;
          EXPECT_EQ(At(canvas.get(), x, y), (Pixel{0x11, 0x22, 0x33, 0x80}));
        }
      }
    }
    EXPECT_EQ(count, static_cast<int>(c.drawn.size())) << c.length << " at " << c.x << "," << c.y;
    for (auto [x, y] : c.drawn) EXPECT_EQ(At(canvas.get(), x, y)[3], 0x80u) << x << "," << y;
  }
}

TEST_F(CanvasText, DrawRectangleOutlinesWithInclusiveEdges) {
  auto canvas = Canvas(6, 5, 0xFF000000u);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
  // The 6 and 5 lie one past the last column and row, yet the outline still lands on column 5 and
  // row 4. Plain GDI drawing also clears the alpha, so the opaque canvas ends with alpha 0.
  CMemDIBSprite::DrawRectangle(canvas.get(), 0, 6, 5, pen, brush);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      const bool edge = x == 0 || y == 0 || x == 5 || y == 4;
      ASSERT_EQ(At(canvas.get(), x, y), (edge ? Pixel{0, 0, 255, 0} : Pixel{0, 255, 0, 0})) << x << "," << y;
    }
  }
  // A band between two rows; a missing brush keeps the context's own.
  auto band = Canvas(6, 8);
  // Rows 2 and 3 are both painted, the last row being inclusive. A band two rows high is all
  // outline, so the brush leaves no trace in it.
  CMemDIBSprite::DrawRectangle(band.get(), 2, 5, 3, pen, nullptr);
  EXPECT_EQ(At(band.get(), 3, 2), (Pixel{0, 0, 255, 0}));
  EXPECT_EQ(At(band.get(), 3, 3), (Pixel{0, 0, 255, 0}));
  EXPECT_EQ(At(band.get(), 3, 4)[2], 0u);
  EXPECT_EQ(At(band.get(), 3, 1)[2], 0u);
  // Without a pen nothing is drawn and the result is 0.
  EXPECT_EQ(CMemDIBSprite::DrawRectangle(band.get(), 0, 5, 5, nullptr, nullptr), 0);
  EXPECT_TRUE(DeleteObject(pen));  // selected back out of both canvases
  EXPECT_TRUE(DeleteObject(brush));
}

}  // namespace
