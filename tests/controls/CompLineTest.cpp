// The composition line of the composition window (two-window style) and of the united window's
// composition part (one-window style), with the test font backend: 12-point fonts give 16-pixel
// lines and 8-pixel Latin characters; text margins are 3 on every side.
#include <gtest/gtest.h>

#include "controls/USprite.h"
#include "controls/ZvSkinComp.h"
#include "controls/ZvSkinUniteDlg.h"
#include "tests/controls/SkinWindowFixture.h"

namespace {

class CompLineTest : public skinwindowtest::SkinWindowTest {
 protected:
  void SetUp() override {
    SkinWindowTest::SetUp();
    SetStyle(1);
    comp.SetSkinEngine(engine);
  }
  // Lays out the composition window as the divided window does.
  void LayOut() {
    comp.UpdateData(1);
    comp.UpdateLayout(0);
  }
  int CaretLeft() const { return comp.GetLine().caretRect.left; }

  CZvSkinComp comp;
};

TEST_F(CompLineTest, CaretStandsAfterItsCharacter) {
  struct Case {
    std::vector<std::pair<int, std::u16string>> segments;
    int caret;
    int left;  // after the 3-pixel margin
  } cases[] = {
      {{{0, u"ab"}, {0, u"abcdefg"}}, 9, 3 + 72},
      {{{0, u"ab"}, {0, u"abcdefg"}}, 0, 3},
      {{{0, u"ab"}, {0, u"abcdefg"}}, -4, 3},
      {{{0, u"ab"}, {0, u"abcdefg"}}, 10, 3},
      {{{0, u"abcdef"}, {0, u"abcdef"}}, 3, 3 + 24},
      {{{1, u"中文"}, {0, u"ab"}}, 1, 3 + 16},
  };
  for (const auto& c : cases) {
    SetComposition(c.segments, c.caret);
    LayOut();
    EXPECT_EQ(CaretLeft(), c.left) << c.caret;
    EXPECT_EQ(comp.GetLine().caretRect.right - CaretLeft(), 1) << "one default caret pen";
  }
}

TEST_F(CompLineTest, WidthIsAtLeast160RoundedToEightAndHeightIsTheLineWithMargins) {
  SetComposition({{0, u"ab"}}, 2);
  LayOut();
  EXPECT_EQ(comp.GetLine().contentWidth, 16);  // the two-window line ends at the text
  EXPECT_EQ(comp.GetWindowWidth(), 160);
  EXPECT_EQ(comp.GetWindowHeight(), 22);
  SetComposition({{0, std::u16string(20, u'a')}}, 0);  // 160 + 6 margins
  LayOut();
  EXPECT_EQ(comp.GetWindowWidth(), 168);
  comp.UpdateLayout(300);
  EXPECT_EQ(comp.GetWindowWidth(), 300);
}

TEST_F(CompLineTest, SegmentsDrawInTheirKindsColours) {
  comp.SetCompFont(nullptr, nullptr, 12, 12, 0, 0, 0x0000FF, 0x00FF00);
  comp.SetCandFont(nullptr, nullptr, 12, 12, 0, 0, 0x000000, 0xFF0000);
  SetComposition({{1, u"中"}, {0, u"a"}, {2, u"文"}}, 0);
  comp.UpdateData(1);
  comp.UpdateLayout(0);
  comp.UpdateCanvas(nullptr);
  CMemDIBSprite* canvas = comp.GetCanvas();
  ASSERT_NE(canvas, nullptr);
  // Glyph boxes start at the pen; the first row is the line's top after the margin.
  EXPECT_EQ(skinwindowtest::PixelAt(canvas, 3 + 2, 3 + 2).Colour(), 0x00FF00u);   // kind 1: chinese_color
  EXPECT_EQ(skinwindowtest::PixelAt(canvas, 19 + 2, 3 + 2).Colour(), 0x0000FFu);  // kind 0: english_color
  EXPECT_EQ(skinwindowtest::PixelAt(canvas, 27 + 2, 3 + 2).Colour(), 0xFF0000u);  // kind 2: hot_color
}

TEST_F(CompLineTest, WithoutSegmentsTheWindowIsEmptyAndDrawsNothing) {
  cache->SetCompShown(1);
  comp.UpdateData(1);
  comp.UpdateLayout(0);
  comp.UpdateCanvas(nullptr);
  EXPECT_EQ(comp.GetWindowWidth(), 0);
  EXPECT_EQ(comp.GetCanvas(), nullptr);
}

TEST_F(CompLineTest, OneWindowLineReservesInlineRoomAndTipRoom) {
  SetStyle(0);
  CZvSkinUniteDlg unite;
  unite.SetSkinEngine(engine);
  unite.SetCandFont(nullptr, nullptr, 12, 12, 0, 0, 0, 0);  // small font: 9 points
  SetComposition({{0, u"abcd"}}, 4);
  unite.SetUpdateFlags(1, 1, 1);
  unite.UpdateData(1);
  EXPECT_EQ(unite.GetLine().contentWidth, 32 + 30);  // 30 after the text even without inline candidates
  cache->tipText = CopyOwnedText(u"tip");
  cache->tipShown = 0;
  unite.UpdateData(1);
  // Tip in the 9-point small font: 6-pixel characters, 20 before it; room kept while hidden.
  EXPECT_EQ(unite.GetLine().contentWidth, 32 + 30 + 20 + 18);
  SetCands({{u"xy", 1}, {u"zw", 2}});
  unite.UpdateData(1);
  EXPECT_EQ(unite.GetLine().contentWidth, 32 + 30 + (12 + 10) + (16 + 10) + 20 + 18);
}

TEST_F(CompLineTest, HelpAreaSitsFiveLeftOfThePageUpButtonWithTheOptionTextInside) {
  SetComposition({{0, u"abcd"}}, 4);
  cache->optionShown = 1;
  cache->optionText = CopyOwnedText(u"opt");
  auto* up = AddButton(&comp, u"up", 120, 0, 20, 12);
  auto* down = AddButton(&comp, u"down", 140, 0, 20, 12);
  comp.SetLentPageButtons(up, down);
  LayOut();
  RECT help{};
  comp.GetHelpBtnRect(&help);
  EXPECT_EQ(help.right, up->GetRect().left - 5);
  EXPECT_EQ(cache->optionRect.left, help.left + 27);
}

}  // namespace

namespace {

TEST_F(CompLineTest, KeypadStandsThirtyAfterTheTextCentredOnTheCaret) {
  CUSprite* keypad = engine->GetUSprite();
  ASSERT_GT(keypad->GetWidth(), 0);
  SetComposition({{0, u"abcd"}}, 4);
  cache->keypadShown = 1;
  LayOut();
  const RECT& rect = comp.GetLine().keypadRect;
  EXPECT_EQ(comp.GetLine().contentWidth, 32 + 30 + keypad->GetWidth());
  EXPECT_EQ(rect.left, 3 + 32 + 30);
  EXPECT_EQ(rect.right - rect.left, keypad->GetWidth());
  const RECT& caret = comp.GetLine().caretRect;
  EXPECT_EQ(rect.top, caret.top + (caret.bottom - caret.top - keypad->GetHeight()) / 2);
  RECT key{};
  ASSERT_TRUE(comp.GetUModeKeyRect(&key, 0));
  EXPECT_GE(key.left, rect.left);
  EXPECT_EQ(comp.HitTestUModeKey((key.left + key.right) / 2, (key.top + key.bottom) / 2), 0);
  cache->keypadShown = 0;
  EXPECT_EQ(comp.HitTestUModeKey((key.left + key.right) / 2, (key.top + key.bottom) / 2), CUSprite::kNoKey);
}

}  // namespace
