// The graphics layer: contexts, sections, selection, settings, text with the test backend, pens.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "platform/Gdi.h"
#include "platform/TextBackend.h"
#include "platform/WinString.h"
#include "tests/platform/GdiTestSurface.h"

namespace {

// Calls the graphics layer as a program would and compares return values, object descriptions and
// single pixels with values worked out by hand. Drawing tests use a Surface whose bytes hold a
// known pattern, so a pixel is either exactly the expected colour or provably untouched. The text
// tests run on the test backend, whose box-shaped glyphs and simple advances make widths and
// positions plain arithmetic. Objects are selected, used, replaced by the previous object and only
// then deleted, because a selected object refuses deletion. Settings and the backend choice are
// shared, so tests that change them put them back.
struct MulDivCase {
  int number, numerator, denominator, expected;
};

TEST(GdiSystem, MulDivRoundsHalvesAwayFromZero) {
  // Ties go away from zero: 5 / -2 is -2.5 and gives -3, while 16 * 96 / 72 is 21.33 and gives 21.
  // The product needs more than 32 bits, as INT_MAX * 2 / 2 must come back whole. A zero
  // denominator or a result that does not fit gives -1.
  const MulDivCase cases[] = {
      {12, 96, 72, 16}, {9, 96, 72, 12},   {16, 96, 72, 21},          {1, 1, 2, 1},
      {-1, 1, 2, -1},   {3, 1, 2, 2},      {-3, 1, 2, -2},            {5, 1, -2, -3},
      {7, 1, 0, -1},    {INT_MAX, 2, 2, INT_MAX}, {INT_MAX, 2, 1, -1}, {-12, 96, 72, -16},
  };
  for (const MulDivCase& c : cases) {
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
        << c.number << " * " << c.numerator << " / " << c.denominator;
  }
}

TEST(GdiSystem, ScreenResolutionAndSmoothingAreSettings) {
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
  GdiSetLogPixels(144);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 144);
  // The resolution is not tied to this context, so it returns to the 96 that the first check
  // expects.
  GdiSetLogPixels(96);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  int dummy = 0;
  // Only the null window, meaning the screen, has a context here.
  EXPECT_EQ(GetDC(&dummy), nullptr);

  UINT type = 0;
  EXPECT_TRUE(SystemParametersInfoW(SPI_GETFONTSMOOTHINGTYPE, 0, &type, 0));
  EXPECT_EQ(type, FE_FONTSMOOTHINGSTANDARD);
  GdiSetFontSmoothingType(FE_FONTSMOOTHINGCLEARTYPE);
  SystemParametersInfoW(SPI_GETFONTSMOOTHINGTYPE, 0, &type, 0);
  EXPECT_EQ(type, FE_FONTSMOOTHINGCLEARTYPE);
  GdiSetFontSmoothingType(FE_FONTSMOOTHINGSTANDARD);
  EXPECT_FALSE(SystemParametersInfoW(0x1234, 0, &type, 0));
}

TEST(GdiObjects, DibSectionIsZeroFilledAndDescribed) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 5;
  info.bmiHeader.biHeight = 3;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  // 5 x 3 pixels of 4 bytes make 60 bytes, and one row of them makes the 20 bytes expected below.
  for (int i = 0; i < 60; ++i) ASSERT_EQ(static_cast<uint8_t*>(bits)[i], 0);
  BITMAP description{};
  EXPECT_EQ(GetObjectW(bitmap, sizeof(description), &description), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(description.bmWidth, 5);
  EXPECT_EQ(description.bmHeight, 3);
  EXPECT_EQ(description.bmWidthBytes, 20);
  EXPECT_EQ(description.bmBitsPixel, 32);
  EXPECT_EQ(description.bmBits, bits);
  EXPECT_EQ(GetObjectW(bitmap, 4, &description), 0);  // too small a record
  EXPECT_TRUE(DeleteObject(bitmap));

  struct Refused {
    LONG width, height;
    WORD bits;
  };
  // A zero side, a depth of 24 bits and a negative width are refused. So is 60000 x 60000, whose
  // 14.4 billion bytes overflow a 32-bit size.
  for (Refused r : {Refused{0, 3, 32}, Refused{3, 0, 32}, Refused{3, 3, 24}, Refused{60000, 60000, 32},
                    Refused{-4, 3, 32}}) {
    info.bmiHeader.biWidth = r.width;
    info.bmiHeader.biHeight = r.height;
    info.bmiHeader.biBitCount = r.bits;
    // The pointer starts out non-null so that the check below proves a refused call clears it.
    bits = &info;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << r.width << "x" << r.height;
    EXPECT_EQ(bits, nullptr);
  }
}

TEST(GdiObjects, SelectionReturnsThePreviousObjectAndGuardsDeletion) {
  Surface surface(4, 4);
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, surface.bitmap), nullptr);  // already held by another context
  EXPECT_FALSE(DeleteObject(surface.bitmap));  // still selected

  HPEN pen = CreatePen(PS_SOLID, 3, RGB(1, 2, 3));
  HGDIOBJ stockPen = SelectObject(surface.dc, pen);
  EXPECT_EQ(GetObjectType(stockPen), OBJ_PEN);
  EXPECT_FALSE(DeleteObject(stockPen));  // stock objects stay
  EXPECT_EQ(GetCurrentObject(surface.dc, OBJ_PEN), pen);
  EXPECT_FALSE(DeleteObject(pen));
  LOGPEN description{};
  GetObjectW(pen, sizeof(description), &description);
  EXPECT_EQ(description.lopnStyle, static_cast<UINT>(PS_SOLID));
  EXPECT_EQ(description.lopnWidth.x, 3);
  EXPECT_EQ(description.lopnColor, RGB(1, 2, 3));
  // Putting the stock pen back releases the new pen, which is why the same deletion that failed
  // above now succeeds.
  EXPECT_EQ(SelectObject(surface.dc, stockPen), pen);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(SelectObject(nullptr, stockPen), nullptr);
  EXPECT_EQ(SelectObject(surface.dc, nullptr), nullptr);
  DeleteDC(other);
}

TEST(GdiObjects, RestoreDCBringsBackSelectionsAndColours) {
  Surface surface(2, 2);
  HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
  SetTextColor(surface.dc, RGB(1, 1, 1));
  // The returned level is an absolute number counted from 1, which RestoreDC accepts later.
  const int level = SaveDC(surface.dc);
  EXPECT_EQ(level, 1);
  SelectObject(surface.dc, brush);
  SetTextColor(surface.dc, RGB(2, 2, 2));
  SetBkMode(surface.dc, TRANSPARENT);
  EXPECT_EQ(SaveDC(surface.dc), 2);
  SetTextColor(surface.dc, RGB(3, 3, 3));
  // A negative argument counts back from the newest level, so this undoes only the second save;
  // the colour returns to the one set before it.
  EXPECT_TRUE(RestoreDC(surface.dc, -1));
  EXPECT_EQ(GetTextColor(surface.dc), RGB(2, 2, 2));
  EXPECT_TRUE(RestoreDC(surface.dc, level));
  EXPECT_EQ(GetTextColor(surface.dc), RGB(1, 1, 1));
  EXPECT_EQ(GetBkMode(surface.dc), OPAQUE);
  // The brush was selected after the first save, so going back to that level must drop it.
  EXPECT_NE(GetCurrentObject(surface.dc, OBJ_BRUSH), brush);
  EXPECT_FALSE(RestoreDC(surface.dc, -1));  // nothing saved any more
  EXPECT_TRUE(DeleteObject(brush));  // no saved level holds it
  EXPECT_EQ(GetCurrentObject(surface.dc, OBJ_BITMAP), surface.bitmap);
}

// Selecting the test backend before each test keeps the expected numbers free of installed fonts.
class GdiText : public ::testing::Test {
 protected:
  void SetUp() override { UseTestTextBackend(); }
};

TEST_F(GdiText, CalcRectMeasuresWidestLineAndLineCount) {
  HDC screen = GetDC(nullptr);
  const LOGFONTW record = FontRecord(-16);
  HFONT font = CreateFontIndirectW(&record);
  HGDIOBJ previous = SelectObject(screen, font);
  struct Case {
    const char16_t* text;
    int width, lines;
  };
  // At height -16 a narrow character is 8 wide and a wide one 16. CR LF is one break, while a lone
  // CR or LF is also one, so two CR LF pairs make three empty lines. A surrogate pair counts as
  // one wide character, and an unpaired surrogate is measured as U+FFFD: 16 + 8 = 24. With
  // DT_NOPREFIX each ampersand takes its own cell: 5 * 8 = 40.
  const Case cases[] = {
      {u"abc", 24, 1},         {u"ab\r\nc", 16, 2},   {u"a\rbcd\ne", 24, 3}, {u"\r\n\r\n", 0, 3},
      {u"中a", 24, 1},          {u"\U00020000", 16, 1}, {u"\xD800x", 24, 1},  // U+FFFD is wide
      {u"a&&b&", 40, 1},
  };
  for (const Case& c : cases) {
    // The origin is not zero, so the extents have to be taken as differences from left and top.
    RECT rect{10, 20, 10, 20};
    const int height = GdiDrawText(screen, c.text, -1, &rect, DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(height, 16 * c.lines) << Utf16ToUtf8(c.text);
    EXPECT_EQ(rect.right - rect.left, c.width);
    EXPECT_EQ(rect.bottom - rect.top, 16 * c.lines);
  }
  RECT rect{0, 0, 0, 0};
  // With DT_SINGLELINE the line feed does not break the line, so the height stays at one line.
  EXPECT_EQ(GdiDrawText(screen, u"a\nb", -1, &rect, DT_CALCRECT | DT_SINGLELINE), 16);
  // The count of 2 cuts the text to "ab", which is 2 * 8 = 16 wide.
  EXPECT_EQ(GdiDrawText(screen, u"abc", 2, &rect, DT_CALCRECT), 16);
  EXPECT_EQ(rect.right, 16);
  SelectObject(screen, previous);
  ReleaseDC(nullptr, screen);
  DeleteObject(font);
}

TEST_F(GdiText, GlyphsAreExactColourWithAlphaZeroAndNothingElseChanges) {
  Surface surface(40, 20);
  const LOGFONTW record = FontRecord(-12, FW_NORMAL, 1);  // ascent 9, descent 3, advance 6
  HFONT font = CreateFontIndirectW(&record);
  HGDIOBJ previous = SelectObject(surface.dc, font);
  SetTextColor(surface.dc, RGB(10, 20, 30));
  SetBkMode(surface.dc, TRANSPARENT);
  RECT rect{3, 2, 40, 20};
  EXPECT_EQ(GdiDrawText(surface.dc, u"a b\nc", -1, &rect, DT_NOPREFIX | DT_NOCLIP), 24);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x) {
      // The glyph boxes are 5 wide and 9 high at steps of 6: the first starts at x = 3, the space
      // takes 9 to 14 and leaves no ink, and the second letter starts at 15.
      const bool firstLine = y >= 2 && y < 11 && ((x >= 3 && x < 8) || (x >= 15 && x < 20));
      // The second line starts at 2 + 12 = 14. Its box would end at 23, but the surface has only
      // 20 rows, so the text is cut at the bottom and its underline falls outside.
      const bool secondLine = y >= 14 && y < 23 && x >= 3 && x < 8;
      // The underline lies on the first row below the baseline, 2 + 9 = 11, and spans full
      // advances including the space: 3 + 3 * 6 = 21.
      const bool underline = (y == 11 && x >= 3 && x < 21) || (y == 23 && x >= 3 && x < 9);
      if (firstLine || secondLine || underline) {
        ASSERT_TRUE(surface.Is(x, y, RGB(10, 20, 30))) << x << "," << y;
      } else {
        ASSERT_TRUE(surface.Untouched(x, y)) << x << "," << y;
      }
    }
  }
  SelectObject(surface.dc, previous);
  EXPECT_TRUE(DeleteObject(font));
}

TEST_F(GdiText, WithoutNoClipTheRectangleClips) {
  Surface surface(20, 16);
  const LOGFONTW record = FontRecord(-16);
  HFONT font = CreateFontIndirectW(&record);
  HGDIOBJ previous = SelectObject(surface.dc, font);
  RECT rect{0, 0, 5, 16};
  GdiDrawText(surface.dc, u"ab", -1, &rect, DT_NOPREFIX);
  EXPECT_TRUE(surface.Is(4, 0, 0));
  // The first box covers x from 0 to 6, so this pixel shows the clip cutting through a glyph; x =
  // 9 lies in the second box, which is dropped whole.
  EXPECT_TRUE(surface.Untouched(5, 0));
  EXPECT_TRUE(surface.Untouched(9, 0));
  rect = RECT{0, 0, 5, 16};
  GdiDrawText(surface.dc, u"ab", -1, &rect, DT_NOPREFIX | DT_NOCLIP);
  EXPECT_TRUE(surface.Is(9, 0, 0));
  SelectObject(surface.dc, previous);
  DeleteObject(font);
}

TEST_F(GdiText, InkRectIsTheBoxOfEveryPixelTheTextWrites) {
  // Test backend: -12 gives ascent 9, descent 3, advance 6, boxes of 5 x 9; -16 gives ascent 12,
  // advance 8, boxes of 7 x 12. The surface is 40 x 20.
  struct Case {
    const char16_t* text;
    LONG height;
    BYTE underline;
    RECT rect;
    UINT format;
    RECT ink;
  };
  // The right edge is the last box's start plus its width, or the end of the underline. Starting
  // at -4, two letters reach -4 + 8 + 7 = 11, and the part left of the surface is cut to 0. In the
  // last case the line feed takes an advance of 6, so the ink ends at 1 + 2 * 6 + 5 = 18.
  const Case cases[] = {
      // Two lines, underlined; the second line runs off the bottom.
      {u"a b\nc", -12, 1, {3, 2, 40, 20}, DT_NOCLIP, {3, 2, 21, 20}},
      // Clipped to the rectangle.
      {u"ab", -16, 0, {0, 0, 5, 16}, 0, {0, 0, 5, 12}},
      // Starting left of the surface.
      {u"ab", -16, 0, {-4, 1, 40, 20}, DT_NOCLIP, {0, 1, 11, 13}},
      // Spaces only: nothing is written.
      {u"  ", -16, 0, {2, 2, 40, 20}, DT_NOCLIP, {0, 0, 0, 0}},
      // A single line keeps its breaks as characters.
      {u"a\nb", -12, 0, {1, 0, 40, 20}, DT_NOCLIP | DT_SINGLELINE, {1, 0, 18, 9}},
  };
  for (const Case& c : cases) {
    Surface surface(40, 20);
    const LOGFONTW record = FontRecord(c.height, FW_NORMAL, c.underline);
    HFONT font = CreateFontIndirectW(&record);
    HGDIOBJ previous = SelectObject(surface.dc, font);
    // The ink box is computed before anything is drawn; the same text is then drawn and the
    // changed pixels must fill exactly that box.
    const RECT ink = GdiTextInkRect(surface.dc, c.text, -1, c.rect, c.format | DT_NOPREFIX);
    EXPECT_EQ(ink.left, c.ink.left) << Utf16ToUtf8(c.text);
    EXPECT_EQ(ink.top, c.ink.top) << Utf16ToUtf8(c.text);
    EXPECT_EQ(ink.right, c.ink.right) << Utf16ToUtf8(c.text);
    EXPECT_EQ(ink.bottom, c.ink.bottom) << Utf16ToUtf8(c.text);
    RECT rect = c.rect;
    GdiDrawText(surface.dc, c.text, -1, &rect, c.format | DT_NOPREFIX);
    // The box starts inside out, so the first written pixel sets all four sides. Right and bottom
    // are exclusive, hence the + 1 below.
    RECT written{40, 20, 0, 0};
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 40; ++x) {
        if (surface.Untouched(x, y)) continue;
        written = RECT{std::min<LONG>(written.left, x), std::min<LONG>(written.top, y),
                       std::max<LONG>(written.right, x + 1), std::max<LONG>(written.bottom, y + 1)};
      }
    }
    // A right edge still at 0 means no pixel was written, and the inside-out box becomes the empty
    // one that GdiTextInkRect reports.
    if (written.right == 0) written = RECT{0, 0, 0, 0};
    EXPECT_TRUE(written.left == ink.left && written.top == ink.top && written.right == ink.right &&
                written.bottom == ink.bottom)
        << Utf16ToUtf8(c.text) << ": written " << written.left << "," << written.top << "," << written.right << ","
        << written.bottom;
    SelectObject(surface.dc, previous);
    DeleteObject(font);
  }
}

TEST(GdiShapes, LinesLeaveOutTheEndPoint) {
  Surface surface(10, 10);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(200, 0, 0));
  HGDIOBJ previous = SelectObject(surface.dc, pen);
  POINT old{};
  MoveToEx(surface.dc, 1, 1, &old);
  LineTo(surface.dc, 5, 1);
  EXPECT_TRUE(surface.Is(1, 1, RGB(200, 0, 0)));
  EXPECT_TRUE(surface.Is(4, 1, RGB(200, 0, 0)));
  EXPECT_TRUE(surface.Untouched(5, 1));
  LineTo(surface.dc, 5, 4);  // from the current position, downwards
  // The first line left this pixel out as its end; the second draws it as its start, so joined
  // lines have no gap and no pixel drawn twice.
  EXPECT_TRUE(surface.Is(5, 1, RGB(200, 0, 0)));
  EXPECT_TRUE(surface.Is(5, 3, RGB(200, 0, 0)));
  EXPECT_TRUE(surface.Untouched(5, 4));
  MoveToEx(surface.dc, 8, 8, nullptr);
  LineTo(surface.dc, 4, 8);  // right to left: the start drawn, the end not
  EXPECT_TRUE(surface.Is(8, 8, RGB(200, 0, 0)));
  EXPECT_TRUE(surface.Is(5, 8, RGB(200, 0, 0)));
  EXPECT_TRUE(surface.Untouched(4, 8));
  MoveToEx(surface.dc, 0, 9, nullptr);
  // The slope is one to one: (0, 9), (1, 8) and (2, 7) are drawn, and (3, 6) is the end left out.
  LineTo(surface.dc, 3, 6);  // a diagonal
  EXPECT_TRUE(surface.Is(0, 9, RGB(200, 0, 0)));
  EXPECT_TRUE(surface.Is(2, 7, RGB(200, 0, 0)));
  EXPECT_TRUE(surface.Untouched(3, 6));
  // Both ends lie far outside the surface, yet the part that crosses it must still be drawn.
  MoveToEx(surface.dc, -100000, 2, nullptr);
  LineTo(surface.dc, 100000, 2);
  EXPECT_TRUE(surface.Is(9, 2, RGB(200, 0, 0)));
  SelectObject(surface.dc, previous);
  DeleteObject(pen);
}

TEST(GdiShapes, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  Surface surface(8, 8);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(0, 2, 0));
  HGDIOBJ oldPen = SelectObject(surface.dc, pen);
  HGDIOBJ oldBrush = SelectObject(surface.dc, brush);
  Rectangle(surface.dc, 1, 2, 6, 7);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Right and bottom are exclusive, so the outline runs along columns 1 and 5 and rows 2 and
      // 6, with the brush filling what lies between.
      const bool inside = x >= 1 && x < 6 && y >= 2 && y < 7;
      const bool edge = inside && (x == 1 || x == 5 || y == 2 || y == 6);
      if (edge) {
        ASSERT_TRUE(surface.Is(x, y, RGB(1, 0, 0))) << x << "," << y;
      } else if (inside) {
        ASSERT_TRUE(surface.Is(x, y, RGB(0, 2, 0))) << x << "," << y;
      } else {
        ASSERT_TRUE(surface.Untouched(x, y)) << x << "," << y;
      }
    }
  }
  Rectangle(surface.dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX);  // no overflow
  SelectObject(surface.dc, oldPen);
  SelectObject(surface.dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

// The font stays selected throughout, so its measurements have to follow the backend in force at
// each call. At height -10 the test backend advances by 5, both before the switch and after the
// return.
TEST(GdiBackend, SwitchingBackendsRealisesFontsAgain) {
  Surface surface(4, 4);
  const LOGFONTW record = FontRecord(-10);
  HFONT font = CreateFontIndirectW(&record);
  HGDIOBJ previous = SelectObject(surface.dc, font);
  UseTestTextBackend();
  RECT rect{0, 0, 0, 0};
  GdiDrawText(surface.dc, u"a", -1, &rect, DT_CALCRECT);
  EXPECT_EQ(rect.right, 5);
  const uint32_t generation = TextBackendGeneration();
  UseFreeTypeTextBackend();
  // The generation must change with the backend, which is how a holder of earlier results can tell
  // that they are stale.
  EXPECT_NE(TextBackendGeneration(), generation);
  EXPECT_EQ(SelectedTextBackend(), TextBackendKind::kFreeType);
  UseTestTextBackend();
  // The rectangle is cleared so that the second width cannot be left over from the first
  // measurement.
  rect = RECT{0, 0, 0, 0};
  GdiDrawText(surface.dc, u"a", -1, &rect, DT_CALCRECT);
  EXPECT_EQ(rect.right, 5);
  SelectObject(surface.dc, previous);
  DeleteObject(font);
}

}  // namespace
