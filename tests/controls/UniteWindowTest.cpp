// The united window with the test font backend (12-point fonts, 16-pixel lines, text margins 3):
// part sizes, page buttons, placement of an empty composition, the part copies and the drawing
// of the candidates below the composition line.
#include <gtest/gtest.h>

#include <cstdint>

#include "controls/ZvImageBox.h"
#include "controls/ZvSkinUniteDlg.h"
#include "tests/controls/SkinWindowFixture.h"

namespace {

using skinwindowtest::PixelAt;
using skinwindowtest::SameRect;
using skinwindowtest::Show;

// A united window with known fonts and colours, so that sizes can be worked out by hand. Tests add
// their named children first, then call Bind, fill the cache and update before they read sizes or
// pixels.
class UniteWindowTest : public skinwindowtest::SkinWindowTest {
 protected:
  // The four colours differ from each other, so the colour of one pixel tells which font and which
  // state drew it.
  void Bind() {
    unite.SetSkinEngine(engine);
    unite.SetCompFont(nullptr, nullptr, 12, 12, 0, 0, 0x0000FF, 0x00FF00);
    unite.SetCandFont(nullptr, nullptr, 12, 12, 0, 0, 0x102030, 0xFF0000);
  }
  // Raises all three update flags before the update. Tests call it again after changing the cache
  // or a window setting, since they expect the new layout only then.
  void Update() {
    unite.SetUpdateFlags(1, 1, 1);
    unite.UpdateData(1);
  }
  CZvSkinUniteDlg unite;
};

// Without candidates the lower part still takes one line of 16 plus a margin of 3, so the window
// is 19 + 19 = 38 high.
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
  // With argument 1 the composition sprite is the whole canvas itself and there is no candidate
  // sprite. With 0 each part comes as a picture of its own rows, 19 high here.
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

// The wider part sets the window width and both parts take it, so the composition part grows to
// 200 too. The 6 added to the row of 194 are the left and right margins of 3.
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
  // A candidate is present, so the buttons are hidden because of the empty composition and not for
  // lack of candidates.
  SetCands({{u"ab"}});
  Update();
  RECT rect{};
  unite.GetWindowRect(&rect);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  // Both part rectangles collapse to the caret point: left equals right and top equals bottom,
  // although the window itself lies at 0,0.
  RECT comp{}, cand{};
  unite.GetPartRects(&comp, &cand);
  EXPECT_TRUE(SameRect(comp, RECT{300, 200, 300, 200})) << Show(comp);
  EXPECT_TRUE(SameRect(cand, RECT{300, 200, 300, 200})) << Show(cand);
  EXPECT_FALSE(up->IsVisible());
  EXPECT_FALSE(down->IsVisible());
  // The same window shows its button again once there is a composition, so hiding it is not
  // permanent.
  SetSampleComposition();
  Update();
  EXPECT_TRUE(up->IsVisible());
}

TEST_F(UniteWindowTest, PageButtonsCentreOnTheLineOrOnTheCandidates) {
  auto* up = AddButton(&unite, u"同窗口的向前翻页按钮", 100, 0, 10, 10);
  auto* down = AddButton(&unite, u"同窗口的向后翻页按钮", 120, 0, 10, 10);
  Bind();
  // The buttons follow the layout only while this is 0; with 1 they stay where the skin put them.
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
  // The buttons still refer to the candidates here, but the fixed setting wins: 0 is the y given
  // to AddButton, not 22.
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
  // Item rectangles are in window coordinates, so the first row starts below the top margin and
  // the line, at 19.
  EXPECT_EQ(first.textRect.top, 3 + 16);
  EXPECT_EQ(PixelAt(canvas, first.textRect.left + 1, first.textRect.top + 1).Colour(), 0x102030u);
  EXPECT_EQ(PixelAt(canvas, first.textRect.left + 1, first.textRect.top + 1).a, 255);
  EXPECT_EQ(PixelAt(canvas, second.textRect.left + 1, second.textRect.top + 1).Colour(), 0xFF0000u);
  RECT item{};
  EXPECT_TRUE(unite.GetItemRect(&item, 1, nullptr));
  // The rectangle and the hit test must agree: a point one pixel inside the rectangle of item 1
  // has to find item 1.
  POINT inside{item.left + 1, item.top + 1};
  EXPECT_EQ(unite.HitTestItem(&inside, nullptr), 1);
}

}  // namespace

namespace {

// Sums of such settings would overflow an int unless each is limited first.
TEST_F(UniteWindowTest, ExtremeMarginsAndDividerStillLayOut) {
  unite.SetTextOutMargin(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX);
  unite.SetDividerLine(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX);
  unite.SetCompOffset(INT32_MAX, INT32_MAX);
  Bind();
  SetSampleComposition();
  SetCands({{u"ab"}});
  Update();
  // The top margin and the divider's top distance count 16384 each instead of the largest int,
  // which gives 32784 with the line of 16.
  EXPECT_EQ(unite.GetCompPartHeight(), 16 + 16384 + 16384);
  EXPECT_EQ(unite.GetWindowWidth(), CZvDialogEx::kMaxWindowSide);  // no screen is wider
}

}  // namespace

namespace {

using skinwindowtest::PixelAt;
using skinwindowtest::SameRect;
using skinwindowtest::Show;
using sprite_test::Rgba;

// Equal red, green and blue make the picture colour and its COLORREF read the same in either byte
// order.
const Rgba kGrey{0x80, 0x80, 0x80, 255};
constexpr COLORREF kGreyColour = 0x808080;

// Takes the window as an argument so that tests with a window of their own can use it too. Callers
// use the canvas returned by the latest draw, not one kept from an earlier draw.
CMemDIBSprite* Draw(CZvSkinUniteDlg* unite) {
  unite->SetUpdateFlags(1, 1, 1);
  unite->UpdateData(1);
  return unite->GetCanvas();
}

TEST_F(UniteWindowTest, DividerSpansTheWindowBetweenItsMarginsOnThePartBorder) {
  skinwindowtest::SkinFolder skin(global);
  const Rgba dark{0x20, 0x20, 0x20, 255};
  const Rgba halves[4] = {kGrey, kGrey, dark, dark};
  skin.AddFourFrames("divider.png", 1, 4, halves);  // 4 x 4: grey on the left, dark on the right
  // The box is added as 1 x 1 at the origin, so the rectangles expected below come from the layout
  // and not from the skin place.
  auto* divider = AddImageBox(&unite, u"同窗口的分割线", u"divider.png", 0, 0, 1, 1);
  Bind();
  SetSampleComposition();
  struct Case {
    int left, top, right, bottom;
    RECT rect;  // top: margin 3 + line 16 + divider top - picture height / 2
  } cases[] = {{5, 2, 7, 3, {5, 19, 153, 23}}, {0, 0, 0, 0, {0, 17, 160, 21}}, {20, 6, 1, 0, {20, 23, 159, 27}}};
  for (const Case& c : cases) {
    unite.SetDividerLine(c.left, c.top, c.right, c.bottom);
    CMemDIBSprite* canvas = Draw(&unite);
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(unite.GetWindowWidth(), 160);
    // Only the top distance enters the height. In the first case it is 16 + 2 + 3 = 21, and the
    // 4-pixel picture centred on that border covers rows 19 to 23. Its right edge is 160 - 7 =
    // 153.
    EXPECT_EQ(unite.GetCompPartHeight(), 16 + c.top + 3);
    EXPECT_TRUE(SameRect(divider->GetRect(), c.rect)) << Show(divider->GetRect());
    const int y = c.rect.top + 1;
    EXPECT_EQ(PixelAt(canvas, c.rect.left, y).Colour(), kGreyColour) << Show(c.rect);
    // The right edge is exclusive, so the last drawn column is one to its left.
    EXPECT_EQ(PixelAt(canvas, c.rect.right - 1, y).Colour(), 0x202020u) << Show(c.rect);
    // Stretched without smoothing: every pixel is one of the picture's two colours.
    int blended = 0;
    for (int x = c.rect.left; x < c.rect.right; ++x) {
      const COLORREF colour = PixelAt(canvas, x, y).Colour();
      if (colour != kGreyColour && colour != 0x202020u) ++blended;
    }
    EXPECT_EQ(blended, 0) << Show(c.rect);
    // The margins beside the divider stay transparent. The second case reaches both window edges
    // and has no pixel outside to look at, hence the two conditions.
    if (c.rect.left > 0) {
      EXPECT_EQ(PixelAt(canvas, c.rect.left - 1, y).a, 0) << Show(c.rect);
    }
    if (c.rect.right < 160) {
      EXPECT_EQ(PixelAt(canvas, c.rect.right, y).a, 0) << Show(c.rect);
    }
  }
}

TEST_F(UniteWindowTest, PageButtonsOfAnyKindFollowTheComposition) {
  skinwindowtest::SkinFolder skin(global);
  skin.AddSolid("page.png", 10, 10, kGrey);
  // Image boxes serve as page buttons as well: the window finds them by name, whatever their
  // control type.
  auto* up = AddImageBox(&unite, u"同窗口的向前翻页按钮", u"page.png", 120, 0, 10, 10);
  auto* down = AddImageBox(&unite, u"同窗口的向后翻页按钮", u"page.png", 140, 0, 10, 10);
  Bind();
  unite.SetFixPageButtonPositon(0);
  ASSERT_EQ(unite.GetPageUp(), up);
  ASSERT_EQ(unite.GetPageDown(), down);
  SetCands({{u"ab"}});
  Update();
  EXPECT_FALSE(up->IsVisible());
  EXPECT_FALSE(down->IsVisible());
  SetSampleComposition();
  CMemDIBSprite* canvas = Draw(&unite);
  ASSERT_NE(canvas, nullptr);
  EXPECT_TRUE(up->IsVisible());
  // Centred on the caret rows 3..19: top 11 - 5.
  EXPECT_TRUE(SameRect(up->GetRect(), RECT{120, 6, 130, 16})) << Show(up->GetRect());
  EXPECT_TRUE(SameRect(down->GetRect(), RECT{140, 6, 150, 16})) << Show(down->GetRect());
  EXPECT_EQ(PixelAt(canvas, 125, 10).Colour(), kGreyColour);
  // The state is set without the disabled flag, so the two cache values disagree and the flag has
  // to decide.
  cache->pageUpDisabled = 0;
  cache->pageUpState = 3;
  Update();
  EXPECT_EQ(up->GetState(), 0) << "state 3 of an enabled button is drawn as normal";
}

// Candidates of kind 2 stand in the composition line. A single one is centred in the free space
// after the text; several keep the places the line gave them.
TEST_F(UniteWindowTest, LoneInlineCandidateIsCentredBetweenTheTextAndTheButtons) {
  Bind();
  // Four characters of 8 from the margin at 3 end at 35. A lone candidate then starts at 38 + 106
  // / 2 = 91, while of two the second starts at 65 + 16 + 10 = 91, so the same number has two
  // reasons.
  SetComposition({{0, u"abcd"}}, 4);
  struct Case {
    std::vector<skinwindowtest::Cand> cands;
    int buttonsAt;  // left edge of the page buttons, 0: none
    std::vector<int> lefts;
  } cases[] = {
      // Text end: segment right 35 + margin 3 = 38; span to 160; "xy" 16 wide: 38 + (160 - 38 - 16) / 2.
      {{{u"xy", 2}}, 0, {91}},
      {{{u"xy", 2}}, 120, {38 + (120 - 38 - 16) / 2}},
      // Two inline candidates stay where the line put them: 30 after the text, 10 apart.
      {{{u"xy", 2}, {u"zw", 2}}, 0, {65, 91}},
      {{{u"ab"}, {u"xy", 2}}, 0, {91}},
  };
  for (const Case& c : cases) {
    // Each case needs a new window, because buttons added for one case would otherwise limit the
    // space in the next.
    CZvSkinUniteDlg window;
    if (c.buttonsAt > 0) {
      AddButton(&window, u"同窗口的向前翻页按钮", c.buttonsAt, 0, 10, 10);
      AddButton(&window, u"同窗口的向后翻页按钮", c.buttonsAt + 15, 0, 10, 10);
    }
    window.SetSkinEngine(engine);
    window.SetCompFont(nullptr, nullptr, 12, 12, 0, 0, 0x0000FF, 0x00FF00);
    window.SetCandFont(nullptr, nullptr, 12, 12, 0, 0, 0x102030, 0xFF0000);
    SetCands(c.cands);
    CMemDIBSprite* canvas = Draw(&window);
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(window.GetWindowWidth(), 160);
    size_t next = 0;
    for (const auto& owned : cache->candItems) {
      // Ordinary candidates are drawn below the line and do not count as inline ones: with "ab"
      // beside it, "xy" is still alone and centred.
      if (owned->kind != 2) continue;
      // Stops the test before the next line could read past the expected places.
      ASSERT_LT(next, c.lefts.size());
      const int left = c.lefts[next++];
      EXPECT_TRUE(SameRect(owned->textRect, RECT{left, 3, left + 16, 19})) << Show(owned->textRect);
      // The second character, after the underlined first one, in hot_color (mode 2).
      EXPECT_EQ(PixelAt(canvas, left + 9, 4).Colour(), 0xFF0000u) << left;
    }
    // Catches missing inline candidates, which the loop alone would pass over.
    EXPECT_EQ(next, c.lefts.size());
  }
}

TEST_F(UniteWindowTest, TallerBackgroundMovesOnlyTheCandidatesDown) {
  skinwindowtest::SkinFolder skin(global);
  Bind();
  SetSampleComposition();
  SetCands({{u"ab"}});
  // The contents need 38 rows. A picture of 100 adds (100 - 38) / 2 = 31 above the candidates, one
  // of 41 adds 3 / 2 = 1 after rounding down, and one of 30 adds nothing.
  struct Case {
    int height;
    int candTop;  // below the line (3 + 16), plus half of what the picture adds to 19 + 19
  } cases[] = {{100, 19 + 31}, {41, 19 + 1}, {30, 19}};
  for (const Case& c : cases) {
    // Each height has its own file name, so a picture cached for one case cannot be taken for that
    // of another.
    const std::string name = "unite_bg" + std::to_string(c.height) + ".png";
    skin.AddSolid(name, 200, c.height, kGrey);
    unite.SetStateImage(Utf8ToUtf16(name).c_str(), 0, 0);
    CMemDIBSprite* canvas = Draw(&unite);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(unite.GetWindowHeight(), std::max(c.height, 38));
    EXPECT_EQ(unite.GetWindowWidth(), 200);
    EXPECT_EQ(cache->candItems[0]->textRect.top, c.candTop) << c.height;
    // Column 4 is one pixel inside the text. Its colour at the first candidate row and the
    // background just above it pin the shift to the exact row.
    EXPECT_EQ(PixelAt(canvas, 4, c.candTop).Colour(), 0x102030u) << c.height;
    EXPECT_EQ(PixelAt(canvas, 4, c.candTop - 1).Colour(), kGreyColour) << c.height;
    EXPECT_EQ(PixelAt(canvas, 4, 3).Colour(), 0x00FF00u) << "the line stays at the top";
    EXPECT_EQ(PixelAt(canvas, 4, 2).Colour(), kGreyColour);
  }
}

TEST_F(UniteWindowTest, TipTextIsCentredInTheLineAndDrawnWhileShown) {
  Bind();
  SetComposition({{0, u"abcd"}}, 4);
  cache->tipText = CopyOwnedText(u"tip");  // 9 points: 18 x 12
  for (const skinwindowtest::TipCase& c : skinwindowtest::kTipCases) {
    // The tip rectangle is expected in the hidden case as well; the flag decides only whether the
    // text is drawn in it.
    cache->tipShown = c.shown;
    cache->tipStyle = c.style;
    CMemDIBSprite* canvas = Draw(&unite);
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(unite.GetWindowWidth(), 160);
    // Between the text end 38 and the window's right edge: 38 + (160 - 38 - 18) / 2; rows
    // centred on the line: 3 + (16 - 12 + 1) / 2.
    ASSERT_TRUE(SameRect(cache->tipRect, RECT{90, 5, 108, 17})) << Show(cache->tipRect);
    // The tip takes the candidate font's normal colour, not a colour of the composition font.
    skinwindowtest::ExpectTip(canvas, 90, 5, c, 0x102030);  // normal_color
  }
}

}  // namespace

namespace {

TEST_F(UniteWindowTest, HitTestsFindTheDrawnPictureAndTheLabel) {
  Bind();
  SetSampleComposition();
  const std::u16string picture = WritePng(10, 10, "unite_hit_picture.png");
  // Labels are shown, so each item consists of a label and its text or picture, and both belong to
  // its hit area.
  SetCands({{u"ab"}, {picture, 3}}, 1);
  CMemDIBSprite* canvas = Draw(&unite);
  ASSERT_NE(canvas, nullptr);
  // Row below the line (dy 3 + 16): "0." and "ab" 16 each from x 3; then 10 apart "1." at 45 and
  // the picture laid out at 61, centred in the 16-pixel row (top 3), drawn centred in its
  // grown area (61, 18, 79, 36): (65, 22, 75, 32).
  const CandItem& first = *cache->candItems[0];
  const CandItem& second = *cache->candItems[1];
  EXPECT_TRUE(SameRect(first.labelRect, RECT{3, 19, 19, 35})) << Show(first.labelRect);
  EXPECT_TRUE(SameRect(second.labelRect, RECT{45, 19, 61, 35})) << Show(second.labelRect);
  EXPECT_TRUE(SameRect(second.textRect, RECT{61, 22, 71, 32})) << Show(second.textRect);
  EXPECT_TRUE(SameRect(second.iconRect, RECT{65, 22, 75, 32})) << Show(second.iconRect);
  // WritePng takes red in the high byte and COLORREF keeps it in the low byte, so 0x336699 reads
  // back as 0x996633.
  EXPECT_EQ(PixelAt(canvas, 65, 22).Colour(), 0x996633u);
  // The whole row height counts: 72,20 hits item 1 although its picture starts at row 22. Right
  // and bottom edges are exclusive, so 75,25 and 50,35 miss, and 35,20 lies in the gap between the
  // items.
  struct Case {
    int x, y, index;
  } cases[] = {{3, 19, 0},  {18, 34, 0}, {34, 20, 0}, {35, 20, -1}, {45, 19, 1},
               {74, 31, 1}, {72, 20, 1}, {75, 25, -1}, {50, 35, -1}, {3, 18, -1}};
  for (const Case& c : cases) {
    const POINT point{c.x, c.y};
    EXPECT_EQ(unite.HitTestItem(&point, nullptr), c.index) << c.x << "," << c.y;
  }
  RECT rect{};
  EXPECT_TRUE(unite.GetItemRect(&rect, 1, nullptr));
  // The rectangle joins the label with the picture as drawn, so it ends at 75 and not at 71, where
  // the laid-out text rectangle ends.
  EXPECT_TRUE(SameRect(rect, RECT{45, 19, 75, 35})) << Show(rect);
  EXPECT_FALSE(unite.GetItemRect(&rect, 2, nullptr));
}

}  // namespace

namespace {

// Children a skin may put anywhere: the line's layout stays within the int range.
TEST_F(UniteWindowTest, ChildrenAtExtremePlacesStillLayOut) {
  // Adding a size to a place near either end of the int range would overflow. Both fixed and
  // moving buttons are tried, since a moving one keeps its skin x but gets a new y.
  struct Case {
    int x, y, w, h, fixed;
  } cases[] = {{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 1}, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 1},
               {INT32_MIN, 0, 10, 10, 0},                        {INT32_MAX, 0, 10, 10, 0},
               {INT32_MIN, INT32_MIN, 0, 0, 1}};
  for (const Case& c : cases) {
    for (int refer : {0, 1}) {
      CZvSkinUniteDlg window;
      AddButton(&window, u"同窗口的向前翻页按钮", c.x, c.y, c.w, c.h);
      AddButton(&window, u"同窗口的向后翻页按钮", c.x, c.y, c.w, c.h);
      AddButton(&window, u"同窗口的帮助按钮", c.x, c.y, c.w, c.h);
      window.SetSkinEngine(engine);
      window.SetFixPageButtonPositon(c.fixed);
      window.SetFixHelpButtonPositon(c.fixed);
      window.SetPageBtnRefer(refer);
      SetComposition({{0, u"abcd"}}, 4);
      // An inline candidate, an ordinary one, the option and the tip are all present, so
      // everything that is placed relative to the buttons is laid out.
      SetCands({{u"xy", 2}, {u"ab"}});
      cache->optionShown = 1;
      cache->optionText = CopyOwnedText(u"opt");
      cache->tipText = CopyOwnedText(u"tip");
      cache->tipShown = 1;
      ASSERT_NE(Draw(&window), nullptr);
      EXPECT_GE(window.GetWindowWidth(), 160);
      // Draws the same window once more without a tip, so that the layout also runs with no tip
      // text to place.
      cache->tipText.reset();
      ASSERT_NE(Draw(&window), nullptr);
    }
  }
}

}  // namespace

namespace {

TEST_F(UniteWindowTest, HelpButtonOfAnyKindKeepsItsSkinXAndFollowsTheOption) {
  skinwindowtest::SkinFolder skin(global);
  skin.AddSolid("help.png", 10, 10, kGrey);
  // The box starts as 10 x 10 and is resized to the option text: 18 + 6 by 12 + 6. When not fixed,
  // its top is 11 - 18 / 2 = 2. The probe point 45,25 lies inside the fixed place drawn just
  // before, so a button left over in the hidden case would show.
  auto* help = AddImageBox(&unite, u"同窗口的帮助按钮", u"help.png", 40, 20, 10, 10);
  Bind();  // small font 9 points: "opt" 18 x 12
  ASSERT_EQ(unite.GetHelpButton(), help);
  SetComposition({{0, u"ab"}}, 2);
  cache->optionText = CopyOwnedText(u"opt");
  // Sized to the text and the box's margins of 3: 24 x 18.
  skinwindowtest::ExpectHelpButton(&unite, help,
                                   {{1, 1, {40, 20, 64, 38}},  // fixed: its skin place
                                    {0, 0, {}},
                                    {0, 1, {40, 2, 64, 20}}},  // its skin x, centred on the caret rows 3..19
                                   cache, kGreyColour, POINT{45, 25}, [&] { return Draw(&unite); });
}

}  // namespace

namespace {

TEST_F(UniteWindowTest, PartCopiesHoldTheirRowsOfTheCanvas) {
  Bind();
  SetSampleComposition();
  SetCands({{u"ab"}});
  CMemDIBSprite* canvas = Draw(&unite);
  ASSERT_NE(canvas, nullptr);
  // The canvas is cut at this row: row 19 of the canvas is row 0 of the candidate copy.
  const int split = unite.GetCompPartHeight();  // 16 + 3
  ASSERT_EQ(split, 19);
  CMemDIBSprite* top = unite.GetCompSprite(0);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetHeight(), split);
  EXPECT_EQ(PixelAt(top, 4, 3).Colour(), 0x00FF00u);  // "Havrel": chinese_color
  CMemDIBSprite* bottom = unite.GetCandSprite(0);
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(bottom->GetHeight(), unite.GetWindowHeight() - split);
  EXPECT_EQ(cache->candItems[0]->textRect.top, split);
  // The same text pixel lies at 4,19 in the window, so a copy taken one row too early or too late
  // would show here.
  EXPECT_EQ(PixelAt(bottom, 4, 0).Colour(), 0x102030u);  // the candidate's first row
  EXPECT_EQ(PixelAt(bottom, 4, 0).a, 255);
}

}  // namespace
