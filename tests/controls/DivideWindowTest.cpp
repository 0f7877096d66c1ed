// The divided window: binding its composition and candidate windows and page buttons, lending
// the buttons, the common width, placement around the caret and the pull by the canvases'
// transparent margins; with the test font backend.
#include <gtest/gtest.h>

#include "controls/ZvSkinCand.h"
#include "controls/ZvSkinComp.h"
#include "controls/ZvImageBox.h"
#include "controls/ZvSkinDivideDlg.h"
#include "tests/controls/SkinWindowFixture.h"

namespace {

using skinwindowtest::SameRect;
using skinwindowtest::Show;

// Runs a CZvSkinDivideDlg through layout rounds and checks where its two child windows and two
// page buttons end up and what is drawn on the canvases. A test builds the children, puts
// composition text and candidates into the shared cache, then sets the update flags and calls
// UpdateData, which does the placing. Rectangles, placement codes and pixels are read back after
// that round, since a change to the cache or the dialog shows up only once another round has run.
// The cache and the engine come from the base fixture, and the style and caret point are set in
// SetUp before anything is built.
class DivideWindowTest : public skinwindowtest::SkinWindowTest {
 protected:
  void SetUp() override {
    SkinWindowTest::SetUp();
    // With the second argument left out the candidates stand below the composition. Tests that
    // want them on the right call SetStyle(1, 1).
    SetStyle(1);
    // This point is where the expected lefts of 300 and tops of 200 come from. It is far enough
    // above the end of the work area at 1040 for the candidates to fit below.
    cache->caretPoint = POINT{300, 200};
  }
  // Either window can be left out to test the dialog without it; its pointer then stays null. The
  // buttons are made in both cases.
  void Build(bool withComp = true, bool withCand = true) {
    if (withComp) comp = AddWindow<CZvSkinComp>(&divide);
    if (withCand) cand = AddWindow<CZvSkinCand>(&divide);
    up = AddButton(&divide, u"分窗口的向前翻页按钮", 100, 2);
    down = AddButton(&divide, u"分窗口的向后翻页按钮", 125, 2);
    // The engine is handed over after the children are attached. A control added after Build, such
    // as the image box in the skin location test, gets the engine by a call of its own.
    divide.SetSkinEngine(engine);
  }
  // Turns on all three flags, so the round measures both windows again. The first flag stands for
  // the composition and the second for the candidates, as the layout test further down relies on.
  void Update() {
    divide.SetUpdateFlags(1, 1, 1);
    divide.UpdateData(1);
  }
  RECT CompRect() {
    // Starts at zero and ignores the return value, so a rectangle that the dialog does not write
    // reads as 0, 0, 0, 0.
    RECT r{};
    divide.GetCompRect(&r);
    return r;
  }
  // A window canvas's transparent margins.
  static RECT Margins(CZvDialogEx* window) {
    // The RECT holds four margin widths here, not corners, so a sum such as bottom of one window
    // plus top of the other is a distance in pixels.
    RECT m{};
    window->GetCanvasTransArea(&m.left, &m.top, &m.right, &m.bottom);
    return m;
  }
  RECT CandRect() {
    RECT r{};
    divide.GetCandRect(&r);
    return r;
  }

  // The dialog is a member of the derived fixture, so it is destroyed before the members of the
  // base fixture. The pointers below it are plain references to its children, and this class
  // deletes none of them.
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
  // Without a call to SetPageBtnRefer the composition borrows the buttons. Lending also changes
  // the parent, so the button's parent is the composition and no longer the dialog.
  EXPECT_EQ(comp->GetLentPageUp(), up);
  EXPECT_EQ(cand->GetLentPageUp(), nullptr);
  EXPECT_EQ(up->GetParent(), comp);
  EXPECT_TRUE(up->IsVisible());
  // 1 names the candidate window. The buttons move there in the next round, and the composition
  // has to give them up so that they are not held by both.
  divide.SetPageBtnRefer(1);
  Update();
  EXPECT_EQ(comp->GetLentPageDown(), nullptr);
  EXPECT_EQ(cand->GetLentPageDown(), down);
  EXPECT_EQ(down->GetParent(), cand);
  // Removing the children has to clear the binding as well, or GetComp would return a window that
  // the dialog no longer holds.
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
  // A full round has to get through with neither window present, although the two page buttons are
  // there with no window to borrow them.
  Update();
  EXPECT_EQ(divide.GetCandSprite(1), nullptr);
}

TEST_F(DivideWindowTest, BothWindowsTakeTheWiderWidthUnlessCandidatesStandRight) {
  Build();
  SetSampleComposition();
  // The test font gives 8 pixels for a character, so 30 of them make the 240, and the margins add
  // 8.
  SetCands({{std::u16string(30, u'a')}});  // 240 + margins -> 248
  Update();
  EXPECT_EQ(cand->GetWindowWidth(), 248);
  EXPECT_EQ(comp->GetWindowWidth(), 248);
  EXPECT_EQ(divide.GetLastCandPlacement(), CandPlacementBelow);
  SetStyle(1, 1);
  // The round above widened the composition to 248. Its saved size is reset before the next round,
  // which has to bring it back to its own 160 now that the candidates stand beside it.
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
  // With margins of zero the check on the top edge would pass even if no pull were made, so the
  // test first makes sure there is something to pull by.
  EXPECT_GT(cm.bottom + dm.top, 0);
  const RECT c = CompRect();
  EXPECT_EQ(c.left, 300);
  EXPECT_EQ(c.top, 200);
  // The windows overlap by their transparent edges so that the visible parts meet. If the
  // composition ended at 222 and the two margins were 3 each, the candidates would start at 216.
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
  // The gap of 5 is added before the pull. With a composition from 300 to 460 the candidates would
  // start at 465, less the right margin of one window and the left margin of the other.
  EXPECT_EQ(CandRect().left, CompRect().right + 5 - (cm.right + dm.left)) << Show(CandRect());
}

TEST_F(DivideWindowTest, EmptyCompositionPutsTheCandidatesOnTheCaret) {
  Build();
  SetCands({{u"ab"}});
  Update();
  EXPECT_EQ(divide.GetLastCandPlacement(), CandPlacementNone);
  EXPECT_TRUE(SameRect(CompRect(), RECT{0, 0, 0, 0})) << Show(CompRect());
  // The vertical pull is the same sum as for candidates below a composition, although no
  // composition is shown. The left edge stays on the caret at 300 without a pull.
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
  // The dialog keeps a candidate font record of its own besides passing the font on to the window.
  EXPECT_EQ(divide.GetCandFontRecord()->chineseSize, 30);
  divide.SetCursor(0x00FF00, 2);
  // The weight of 2 gives two pens. They are made in the composition, and the dialog itself keeps
  // none.
  EXPECT_EQ(comp->GetCaretPens().size(), 2u);
  EXPECT_TRUE(divide.GetCaretPens().empty());
}

}  // namespace

namespace {

using skinwindowtest::PixelAt;
using sprite_test::Rgba;

// Packs red into the lowest byte and blue into the third, and drops alpha: {0, 200, 200, 255}
// becomes 0xC8C800.
COLORREF Colour(Rgba c) { return static_cast<COLORREF>(c.r | (c.g << 8) | (c.b << 16)); }

// A copy of a canvas that outlives the window's next redraw.
std::unique_ptr<CMemDIBSprite> CopyOf(CMemDIBSprite* canvas) {
  auto copy = std::make_unique<CMemDIBSprite>();
  // Gives null for a missing canvas as well as for a failed allocation, so callers check the copy
  // before they compare with it.
  if (canvas == nullptr || !copy->CreateCanvas(canvas->GetWidth(), canvas->GetHeight())) return nullptr;
  CMemDIBSprite::CopyRect(copy.get(), canvas, 0, RECT{0, 0, canvas->GetWidth(), canvas->GetHeight()});
  return copy;
}

// The eight frame colours and the grey all differ, so a single pixel tells which button and which
// frame was drawn there.
const Rgba kUpFrames[4] = {{200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255}, {200, 200, 0, 255}};
const Rgba kDownFrames[4] = {{0, 200, 200, 255}, {200, 0, 200, 255}, {100, 50, 0, 255}, {0, 50, 100, 255}};
const Rgba kGrey{0x80, 0x80, 0x80, 255};

TEST_F(DivideWindowTest, SkinLocationDoesNotMoveWhatTheWindowsDraw) {
  skinwindowtest::SkinFolder skin(global);
  skin.AddSolid("dot.png", 6, 6, kGrey);
  skin.AddFourFrames("up.png", 20, 20, kUpFrames);
  // If this offset leaked into the children's drawing, the dot at 150, 14 would land at 180, 44,
  // below a canvas that is 22 high.
  divide.SetLocation(30, 30, 0);
  divide.SetSize(300, 200);
  Build();
  AddImageBox(comp, nullptr, u"dot.png", 150, 14, 6, 6)->SetSkinEngine(engine);
  up->SetStateImage(u"up.png", 0, 7);
  // With 0 the button's own y of 2 is not used, and its top comes from centring on the caret
  // instead.
  divide.SetFixPageButtonPositon(0);
  SetSampleComposition();
  SetCands({{u"ab"}});
  Update();
  CMemDIBSprite* canvas = comp->GetCanvas();
  ASSERT_NE(canvas, nullptr);
  ASSERT_EQ(canvas->GetHeight(), 16 + 3 + 3);
  EXPECT_EQ(PixelAt(canvas, 152, 17).Colour(), Colour(kGrey));
  // Page-up at its skin x, centred on the caret rows 3..19: top 11 - 10.
  EXPECT_TRUE(skinwindowtest::SameRect(up->GetRect(), RECT{100, 1, 120, 21})) << Show(up->GetRect());
  EXPECT_EQ(PixelAt(canvas, 110, 10).Colour(), Colour(kUpFrames[3]));  // disabled by default
  // The windows themselves still stand where the placement put them.
  EXPECT_EQ(CompRect().left, 300);
  EXPECT_EQ(CompRect().top, 200);
}

TEST_F(DivideWindowTest, LentPageButtonsShowTheirStatesOverTheChildren) {
  skinwindowtest::SkinFolder skin(global);
  skin.AddSolid("under.png", 60, 22, kGrey);
  skin.AddFourFrames("up.png", 20, 20, kUpFrames);
  skin.AddFourFrames("down.png", 20, 20, kDownFrames);
  comp = AddWindow<CZvSkinComp>(&divide);
  cand = AddWindow<CZvSkinCand>(&divide);
  // Spans x 95 to 155 and so lies under both buttons. Page-up covers 100 to 120 and page-down 110
  // to 130: x 104 shows page-up alone, 115 the overlap, 125 page-down alone and 97 the bare image.
  AddImageBox(comp, nullptr, u"under.png", 95, 0, 60, 22);
  up = AddButton(&divide, u"分窗口的向前翻页按钮", 100, 2);
  down = AddButton(&divide, u"分窗口的向后翻页按钮", 110, 2);  // overlaps page-up
  up->SetStateImage(u"up.png", 0, 7);
  down->SetStateImage(u"down.png", 0, 7);
  divide.SetSkinEngine(engine);
  SetSampleComposition();
  SetCands({{u"ab"}});
  // Disabled wins over the state, so both disabled rows give frame 3. When enabled, states 0 to 2
  // pick the frame of the same number, and state 3 falls back to frame 0.
  struct Case {
    int disabled, state, frame;
  } cases[] = {{1, 0, 3}, {1, 2, 3}, {0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {0, 3, 0}};
  for (const Case& c : cases) {
    cache->pageUpDisabled = c.disabled;
    cache->pageUpState = c.state;
    cache->pageDownDisabled = 0;
    cache->pageDownState = 1;
    Update();
    CMemDIBSprite* canvas = comp->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(PixelAt(canvas, 104, 10).Colour(), Colour(kUpFrames[c.frame])) << c.disabled << " " << c.state;
    EXPECT_EQ(PixelAt(canvas, 115, 10).Colour(), Colour(kDownFrames[1])) << "page-down drawn after page-up";
    EXPECT_EQ(PixelAt(canvas, 125, 10).Colour(), Colour(kDownFrames[1]));
    EXPECT_EQ(PixelAt(canvas, 97, 20).Colour(), Colour(kGrey)) << "the child beneath the buttons";
  }
}

TEST_F(DivideWindowTest, LayingOutAgainWithoutNewDataKeepsEverythingInPlace) {
  Build();
  // The two windows get different margins, so a margin taken from the wrong window or added a
  // second time changes the checked positions.
  comp->SetTextOutMargin(4, 5, 4, 5);
  cand->SetTextOutMargin(6, 7, 6, 7);
  SetSampleComposition();
  cache->keypadShown = 1;
  cache->tipText = CopyOwnedText(u"tip");
  cache->tipShown = 1;
  SetCands({{u"ab"}, {u"cd"}, {u"help", 4}});
  Update();
  struct Snapshot {
    RECT caret, keypad, segment, first, second, help, tip;
  };
  auto take = [&] {
    // The rectangles are copied by value, so the first snapshot keeps its numbers while later
    // rounds write to the live objects.
    return Snapshot{comp->GetLine().caretRect,     comp->GetLine().keypadRect,     cache->compSegments[1]->rect,
                    cache->candItems[0]->textRect, cache->candItems[2]->textRect, cand->GetHelpImage()->position,
                    cache->tipRect};
  };
  const Snapshot before = take();
  ASSERT_EQ(before.first.left, 6);
  ASSERT_EQ(before.first.top, 7);
  // 4 is the composition's left margin, and 48 is the width of the line ahead of this segment.
  ASSERT_EQ(before.segment.left, 4 + 48);
  auto compPicture = CopyOf(comp->GetCanvas());
  auto candPicture = CopyOf(cand->GetCanvas());
  ASSERT_NE(compPicture, nullptr);
  ASSERT_NE(candPicture, nullptr);
  // Measuring one window while the other is just laid out must not shift the one left alone.
  // Running the same flags twice shows an offset that builds up from round to round.
  const int flags[][3] = {{1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  for (const auto& f : flags) {
    divide.SetUpdateFlags(f[0], f[1], f[2]);
    divide.UpdateData(1);
    const Snapshot after = take();
    const std::string round = std::to_string(f[0]) + std::to_string(f[1]) + std::to_string(f[2]);
    EXPECT_TRUE(SameRect(after.caret, before.caret)) << round << Show(after.caret);
    EXPECT_TRUE(SameRect(after.keypad, before.keypad)) << round << Show(after.keypad);
    EXPECT_TRUE(SameRect(after.segment, before.segment)) << round << Show(after.segment);
    EXPECT_TRUE(SameRect(after.first, before.first)) << round << Show(after.first);
    EXPECT_TRUE(SameRect(after.second, before.second)) << round << Show(after.second);
    EXPECT_TRUE(SameRect(after.help, before.help)) << round << Show(after.help);
    EXPECT_TRUE(SameRect(after.tip, before.tip)) << round << Show(after.tip);
  }
  // Each window drawn again after a round that laid it out without measuring it.
  divide.SetUpdateFlags(0, 1, 0);
  divide.UpdateData(1);
  comp->UpdateCanvas(nullptr);
  // Comparing pixels also catches a shift made while drawing, which the stored rectangles would
  // not show.
  EXPECT_TRUE(skinwindowtest::SamePicture(comp->GetCanvas(), compPicture.get()));
  divide.SetUpdateFlags(1, 0, 0);
  divide.UpdateData(1);
  cand->UpdateCanvas(nullptr);
  EXPECT_TRUE(skinwindowtest::SamePicture(cand->GetCanvas(), candPicture.get()));
}

TEST_F(DivideWindowTest, CandidatesFlippedAboveArePulledDownByTheTransparentMargins) {
  Build();
  SetSampleComposition();
  SetCands({{u"ab"}, {u"cd"}});
  Update();
  ASSERT_EQ(divide.GetLastCandPlacement(), CandPlacementBelow);
  // The first round has settled on below, so this one also shows that the earlier placement does
  // not hold when the room runs out.
  cache->caretPoint = POINT{300, 1030};  // the work area ends at 1040
  Update();
  ASSERT_EQ(divide.GetLastCandPlacement(), CandPlacementAbove);
  const RECT cm = Margins(comp);
  const RECT dm = Margins(cand);
  EXPECT_GT(cm.top + dm.bottom, 0);
  // The mirror image of the case below: the candidates' bottom edge goes past the composition's
  // top edge by the composition's top margin plus the candidates' bottom margin.
  EXPECT_EQ(CandRect().bottom, CompRect().top + cm.top + dm.bottom) << Show(CandRect()) << Show(CompRect());
}

}  // namespace
