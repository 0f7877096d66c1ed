// The composition line laid out again and again: arranging and drawing without a new layout gives
// the same rectangles and pixels, the line moves as one below a bulb taller than the text, and a
// hidden option draws no label. Metrics of the test font backend: 12 points are 16 pixels, a
// Latin character 8 wide (9 in the bold Latin font), the small font 12 pixels high.
#include <string>
#include <vector>

#include "platform/WinString.h"
#include "tests/defaultskin/DefaultWindowTestFixture.h"

namespace {

using defaultwindowtest::AttachedLibrary;
using defaultwindowtest::FirstDifference;
using defaultwindowtest::PixelAt;
using defaultwindowtest::Pixels;

constexpr COLORREF kCaretColour = 0xb66d32;
constexpr COLORREF kOptionColour = 0x8C7A6B;

class DefaultWindowRearrange : public AttachedLibrary {
 protected:
  // Every rectangle of the composition line: segments, caret, keypad, tip, option label, bulb,
  // page buttons and the candidates' label and text rectangles.
  std::vector<RECT> Geometry() {
    std::vector<RECT> out;
    for (const auto& segment : cache->compSegments) out.push_back(segment->rect);
    out.push_back(RECT{comp->GetCaretX(), comp->GetCaretTop(), comp->GetCaretX() + 1, comp->GetCaretBottom()});
    out.push_back(comp->GetKeypadRect());
    out.push_back(cache->tipRect);
    out.push_back(cache->optionRect);
    out.push_back(comp->GetBulbButton().position);
    out.push_back(pair->GetPageUp()->position);
    out.push_back(pair->GetPageDown()->position);
    for (const auto& item : cache->candItems) {
      out.push_back(item->labelRect);
      out.push_back(item->textRect);
    }
    return out;
  }
  // Runs the pair with only some of its dirty flags set, as when one window's data changed.
  void UpdateWithFlags(int compDirty, int candDirty, int layoutDirty) {
    pair->SetUpdateFlags(compDirty, candDirty, layoutDirty);
    pair->UpdateData();
  }
  void SetLine() {
    SetSampleComposition();
    SetItems({{u"品", 2}, {u"柯仑"}, {u"拼"}});
    cache->tipText = CopyOwnedText(u"tip");
    cache->tipShown = 1;
    cache->optionText = CopyOwnedText(u"help");
    cache->optionShown = 1;
    cache->keypadShown = 1;
  }
};

// "same", or the first rectangle that differs.
std::string SameRects(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  if (a.size() != b.size()) return "counts differ";
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right || a[i].bottom != b[i].bottom) {
      return "rectangle " + std::to_string(i) + ": (" + std::to_string(a[i].left) + ", " + std::to_string(a[i].top) +
             ", " + std::to_string(a[i].right) + ", " + std::to_string(a[i].bottom) + ") and (" +
             std::to_string(b[i].left) + ", " + std::to_string(b[i].top) + ", " + std::to_string(b[i].right) + ", " +
             std::to_string(b[i].bottom) + ")";
    }
  }
  return "same";
}

TEST_F(DefaultWindowRearrange, ArrangingAgainWithoutALayoutChangesNothing) {
  struct Case {
    int style;
    int subStyle;
    bool bottom;  // the caret near the work area's bottom: candidates above in the two-window style
  };
  const Case cases[] = {{0, 0, false}, {0, 0, true}, {1, 0, false}, {1, 0, true}, {1, 1, false}};
  for (const Case& c : cases) {
    UseStyle(c.style, c.subStyle);
    cache->caretPoint = CaretNear(c.bottom);
    SetLine();
    UpdateCompCand();
    const std::vector<RECT> laidOut = Geometry();
    const std::vector<uint32_t> picture = Pixels(pair->GetCompCanvas());
    ASSERT_FALSE(picture.empty());
    // Twice only the candidates, then only the placement: the composition is not measured again.
    for (int round = 0; round < 2; ++round) UpdateWithFlags(0, 1, 0);
    UpdateWithFlags(0, 0, 1);
    EXPECT_EQ(SameRects(Geometry(), laidOut), "same") << c.style << " " << c.subStyle << " " << c.bottom;
    EXPECT_EQ(FirstDifference(Pixels(pair->GetCompCanvas()), picture, comp->GetWidth()), "none")
        << c.style << " " << c.subStyle << " " << c.bottom;
  }
}

TEST_F(DefaultWindowRearrange, FlippingBackWithoutALayoutReturnsToTheFreshPicture) {
  // Candidates above, then twice only the candidates, then the caret moves up so that they fit
  // below again: the composition window, drawn again without a new layout, equals a fresh one.
  UseStyle(1, 0);
  cache->caretPoint = CaretNear(true);
  SetLine();
  UpdateCompCand();
  ASSERT_EQ(pair->GetPlacement(), 2);
  for (int round = 0; round < 2; ++round) UpdateWithFlags(0, 1, 0);
  cache->caretPoint = CaretNear(false);
  UpdateWithFlags(0, 0, 1);
  ASSERT_EQ(pair->GetPlacement(), 0);
  const std::vector<RECT> flippedBack = Geometry();
  const std::vector<uint32_t> picture = Pixels(comp->GetCanvas());
  UpdateCompCand();
  ASSERT_EQ(pair->GetPlacement(), 0);
  EXPECT_EQ(SameRects(flippedBack, Geometry()), "same");
  EXPECT_EQ(FirstDifference(picture, Pixels(comp->GetCanvas()), comp->GetWidth()), "none");
}

TEST_F(DefaultWindowRearrange, LineMovesAsOneBelowATallBulb) {
  // "help" in the small font is 24 x 12: the bulb is 63 x 27, taller than the 16-pixel line with
  // its margins of 4 and 4. The line moves down by (27 - 24) / 2 = 1 and then by the five border
  // lines and the top margin: segments, caret band and tip all start at row 10.
  for (int style : {0, 1}) {
    UseStyle(style, 0);
    SetSampleComposition();  // caret index 9: three Latin characters into "ke'lun", x 15 + 48 + 27
    SetCandidates({u"柯仑"});
    cache->optionText = CopyOwnedText(u"help");
    cache->optionShown = 1;
    UpdateCompCand();
    EXPECT_EQ(comp->GetBulbButton().position.bottom - comp->GetBulbButton().position.top, 27);
    EXPECT_EQ(comp->GetHeight(), style == 0 ? 27 + 2 + 5 : 27 + 3 + 5) << style;
    for (const auto& segment : cache->compSegments) EXPECT_EQ(segment->rect.top, 10) << style;
    EXPECT_EQ(comp->GetCaretTop(), 10) << style;
    EXPECT_EQ(comp->GetCaretBottom(), 26) << style;
    CMemDIBSprite* canvas = pair->GetCompCanvas();
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(comp->GetCaretX(), 90);
    EXPECT_NE(PixelAt(canvas, 90, 9).Colour(), kCaretColour) << style;
    EXPECT_EQ(PixelAt(canvas, 90, 10).Colour(), kCaretColour) << style;
    EXPECT_EQ(PixelAt(canvas, 90, 25).Colour(), kCaretColour) << style;
  }
  // The tip of the one-window style sits in the same band: 12 high, centred in the 16 rows.
  UseStyle(0, 0);
  SetSampleComposition();
  SetCandidates({u"柯仑"});
  cache->tipText = CopyOwnedText(u"tip");
  cache->tipShown = 1;
  cache->optionText = CopyOwnedText(u"help");
  cache->optionShown = 1;
  UpdateCompCand();
  EXPECT_EQ(cache->tipRect.top, 10 + 2);
  EXPECT_EQ(cache->tipRect.bottom - cache->tipRect.top, 12);
}

TEST_F(DefaultWindowRearrange, OptionLabelIsDrawnOnlyWhileShown) {
  for (int style : {0, 1}) {
    UseStyle(style, 0);
    SetSampleComposition();
    SetCandidates({u"柯仑"});
    cache->optionText.reset();
    cache->optionShown = 0;
    UpdateCompCand();
    const std::vector<uint32_t> without = Pixels(pair->GetCompCanvas());
    ASSERT_FALSE(without.empty());
    // A text that is set but not shown leaves the picture as it was.
    cache->optionText = CopyOwnedText(u"help");
    cache->optionShown = 0;
    UpdateCompCand();
    EXPECT_EQ(FirstDifference(Pixels(pair->GetCompCanvas()), without, pair->GetCompCanvas()->GetWidth()), "none")
        << style;
    // Shown, its glyphs are drawn in the label colour at the option rectangle, 27 columns into
    // the bulb.
    cache->optionShown = 1;
    UpdateCompCand();
    const RECT& option = cache->optionRect;
    EXPECT_EQ(option.left, comp->GetBulbButton().position.left + 27);
    EXPECT_EQ(PixelAt(pair->GetCompCanvas(), option.left + 1, option.top + 1).Colour(), kOptionColour) << style;
  }
}

}  // namespace
