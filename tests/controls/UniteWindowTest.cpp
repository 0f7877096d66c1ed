// The united window with the test font backend (12-point fonts, 16-pixel lines, text margins 3):
// part sizes, page buttons, placement of an empty composition, the part copies and the drawing
// of the candidates below the composition line.
#include <gtest/gtest.h>

#include <cstdint>

#include "controls/ZvSkinUniteDlg.h"
#include "tests/controls/SkinWindowFixture.h"

namespace {

using skinwindowtest::PixelAt;
using skinwindowtest::SameRect;
using skinwindowtest::Show;

class UniteWindowTest : public skinwindowtest::SkinWindowTest {
 protected:
  void Bind() {
    unite.SetSkinEngine(engine);
    unite.SetCompFont(nullptr, nullptr, 12, 12, 0, 0, 0x0000FF, 0x00FF00);
    unite.SetCandFont(nullptr, nullptr, 12, 12, 0, 0, 0x102030, 0xFF0000);
  }
  void Update() {
    unite.SetUpdateFlags(1, 1, 1);
    unite.UpdateData(1);
  }
  CZvSkinUniteDlg unite;
};

TEST_F(UniteWindowTest, CompositionWithoutCandidatesKeepsAOneLineCandidatePart) {
  Bind();
  SetSampleComposition();
  Update();
  EXPECT_EQ(unite.GetCompPartWidth(), 160);
  EXPECT_EQ(unite.GetCompPartHeight(), 16 + 3);
  EXPECT_EQ(unite.GetCandContentWidth(), 120);
  EXPECT_EQ(unite.GetCandPartHeight(), 16 + 3);
  EXPECT_EQ(unite.GetWindowWidth(), 160);
  EXPECT_EQ(unite.GetWindowHeight(), 38);
  ASSERT_NE(unite.GetCanvas(), nullptr);
  EXPECT_EQ(unite.GetCompSprite(1), unite.GetCanvas());
  EXPECT_EQ(unite.GetCandSprite(1), nullptr);
  CMemDIBSprite* top = unite.GetCompSprite(0);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetWidth(), 160);
  EXPECT_EQ(top->GetHeight(), 19);
  CMemDIBSprite* bottom = unite.GetCandSprite(0);
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(bottom->GetHeight(), 19);
}

TEST_F(UniteWindowTest, WideCandidateRowWidensTheWindow) {
  Bind();
  SetSampleComposition();
  SetCands({{std::u16string(20, u'a')}, {u"abc"}});  // 160 + 10 + 24 = 194 wide, + 6 -> 200
  Update();
  EXPECT_EQ(unite.GetCandContentWidth(), 194);
  EXPECT_EQ(unite.GetWindowWidth(), 200);
  EXPECT_EQ(unite.GetCandPartWidth(), 200);
  EXPECT_EQ(unite.GetCompPartWidth(), 200);
}

TEST_F(UniteWindowTest, EmptyCompositionSitsAtTheOriginWithBothPartsOnTheCaret) {
  auto* up = AddButton(&unite, u"同窗口的向前翻页按钮", 100, 0);
  auto* down = AddButton(&unite, u"同窗口的向后翻页按钮", 130, 0);
  Bind();
  ASSERT_EQ(unite.GetPageUp(), up);
  ASSERT_EQ(unite.GetPageDown(), down);
  cache->caretPoint = POINT{300, 200};
  SetCands({{u"ab"}});
  Update();
  RECT rect{};
  unite.GetWindowRect(&rect);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  RECT comp{}, cand{};
  unite.GetPartRects(&comp, &cand);
  EXPECT_TRUE(SameRect(comp, RECT{300, 200, 300, 200})) << Show(comp);
  EXPECT_TRUE(SameRect(cand, RECT{300, 200, 300, 200})) << Show(cand);
  EXPECT_FALSE(up->IsVisible());
  EXPECT_FALSE(down->IsVisible());
  SetSampleComposition();
  Update();
  EXPECT_TRUE(up->IsVisible());
}

TEST_F(UniteWindowTest, PageButtonsCentreOnTheLineOrOnTheCandidates) {
  auto* up = AddButton(&unite, u"同窗口的向前翻页按钮", 100, 0, 10, 10);
  auto* down = AddButton(&unite, u"同窗口的向后翻页按钮", 120, 0, 10, 10);
  Bind();
  unite.SetFixPageButtonPositon(0);
  SetSampleComposition();
  SetCands({{u"ab"}, {u"cd"}});
  Update();
  // Line: caret rows 3..19, middle 11, buttons 10 high -> top 6.
  EXPECT_EQ(up->GetRect().top, 6);
  EXPECT_EQ(down->GetRect().top, 6);
  unite.SetPageBtnRefer(1);
  Update();
  // Candidates: moved below the line by top margin + line height (rows 19..35), centre 27 -> top 22.
  EXPECT_EQ(up->GetRect().top, 22);
  EXPECT_EQ(down->GetRect().top, 22);
  // Fixed buttons keep their skin place.
  unite.SetFixPageButtonPositon(1);
  Update();
  EXPECT_EQ(up->GetRect().top, 0);
}

TEST_F(UniteWindowTest, CandidatesAreDrawnBelowTheLineTheHighlightedOneHot) {
  Bind();
  SetSampleComposition();
  SetCands({{u"ab"}, {u"cd"}});
  cache->SetHighlightIndex(1);
  Update();
  CMemDIBSprite* canvas = unite.GetCanvas();
  ASSERT_NE(canvas, nullptr);
  const CandItem& first = *cache->candItems[0];
  const CandItem& second = *cache->candItems[1];
  EXPECT_EQ(first.textRect.top, 3 + 16);
  EXPECT_EQ(PixelAt(canvas, first.textRect.left + 1, first.textRect.top + 1).Colour(), 0x102030u);
  EXPECT_EQ(PixelAt(canvas, first.textRect.left + 1, first.textRect.top + 1).a, 255);
  EXPECT_EQ(PixelAt(canvas, second.textRect.left + 1, second.textRect.top + 1).Colour(), 0xFF0000u);
  RECT item{};
  EXPECT_TRUE(unite.GetItemRect(&item, 1, nullptr));
  POINT inside{item.left + 1, item.top + 1};
  EXPECT_EQ(unite.HitTestItem(&inside, nullptr), 1);
}

}  // namespace

namespace {

TEST_F(UniteWindowTest, ExtremeMarginsAndDividerStillLayOut) {
  unite.SetTextOutMargin(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX);
  unite.SetDividerLine(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX);
  unite.SetCompOffset(INT32_MAX, INT32_MAX);
  Bind();
  SetSampleComposition();
  SetCands({{u"ab"}});
  Update();
  EXPECT_EQ(unite.GetCompPartHeight(), 16 + 16384 + 16384);
  EXPECT_EQ(unite.GetWindowWidth(), CZvDialogEx::kMaxWindowSide);  // no screen is wider
}

}  // namespace
