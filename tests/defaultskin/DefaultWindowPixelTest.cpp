// What the built-in composition and candidate windows draw, pixel by pixel: segment colours and
// their line, caret columns, the tip in both styles with its link underline, a lone inline item
// centred in the free gap, the content shift when the candidates flip above, and the hit tests.
// Test font backend at 96 dpi: 12 points are 16 pixels (12 above the baseline), 9 points 12
// pixels (9 above it); a character below U+2E80 is half the height wide (one more in a bold
// font), a box of one column less than its advance; one from U+2E80 on is as wide as the height.
// The built-in description: five border lines, text margins 10, 4, 10, 4, a two-line
// segmentation line, page buttons 7 x 11 with "right_margin" 13 and "between_margin" 4.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/USprite.h"
#include "graphics/xImageEx.h"
#include "platform/WinString.h"
#include "tests/defaultskin/DefaultWindowTestFixture.h"

namespace {

using defaultwindowtest::AttachedLibrary;
using defaultwindowtest::PixelAt;

constexpr COLORREF kGround = 0xf3f3f3;
constexpr COLORREF kNormal = 0x333333;       // "normal_color" of both fonts
constexpr COLORREF kCompHalf = 0x006f22;     // the composition font's "halfselect_color"
constexpr COLORREF kCandHalf = 0x974e19;     // the candidate font's "halfselect_color"

class DefaultWindowPixel : public AttachedLibrary {
 protected:
  void SetTip(const std::u16string& text, int link, int shown) {
    cache->tipText = CopyOwnedText(text.c_str());
    cache->tipStyle = link ? 4 : 1;
    cache->tipShown = shown;
  }
};

TEST_F(DefaultWindowPixel, SegmentsTakeTheColourAndFontOfTheirKind) {
  struct Case {
    int kind;
    COLORREF colour;
    int advance;  // kinds 1 and 2 in the Chinese face, any other in the bold Latin face
  };
  const Case cases[] = {{0, kNormal, 9}, {1, kCompHalf, 8}, {2, kCandHalf, 8}, {7, kNormal, 9}};
  for (int style : {0, 1}) {
    UseStyle(style, 0);
    for (const Case& c : cases) {
      SetComposition({{c.kind, u"ab"}}, 0);
      SetCandidates({u"品"});
      UpdateCompCand();
      const RECT& r = cache->compSegments[0]->rect;
      // Five border lines and the top margin of 4 above a line as high as the segment.
      EXPECT_EQ(r.left, 15);
      EXPECT_EQ(r.top, 9);
      EXPECT_EQ(r.right - r.left, 2 * c.advance) << c.kind;
      CMemDIBSprite* canvas = pair->GetCompCanvas();
      ASSERT_NE(canvas, nullptr);
      const int x = r.left + c.advance + 1;  // inside the second character, clear of the caret
      EXPECT_EQ(PixelAt(canvas, x, 8).Colour(), kGround) << style << " kind " << c.kind;
      EXPECT_EQ(PixelAt(canvas, x, 9).Colour(), c.colour) << style << " kind " << c.kind;
      EXPECT_EQ(PixelAt(canvas, x, 9 + 11).Colour(), c.colour) << style << " kind " << c.kind;
      EXPECT_EQ(PixelAt(canvas, x, 9 + 12).Colour(), kGround) << style << " kind " << c.kind;
      EXPECT_EQ(PixelAt(canvas, r.left + 2 * c.advance - 1, 12).Colour(), kGround) << "the box leaves a gap column";
    }
  }
}

TEST_F(DefaultWindowPixel, CaretDrawsOneColumnPerColour) {
  const std::vector<std::vector<COLORREF>> lists = {
      {0x0000ff}, {0x0000ff, 0x00ff00}, {0x0000ff, 0x00ff00, 0xff0000}};
  for (int style : {0, 1}) {
    UseStyle(style, 0);
    for (const auto& colours : lists) {
      ColorList list;
      for (COLORREF c : colours) list.push_back(std::make_unique<ColorItem>(c));
      pair->SetCursorColors(list);
      SetComposition({{1, u"Havrel"}}, 0);  // the caret before the first character, at x 15
      SetCandidates({u"品"});
      UpdateCompCand();
      CMemDIBSprite* canvas = pair->GetCompCanvas();
      ASSERT_NE(canvas, nullptr);
      const int n = static_cast<int>(colours.size());
      for (int y = 9; y < 25; ++y) {
        for (int i = 0; i < n; ++i) EXPECT_EQ(PixelAt(canvas, 15 + i, y).Colour(), colours[i]) << style << " row " << y;
      }
      EXPECT_EQ(PixelAt(canvas, 15 + n, 10).Colour(), kCompHalf) << "the glyph beside the caret";
      EXPECT_NE(PixelAt(canvas, 15, 8).Colour(), colours[0]) << "the caret spans the line band only";
      EXPECT_NE(PixelAt(canvas, 15, 25).Colour(), colours[0]);
    }
  }
}

TEST_F(DefaultWindowPixel, TipIsCentredInTheLineOrBelowTheCandidatesAndUnderlinedAsALink) {
  struct Case {
    int style;
    int link;
    int shown;
  };
  const Case cases[] = {{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}};
  for (const Case& c : cases) {
    UseStyle(c.style, 0);
    SetSampleComposition();
    SetCandidates({u"品"});
    SetTip(u"tip", c.link, c.shown);  // 18 x 12 in the small font
    UpdateCompCand();
    const RECT& tip = cache->tipRect;
    CMemDIBSprite* canvas = nullptr;
    COLORREF ink = 0;
    if (c.style == 0) {
      // One window: the line grows by 20 + 18 to 216; the tip is centred between the last
      // segment (right 117) and the page-up button (left 216 - 13 - 7 - 4 - 7 = 185), and in the
      // 16-pixel line band from row 9.
      EXPECT_EQ(comp->GetWidth(), 216);
      EXPECT_EQ(tip.left, 117 + (185 - 18 - 117) / 2);
      EXPECT_EQ(tip.top, 9 + 2);
      canvas = pair->GetCompCanvas();
      ink = kNormal;
    } else {
      // Two windows: 5 pixels below the pen after the one item (7 + 16 + 5), at the items' left.
      EXPECT_EQ(tip.left, 15);
      EXPECT_EQ(tip.top, 28 + 5);
      canvas = pair->GetCandCanvas();
      ink = kCandHalf;
    }
    EXPECT_EQ(tip.right - tip.left, 18);
    EXPECT_EQ(tip.bottom - tip.top, 12);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(PixelAt(canvas, tip.left + 1, tip.top + 1).Colour(), c.shown ? ink : kGround) << c.style << c.link;
    EXPECT_EQ(PixelAt(canvas, tip.left + 1, tip.top + 9).Colour(), c.shown && c.link ? ink : kGround)
        << "underline row, style " << c.style << " link " << c.link;
  }
}

TEST_F(DefaultWindowPixel, LoneInlineItemIsCentredBetweenTheContentAndTheButtons) {
  UseStyle(0, 0);
  struct Case {
    std::vector<std::u16string> texts;
    int width;
    std::vector<int> labelLefts;
  };
  // Inline items follow the segments (102 wide) after 30 pixels: label "1." 16, text 16, 10
  // between items. The line is 15 + content + the buttons' 31, raised to a multiple of 8.
  // Alone, the item (32 wide) is centred between the segments' right 117 and the page-up left
  // 248 - 31 = 217: (217 - 117 - 32) / 2 = 34 after 117.
  const Case cases[] = {{{u"品"}, 248, {151}}, {{u"品", u"拼"}, 288, {147, 189}}};
  for (const Case& c : cases) {
    std::vector<ItemSpec> specs;
    for (const auto& t : c.texts) specs.push_back({t, 2});
    SetSampleComposition();
    SetItems(specs);
    cache->SetHighlightIndex(0);
    UpdateCompCand();
    ASSERT_EQ(comp->GetWidth(), c.width);
    for (size_t i = 0; i < c.labelLefts.size(); ++i) {
      const CandItem& item = Item(static_cast<int>(i));
      EXPECT_EQ(item.labelRect.left, c.labelLefts[i]) << i;
      EXPECT_EQ(item.textRect.left, c.labelLefts[i] + 16) << i;
      // Centred on the caret band 9 to 25: (9 + 25 + 1) / 2 - 8.
      EXPECT_EQ(item.labelRect.top, 9) << i;
      EXPECT_EQ(item.textRect.top, 9) << i;
    }
    CMemDIBSprite* canvas = pair->GetCompCanvas();
    ASSERT_NE(canvas, nullptr);
    const int label = c.labelLefts[0];
    EXPECT_EQ(PixelAt(canvas, label + 1, 10).Colour(), kNormal);  // the label in colour 1
    EXPECT_EQ(PixelAt(canvas, label + 1, 8).Colour(), kGround);
    // Values A and B 0: the first character is underlined and drawn one pixel higher in colour 2.
    EXPECT_EQ(PixelAt(canvas, label + 17, 8).Colour(), kCandHalf);
    EXPECT_EQ(PixelAt(canvas, label + 17, 8 + 12).Colour(), kCandHalf);
    EXPECT_EQ(PixelAt(canvas, label - 3, 12).Colour(), kGround);
  }
}

TEST_F(DefaultWindowPixel, CandidatesAboveMoveBothWindowsContent) {
  struct Case {
    bool bottom;
    int placement;
    int segmentTop;  // composition: full top border below, inner three lines above
    int labelTop;    // candidates: inner three lines on top below, full border above
  };
  const Case cases[] = {{false, 0, 9, 7}, {true, 2, 7, 9}};
  UseStyle(1, 0);
  for (const Case& c : cases) {
    cache->caretPoint = CaretNear(c.bottom);
    SetSampleComposition();
    SetCandidates({u"柯仑", u"品", u"拼"});
    SetTip(u"tip", 0, 1);
    UpdateCompCand();
    ASSERT_EQ(pair->GetPlacement(), c.placement);
    EXPECT_EQ(cache->compSegments[0]->rect.top, c.segmentTop) << c.placement;
    EXPECT_EQ(Item(0).labelRect.top, c.labelTop) << c.placement;
    EXPECT_EQ(Item(2).labelRect.top, c.labelTop + 2 * 21) << c.placement;
    // The tip keeps its 5 pixels below the pen after the last item.
    EXPECT_EQ(cache->tipRect.top, Item(2).labelRect.bottom + 5 + 5) << c.placement;
    CMemDIBSprite* compCanvas = comp->GetCanvas();
    CMemDIBSprite* candCanvas = cand->GetCanvas();
    ASSERT_NE(compCanvas, nullptr);
    ASSERT_NE(candCanvas, nullptr);
    const int x = cache->compSegments[0]->rect.left + 1;
    EXPECT_EQ(PixelAt(compCanvas, x, c.segmentTop).Colour(), kCompHalf) << c.placement;
    EXPECT_EQ(PixelAt(compCanvas, x, c.segmentTop - 1).Colour(), kGround) << c.placement;
    const int lx = Item(0).labelRect.left + 1;
    EXPECT_EQ(PixelAt(candCanvas, lx, c.labelTop).Colour(), kCandHalf) << "highlighted label " << c.placement;
    EXPECT_EQ(PixelAt(candCanvas, lx, c.labelTop - 1).Colour(), kGround) << c.placement;
    EXPECT_EQ(PixelAt(candCanvas, cache->tipRect.left + 1, cache->tipRect.top).Colour(), kCandHalf) << c.placement;
  }
}

// How many pixels at (left, top) differ from frame number frame of a four-state strip (PNG
// resource id, frames w x h) laid over the opaque ground, allowing 1 for rounding.
int FrameMismatches(CMemDIBSprite* canvas, int id, int w, int h, int frame, int left, int top) {
  HMODULE module = GetBuiltinResourceTable();
  CxImageEx strip;
  if (!strip.LoadFromResource(module, FindResource(module, id, "PNG"), kImageFormatPng)) return -1;
  int mismatches = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const ImageColor e = strip.GetPixelColor(w * frame + x, h - 1 - y, true);
      const int red = (e.red * e.extra + 0xf3 * (255 - e.extra) + 127) / 255;
      const int blue = (e.blue * e.extra + 0xf3 * (255 - e.extra) + 127) / 255;
      const defaultwindowtest::Pixel a = PixelAt(canvas, left + x, top + y);
      mismatches += std::abs(a.r - red) > 1 || std::abs(a.b - blue) > 1 || a.a != 255;
    }
  }
  return mismatches;
}

TEST_F(DefaultWindowPixel, PageButtonsDrawTheFrameOfTheirState) {
  // The sample line is 176 x 31: page-down at 176 - 13 - 7 = 156, page-up 4 further left at 145,
  // both centred between the five top lines and the 7 rows of the bottom edge: 5 + (31 - 11 - 7
  // + 1) / 2 = 12. Each frame (7 x 11 with alpha) is laid over the opaque ground.
  struct Case {
    int disabled;
    int state;
    int frame;
  };
  const Case cases[] = {{0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {1, 0, 3}, {0, 3, 0}};
  UseStyle(0, 0);
  for (const Case& c : cases) {
    SetSampleComposition();
    SetCandidates({u"品"});
    cache->SetPageUpDisabled(c.disabled);
    cache->SetPageDownDisabled(c.disabled);
    cache->pageUpState = c.state;
    cache->pageDownState = c.state;
    UpdateCompCand();
    ASSERT_EQ(comp->GetWidth(), 176);
    CMemDIBSprite* canvas = pair->GetCompCanvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(FrameMismatches(canvas, 8800, 7, 11, c.frame, 145, 12), 0) << "page up, state " << c.state;
    EXPECT_EQ(FrameMismatches(canvas, 8801, 7, 11, c.frame, 156, 12), 0) << "page down, state " << c.state;
    EXPECT_EQ(PixelAt(canvas, 145 + 7, 17).Colour(), kGround) << "the 4-pixel gap between the buttons";
  }
}

TEST_F(DefaultWindowPixel, CandidateButtonStandsBesideKindFourItemsInTheColumn) {
  struct Case {
    int style;
    int kind;
    int state;
    bool button;
  };
  const Case cases[] = {{1, 4, 0, true}, {1, 4, 1, true}, {1, 4, 2, true}, {1, 4, 3, true},
                        {1, 0, 0, false}, {0, 4, 0, false}};
  for (const Case& c : cases) {
    UseStyle(c.style, 0);
    SetSampleComposition();
    SetItems({{u"柯仑", c.kind}});
    cache->candButtonState = c.state;
    UpdateCompCand();
    const StateImageSet& button = cand->GetButton();
    EXPECT_EQ(button.visible != 0, c.button) << c.style << " kind " << c.kind;
    if (!c.button) continue;
    // The 17 x 17 picture 10 pixels right of the text (31, 7, 63, 23), centred on it.
    EXPECT_EQ(button.position.left, 63 + 10);
    EXPECT_EQ(button.position.top, (7 + 23 - 17) / 2);
    EXPECT_EQ(button.position.right, 63 + 10 + 17);
    EXPECT_EQ(button.position.bottom, (7 + 23 + 17) / 2);
    CMemDIBSprite* canvas = pair->GetCandCanvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(FrameMismatches(canvas, 8602, 17, 17, c.state, 73, 6), 0) << "state " << c.state;
  }
}

TEST_F(DefaultWindowPixel, PictureModePutsTheIconBetweenLabelAndText) {
  struct Case {
    int layout;
    int iconId;
    int textLeft;
    bool icon;
  };
  // Icon 8602 is 68 x 17: fitted into 68 x (16 + 5) it keeps its size; 3 pixels on each side.
  const Case cases[] = {{2, 8602, 31 + 3 + 68 + 3, true}, {2, 0, 31, false}, {2, 12345, 31, false}, {3, 8602, 31, false}};
  for (int style : {0, 1}) {
    UseStyle(style, 0);
    for (const Case& c : cases) {
      SetSampleComposition();
      SetItems({{u"柯仑", 0, 0, 0, c.iconId}});
      cache->SetHighlightIndex(0);
      cache->candLayout = c.layout;
      UpdateCompCand();
      const CandItem& item = Item(0);
      EXPECT_EQ(item.labelRect.left, 15);
      EXPECT_EQ(item.textRect.left, c.textLeft) << style << " icon " << c.iconId << " layout " << c.layout;
      const RECT& icon = item.iconRect;
      EXPECT_EQ(icon.right > icon.left, c.icon) << style << " icon " << c.iconId;
      if (!c.icon) continue;
      EXPECT_EQ(icon.left, 31 + 3);
      EXPECT_EQ(icon.right - icon.left, 68);
      EXPECT_EQ(icon.top, item.textRect.top + (16 - 17) / 2);
      EXPECT_EQ(icon.bottom, item.textRect.top + (16 + 17) / 2);
      CMemDIBSprite* canvas = style == 0 ? pair->GetCompCanvas() : pair->GetCandCanvas();
      ASSERT_NE(canvas, nullptr);
      const int shift = style == 0 ? comp->GetHeight() : 0;
      int drawn = 0;
      for (int x = icon.left; x < icon.right; ++x) drawn += PixelAt(canvas, x, shift + icon.top + 8).Colour() != kGround;
      EXPECT_GT(drawn, 0) << "the icon is drawn into its rectangle";
      EXPECT_EQ(PixelAt(canvas, item.textRect.left + 1, shift + item.textRect.top + 4).Colour(), kCandHalf);
    }
    cache->candLayout = 3;
  }
}

TEST_F(DefaultWindowPixel, KeypadFollowsTheLineCentredInTheBand) {
  CUSprite* keypad = engine->GetUSprite();
  for (int style : {0, 1}) {
    UseStyle(style, 0);
    for (int shown : {0, 1}) {
      SetSampleComposition();
      SetCandidates({u"品"});
      cache->keypadShown = shown;
      UpdateCompCand();
      const int kw = keypad->GetWidth();
      const int kh = keypad->GetHeight();
      ASSERT_GT(kw, 0);
      const RECT& r = comp->GetKeypadRect();
      // 30 pixels after the segments (15 + 102); the bottom edge takes the two-line segmentation
      // line and a border in one window, three and five border lines in two.
      const int band = style == 0 ? 2 + 5 : 3 + 5;
      const int content = 102 + (shown ? 30 + kw : 0);
      EXPECT_EQ(comp->GetWidth(), (20 + 20 + content + 31 + 7) / 8 * 8) << style << " " << shown;
      if (!shown) {
        EXPECT_FALSE(r.right > r.left) << style;
        continue;
      }
      EXPECT_EQ(r.left, 15 + 102 + 30) << style;
      EXPECT_EQ(r.top, 5 + (comp->GetHeight() - kh - band + 1) / 2) << style;
      EXPECT_EQ(r.right - r.left, kw);
      EXPECT_EQ(r.bottom - r.top, kh);
      CMemDIBSprite* canvas = pair->GetCompCanvas();
      ASSERT_NE(canvas, nullptr);
      int drawn = 0;
      for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) drawn += PixelAt(canvas, x, y).Colour() != kGround;
      }
      EXPECT_GT(drawn, 0) << "the keypad is drawn at its rectangle";
    }
    cache->keypadShown = 0;
  }
}

TEST_F(DefaultWindowPixel, RowItemsShareTheBottomLineAndPicturesAreCentredInTheBand) {
  // One window: a picture item (PNG 8800 written to disk, 28 x 11, below the row height of 16)
  // between two text items. Labels and texts are 16 high from row 4: the band is rows 4 to 20.
  UseStyle(0, 0);
  const std::string png = defaultwindowtest::WriteResource(8800, "skneng_default_row_picture.png");
  SetSampleComposition();
  SetItems({{u"柯仑"}, {Utf8ToUtf16(png), 3}, {u"品"}});
  cache->SetHighlightIndex(0);
  UpdateCompCand();
  for (int i : {0, 1, 2}) EXPECT_EQ(Item(i).labelRect.bottom, 20) << i;
  for (int i : {0, 2}) EXPECT_EQ(Item(i).textRect.bottom, 20) << i;
  const CandItem& picture = Item(1);
  EXPECT_EQ(picture.textRect.right - picture.textRect.left, 28);
  EXPECT_EQ(picture.textRect.top, (4 + 20 - 11) / 2);
  EXPECT_EQ(picture.textRect.bottom, (4 + 20 - 11) / 2 + 11);
  // 10 pixels after the picture the next label starts.
  EXPECT_EQ(Item(2).labelRect.left, picture.textRect.right + 10);
  // It is drawn into the text rectangle grown by 8 to the right and 4 up and down (36 x 19) at
  // its own size, centred, never enlarged: whole picture over the ground, 1:1.
  const RECT& drawn = picture.iconRect;
  EXPECT_EQ(drawn.left, picture.textRect.left + (36 - 28) / 2);
  EXPECT_EQ(drawn.top, picture.textRect.top - 4 + (19 - 11) / 2);
  EXPECT_EQ(drawn.right - drawn.left, 28);
  EXPECT_EQ(drawn.bottom - drawn.top, 11);
  CMemDIBSprite* canvas = pair->GetCompCanvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(FrameMismatches(canvas, 8800, 28, 11, 0, drawn.left, comp->GetHeight() + drawn.top), 0);
  std::remove(png.c_str());
}

TEST_F(DefaultWindowPixel, ColumnAdvancesByTheTallerOfLabelAndText) {
  // Two windows: from (15, 7) each item 5 pixels below the taller of its label and text. A kind-1
  // item takes the small font (12 high, 6 per Latin character) for both; a picture (PNG 8800,
  // 28 x 11) is lower than its 16-pixel label and is centred on it.
  const std::string png = defaultwindowtest::WriteResource(8800, "skneng_default_column_picture.png");
  struct Case {
    int labels;
    bool picture;  // the middle item: the picture, else a kind-1 text
    RECT texts[3];
    int contentHeight;
  };
  const Case cases[] = {
      {1, false, {{31, 7, 63, 23}, {27, 28, 39, 40}, {31, 45, 47, 61}}, 54},
      {0, false, {{15, 7, 47, 23}, {15, 28, 27, 40}, {15, 45, 31, 61}}, 54},
      {1, true, {{31, 7, 63, 23}, {31, 28 + 3, 59, 28 + 3 + 11}, {31, 49, 47, 65}}, 58},
  };
  UseStyle(1, 0);
  for (const Case& c : cases) {
    cache->labelsShown = c.labels;
    SetSampleComposition();
    SetItems({{u"柯仑"}, c.picture ? ItemSpec{Utf8ToUtf16(png), 3} : ItemSpec{u"品", 1}, {u"拼"}});
    cache->SetHighlightIndex(0);
    pair->ResetSavedSize(1);
    UpdateCompCand();
    for (int i = 0; i < 3; ++i) {
      const RECT& r = Item(i).textRect;
      const RECT& e = c.texts[i];
      EXPECT_TRUE(r.left == e.left && r.top == e.top && r.right == e.right && r.bottom == e.bottom)
          << "labels " << c.labels << " item " << i << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    EXPECT_EQ(cand->GetHeight(), c.contentHeight + 4 + 4 + 3 + 5) << c.labels;
    if (c.picture) continue;
    CMemDIBSprite* canvas = pair->GetCandCanvas();
    ASSERT_NE(canvas, nullptr);
    const RECT& small = Item(1).textRect;
    // Values A and B 0: its first character is underlined and one pixel higher, in colour 2.
    EXPECT_EQ(PixelAt(canvas, small.left + 1, small.top - 1).Colour(), kCandHalf) << c.labels;
    EXPECT_EQ(PixelAt(canvas, small.left + 1, small.top + 7).Colour(), kCandHalf) << c.labels;
    EXPECT_EQ(PixelAt(canvas, small.left + 1, small.top + 8).Colour(), kCandHalf) << "underline " << c.labels;
    EXPECT_EQ(PixelAt(canvas, small.left + 1, small.top + 9).Colour(), kGround) << c.labels;
    if (c.labels) {
      EXPECT_EQ(PixelAt(canvas, 16, 29).Colour(), kNormal) << "the small label";
    }
  }
  cache->labelsShown = 1;
  std::remove(png.c_str());
}

TEST_F(DefaultWindowPixel, HitTestsUseTheLabelAndTextAtTheDrawnOffset) {
  struct Case {
    int style;
    int x, y;
    int part;
    int item;
  };
  // One window: the candidate row lies below the 31-pixel composition part, item 0 from label
  // left 15 to text right 63, rows 4 to 20 of the candidate part; item 1 from 73.
  // Two windows: item 0 rows 7 to 23 of the candidate window, answered for part 1 only.
  const Case cases[] = {
      {0, 15, 31 + 4, 1, 0},  {0, 62, 31 + 19, 0, 0}, {0, 63, 31 + 10, 1, -1}, {0, 15, 31 + 20, 1, -1},
      {0, 15, 4, 1, -1},      {0, 73, 31 + 10, 1, 1}, {1, 15, 7, 1, 0},        {1, 15, 7, 0, -1},
      {1, 62, 22, 1, 0},      {1, 15, 6, 1, -1},      {1, 15, 28, 1, 1},
  };
  for (int style : {0, 1}) {
    UseStyle(style, 0);
    SetSampleComposition();
    SetCandidates({u"柯仑", u"品"});
    UpdateCompCand();
    for (const Case& c : cases) {
      if (c.style != style) continue;
      int part = c.part;
      const POINT point{c.x, c.y};
      EXPECT_EQ(pair->HitTestItem(&point, &part), c.item) << style << " (" << c.x << ", " << c.y << ") part " << c.part;
    }
    int part = 1;
    RECT r{};
    ASSERT_EQ(pair->GetItemRect(&r, 0, &part), 1);
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.top, style == 0 ? 31 + 4 : 7);
    EXPECT_EQ(r.right, 63);
    EXPECT_EQ(r.bottom, style == 0 ? 31 + 20 : 23);
    EXPECT_EQ(pair->GetItemRect(&r, 2, &part), 0);
  }
}

}  // namespace
