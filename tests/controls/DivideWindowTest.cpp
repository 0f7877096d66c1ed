// The divided window: binding its composition and candidate windows and page buttons, lending
// the buttons, the common width, placement around the caret and the pull by the canvases'
// transparent margins; with the test font backend.
#include <gtest/gtest.h>

#include "controls/ZvSkinCand.h"
#include "controls/ZvSkinComp.h"
#include "controls/ZvSkinDivideDlg.h"
#include "tests/controls/SkinWindowFixture.h"

namespace {

using skinwindowtest::SameRect;
using skinwindowtest::Show;

class DivideWindowTest : public skinwindowtest::SkinWindowTest {
 protected:
  void SetUp() override {
    SkinWindowTest::SetUp();
    SetStyle(1);
    cache->caretPoint = POINT{300, 200};
  }
  void Build(bool withComp = true, bool withCand = true) {
    if (withComp) comp = AddWindow<CZvSkinComp>(&divide);
    if (withCand) cand = AddWindow<CZvSkinCand>(&divide);
    up = AddButton(&divide, u"分窗口的向前翻页按钮", 100, 2);
    down = AddButton(&divide, u"分窗口的向后翻页按钮", 125, 2);
    divide.SetSkinEngine(engine);
  }
  void Update() {
    divide.SetUpdateFlags(1, 1, 1);
    divide.UpdateData(1);
  }
  RECT CompRect() {
    RECT r{};
    divide.GetCompRect(&r);
    return r;
  }
  // A window canvas's transparent margins.
  static RECT Margins(CZvDialogEx* window) {
    RECT m{};
    window->GetCanvasTransArea(&m.left, &m.top, &m.right, &m.bottom);
    return m;
  }
  RECT CandRect() {
    RECT r{};
    divide.GetCandRect(&r);
    return r;
  }

  CZvSkinDivideDlg divide;
  CZvSkinComp* comp = nullptr;
  CZvSkinCand* cand = nullptr;
  CZvButton* up = nullptr;
  CZvButton* down = nullptr;
};

TEST_F(DivideWindowTest, BindsItsWindowsAndLendsThePageButtonsToTheNamedPart) {
  Build();
  EXPECT_EQ(divide.GetComp(), comp);
  EXPECT_EQ(divide.GetCand(), cand);
  EXPECT_EQ(comp->GetLinkedCand(), cand);
  SetSampleComposition();
  SetCands({{u"ab"}});
  Update();
  EXPECT_EQ(comp->GetLentPageUp(), up);
  EXPECT_EQ(cand->GetLentPageUp(), nullptr);
  EXPECT_EQ(up->GetParent(), comp);
  EXPECT_TRUE(up->IsVisible());
  divide.SetPageBtnRefer(1);
  Update();
  EXPECT_EQ(comp->GetLentPageDown(), nullptr);
  EXPECT_EQ(cand->GetLentPageDown(), down);
  EXPECT_EQ(down->GetParent(), cand);
  divide.RemoveAllChildren();
  EXPECT_EQ(divide.GetComp(), nullptr);
}

TEST_F(DivideWindowTest, MissingWindowsAnswerThatTheyHaveData) {
  Build(false, false);
  EXPECT_TRUE(divide.HasCompData());
  EXPECT_TRUE(divide.HasCandData());
  EXPECT_EQ(divide.GetCompSprite(1), nullptr);
  RECT r{};
  EXPECT_EQ(divide.GetCompRect(&r), 0);
  Update();
  EXPECT_EQ(divide.GetCandSprite(1), nullptr);
}

TEST_F(DivideWindowTest, BothWindowsTakeTheWiderWidthUnlessCandidatesStandRight) {
  Build();
  SetSampleComposition();
  SetCands({{std::u16string(30, u'a')}});  // 240 + margins -> 248
  Update();
  EXPECT_EQ(cand->GetWindowWidth(), 248);
  EXPECT_EQ(comp->GetWindowWidth(), 248);
  EXPECT_EQ(divide.GetLastCandPlacement(), CandPlacementBelow);
  SetStyle(1, 1);
  comp->ResetSavedSize(0);
  Update();
  EXPECT_EQ(comp->GetWindowWidth(), 160);
  EXPECT_EQ(cand->GetWindowWidth(), 248);
  EXPECT_EQ(divide.GetLastCandPlacement(), CandPlacementRight);
}

TEST_F(DivideWindowTest, CandidatesBelowArePulledUpByTheTransparentMargins) {
  Build();
  SetSampleComposition();
  SetCands({{u"ab"}, {u"cd"}});
  Update();
  const RECT cm = Margins(comp);
  const RECT dm = Margins(cand);
  EXPECT_GT(cm.bottom + dm.top, 0);
  const RECT c = CompRect();
  EXPECT_EQ(c.left, 300);
  EXPECT_EQ(c.top, 200);
  EXPECT_EQ(CandRect().top, c.bottom - (cm.bottom + dm.top)) << Show(CandRect());
  EXPECT_EQ(CandRect().left, c.left);
}

TEST_F(DivideWindowTest, CandidatesRightAreFiveFurtherThenPulledLeft) {
  SetStyle(1, 1);
  Build();
  SetSampleComposition();
  SetCands({{u"ab"}, {u"cd"}});
  Update();
  const RECT cm = Margins(comp);
  const RECT dm = Margins(cand);
  EXPECT_EQ(CandRect().left, CompRect().right + 5 - (cm.right + dm.left)) << Show(CandRect());
}

TEST_F(DivideWindowTest, EmptyCompositionPutsTheCandidatesOnTheCaret) {
  Build();
  SetCands({{u"ab"}});
  Update();
  EXPECT_EQ(divide.GetLastCandPlacement(), CandPlacementNone);
  EXPECT_TRUE(SameRect(CompRect(), RECT{0, 0, 0, 0})) << Show(CompRect());
  const RECT cm = Margins(comp);
  const RECT dm = Margins(cand);
  EXPECT_EQ(CandRect().left, 300);
  EXPECT_EQ(CandRect().top, 200 - (cm.bottom + dm.top));
}

TEST_F(DivideWindowTest, FontsReachBothWindowsAndTheCaretOnlyTheComposition) {
  Build();
  divide.SetCompFont(nullptr, nullptr, 20, 20, 0, 0, 1, 2);
  divide.SetCandFont(nullptr, nullptr, 30, 30, 0, 0, 3, 4);
  EXPECT_EQ(comp->GetCompFontRecord()->chineseSize, 20);
  EXPECT_EQ(cand->GetCandFontRecord()->chineseSize, 30);
  EXPECT_EQ(divide.GetCandFontRecord()->chineseSize, 30);
  divide.SetCursor(0x00FF00, 2);
  EXPECT_EQ(comp->GetCaretPens().size(), 2u);
  EXPECT_TRUE(divide.GetCaretPens().empty());
}

}  // namespace
