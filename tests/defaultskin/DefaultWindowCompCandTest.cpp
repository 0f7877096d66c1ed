// The built-in composition and candidate windows and their pair: layout in both display styles,
// caret, page buttons, the no-shrink rule, highlight and faded text, placement flips and the
// image items. Metrics come from the test font backend at 96 dpi: 12 points are 16 pixels, a
// character below U+2E80 is 8 wide (9 in a bold font), one from U+2E80 on 16 wide.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/WinString.h"
#include "tests/defaultskin/DefaultWindowTestFixture.h"

namespace {

using defaultwindowtest::AttachedLibrary;
using defaultwindowtest::PixelAt;

constexpr COLORREF kCaretColour = 0xb66d32;
constexpr COLORREF kCandColour1 = 0x333333;
constexpr COLORREF kCandColour2 = 0x974e19;
constexpr COLORREF kGround = 0xf3f3f3;

class DefaultWindowCompCand : public AttachedLibrary {
 protected:
  const CandItem& Cand(int i) { return *cache->candItems[static_cast<size_t>(i)]; }
};

void ExpectRect(const RECT& r, int left, int top, int right, int bottom, const char* what) {
  EXPECT_EQ(r.left, left) << what;
  EXPECT_EQ(r.top, top) << what;
  EXPECT_EQ(r.right, right) << what;
  EXPECT_EQ(r.bottom, bottom) << what;
}

TEST_F(DefaultWindowCompCand, UnitedStyleLaysOutOneRowUnderTheComposition) {
  UseStyle(0, 0);
  SetSampleComposition();
  SetCandidates({u"柯仑", u"品", u"拼"});
  UpdateCompCand();
  // Composition: "Havrel" 48 + "ke'lun" 54 wide, margins 10, five border lines, 31 page-button
  // columns: 173, rounded up to 176; 16 + 4 + 4 high plus the top border and the two-line
  // segmentation line.
  EXPECT_EQ(comp->GetWidth(), 176);
  EXPECT_EQ(comp->GetHeight(), 31);
  ExpectRect(cache->compSegments[0]->rect, 15, 9, 63, 25, "Havrel");
  ExpectRect(cache->compSegments[1]->rect, 63, 9, 117, 25, "ke'lun");
  // Candidates: one row from x 15, 10 pixels from a text to the next label, common bottom line.
  ExpectRect(Cand(0).labelRect, 15, 4, 31, 20, "label 1");
  ExpectRect(Cand(0).textRect, 31, 4, 63, 20, "text 1");
  ExpectRect(Cand(1).labelRect, 73, 4, 89, 20, "label 2");
  ExpectRect(Cand(2).textRect, 131, 4, 147, 20, "text 3");
  EXPECT_EQ(cand->GetWidth(), 176);  // 172 raised to a multiple of 8, then aligned
  EXPECT_EQ(cand->GetHeight(), 29);  // no top border: the segmentation line is above
  CMemDIBSprite* combined = pair->GetCompCanvas();
  ASSERT_NE(combined, nullptr);
  EXPECT_EQ(combined->GetWidth(), 176);
  EXPECT_EQ(combined->GetHeight(), 60);
  EXPECT_EQ(pair->GetCandCanvas(), nullptr);
  EXPECT_EQ(PixelAt(combined, 88, 45).a, 255);  // the finished picture is opaque
  // The first candidate is highlighted: its glyphs are solid in the highlight colour, the
  // others in the normal colour.
  EXPECT_EQ(PixelAt(combined, 32, 31 + 6).Colour(), kCandColour2);
  EXPECT_EQ(PixelAt(combined, 90, 31 + 6).Colour(), kCandColour1);
}

TEST_F(DefaultWindowCompCand, CaretSitsAtItsCharacterAndKeepsItsColour) {
  struct Case {
    int caret;
    int x;
  };
  // Content starts at x 15: "Havrel" is 48 wide, "ke'lun" 9 per character.
  const Case cases[] = {{0, 15}, {12, 117}, {9, 90}, {6, 63}, {0xFF00FF, 15}};
  for (int style : {0, 1}) {
    UseStyle(style, 0);
    for (const Case& c : cases) {
      SetComposition({{1, u"Havrel"}, {0, u"ke'lun"}}, c.caret);
      SetCandidates({u"柯仑"});
      UpdateCompCand();
      EXPECT_EQ(comp->GetCaretX(), c.x) << "caret " << c.caret;
      EXPECT_EQ(comp->GetCaretTop(), 9);
      EXPECT_EQ(comp->GetCaretBottom(), 25);
      CMemDIBSprite* canvas = pair->GetCompCanvas();
      ASSERT_NE(canvas, nullptr);
      // Drawn after the text, the caret keeps the configured colour even on top of a glyph.
      for (int y = 9; y < 25; ++y) {
        EXPECT_EQ(PixelAt(canvas, c.x, y).Colour(), kCaretColour) << "style " << style << " caret " << c.caret
                                                                   << " row " << y;
      }
    }
  }
}

TEST_F(DefaultWindowCompCand, CompositionWidthIsAtLeast160AndAMultipleOf8) {
  UseStyle(0, 0);
  struct Case {
    int latinCharacters;
    int width;
  };
  // 71 columns of margins, borders and page buttons plus 9 per bold Latin character.
  const Case cases[] = {{9, 160}, {10, 168}, {1, 160}};
  for (const Case& c : cases) {
    SetComposition({{0, std::u16string(static_cast<size_t>(c.latinCharacters), u'a')}}, 0);
    UpdateCompCand();
    EXPECT_EQ(comp->GetWidth(), c.width) << c.latinCharacters;
  }
}

TEST_F(DefaultWindowCompCand, DividedStyleStacksTheCandidatesInAColumn) {
  UseStyle(1, 0);
  SetSampleComposition();
  SetCandidates({u"柯仑", u"品", u"拼"});
  UpdateCompCand();
  // The edge shared with the composition window carries three of the five border lines.
  ExpectRect(Cand(0).textRect, 31, 7, 63, 23, "text 1");
  ExpectRect(Cand(1).labelRect, 15, 28, 31, 44, "label 2");
  ExpectRect(Cand(2).labelRect, 15, 49, 31, 65, "label 3");
  EXPECT_EQ(cand->GetHeight(), 58 + 8 + 3 + 5);
  EXPECT_EQ(comp->GetWidth(), cand->GetWidth());  // candidates below: one common width
  ASSERT_NE(pair->GetCompCanvas(), nullptr);
  ASSERT_NE(pair->GetCandCanvas(), nullptr);
  EXPECT_EQ(pair->GetCompCanvas(), comp->GetCanvas());
  EXPECT_EQ(pair->GetCandCanvas()->GetHeight(), cand->GetHeight());
}

TEST_F(DefaultWindowCompCand, CandidatesToTheRightKeepTheirOwnWidth) {
  UseStyle(1, 1);
  SetSampleComposition();
  SetCandidates({u"柯仑", u"品", u"拼"});
  UpdateCompCand();
  EXPECT_EQ(comp->GetWidth(), 176);
  EXPECT_EQ(cand->GetWidth(), 120);
}

TEST_F(DefaultWindowCompCand, EmptyCandidateListKeepsAStripInOneWindowOnly) {
  struct Case {
    int style;
    int width;   // 120 at least, then the common width of the pair
    int height;  // one window: a line of 16 with the margins and the bottom border
  };
  const Case cases[] = {{0, 176, 5 + 4 + 4 + 16}, {1, 176, 0}};
  for (const Case& c : cases) {
    UseStyle(c.style, 0);
    SetSampleComposition();
    cache->ReplaceCandItems({});
    cache->SetCandShown(1);
    UpdateCompCand();
    EXPECT_EQ(cand->GetWidth(), c.width) << c.style;
    EXPECT_EQ(cand->GetHeight(), c.height) << c.style;
    if (c.style == 0) {
      CMemDIBSprite* canvas = pair->GetCompCanvas();
      ASSERT_NE(canvas, nullptr);
      EXPECT_EQ(canvas->GetHeight(), 31 + c.height);
      EXPECT_EQ(PixelAt(canvas, 88, 31 + 10).Colour(), kGround);  // an empty strip of ground
    } else {
      EXPECT_EQ(pair->GetCandCanvas(), nullptr);  // nothing to draw
    }
  }
}

TEST_F(DefaultWindowCompCand, CandidateWindowDoesNotShrinkUntilAFontIsSet) {
  UseStyle(1, 0);
  SetSampleComposition();
  SetCandidates({u"柯仑", u"品", u"拼", u"频", u"聘"});
  UpdateCompCand();
  const int tall = cand->GetHeight();
  SetCandidates({u"柯仑", u"品", u"拼"});
  UpdateCompCand();
  EXPECT_EQ(cand->GetHeight(), tall);
  pair->SetCandFont(u"宋体", 12, 0, kCandColour1, kCandColour2);
  UpdateCompCand();
  EXPECT_EQ(cand->GetHeight(), 74);
}

TEST_F(DefaultWindowCompCand, HighlightAndFadedCharacters) {
  UseStyle(0, 0);
  SetSampleComposition();
  SetItems({{u"柯仑品", 5}, {u"柯仑品", 0, 0, 2}, {u"柯仑品", 0, 1, 0}});
  cache->SetHighlightIndex(0);
  UpdateCompCand();
  CMemDIBSprite* canvas = pair->GetCompCanvas();
  ASSERT_NE(canvas, nullptr);
  const int shift = comp->GetHeight();
  auto ink = [&](int item, int character) {
    const RECT& r = Cand(item).textRect;
    return PixelAt(canvas, r.left + 16 * character + 2, shift + r.top + 4);
  };
  // A highlighted item of kind 5 keeps the normal colour.
  EXPECT_EQ(ink(0, 0).Colour(), kCandColour1);
  // Value B 2: the first two characters keep a quarter of their ink over the ground.
  const defaultwindowtest::Pixel faded = ink(1, 0);
  const int expectedRed = ((0x33 * 63 + 0xf3 * 255) * 256 - 0xf3 * 255 * 63) / (255 * 256);
  EXPECT_NEAR(faded.r, expectedRed, 1);
  EXPECT_EQ(ink(1, 1).Colour(), faded.Colour());
  EXPECT_EQ(ink(1, 2).Colour(), kCandColour1);
  // Value A alone forces the split drawing without fading anything.
  EXPECT_EQ(ink(2, 0).Colour(), kCandColour1);
  EXPECT_EQ(PixelAt(canvas, Cand(1).textRect.right + 4, shift + Cand(1).textRect.top + 4).Colour(), kGround);
}

TEST_F(DefaultWindowCompCand, PageButtonStatesFollowTheCache) {
  UseStyle(0, 0);
  SetSampleComposition();
  struct Case {
    int disabled;
    int state;
    int expected;
  };
  const Case cases[] = {{1, 0, 3}, {1, 2, 3}, {0, 3, 0}, {0, 2, 2}, {0, 1, 1}};
  for (const Case& c : cases) {
    cache->SetPageUpDisabled(c.disabled);
    cache->pageUpState = c.state;
    UpdateCompCand();
    EXPECT_EQ(pair->GetPageUp()->state, c.expected) << c.disabled << " " << c.state;
  }
  EXPECT_TRUE(pair->GetPageUp()->visible);
  // Page buttons hang on the right edge: "right_margin" 13, "between_margin" 4, 7 wide each.
  EXPECT_EQ(pair->GetPageDown()->position.right, comp->GetWidth() - 13);
  EXPECT_EQ(pair->GetPageUp()->position.right, pair->GetPageDown()->position.left - 4);
}

TEST_F(DefaultWindowCompCand, WithoutCompositionNothingIsPlaced) {
  UseStyle(1, 0);
  cache->caretPoint = POINT{300, 200};
  SetCandidates({u"柯仑"});
  UpdateCompCand();
  EXPECT_EQ(pair->GetCompCanvas(), nullptr);
  EXPECT_EQ(pair->GetPlacement(), 4);
  for (CDefaultDialog* window : {static_cast<CDefaultDialog*>(comp), static_cast<CDefaultDialog*>(cand)}) {
    EXPECT_EQ(window->GetWidth(), 0);
    EXPECT_EQ(window->GetHeight(), 0);
  }
  ExpectRect(pair->GetCompRect(), 300, 200, 300, 200, "composition rect");
  EXPECT_EQ(pair->ResetSavedSize(3), 3);
  EXPECT_EQ(pair->ResetSavedSize(0), 0);
}

TEST_F(DefaultWindowCompCand, CandidatesFlipAboveAtTheBottomOfTheWorkArea) {
  UseStyle(1, 0);
  RECT area{};
  ASSERT_TRUE(engine->GetPrimaryMonitorWorkArea(&area));
  cache->caretPoint = POINT{area.left + 100, area.bottom - 40};
  SetSampleComposition();
  SetCandidates({u"柯仑", u"品", u"拼"});
  UpdateCompCand();
  ASSERT_EQ(pair->GetPlacement(), 2);
  // Both windows are drawn two pixels lower (half of five border lines).
  EXPECT_EQ(comp->GetY() - pair->GetCompRect().top, 2);
  EXPECT_EQ(cand->GetY() - pair->GetCandRect().top, 2);
  EXPECT_LE(pair->GetCandRect().bottom, pair->GetCompRect().top);
  EXPECT_EQ(cand->GetCurPlacement(), 2);
}


TEST_F(DefaultWindowCompCand, ImageItemsOpenRegularFilesOnly) {
  UseStyle(0, 0);
  const std::string png = defaultwindowtest::WriteResource(kBulbButtonPng, "skneng_default_image_item.png");  // 248 x 27
  const std::string folder = std::filesystem::temp_directory_path().string();
  SetSampleComposition();
  SetItems({{Utf8ToUtf16(png), 3}, {Utf8ToUtf16(folder), 3}, {u"/dev/zero", 3}});
  UpdateCompCand();
  // Scaled to the row height of 16 keeping the aspect ratio: 248 x 16 / 27.
  EXPECT_EQ(Cand(0).textRect.right - Cand(0).textRect.left, 146);
  EXPECT_EQ(Cand(0).textRect.bottom - Cand(0).textRect.top, 16);
  EXPECT_GT(Cand(0).iconRect.right, Cand(0).iconRect.left);
  for (int i : {1, 2}) EXPECT_EQ(Cand(i).textRect.right, Cand(i).textRect.left) << i;
  std::remove(png.c_str());
}

TEST_F(DefaultWindowCompCand, CharacterHitTestAnswersWithDefinedOutputs) {
  UseStyle(0, 0);
  SetSampleComposition();
  SetCandidates({u"柯仑", u"品"});
  UpdateCompCand();
  const int shift = comp->GetHeight();
  const RECT text = Cand(0).textRect;
  int part = 1;
  struct Case {
    int x;
    int result;
    int character;
  };
  const Case cases[] = {{text.left, 1, 0}, {text.left + 19, 1, 1}, {text.left - 1, 0, -1}};
  for (const Case& c : cases) {
    int item = -1;
    int character = -1;
    const POINT point{c.x, shift + text.top + 2};
    EXPECT_EQ(pair->HitTestCharPos(&item, &character, &point, &part), c.result) << c.x;
    EXPECT_EQ(character, c.character) << c.x;
    EXPECT_EQ(item, c.result ? 0 : -1) << c.x;
  }
  // Measured narrower than laid out (a smaller font set since): right of every prefix the
  // answer is the end of the text.
  pair->SetCandFont(u"宋体", 6, 0, kCandColour1, kCandColour2);
  int item = -1;
  int character = -1;
  const POINT point{text.right - 1, shift + text.top + 2};
  EXPECT_EQ(pair->HitTestCharPos(&item, &character, &point, &part), 1);
  EXPECT_EQ(item, 0);
  EXPECT_EQ(character, 2);
}

}  // namespace
