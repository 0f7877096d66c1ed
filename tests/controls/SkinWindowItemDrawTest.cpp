// Text and item drawing of the skin windows with the test font backend (12 points: 16-pixel
// lines, glyph boxes from the pen over the 12 rows above the baseline, Latin advance 8): faded
// prefixes, the three-piece composition text, candidate pictures fitted into their rectangle and
// the colour of one candidate.
#include <gtest/gtest.h>

#include <climits>

#include "controls/ZvDialogEx.h"
#include "graphics/Fonts.h"
#include "tests/controls/SkinWindowFixture.h"

namespace {

using skinwindowtest::PixelAt;
using skinwindowtest::SameRect;
using skinwindowtest::Show;

class SkinWindowItemDrawTest : public skinwindowtest::SkinWindowTest {
 protected:
  void SetUp() override {
    SkinWindowTest::SetUp();
    window.SetSkinEngine(engine);
    ASSERT_TRUE(canvas.CreateCanvas(120, 40));
    font = window.GetCandFontRecord()->GetChineseFont();
  }
  CZvDialogEx window;
  CMemDIBSprite canvas;
  HFONT font = nullptr;
};

TEST_F(SkinWindowItemDrawTest, SplitTextFadesItsFirstCharactersToAQuarter) {
  const POINT at{2, 4};
  CZvDialogEx::DrawTextSplit(u"abcde", &canvas, &at, 1, 2, font, 0x0000FF);
  EXPECT_EQ(PixelAt(&canvas, 2 + 1, 4 + 2).a, 63);       // 'a'
  EXPECT_EQ(PixelAt(&canvas, 2 + 8 + 1, 4 + 2).a, 63);   // 'b'
  EXPECT_EQ(PixelAt(&canvas, 2 + 16 + 1, 4 + 2).a, 255);  // 'c' at full opacity after them
  EXPECT_EQ(PixelAt(&canvas, 2 + 16 + 1, 4 + 2).Colour(), 0x0000FFu);
  CMemDIBSprite plain;
  ASSERT_TRUE(plain.CreateCanvas(120, 40));
  CZvDialogEx::DrawTextSplit(u"abcde", &plain, &at, 0, 0, font, 0x0000FF);
  EXPECT_EQ(PixelAt(&plain, 2 + 1, 4 + 2).a, 255);
}

TEST_F(SkinWindowItemDrawTest, CompositionTextUnderlinesTheSelectionOnePixelHigher) {
  ZV_DLG_FONT_T* record = window.GetCandFontRecord();
  const POINT at{0, 10};
  CZvDialogEx::DrawCompositionText(&canvas, &at, u"abcd", 1, 2, record, 1, 0x0000FF, 0x00FF00, window.GetMeasureDC());
  EXPECT_EQ(PixelAt(&canvas, 1, 10).Colour(), 0x0000FFu);  // "a" in colour 1
  EXPECT_EQ(PixelAt(&canvas, 1, 9).a, 0);
  EXPECT_EQ(PixelAt(&canvas, 9, 9).Colour(), 0x00FF00u);   // "bc" one row higher in colour 2
  EXPECT_EQ(PixelAt(&canvas, 23, 9 + 12).Colour(), 0x00FF00u);  // its underline spans the advance
  EXPECT_EQ(PixelAt(&canvas, 25, 10).Colour(), 0x0000FFu);  // "d" after "bc"
  EXPECT_EQ(PixelAt(&canvas, 25, 9).a, 0);
  CMemDIBSprite second;
  ASSERT_TRUE(second.CreateCanvas(120, 40));
  CZvDialogEx::DrawCompositionText(&second, &at, u"abcd", 1, 2, record, 2, 0x0000FF, 0x00FF00, window.GetMeasureDC());
  EXPECT_EQ(PixelAt(&second, 1, 10).Colour(), 0x00FF00u);  // mode 2: the outer pieces in colour 2
  EXPECT_EQ(PixelAt(&second, 25, 10).Colour(), 0x00FF00u);
}

// The host's selection end may be any value: the largest one selects to the end of the text.
TEST_F(SkinWindowItemDrawTest, CompositionSelectionEndingAtTheLargestValueRunsToTheEnd) {
  ZV_DLG_FONT_T* record = window.GetCandFontRecord();
  const POINT at{0, 10};
  CZvDialogEx::DrawCompositionText(&canvas, &at, u"abcd", 1, INT_MAX, record, 1, 0x0000FF, 0x00FF00,
                                   window.GetMeasureDC());
  EXPECT_EQ(PixelAt(&canvas, 1, 10).Colour(), 0x0000FFu);  // "a" before the selection
  EXPECT_EQ(PixelAt(&canvas, 25, 9).Colour(), 0x00FF00u);  // "d" is selected
  EXPECT_EQ(PixelAt(&canvas, 25, 10 + 12).a, 0);            // and not drawn unselected below it
}

TEST_F(SkinWindowItemDrawTest, PicturesAreLaidOutNoTallerThanTheLimit) {
  struct Case {
    int w, h, limit, cx, cy;
  } cases[] = {{32, 32, 16, 16, 16}, {100, 10, 16, 100, 10}, {10, 40, 16, 4, 16}, {10, 40, 0, 10, 40}};
  for (const Case& c : cases) {
    const std::u16string name = WritePng(c.w, c.h, "skinwin_scaled_" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png");
    SIZE size{-1, -1};
    EXPECT_NE(CZvDialogEx::GetSkinImageScaled(name.c_str(), &size, &window, c.limit), nullptr);
    EXPECT_EQ(size.cx, c.cx) << c.w << "x" << c.h << " limit " << c.limit;
    EXPECT_EQ(size.cy, c.cy) << c.w << "x" << c.h << " limit " << c.limit;
  }
  SIZE size{-1, -1};
  EXPECT_EQ(CZvDialogEx::GetSkinImageScaled(u"/nonexistent/picture.png", &size, &window, 16), nullptr);
  EXPECT_EQ(size.cx, 0);
  EXPECT_EQ(size.cy, 0);
}

TEST_F(SkinWindowItemDrawTest, PictureItemIsCentredInItsGrownRectangle) {
  const std::u16string name = WritePng(10, 10, "skinwin_item_10.png", 0x00FF00);
  const RECT item{0, 0, 20, 12};
  RECT drawn{};
  CZvDialogEx::DrawImageItem(&item, &drawn, &window, &canvas, name.c_str());
  EXPECT_TRUE(SameRect(drawn, RECT{9, 1, 19, 11})) << Show(drawn);
  EXPECT_EQ(PixelAt(&canvas, 10, 2).Colour(), 0x00FF00u);
  EXPECT_EQ(PixelAt(&canvas, 8, 2).a, 0);
  CZvDialogEx::DrawImageItem(&item, &drawn, &window, &canvas, u"/nonexistent/picture.png");
  EXPECT_TRUE(SameRect(drawn, item)) << Show(drawn);
}

TEST_F(SkinWindowItemDrawTest, HighlightedCandidateIsHotUnlessOfKindFive) {
  window.SetCandFont(nullptr, nullptr, 12, 12, 0, 0, 0x0000FF, 0x00FF00);
  for (int kind : {0, 5}) {
    SetCands({{u"ab", kind}});
    cache->SetHighlightIndex(0);
    CandItem* item = cache->candItems[0].get();
    item->textRect = RECT{0, 0, 16, 16};
    CMemDIBSprite target;
    ASSERT_TRUE(target.CreateCanvas(40, 20));
    window.DrawCandItem(item, 0, &target);
    EXPECT_EQ(PixelAt(&target, 1, 1).Colour(), kind == 5 ? 0x0000FFu : 0x00FF00u) << kind;
  }
}

}  // namespace
