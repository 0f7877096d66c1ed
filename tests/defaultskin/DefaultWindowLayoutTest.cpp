// Layout rules of the built-in windows beyond the preview samples: border halves on the shared
// edge of the two-window style, the grid of three per row, inline candidates and the stroke
// keypad in the composition line, the bulb button with its label.
#include <string>
#include <vector>

#include "controls/USprite.h"
#include "tests/defaultskin/DefaultWindowTestFixture.h"

namespace {

using defaultwindowtest::AttachedLibrary;
using defaultwindowtest::PixelAt;

constexpr COLORREF kDarkLine = 0xd0a881;  // the fourth of the five border lines

class DefaultWindowLayout : public AttachedLibrary {
 protected:
  void SetKinds(const std::vector<int>& kinds) {
    std::vector<CandItem> items(kinds.size());
    std::vector<const CandItem*> list;
    for (size_t i = 0; i < kinds.size(); ++i) {
      items[i].Set(u"品", static_cast<int>(i) + 1, 0, kinds[i], 0, 0, 0);
      list.push_back(&items[i]);
    }
    cache->ReplaceCandItems(list);
    cache->SetCandShown(1);
  }
  const CandItem& Cand(int i) { return *cache->candItems[static_cast<size_t>(i)]; }
};

TEST_F(DefaultWindowLayout, SharedEdgeShowsTheInnerHalfOfTheBorder) {
  UseStyle(1, 0);
  RECT area{};
  ASSERT_TRUE(engine->GetPrimaryMonitorWorkArea(&area));
  struct Case {
    int caretY;
    int placement;
    int compTopRow, compBottomRow;  // rows of the dark line, counted from each edge
    int candTopRow, candBottomRow;
  };
  const Case cases[] = {
      {area.top + 10, 0, 3, 1, 1, 3},      // candidates below: the composition's bottom is shared
      {area.bottom - 40, 2, 1, 3, 3, 1},   // candidates above: its top is shared
  };
  for (const Case& c : cases) {
    cache->caretPoint = POINT{area.left + 100, c.caretY};
    SetSampleComposition();
    SetCandidates({u"柯仑", u"品", u"拼"});
    UpdateCompCand();
    ASSERT_EQ(pair->GetPlacement(), c.placement);
    CMemDIBSprite* compCanvas = comp->GetCanvas();
    CMemDIBSprite* candCanvas = cand->GetCanvas();
    ASSERT_NE(compCanvas, nullptr);
    ASSERT_NE(candCanvas, nullptr);
    const int x = comp->GetWidth() / 2;
    EXPECT_EQ(PixelAt(compCanvas, x, c.compTopRow).Colour(), kDarkLine) << c.placement;
    EXPECT_EQ(PixelAt(compCanvas, x, comp->GetHeight() - 1 - c.compBottomRow).Colour(), kDarkLine) << c.placement;
    EXPECT_EQ(PixelAt(candCanvas, x, c.candTopRow).Colour(), kDarkLine) << c.placement;
    EXPECT_EQ(PixelAt(candCanvas, x, cand->GetHeight() - 1 - c.candBottomRow).Colour(), kDarkLine) << c.placement;
  }
}

TEST_F(DefaultWindowLayout, CandidatesToTheRightHaveFullBordersAndAFivePixelGap) {
  UseStyle(1, 1);
  cache->caretPoint = CaretNear(false);
  SetSampleComposition();
  SetCandidates({u"柯仑", u"品", u"拼"});
  UpdateCompCand();
  ASSERT_EQ(pair->GetPlacement(), 1);
  EXPECT_EQ(cand->GetX(), comp->GetX() + comp->GetWidth() + 5);
  EXPECT_EQ(pair->GetCandRect().left, cand->GetX());
  // No shared edge: both windows carry all five lines on every side, the items start below them.
  EXPECT_EQ(Cand(0).labelRect.top, 5 + 4);
  EXPECT_EQ(cand->GetHeight(), 58 + 4 + 4 + 2 * 5);
  CMemDIBSprite* compCanvas = comp->GetCanvas();
  CMemDIBSprite* candCanvas = cand->GetCanvas();
  ASSERT_NE(compCanvas, nullptr);
  ASSERT_NE(candCanvas, nullptr);
  for (CMemDIBSprite* canvas : {compCanvas, candCanvas}) {
    const int x = canvas->GetWidth() / 2;
    EXPECT_EQ(PixelAt(canvas, x, 3).Colour(), kDarkLine);
    EXPECT_EQ(PixelAt(canvas, x, canvas->GetHeight() - 1 - 3).Colour(), kDarkLine);
  }
}

TEST_F(DefaultWindowLayout, GridHoldsThreeItemsPerRowCountingHiddenOnes) {
  UseStyle(1, 0);
  SetSampleComposition();
  SetKinds({0, 0, 0, 0, 0, 0, 0});
  cache->candLayout = 1;
  UpdateCompCand();
  EXPECT_EQ(Cand(0).textRect.top, Cand(2).textRect.top);
  EXPECT_GT(Cand(3).textRect.top, Cand(2).textRect.top);
  EXPECT_EQ(Cand(3).labelRect.left, Cand(0).labelRect.left);  // columns aligned
  EXPECT_EQ(Cand(4).labelRect.left, Cand(1).labelRect.left);
  EXPECT_GT(Cand(6).textRect.top, Cand(5).textRect.top);
  EXPECT_EQ(Cand(1).labelRect.left - Cand(0).textRect.right, 15);  // 15 pixels between columns

  // One-window style: the fourth item (kind 1) belongs to the composition line, yet the second
  // row still ends after index 5.
  UseStyle(0, 0);
  SetKinds({0, 0, 0, 1, 0, 0, 0});
  cache->candLayout = 1;
  UpdateCompCand();
  EXPECT_EQ(Cand(4).textRect.top, Cand(5).textRect.top);
  EXPECT_GT(Cand(4).textRect.top, Cand(0).textRect.top);
  EXPECT_GT(Cand(6).textRect.top, Cand(5).textRect.top);
}

TEST_F(DefaultWindowLayout, InlineCandidatesAndKeypadFollowTheComposition) {
  UseStyle(0, 0);
  SetSampleComposition();
  SetKinds({2, 0});
  cache->keypadShown = 1;
  UpdateCompCand();
  CUSprite* keypad = engine->GetUSprite();
  ASSERT_GT(keypad->GetWidth(), 0);
  // The keypad starts 30 pixels after the last segment and is centred in the content band.
  const RECT& k = comp->GetKeypadRect();
  EXPECT_EQ(k.left, cache->compSegments[1]->rect.right + 30);
  const int free = comp->GetHeight() - keypad->GetHeight() - (2 + 5);  // less the separator and a border
  EXPECT_EQ(k.top, 5 + (free + 1) / 2);
  // The kind-2 item is laid out in the composition line after the keypad, with its label.
  const CandItem& inline0 = Cand(0);
  EXPECT_GE(inline0.labelRect.left, k.right);
  EXPECT_EQ(inline0.textRect.left, inline0.labelRect.right);
  // It answers the composition part's hit test; the candidate row holds only the kind-0 item.
  int part = 0;
  const POINT inside{inline0.textRect.left + 1, inline0.textRect.top + 1};
  EXPECT_EQ(comp->HitTestItem(&inside, &part), 0);
  EXPECT_EQ(Cand(1).labelRect.left, 15);
  CMemDIBSprite* canvas = pair->GetCompCanvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(PixelAt(canvas, k.left + 1, k.top + 1).a, 255);
}

TEST_F(DefaultWindowLayout, BulbButtonCarriesTheOptionText) {
  UseStyle(0, 0);
  SetSampleComposition();
  SetCandidates({u"品"});
  cache->optionText = CopyOwnedText(u"help");
  cache->optionShown = 1;
  int tops[2] = {0, 0};
  for (int state : {0, 2}) {
    cache->optionState = state;
    UpdateCompCand();
    const RECT& bulb = comp->GetBulbButton().position;
    // At least the 62 x 27 picture, to the left of the page-up button with a 5-pixel gap.
    EXPECT_GE(bulb.right - bulb.left, 62);
    EXPECT_EQ(bulb.bottom - bulb.top, 27);
    EXPECT_EQ(bulb.right, pair->GetPageUp()->position.left - 5);
    EXPECT_EQ(cache->optionRect.left, bulb.left + 27);
    tops[state / 2] = cache->optionRect.top;
  }
  EXPECT_EQ(tops[1], tops[0] + 1);  // pressed: the label one pixel lower
  EXPECT_GE(comp->GetHeight(), 27 + 5 + 2);
}

}  // namespace
