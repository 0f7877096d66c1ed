// The composition line of the composition window (two-window style) and of the united window's
// composition part (one-window style), with the test font backend: 12-point fonts give 16-pixel
// lines and 8-pixel Latin characters; text margins are 3 on every side.
#include <gtest/gtest.h>

#include "controls/USprite.h"
#include "controls/ZvImageBox.h"
#include "controls/ZvSkinCand.h"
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

namespace {

using skinwindowtest::PixelAt;
using skinwindowtest::SameRect;
using skinwindowtest::Show;
using sprite_test::Rgba;

// What the composition window draws, on a transparent canvas (no background picture, not
// flattened): composition "ab" in english_color red with the caret after it at x 3 + 16.
class CompWindowPixelTest : public CompLineTest {
 protected:
  void SetUp() override {
    CompLineTest::SetUp();
    comp.SetCompFont(nullptr, nullptr, 12, 12, 0, 0, 0x0000FF, 0x00FF00);
    SetComposition({{0, u"ab"}}, 2);
  }
  CMemDIBSprite* Draw() {
    LayOut();
    comp.UpdateCanvas(nullptr);
    return comp.GetCanvas();
  }
  static COLORREF Colour(Rgba c) { return static_cast<COLORREF>(c.r | (c.g << 8) | (c.b << 16)); }
};

TEST_F(CompWindowPixelTest, CaretIsDrawnInItsPensOneColumnEach) {
  struct Probe {
    int x, y;
    COLORREF colour;  // 0xFFFFFFFF: transparent
  };
  struct Case {
    const char* name;
    std::vector<COLORREF> pens;  // empty: the window's own default pen
    int caretShown;
    std::vector<Probe> probes;
  } cases[] = {
      {"default pen", {}, 1, {{19, 3, 0x2D7D3E}, {19, 18, 0x2D7D3E}, {19, 2, 0xFFFFFFFF}, {20, 10, 0xFFFFFFFF}}},
      {"two pens", {0x0000FF, 0xFF0000}, 1, {{19, 10, 0x0000FF}, {20, 10, 0xFF0000}, {21, 10, 0xFFFFFFFF}}},
      {"caret not set", {}, 0, {{19, 10, 0xFFFFFFFF}}},
  };
  for (const Case& c : cases) {
    if (!c.pens.empty()) {
      ColorList pens;
      for (COLORREF pen : c.pens) pens.push_back(std::make_unique<ColorItem>(pen, 255));
      comp.SetCursorColors(pens);
    }
    cache->caretShown = c.caretShown;
    CMemDIBSprite* canvas = Draw();
    ASSERT_NE(canvas, nullptr) << c.name;
    for (const Probe& p : c.probes) {
      const auto pixel = PixelAt(canvas, p.x, p.y);
      if (p.colour == 0xFFFFFFFF) {
        EXPECT_EQ(pixel.a, 0) << c.name << " at " << p.x << "," << p.y;
      } else {
        EXPECT_EQ(pixel.Colour(), p.colour) << c.name << " at " << p.x << "," << p.y;
        EXPECT_EQ(pixel.a, 255) << c.name << " at " << p.x << "," << p.y;
      }
    }
  }
}

TEST_F(CompWindowPixelTest, TallerBackgroundCentresTheLine) {
  skinwindowtest::SkinFolder skin(global);
  const Rgba grey{0x80, 0x80, 0x80, 255};
  struct Case {
    int pictureHeight;
    int windowHeight;
    int lineTop;  // top margin 3 + (picture - 16 - 3 - 3) / 2
  } cases[] = {{40, 40, 3 + 9}, {31, 31, 3 + 4}, {23, 23, 3}, {10, 22, 3}};
  for (const Case& c : cases) {
    const std::string name = "bg" + std::to_string(c.pictureHeight) + ".png";
    skin.AddSolid(name, 100, c.pictureHeight, grey);
    comp.SetStateImage(Utf8ToUtf16(name).c_str(), 0, 0);
    CMemDIBSprite* canvas = Draw();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(comp.GetWindowHeight(), c.windowHeight) << c.pictureHeight;
    EXPECT_EQ(PixelAt(canvas, 4, c.lineTop).Colour(), 0x0000FFu) << c.pictureHeight;  // the text's first row
    EXPECT_EQ(PixelAt(canvas, 4, c.lineTop - 1).Colour(), Colour(grey)) << c.pictureHeight;
    EXPECT_EQ(comp.GetLine().caretRect.top, c.lineTop) << c.pictureHeight;
  }
}

TEST_F(CompWindowPixelTest, OptionTextAndHelpPictureFollowTheOption) {
  const Rgba frames[4] = {{0, 200, 0, 255}, {0, 0, 200, 255}, {200, 200, 0, 255}, {0, 200, 200, 255}};
  skinwindowtest::SetHelpFrames(comp.GetHelpImage(), 40, 30, frames);
  cache->optionText = CopyOwnedText(u"opt");  // small font, 9 points: 18 x 12
  struct Case {
    int shown, state;
    COLORREF help;  // 0xFFFFFFFF: nothing drawn
  } cases[] = {{1, 0, Colour(frames[0])}, {1, 1, Colour(frames[1])}, {1, 2, Colour(frames[2])},
               {1, 3, Colour(frames[3])}, {1, 4, 0xFFFFFFFF},        {1, 8, 0xFFFFFFFF},
               {0, 0, 0xFFFFFFFF}};
  for (const Case& c : cases) {
    cache->optionShown = c.shown;
    cache->optionState = c.state;
    cache->optionRect = RECT{};
    CMemDIBSprite* canvas = Draw();
    ASSERT_NE(canvas, nullptr);
    // Help area: (27 + 18 + 27) x 30 (the larger of text and frame), 5 left of the window's right
    // edge; the line 16 high from row 3, so the area starts at row 3 + (16 - 30) / 2 = -4.
    const int width = comp.GetWindowWidth();
    RECT help{};
    comp.GetHelpBtnRect(&help);
    if (c.shown) {
      EXPECT_EQ(width, 160);
      EXPECT_TRUE(SameRect(help, RECT{width - 72 - 5, -4, width - 5, 26})) << Show(help);
      // The text starts 27 into the area; top = -4 + 1 + 31 / 2 - 13 / 2.
      EXPECT_TRUE(SameRect(cache->optionRect, RECT{help.left + 27, 6, help.left + 45, 18}))
          << Show(cache->optionRect);
      EXPECT_EQ(PixelAt(canvas, help.left + 28, 7).Colour(), 0x8C7A6Bu);
    }
    const auto inArea = PixelAt(canvas, width - 72 - 5 + 5, 2);
    if (c.help == 0xFFFFFFFF) {
      EXPECT_EQ(inArea.a, 0) << "state " << c.state << " shown " << c.shown;
    } else {
      EXPECT_EQ(inArea.Colour(), c.help) << "state " << c.state;
    }
    // Nothing of the option text anywhere near the origin while it is hidden.
    if (!c.shown) {
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; ++x) EXPECT_NE(PixelAt(canvas, x, y).Colour(), 0x8C7A6Bu) << x << "," << y;
      }
    }
  }
}

TEST_F(CompWindowPixelTest, OneWindowTipTextTakesTheLinkedCandidateColour) {
  SetStyle(0);
  cache->tipText = CopyOwnedText(u"tip");  // 9 points: 18 x 12
  CZvSkinCand linked;
  linked.SetCandFont(nullptr, nullptr, 12, 12, 0, 0, 0x445566, 0x000000);
  for (CZvSkinCand* cand : {static_cast<CZvSkinCand*>(nullptr), &linked}) {
    comp.SetLinkedCand(cand);
    for (const skinwindowtest::TipCase& c : skinwindowtest::kTipCases) {
      cache->tipShown = c.shown;
      cache->tipStyle = c.style;
      CMemDIBSprite* canvas = Draw();
      ASSERT_NE(canvas, nullptr);
      // Text end 3 + 16 + 3; 30 of room after the text; centred between it and the right edge.
      ASSERT_EQ(comp.GetWindowWidth(), 160);
      ASSERT_TRUE(SameRect(cache->tipRect, RECT{82, 5, 100, 17})) << Show(cache->tipRect);
      skinwindowtest::ExpectTip(canvas, 82, 5, c, cand != nullptr ? 0x445566 : 0x0000FF);
    }
  }
  comp.SetLinkedCand(nullptr);
}

TEST_F(CompWindowPixelTest, KeypadIsDrawnThirtyAfterTheTextCentredOnTheCaret) {
  ASSERT_EQ(engine->GetUSprite()->GetWidth(), 148);  // 9 points: keys 20 x 18 in a 148 x 20 row
  ASSERT_EQ(engine->GetUSprite()->GetHeight(), 20);
  SetComposition({{0, u"abcd"}}, 4);
  struct Probe {
    int x, y;  // relative to the keypad's top-left
    int alpha;
  };
  const Probe drawn[] = {
      {5, 4, 255},   {15, 12, 255},  // the first key's label, black drawn as 0x010101
      {2, 0, 0x5A},  {21, 10, 0x5A}, {147, 10, 0x5A}, {1, 1, 0x5A},  // borders, separators, corners
      {0, 0, 0},     {3, 3, 0},                                       // rounded off; inside a key
  };
  for (int shown : {1, 0}) {
    cache->keypadShown = shown;
    CMemDIBSprite* canvas = Draw();
    ASSERT_NE(canvas, nullptr);
    // Left: margin 3 + text 32 + 30; top: caret top 3 + (16 - 20) / 2.
    const int left = 3 + 32 + 30;
    const int top = 1;
    EXPECT_EQ(comp.GetWindowWidth(), shown ? 216 : 160);
    for (const Probe& p : drawn) {
      const auto pixel = PixelAt(canvas, left + p.x, top + p.y);
      EXPECT_EQ(pixel.a, shown ? p.alpha : 0) << p.x << "," << p.y << " shown " << shown;
      if (shown && p.alpha == 255) {
        EXPECT_EQ(pixel.Colour(), 0x010101u) << p.x << "," << p.y;
      }
    }
  }
}

TEST_F(CompWindowPixelTest, HelpButtonOfAnyKindFollowsTheOption) {
  skinwindowtest::SkinFolder skin(global);
  const Rgba green{0, 200, 0, 255};
  skin.AddSolid("help.png", 10, 10, green);
  CZvSkinComp window;
  auto* box = AddImageBox(&window, u"分窗口的帮助按钮", u"help.png", 40, 2, 10, 10);
  window.SetSkinEngine(engine);
  window.SetCompFont(nullptr, nullptr, 12, 12, 0, 0, 0x0000FF, 0x00FF00);  // small font 9 points
  ASSERT_EQ(window.GetHelpButton(), box);
  cache->optionText = CopyOwnedText(u"opt");
  // Sized to the text and the box's margins of 3: 24 x 18.
  skinwindowtest::ExpectHelpButton(&window, box,
                                   {{1, 1, {40, 2, 64, 20}},  // fixed: its skin place
                                    {0, 0, {}},
                                    {0, 1, {160 - 24 - 5, 2, 160 - 5, 20}}},  // 5 left of the right edge
                                   cache, Colour(green), POINT{44, 6}, [&] {
                                     window.UpdateData(1);
                                     window.UpdateLayout(0);
                                     window.UpdateCanvas(nullptr);
                                     return window.GetCanvas();
                                   });
}

}  // namespace

namespace {

// Children a skin may put anywhere: the line's layout stays within the int range.
TEST_F(CompLineTest, ChildrenAtExtremePlacesStillLayOut) {
  struct Case {
    int x, y, w, h, fixed;
  } cases[] = {{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 1}, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 1},
               {INT32_MIN, 0, 10, 10, 0},                        {INT32_MAX, 0, 10, 10, 0}};
  for (const Case& c : cases) {
    for (int style : {0, 1}) {
      SetStyle(style);
      CZvSkinComp window;
      AddButton(&window, u"分窗口的帮助按钮", c.x, c.y, c.w, c.h);
      window.SetSkinEngine(engine);
      CZvButton up;
      CZvButton down;
      for (CZvButton* button : {&up, &down}) {
        button->SetLocation(c.x, c.y, 0);
        button->SetSize(c.w, c.h);
      }
      window.SetLentPageButtons(&up, &down);
      window.SetFixPageButtonPositon(c.fixed);
      window.SetFixHelpButtonPositon(c.fixed);
      SetComposition({{0, u"abcd"}}, 4);
      SetCands({{u"xy", 2}});
      cache->optionShown = 1;
      cache->optionText = CopyOwnedText(u"opt");
      cache->tipText = CopyOwnedText(u"tip");
      cache->tipShown = 1;
      window.UpdateData(1);
      window.UpdateLayout(0);
      window.UpdateCanvas(nullptr);
      EXPECT_NE(window.GetCanvas(), nullptr);
      window.SetLentPageButtons(nullptr, nullptr);
      up.SetParent(nullptr);
      down.SetParent(nullptr);
    }
  }
}

}  // namespace

namespace {

TEST_F(CompLineTest, OneWindowHitTestsFindTheInlineCandidateAndTheTip) {
  SetStyle(0);
  comp.SetCompFont(nullptr, nullptr, 12, 12, 0, 0, 0, 0);  // small font 9 points
  SetComposition({{0, u"ab"}}, 2);
  SetCands({{u"xy", 2}, {u"ab"}});
  cache->tipText = CopyOwnedText(u"tip");
  cache->tipShown = 1;
  LayOut();
  // "xy" 30 after the text (3 + 16 + 30), centred on the caret rows 3..19; the tip between the
  // inline candidate's right edge 65 and the window's right edge: 65 + (160 - 65 - 18) / 2.
  EXPECT_TRUE(skinwindowtest::SameRect(cache->candItems[0]->textRect, RECT{49, 3, 65, 19}))
      << skinwindowtest::Show(cache->candItems[0]->textRect);
  EXPECT_TRUE(skinwindowtest::SameRect(cache->tipRect, RECT{103, 5, 121, 17})) << skinwindowtest::Show(cache->tipRect);
  struct Case {
    int x, y, part, style, index;
  } cases[] = {{49, 3, 0, 0, 0},  {64, 18, 0, 0, 0},  {65, 10, 0, 0, -1}, {48, 10, 0, 0, -1},
               {50, 10, 1, 0, -1}, {50, 10, 0, 1, -1}, {4, 10, 0, 0, -1}};
  for (const Case& c : cases) {
    SetStyle(c.style);
    const POINT point{c.x, c.y};
    int part = c.part;
    EXPECT_EQ(comp.HitTestItem(&point, &part), c.index) << c.x << "," << c.y << " part " << c.part;
  }
  SetStyle(0);
  const POINT onTip{104, 6};
  EXPECT_TRUE(comp.HitTestTipText(&onTip, 0));
  cache->tipShown = 0;
  EXPECT_FALSE(comp.HitTestTipText(&onTip, 0));
}

}  // namespace
