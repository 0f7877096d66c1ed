// The candidate window of the two-window style: width rounding, the height that never shrinks in
// one display style, the tip text below the candidates and the help image beside kind 4.
#include <gtest/gtest.h>

#include "controls/ZvSkinCand.h"
#include "tests/controls/SkinWindowFixture.h"

namespace {

// Puts the candidate window into display style 1 with margins of 5 on every side. Tests change the
// shared cache or the candidates and then call Update; the rectangles they read are not refreshed
// by the change itself.
class SkinCandTest : public skinwindowtest::SkinWindowTest {
 protected:
  void SetUp() override {
    // The base goes first because it provides the engine and the cache used below.
    SkinWindowTest::SetUp();
    SetStyle(1);
    cand.SetTextOutMargin(5, 5, 5, 5);
    cand.SetSkinEngine(engine);
  }
  // Takes over the data first, then lays it out: the layout measures the candidates that
  // UpdateData has fetched.
  void Update() {
    cand.UpdateData(1);
    cand.UpdateLayout(0);
  }
  CZvSkinCand cand;
};

TEST_F(SkinCandTest, WidthIsAtLeast120AndRoundedUpToEight) {
  // The width is text plus margins, rounded up to a multiple of 8: 18 * 8 + 10 = 154 gives 160,
  // and 19 * 8 + 10 = 162 gives 168. With 12 characters the sum is 106, so the minimum of 120
  // applies.
  struct Case {
    int chars;  // 8 pixels each, margins 5 + 5
    int width;
  } cases[] = {{12, 120}, {18, 160}, {19, 168}, {1, 120}};
  for (const Case& c : cases) {
    SetCands({{std::u16string(static_cast<size_t>(c.chars), u'a')}});
    Update();
    EXPECT_EQ(cand.GetWindowWidth(), c.width) << c.chars;
  }
}

TEST_F(SkinCandTest, HeightNeverShrinksUntilTheStyleOrTheFontChanges) {
  SetCands({{u"a"}, {u"b"}, {u"c"}});
  Update();
  const int tall = cand.GetWindowHeight();
  // Margins, three lines of 16 and the two gaps of 5 between them: 68.
  EXPECT_EQ(tall, 5 + 5 + 16 * 3 + 5 * 2);
  SetCands({{u"a"}});
  Update();
  EXPECT_EQ(cand.GetWindowHeight(), tall);
  // Setting the font drops the remembered height. One candidate then needs 26, where the layout
  // before it still kept 68.
  cand.SetCandFont(nullptr, nullptr, 12, 12, 0, 0, 0, 0);
  Update();
  EXPECT_EQ(cand.GetWindowHeight(), 5 + 5 + 16);
}

TEST_F(SkinCandTest, TipTextStandsBelowTheColumnOrTheGrid) {
  // 12-point text gives lines of 16 pixels, on which the positions below are based.
  cand.SetCandFont(nullptr, nullptr, 12, 12, 0, 0, 0, 0);
  cache->tipText = CopyOwnedText(u"tip");
  SetCands({{u"ab"}, {u"cd"}});
  Update();
  // Column: the position after the last line is 5 below it (y 42), the tip 5 lower, plus margins.
  EXPECT_EQ(cache->tipRect.top, 42 + 5 + 5);
  EXPECT_EQ(cache->tipRect.left, 5);
  cache->candLayout = 1;
  Update();
  // In layout 1 both candidates share one row of 16; the tip stands 8 below it, moved by the top
  // margin of 5, so at 29 instead of 52.
  EXPECT_EQ(cache->tipRect.top, 16 + 8 + 5);
}

TEST_F(SkinCandTest, KindFourGetsTheHelpImageTenPixelsRight) {
  SetCands({{u"ab"}, {u"help", 4}});
  Update();
  StateImageSet* help = cand.GetHelpImage();
  ASSERT_NE(help->images[0], nullptr);
  EXPECT_TRUE(help->visible);
  const CandItem& item = *cache->candItems[1];
  EXPECT_EQ(help->position.left, item.textRect.right + 10);
  // Compares twice the centres, so the tolerance of 1 allows the half pixel lost when the height
  // difference is odd.
  EXPECT_NEAR(help->position.top + help->position.bottom, item.textRect.top + item.textRect.bottom, 1);
  POINT inside{help->position.left + 1, help->position.top + 1};
  EXPECT_TRUE(cand.HitTestHelpImage(&inside, 0));
  // No new layout runs here: the image keeps its place, and the style alone makes the hit test
  // fail.
  SetStyle(0);
  EXPECT_FALSE(cand.HitTestHelpImage(&inside, 0));
}

// While the candidates are hidden UpdateCanvas creates no canvas, so callers must expect null from
// GetCanvas. Showing them again is enough for the next call to make one of the window's width.
TEST_F(SkinCandTest, HiddenCandidatesDrawNoCanvas) {
  SetCands({{u"ab"}});
  Update();
  cache->SetCandShown(0);
  cand.UpdateCanvas(nullptr);
  EXPECT_EQ(cand.GetCanvas(), nullptr);
  cache->SetCandShown(1);
  cand.UpdateCanvas(nullptr);
  ASSERT_NE(cand.GetCanvas(), nullptr);
  EXPECT_EQ(cand.GetCanvas()->GetWidth(), cand.GetWindowWidth());
}

}  // namespace

namespace {

TEST_F(SkinCandTest, HitTestsFindTheCandidateAndTheCharacterUnderThePoint) {
  SetCands({{u"abcd"}, {u"efgh"}});
  Update();
  const CandItem& second = *cache->candItems[1];
  // The part takes part in the search: with 1 the candidate is found, with 0 the same point finds
  // nothing and the answer is -1.
  int part = 1;
  // The top-left corner itself belongs to the candidate, since left and top edges are inclusive.
  POINT edge{second.textRect.left, second.textRect.top};
  EXPECT_EQ(cand.HitTestItem(&edge, &part), 1);
  int item = -1, character = -1;
  EXPECT_TRUE(cand.HitTestCharPos(&item, &character, &edge, &part));
  EXPECT_EQ(item, 1);
  EXPECT_EQ(character, 0);
  // 19 pixels into the text: at 8 pixels a character, 19 / 8 = 2 is the third character.
  POINT third{second.textRect.left + 2 * 8 + 3, second.textRect.top + 1};
  EXPECT_TRUE(cand.HitTestCharPos(&item, &character, &third, &part));
  EXPECT_EQ(character, 2);
  int otherPart = 0;
  EXPECT_EQ(cand.HitTestItem(&edge, &otherPart), -1);
  RECT rect{};
  // Index 5 is beyond the two candidates and is answered with false.
  EXPECT_FALSE(cand.GetItemRect(&rect, 5, &part));
}

}  // namespace

namespace {

using skinwindowtest::PixelAt;
using skinwindowtest::SameRect;
using skinwindowtest::Show;
using sprite_test::Rgba;

constexpr COLORREF kNormal = 0x102030;
// A COLORREF has red in its low byte, so this is pure blue, and kNormal is red 0x30, green 0x20,
// blue 0x10.
constexpr COLORREF kHot = 0xFF0000;

// What the candidate window draws on a transparent canvas (no background, not flattened), with
// 12-point candidates (16-pixel lines, 8-pixel Latin characters), a 9-point small font and margins 5.
class SkinCandPixelTest : public SkinCandTest {
 protected:
  void SetUp() override {
    SkinCandTest::SetUp();
    cand.SetCandFont(nullptr, nullptr, 12, 12, 0, 0, kNormal, kHot);
  }
  CMemDIBSprite* Draw() {
    // Forgets the size kept from the draw before. Without it, a case in a loop would inherit the
    // height of a taller one, as the window does not shrink by itself.
    cand.ResetSavedSize(1);
    Update();
    cand.UpdateCanvas(nullptr);
    return cand.GetCanvas();
  }
  // Packs red into the low byte to match COLORREF; alpha is dropped, so tests look at it
  // separately.
  static COLORREF Colour(Rgba c) { return static_cast<COLORREF>(c.r | (c.g << 8) | (c.b << 16)); }
};

TEST_F(SkinCandPixelTest, HelpPictureStandsBesideKindFourInTheCandidateButtonState) {
  const Rgba frames[4] = {{0, 200, 0, 255}, {0, 0, 200, 255}, {200, 200, 0, 255}, {0, 200, 200, 255}};
  skinwindowtest::SetHelpFrames(cand.GetHelpImage(), 10, 10, frames);
  SetCands({{u"ab"}, {u"help", 4}});
  // States 0 to 3 pick the frame of that number. Values outside that range draw nothing, yet the
  // picture keeps its rectangle, which is checked in every case.
  struct Case {
    int state;
    int frame;  // -1: nothing drawn
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, -1}, {8, -1}, {-1, -1}};
  for (const Case& c : cases) {
    cache->candButtonState = c.state;
    CMemDIBSprite* canvas = Draw();
    ASSERT_NE(canvas, nullptr);
    // "help" on the second line: rows 21..37, moved by the margins to (5, 26, 37, 42); the
    // picture 10 right of it, centred on it.
    EXPECT_TRUE(SameRect(cand.GetHelpImage()->position, RECT{47, 29, 57, 39})) << Show(cand.GetHelpImage()->position);
    const auto pixel = PixelAt(canvas, 52, 34);
    if (c.frame < 0) {
      EXPECT_EQ(pixel.a, 0) << c.state;
    } else {
      EXPECT_EQ(pixel.Colour(), Colour(frames[c.frame])) << c.state;
    }
    // Column 46 is the last one of the gap between the text, ending at 37, and the picture,
    // starting at 47.
    EXPECT_EQ(PixelAt(canvas, 46, 34).a, 0) << c.state;
  }
}

TEST_F(SkinCandPixelTest, TipTextIsDrawnHotAndUnderlinedAsALink) {
  SetCands({{u"ab"}, {u"cd"}});
  cache->tipText = CopyOwnedText(u"tip");  // 9 points: 18 x 12
  for (const skinwindowtest::TipCase& c : skinwindowtest::kTipCases) {
    cache->tipShown = c.shown;
    cache->tipStyle = c.style;
    CMemDIBSprite* canvas = Draw();
    ASSERT_NE(canvas, nullptr);
    // The tip is 18 x 12 with its top at 42 + 5 + 5 = 52. Its place does not depend on whether or
    // how it is shown, so one rectangle holds for all cases.
    ASSERT_TRUE(SameRect(cache->tipRect, RECT{5, 52, 23, 64})) << Show(cache->tipRect);
    skinwindowtest::ExpectTip(canvas, 5, 52, c, kHot);
  }
}

TEST_F(SkinCandPixelTest, PictureCandidatesGrowTheirRectangleAndKeepTheirAspect) {
  // The area is the laid-out rectangle grown by 8 to the right and by 4 both up and down. For size
  // 10 that is 18 x 18, leaving (18 - 10) / 2 = 4 on each side, hence {9, 5, 19, 15}.
  struct Case {
    int size;
    RECT drawn;
  } cases[] = {
      // 10 x 10 laid out at (5, 5, 15, 15); the area (5, 1, 23, 19) holds it unscaled, centred.
      {10, {9, 5, 19, 15}},
      // 30 x 30 laid out 16 x 16 (the line height) at (5, 5, 21, 21); the area (5, 1, 29, 25)
      // is 24 x 24, so the picture is scaled down to fill it.
      {30, {5, 1, 29, 25}},
  };
  for (const Case& c : cases) {
    // The size is part of the file name, so the two cases use two different files.
    const std::u16string name = WritePng(c.size, c.size, "skincand_picture_" + std::to_string(c.size) + ".png");
    SetCands({{name, 3}});
    CMemDIBSprite* canvas = Draw();
    ASSERT_NE(canvas, nullptr);
    const CandItem& item = *cache->candItems[0];
    EXPECT_TRUE(SameRect(item.iconRect, c.drawn)) << c.size << Show(item.iconRect);
    // Samples lie one pixel inside the corners, away from the outermost pixels, and the two checks
    // after them lie just outside the left and right edges.
    EXPECT_EQ(PixelAt(canvas, c.drawn.left + 1, c.drawn.top + 1).Colour(), 0x996633u) << c.size;
    EXPECT_EQ(PixelAt(canvas, c.drawn.right - 2, c.drawn.bottom - 2).Colour(), 0x996633u) << c.size;
    EXPECT_EQ(PixelAt(canvas, c.drawn.left - 1, c.drawn.top + 2).a, 0) << c.size;
    EXPECT_EQ(PixelAt(canvas, c.drawn.right, c.drawn.top + 2).a, 0) << c.size;
    int part = 1;
    RECT hit{};
    EXPECT_TRUE(cand.GetItemRect(&hit, 0, &part));
    // The rectangle reported for the candidate is the one drawn, not the smaller one first laid
    // out.
    EXPECT_TRUE(SameRect(hit, c.drawn)) << Show(hit);
  }
}

TEST_F(SkinCandPixelTest, IconsStandThreePixelsFromTheirNeighbours) {
  constexpr int kIcon = 8800;  // a built-in picture, 28 x 11
  cache->candLayout = 2;
  SetCands({{u"ab"}, {u"cd"}});
  // Set after SetCands, which supplies the items, and before Draw, so that the layout makes room
  // for the icon.
  cache->candItems[0]->iconId = kIcon;
  CMemDIBSprite* canvas = Draw();
  ASSERT_NE(canvas, nullptr);
  const CandItem& first = *cache->candItems[0];
  const CandItem& second = *cache->candItems[1];
  // Icon 3 after the line start, centred on the 16-pixel line: rows (16 - 11) / 2 .. (16 + 11) / 2.
  EXPECT_TRUE(SameRect(first.iconRect, RECT{5 + 3, 5 + 2, 5 + 31, 5 + 13})) << Show(first.iconRect);
  // The icon ends at 8 + 28 = 36, the text starts 3 later at 39, and two characters of 8 end it at
  // 55.
  EXPECT_TRUE(SameRect(first.textRect, RECT{5 + 34, 5, 5 + 50, 21})) << Show(first.textRect);
  EXPECT_EQ(second.textRect.left, 5) << "no icon, no room";
  EXPECT_EQ(PixelAt(canvas, 40, 6).Colour(), kNormal);
  bool iconDrawn = false;
  for (int y = first.iconRect.top; y < first.iconRect.bottom; ++y) {
    // One visible pixel is enough, as the icon may have transparent parts. The columns checked
    // next are the gaps of 3 on either side and must stay empty.
    for (int x = first.iconRect.left; x < first.iconRect.right; ++x) iconDrawn = iconDrawn || PixelAt(canvas, x, y).a > 0;
    for (int x : {5, 6, 7, 36, 37, 38}) EXPECT_EQ(PixelAt(canvas, x, y).a, 0) << x << "," << y;
  }
  EXPECT_TRUE(iconDrawn);
}

}  // namespace

namespace {

// One line with its margins needs 16 + 5 + 5 = 26, so the 60-high background decides the height
// and leaves 34 over. Style 0 puts half of it, 17, above the text, which then starts at 22; style
// 1 leaves the text at the margin.
TEST_F(SkinCandPixelTest, TallerBackgroundCentresTheCandidatesOnlyInTheOneWindowStyle) {
  skinwindowtest::SkinFolder skin(global);
  const sprite_test::Rgba grey{0x80, 0x80, 0x80, 255};
  skin.AddSolid("cand_bg.png", 200, 60, grey);
  cand.SetStateImage(u"cand_bg.png", 0, 0);
  SetCands({{u"ab"}});
  struct Case {
    int style;
    int textTop;  // margin 5, plus (60 - 16 - 5 - 5) / 2 in the one-window style
  } cases[] = {{1, 5}, {0, 5 + 17}};
  for (const Case& c : cases) {
    SetStyle(c.style);
    CMemDIBSprite* canvas = Draw();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(cand.GetWindowHeight(), 60);
    EXPECT_EQ(cand.GetWindowWidth(), 200);
    EXPECT_EQ(cache->candItems[0]->textRect.top, c.textTop) << c.style;
    EXPECT_EQ(skinwindowtest::PixelAt(canvas, 6, c.textTop).Colour(), kNormal) << c.style;
    // The row just above the text still shows the background grey, which pins the text to exactly
    // this top.
    EXPECT_EQ(skinwindowtest::PixelAt(canvas, 6, c.textTop - 1).Colour(), 0x808080u) << c.style;
  }
}

}  // namespace
