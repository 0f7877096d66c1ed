// Candidate layouts of the skin windows with the test font backend (12 points: 16-pixel lines,
// Latin characters 8 pixels wide): the one-window row, the two-window column, the grid of three
// per row, and the centring of a lone inline candidate.
#include <gtest/gtest.h>

#include "controls/ZvDialogEx.h"
#include "tests/controls/SkinWindowFixture.h"

namespace {

using skinwindowtest::Cand;
using skinwindowtest::SameRect;
using skinwindowtest::Show;

// Drives the static layout calls of CZvDialogEx directly, without drawing anything. A test fills
// the cache with SetCands, runs Line, Grid or CentreLoneItem, and reads back the rectangles and
// flags of the cached candidates. The members bounds, x, y, lineHeight and width go in by address
// and bring out the pen position and the extent. They start at zero in every test because the
// framework builds a fresh fixture, so the expected coordinates count from the origin.
class CandLayoutTest : public skinwindowtest::SkinWindowTest {
 protected:
  void SetUp() override {
    SkinWindowTest::SetUp();
    window.SetSkinEngine(engine);
  }
  void Line() {
    CZvDialogEx::LayoutItemsInLine(&window, &bounds, &x, &y, &lineHeight, &width, 0, 0, CandFont(), SmallFont());
  }
  void Grid() {
    CZvDialogEx::LayoutItemsInGrid(&window, &bounds, &x, &y, &lineHeight, &width, 0, CandFont(), SmallFont());
  }
  HFONT CandFont() { return window.GetCandFontRecord()->GetChineseFont(); }
  HFONT SmallFont() { return window.GetSmallFontRecord()->GetChineseFont(); }
  const CandItem& Item(size_t i) { return *cache->candItems[i]; }

  CZvDialogEx window;
  RECT bounds{};
  int x = 0, y = 0, lineHeight = 0, width = 0;
};

TEST_F(CandLayoutTest, RowPlacesCandidatesTenPixelsApart) {
  SetCands({{u"abcd"}, {u"abcde"}, {u"ab"}});
  Line();
  EXPECT_EQ(Item(0).textRect.left, 0);
  // "abcd" is 4 * 8 = 32 wide, so the next text starts at 32 + 10.
  EXPECT_EQ(Item(1).textRect.left, 42);
  EXPECT_EQ(Item(2).textRect.left, 92);
  // The pen has already moved past the gap after the last text (108 + 10), while bounds stops at
  // the text itself.
  EXPECT_EQ(x, 118);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(lineHeight, 16);
  EXPECT_TRUE(SameRect(bounds, RECT{0, 0, 108, 16})) << Show(bounds);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Item(i).laidOut, 1);
}

TEST_F(CandLayoutTest, RowLeavesInlineKindsToTheCompositionLine) {
  SetCands({{u"ab"}, {u"xy", 1}, {u"cd", 2}, {u"ef", 5}});
  Line();
  EXPECT_EQ(Item(1).laidOut, 0);
  EXPECT_EQ(Item(2).laidOut, 0);
  // The skipped kinds take no room either: 16 for "ab" plus one gap of 10.
  EXPECT_EQ(Item(3).textRect.left, 26);
}

TEST_F(CandLayoutTest, ColumnPutsOneCandidatePerLineWithLabels) {
  SetStyle(1);
  SetCands({{u"abcd"}, {u"a"}, {u"abc"}}, 1);
  Line();
  for (size_t i = 0; i < 3; ++i) {
    // A line is 16 high with 5 below it. As with the row's gap, y ends after the last spacing (3 *
    // 21 = 63) and bounds before it (2 * 21 + 16 = 58).
    const int top = static_cast<int>(i) * 21;
    EXPECT_EQ(Item(i).labelRect.left, 0) << i;
    EXPECT_EQ(Item(i).labelRect.top, top) << i;
    EXPECT_EQ(Item(i).textRect.left, 16) << i;
    EXPECT_EQ(Item(i).textRect.top, top) << i;
  }
  // Label 16 plus the widest text, "abcd", 32.
  EXPECT_EQ(width, 48);
  EXPECT_TRUE(SameRect(bounds, RECT{0, 0, 48, 58})) << Show(bounds);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 63);
}

TEST_F(CandLayoutTest, RowPictureSetsTheRowAndTextsEndAtItsBottom) {
  // 60 x 30 shrinks to 32 x 16. Its left is 16 + 16 for the first label and text, 10 of gap and 16
  // for its own label: 58.
  const std::u16string tall = WritePng(60, 30, "skinwin_layout_tall.png");
  SetCands({{u"ab"}, {tall, 3}}, 1);
  Line();
  // A picture is laid out no taller than the line (16), at its aspect ratio.
  EXPECT_TRUE(SameRect(Item(1).textRect, RECT{58, 0, 90, 16})) << Show(Item(1).textRect);
  EXPECT_EQ(Item(0).textRect.bottom, Item(0).labelRect.bottom);
}

TEST_F(CandLayoutTest, GridStartsANewRowEveryThirdIndex) {
  SetCands({{u"ab"}, {u"abc"}, {u"a"}, {u"abcd"}});
  Grid();
  EXPECT_EQ(lineHeight, 24);
  EXPECT_EQ(Item(3).textRect.left, 0);
  EXPECT_EQ(Item(3).textRect.top, 24);  // 16-pixel row + 8
  // Texts in a row are 15 apart: 16 + 15 = 31, then 31 + 24 + 15 = 70. The 32-pixel "abcd" below
  // does not push this one to the right, so rows do not share column widths.
  EXPECT_EQ(Item(1).textRect.left, 31);
  EXPECT_EQ(Item(2).textRect.left, 70);
  EXPECT_EQ(x, bounds.left);
  EXPECT_EQ(y, bounds.bottom);
  EXPECT_EQ(width, 78);
}

TEST_F(CandLayoutTest, GridSkipsInlineKindsButCountsTheirIndex) {
  SetCands({{u"ab"}, {u"zz", 1}, {u"cd"}, {u"ef"}});
  Grid();
  EXPECT_EQ(Item(1).laidOut, 0);
  EXPECT_EQ(Item(2).textRect.top, 0);
  // The inline candidate leaves no hole, yet index 3 still opens the second row, which leaves the
  // first with two texts.
  EXPECT_EQ(Item(2).textRect.left, 31);
  EXPECT_EQ(Item(3).textRect.top, 24);
}

TEST_F(CandLayoutTest, LoneInlineCandidateIsCentredInTheSpan) {
  SetCands({{u"ab", 1}});
  // The rectangle is set by hand because the row and grid layouts pass over inline kinds; only its
  // width of 16 matters here: 100 + (100 - 16) / 2 = 142.
  cache->candItems[0]->textRect = RECT{5, 0, 21, 16};
  CZvDialogEx::CentreLoneItem(&window, 100, 200);
  EXPECT_EQ(Item(0).textRect.left, 142);
  EXPECT_EQ(Item(0).textRect.right, 158);
  // Wider than the span: its left stays at the span's left.
  CZvDialogEx::CentreLoneItem(&window, 100, 110);
  EXPECT_EQ(Item(0).textRect.left, 100);
  // Two inline candidates, or the two-window style: nothing moves.
  SetCands({{u"ab", 1}, {u"cd", 2}});
  cache->candItems[0]->textRect = RECT{5, 0, 21, 16};
  CZvDialogEx::CentreLoneItem(&window, 100, 200);
  EXPECT_EQ(Item(0).textRect.left, 5);
  SetStyle(1);
  SetCands({{u"ab", 1}});
  cache->candItems[0]->textRect = RECT{5, 0, 21, 16};
  CZvDialogEx::CentreLoneItem(&window, 100, 200);
  EXPECT_EQ(Item(0).textRect.left, 5);
}

}  // namespace
