// The control base: placement in the parent, bounded names, margins and stretch settings, the
// per-state image tables, event scripts, preview pictures and the authoring checks.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "controls/ZvButton.h"
#include "controls/ZvDesktop.h"
#include "controls/ZvDialog.h"
#include "controls/ZvImageBox.h"
#include "controls/ZvPicFrame.h"
#include "controls/ZvSuEnMap.h"
#include "platform/WinString.h"
#include "tests/controls/CtrlTestSkin.h"

using ctrl_test::PixelAt;
using ctrl_test::Rgba;
using ctrl_test::SameColour;

namespace {

// Builds controls by hand and checks what they compute, keep and report. Linking a child takes two
// calls, SetParent on the child and AddChild on the parent, and tests with children end with
// RemoveAllChildren while the parent is still in scope. The image tests go from file names stored
// per member and state, through a skin engine, to the pixels of a preview sprite. The check tests
// hang a dialog under a desktop, which holds the messages that RecheckSkin raises.
std::u16string Name(const CZvCtrlBase& control) { return control.GetName(); }

// The expected rectangles fit a three by three grid: align / 3 picks left, middle or right and
// align % 3 picks top, middle or bottom. Code 5, for example, is centred across and flush with the
// bottom: left 10 + (100 - 20) / 2 = 50, top 70 - (2 + 10) = 58. On a far side x and y count
// inwards, in the middle they shift the centred position.
TEST(CtrlBase, RectangleFollowsAlignmentInsideParent) {
  struct Case {
    int align, x, y, w, h;
    RECT expected;
  } cases[] = {
      {4, 5, 0, 20, 10, {55, 40, 75, 50}},    // centred, shifted right by x
      {8, 0, 0, 20, 10, {90, 60, 110, 70}},   // flush with the bottom-right corner
      {8, 3, 4, 20, 10, {87, 56, 107, 66}},   // far edges measured inwards
      {12, 7, 8, 20, 10, {17, 28, 37, 38}},   // stored as 0
      {-1, 7, 8, 20, 10, {17, 28, 37, 38}},   // negative taken as unsigned: 0
      {1, 0, 0, 20, 53, {10, 19, 30, 72}},    // H - h = -3: offset -1, truncated toward zero
      {5, 0, 2, 20, 10, {50, 58, 70, 68}},
      {6, 1, 0, 20, 10, {89, 20, 109, 30}},
  };
  for (const Case& c : cases) {
    CZvPanel parent;
    // The parent is away from the origin so that a child rectangle left relative to its parent
    // would show up as a mismatch.
    parent.SetLocation(10, 20, 0);
    parent.SetSize(100, 50);
    auto* child = new CZvImageBox();
    child->SetParent(&parent);
    parent.AddChild(child);
    child->SetLocation(c.x, c.y, c.align);
    child->SetSize(c.w, c.h);
    const RECT& r = child->GetRect();
    EXPECT_EQ(r.left, c.expected.left) << c.align;
    EXPECT_EQ(r.top, c.expected.top) << c.align;
    EXPECT_EQ(r.right, c.expected.right) << c.align;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.align;
    parent.RemoveAllChildren();
  }
}

// Only the top panel moves, after the tree is complete, so the new position has to reach the leaf
// through the middle panel: 100 + 5 + 1 = 106 and 200 + 5 + 2 = 207.
TEST(CtrlBase, MovingAPanelMovesItsWholeSubtree) {
  CZvPanel top;
  auto* middle = new CZvPanel();
  middle->SetParent(&top);
  top.AddChild(middle);
  middle->SetLocation(5, 5, 0);
  middle->SetSize(50, 50);
  auto* leaf = new CZvImageBox();
  leaf->SetParent(middle);
  middle->AddChild(leaf);
  leaf->SetLocation(1, 2, 0);
  leaf->SetSize(3, 4);
  top.SetLocation(100, 200, 0);
  EXPECT_EQ(leaf->GetRect().left, 106);
  EXPECT_EQ(leaf->GetRect().top, 207);
  top.RemoveAllChildren();
}

// Rectangles of extreme placements are worked out in 64 bits and each edge limited to the int
// range, never wrapped round.
TEST(CtrlBase, ExtremeGeometryStaysInRange) {
  // The far edge comes from the unlimited near edge, not from the limited one. In the case "middle
  // offset below the range" the left works out at INT_MIN - 60 and the right at INT_MIN - 40, so
  // both become INT_MIN; limiting the left first would have given a right of INT_MIN + 20. A
  // rectangle may therefore collapse to zero width.
  struct Case {
    const char* what;
    // When false, the parent fields are unused for the expected result and the control stands
    // alone, its location taken as absolute.
    bool inParent;
    int px, py, pw, ph;     // parent location and size
    int align, x, y, w, h;  // the control's
    RECT expected;
  } cases[] = {
      {"no parent, right and bottom beyond the range", false, 0, 0, 0, 0, 0, INT_MAX - 1, INT_MIN, 10, -10,
       {INT_MAX - 1, INT_MIN, INT_MAX, INT_MIN}},
      {"near edges beyond the right of the range", true, INT_MAX - 5, 0, 100, 50, 0, 10, 0, 20, 10,
       {INT_MAX, 0, INT_MAX, 10}},
      {"far edges beyond the left of the range", true, INT_MIN + 5, 0, 100, 50, 6, 200, 0, 20, 10,
       {INT_MIN, 0, INT_MIN, 10}},
      {"far offset of W - (x + w) beyond the range", true, 0, 0, 100, 50, 8, INT_MIN, 0, 20, 10,
       {INT_MAX, 40, INT_MAX, 50}},
      {"middle offset of a parent wider than the range", true, INT_MIN, 0, INT_MAX, 50, 4, 0, 0, 1, 10,
       {INT_MIN + INT_MAX / 2, 20, INT_MIN + INT_MAX / 2 + 1, 30}},
      {"middle offset below the range", true, -100, 0, 100, 50, 4, INT_MIN, 0, 20, 10,
       {INT_MIN, 20, INT_MIN, 30}},
      {"bottom of H - (y + h) plus h beyond the range", true, 0, 0, 100, 50, 5, INT_MIN, INT_MIN, 20, INT_MAX,
       {INT_MIN + 40, 51, INT_MIN + 60, INT_MAX}},
  };
  for (const Case& c : cases) {
    CZvPanel parent;
    parent.SetLocation(c.px, c.py, 0);
    parent.SetSize(c.pw, c.ph);
    CZvImageBox lone;
    // The lone control lives on the stack and is never added to the parent; the parented one is
    // allocated, like the children in the other tests.
    CZvImageBox* control = &lone;
    if (c.inParent) {
      control = new CZvImageBox();
      control->SetParent(&parent);
      parent.AddChild(control);
    }
    control->SetLocation(c.x, c.y, c.align);
    control->SetSize(c.w, c.h);
    const RECT r = control->GetRect();
    EXPECT_EQ(r.left, c.expected.left) << c.what;
    EXPECT_EQ(r.top, c.expected.top) << c.what;
    EXPECT_EQ(r.right, c.expected.right) << c.what;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.what;
    parent.RemoveAllChildren();
  }
}

// Bad input is cut or replaced, not refused: each setter is followed by a read of what was really
// stored.
TEST(CtrlBase, SettersBoundWhatTheyKeep) {
  CZvImageBox box;
  box.SetName(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn");  // 40 characters
  // 31 characters remain, the 26 capitals and "abcde". The class name has the same limit.
  EXPECT_EQ(Name(box), u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");
  box.SetName(nullptr);
  EXPECT_EQ(Name(box), u"");
  box.SetCtrlClassName(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn");
  EXPECT_EQ(std::u16string(box.GetCtrlClassName()).size(), 31u);

  int l = 0, t = 0, r = 0, b = 0;
  box.GetTextOutMargin(&l, &t, &r, &b);
  EXPECT_EQ(l + t + r + b, 12);  // 3 each
  // Only the negative margin becomes 0; the others are kept as given.
  box.SetTextOutMargin(-4, 0, 7, 2);
  box.GetTextOutMargin(&l, &t, &r, &b);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(r, 7);
  EXPECT_EQ(b, 2);

  // Modes other than 0 and 1 turn into 0, and negative edges do too. The two are handled apart, so
  // mode 2 loses its mode but keeps its left of 4.
  struct StretchCase {
    int mode, left, expectedMode, expectedLeft;
  } stretches[] = {{1, 4, 1, 4}, {2, 4, 0, 4}, {-1, -5, 0, 0}, {0, 9, 0, 9}};
  for (const auto& c : stretches) {
    box.SetStretch(c.mode, c.left, -1, 2, 3);
    EXPECT_EQ(box.GetStretch().mode, c.expectedMode) << c.mode;
    EXPECT_EQ(box.GetStretch().left, c.expectedLeft) << c.mode;
    EXPECT_EQ(box.GetStretch().top, 0);
  }

  box.SetTips(u"tip");
  EXPECT_EQ(std::u16string(box.GetTips()), u"tip");
  // Cleared tips read back as null, unlike a cleared name, which reads back as an empty string.
  // Callers of GetTips have to test for null.
  box.SetTips(nullptr);
  EXPECT_EQ(box.GetTips(), nullptr);
}

// SetStateImage takes the file, the member and the state, and returns 0 without storing anything
// when the state is 8, the name is null or empty, or the member is negative. The lookup after
// those four calls proves that none of them left an entry.
TEST(CtrlBase, StateImagesPerMemberWithFallbackToNormal) {
  CZvImageBox box;
  EXPECT_EQ(box.SetStateImage(u"a.png", 0, 8), 0);
  EXPECT_EQ(box.SetStateImage(u"", 0, 1), 0);
  EXPECT_EQ(box.SetStateImage(nullptr, 0, 1), 0);
  EXPECT_EQ(box.SetStateImage(u"a.png", -1, 1), 0);
  OwnedText name;
  EXPECT_FALSE(box.GetStateImageName(&name, 0, 0, 1));

  // Storing for member 2 first makes the table grow past members 0 and 1. Those must still count
  // as not found, even with the fallback on, because they have no normal image to fall back to.
  EXPECT_EQ(box.SetStateImage(u"three.png", 2, 3), 1);
  EXPECT_FALSE(box.GetStateImageName(&name, 0, 0, 1));  // member slots 0 and 1 exist, empty
  EXPECT_FALSE(box.GetStateImageName(&name, 1, 3, 1));
  ASSERT_TRUE(box.GetStateImageName(&name, 2, 3, 0));
  EXPECT_EQ(std::u16string(name.get()), u"three.png");

  box.SetStateImage(u"normal.png", 0, 0);
  box.SetStateImage(u"old.png", 0, 2);
  box.SetStateImage(u"pressed.png", 0, 2);  // replaces
  struct Case {
    int state;
    // Nonzero lets a state without its own image use the one of state 0. State 1 shows both sides:
    // found with it, not found without. State 9, beyond what the setter accepts, also falls back.
    BOOL fallback;
    const char16_t* expected;  // null: not found
  } cases[] = {{0, 0, u"normal.png"}, {1, 1, u"normal.png"}, {1, 0, nullptr},
               {2, 0, u"pressed.png"}, {7, 1, u"normal.png"}, {9, 1, u"normal.png"}};
  for (const Case& c : cases) {
    // Clears the result of the previous case, so a lookup that reports success without writing a
    // name cannot pass on the old one.
    name.reset();
    const BOOL found = box.GetStateImageName(&name, 0, c.state, c.fallback);
    EXPECT_EQ(found != 0, c.expected != nullptr) << c.state;
    if (found) {
      EXPECT_EQ(std::u16string(name.get()), c.expected) << c.state;
    }
  }

  // By state and member names.
  EXPECT_EQ(box.SetMemberImage(u"x.png", u"ZV_BTN_BKGROUND", u"ZVCS_NORMAL"), -1);
  EXPECT_EQ(box.SetMemberImage(u"hover.png", u"ZV_IMAGEBOX_BKGROUND", u"ZVCS_MOUSEOVER"), 1);
  // A wrong state name gives 0 where a wrong member name gives -1. Success is exactly 1, so a
  // plain nonzero test would take -1 for success.
  EXPECT_EQ(box.SetMemberImage(u"x.png", u"ZV_IMAGEBOX_BKGROUND", u"ZVCS_BOGUS"), 0);
  EXPECT_EQ(box.SetMemberImage(u"x.png", u"ZV_IMAGEBOX_BKGROUND", u""), 0);
  ASSERT_TRUE(box.GetStateImageName(&name, 0, ZVCS_MOUSEOVER, 0));
  EXPECT_EQ(std::u16string(name.get()), u"hover.png");
}

// The index is the member number used by the state image table. Each class knows its own names
// only, the comparison is case-sensitive, and unknown, empty or null names give -1.
TEST(CtrlBase, MemberNamesPerClass) {
  CZvDialog dialog;
  CZvButton button;
  CZvImageBox box;
  CZvPicFrame frame;
  struct Case {
    CZvCtrlBase* control;
    const char16_t* member;
    int index;
  } cases[] = {
      {&dialog, u"ZV_DIALOG_BKGROUND", 0},   {&dialog, u"ZV_BTN_BKGROUND", -1},
      {&button, u"ZV_BTN_BKGROUND", 0},      {&button, u"zv_btn_bkground", -1},
      {&box, u"ZV_IMAGEBOX_BKGROUND", 0},    {&box, u"", -1},
      {&frame, u"ZV_PICFRAME_FRAME", 0},     {&frame, u"ZV_PICFRAME_MASK", 1},
      {&frame, u"ZV_PICFRAME_DEFAULTPIC", 2}, {&frame, u"ZV_IMAGEBOX_BKGROUND", -1},
      {&frame, nullptr, -1},
  };
  for (const Case& c : cases) {
    // The null name is replaced in the failure message only, since it cannot be converted to text.
    EXPECT_EQ(c.control->GetImageMemberIndex(c.member), c.index) << (c.member ? Utf16ToUtf8(c.member) : "null");
  }
}

// A negative event number is ignored, an event without a script reads as null, and setting an
// empty script removes the stored one.
TEST(CtrlBase, EventScriptsByEventNumber) {
  CZvButton button;
  button.SetEventScript(-1, u"x");
  button.SetEventScript(KEV_BN_CLICKED, u"openurl::42");
  ASSERT_NE(button.GetEventScript(KEV_BN_CLICKED), nullptr);
  EXPECT_EQ(std::u16string(button.GetEventScript(KEV_BN_CLICKED)), u"openurl::42");
  EXPECT_EQ(button.GetEventScript(KEV_INIT), nullptr);
  button.SetEventScript(KEV_BN_CLICKED, u"");
  EXPECT_EQ(button.GetEventScript(KEV_BN_CLICKED), nullptr);
}

// The box covers 10 to 14 on both axes: 10 + 5 = 15 is already outside, so neighbouring controls
// never both claim a shared edge.
TEST(CtrlBase, HitTestExcludesFarEdges) {
  CZvImageBox box;
  box.SetLocation(10, 10, 0);
  box.SetSize(5, 5);
  EXPECT_EQ(box.HitTest(10, 10), 1);
  EXPECT_EQ(box.HitTest(14, 14), 1);
  EXPECT_EQ(box.HitTest(15, 14), 0);
  EXPECT_EQ(box.HitTestPoint(POINT{14, 15}), 0);
}

// A 40 x 20 red image previewed into a white canvas.
class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    skin.AddSolid("red.png", 40, 20, Rgba{255, 0, 0, 255});
    box.SetStateImage(u"red.png", 0, 0);
    box.SetSkinEngine(skin.Engine());
  }
  // Declared before box and therefore destroyed after it, so the skin that supplied the engine
  // outlives the control using it.
  ctrl_test::TestSkin skin;
  CZvImageBox box;
};

// The picture fills columns (100 - 40) / 2 = 30 to 69 and rows (100 - 20) / 2 = 40 to 59. The
// probes sit on two opposite corners and one pixel to the side of each.
TEST_F(PreviewTest, SmallImageIsCentredUnscaled) {
  CMemDIBSprite* preview = nullptr;
  ASSERT_TRUE(box.CreatePreviewImage(&preview, 100, 100));
  // The caller owns the returned sprite.
  std::unique_ptr<CMemDIBSprite> owned(preview);
  EXPECT_TRUE(SameColour(PixelAt(preview, 30, 40), Rgba{255, 0, 0, 255}));
  EXPECT_TRUE(SameColour(PixelAt(preview, 69, 59), Rgba{255, 0, 0, 255}));
  EXPECT_TRUE(SameColour(PixelAt(preview, 29, 40), Rgba{255, 255, 255, 255}));
  EXPECT_TRUE(SameColour(PixelAt(preview, 70, 59), Rgba{255, 255, 255, 255}));
}

// The width decides the scale: 40 to 20 halves the picture to 20 x 10, which leaves rows 5 to 14
// red and white bands of 5 above and below.
TEST_F(PreviewTest, LargeImageIsScaledDownAndCentred) {
  CMemDIBSprite* preview = nullptr;
  ASSERT_TRUE(box.DrawPreviewImage(&preview, 20, 20, 0, 0));
  std::unique_ptr<CMemDIBSprite> owned(preview);
  EXPECT_TRUE(SameColour(PixelAt(preview, 0, 5), Rgba{255, 0, 0, 255}));
  EXPECT_TRUE(SameColour(PixelAt(preview, 19, 14), Rgba{255, 0, 0, 255}));
  EXPECT_TRUE(SameColour(PixelAt(preview, 0, 4), Rgba{255, 255, 255, 255}));
  EXPECT_TRUE(SameColour(PixelAt(preview, 10, 15), Rgba{255, 255, 255, 255}));
}

TEST_F(PreviewTest, MissingImageGivesNoPicture) {
  CZvImageBox empty;
  empty.SetSkinEngine(skin.Engine());
  // A raw pointer on purpose: the failing call deletes the sprite and sets the caller's pointer to
  // null, so an owner here would free it a second time.
  auto* passedIn = new CMemDIBSprite();
  passedIn->CreateCanvas(4, 4);
  CMemDIBSprite* preview = passedIn;
  EXPECT_FALSE(empty.CreatePreviewImage(&preview, 10, 10));  // the passed sprite is deleted
  EXPECT_EQ(preview, nullptr);
  CZvImageBox noEngine;
  noEngine.SetStateImage(u"red.png", 0, 0);
  // Three different reasons for failure: no image set, an image but no engine to load it with, and
  // a panel with neither. The pointer stays null throughout.
  EXPECT_FALSE(noEngine.CreatePreviewImage(&preview, 10, 10));
  CZvPanel panel;
  EXPECT_FALSE(panel.CreatePreviewImage(&preview, 10, 10));
  EXPECT_EQ(preview, nullptr);
}

TEST(CtrlBaseChecks, DrawRangeOutsideTheParentIsAnError) {
  CZvDesktop desktop;
  auto* dialog = new CZvDialog();
  dialog->SetParent(&desktop);
  desktop.AddChild(dialog);
  dialog->SetSize(100, 50);
  auto* inside = new CZvImageBox();
  inside->SetParent(dialog);
  dialog->AddChild(inside);
  inside->SetName(u"inside");
  inside->SetLocation(80, 0, 0);
  // 80 + 20 = 100 equals the dialog's width and passes; the other control starts one pixel further
  // right, ends at 101 and is the only one reported.
  inside->SetSize(20, 50);  // touches the right edge exactly
  auto* outside = new CZvImageBox();
  outside->SetParent(dialog);
  dialog->AddChild(outside);
  outside->SetName(u"outside");
  outside->SetLocation(81, 0, 0);
  outside->SetSize(20, 50);

  // One call on the dialog covers its children as well, which is why neither child is rechecked on
  // its own at first.
  dialog->RecheckSkin();  // children first; the dialog itself lies on the desktop: no check
  ASSERT_EQ(desktop.GetCheckMessageSlotCount(), 1);
  const SkinCheckMessage* message = desktop.GetCheckMessage(0);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->ctrlName, u"outside");
  EXPECT_EQ(message->text, u"绘制范围{81,0,101,50}超出了父控件的绘制范围");
  EXPECT_EQ(message->colour, 255);
  EXPECT_EQ(message->level, 1);

  // A recheck withdraws the earlier message, leaving its slot empty.
  outside->RecheckSkin();
  // The new message is appended instead of reusing slot 0, so slot numbers held for other messages
  // stay valid. The slot count includes empty slots, and a reader has to expect null from
  // GetCheckMessage.
  ASSERT_EQ(desktop.GetCheckMessageSlotCount(), 2);
  EXPECT_EQ(desktop.GetCheckMessage(0), nullptr);
  ASSERT_NE(desktop.GetCheckMessage(1), nullptr);
  // Removing the control withdraws its messages too.
  dialog->RemoveChild(outside);
  EXPECT_EQ(desktop.GetCheckMessage(1), nullptr);
  desktop.RemoveAllChildren();
}

// The child is twice the size of its dialog, which would be reported under a desktop. Without one
// the recheck still returns 1 and no message index is recorded, so the return value does not tell
// whether the geometry was accepted.
TEST(CtrlBaseChecks, WithoutADesktopNothingIsReported) {
  CZvDialog dialog;
  dialog.SetSize(10, 10);
  auto* child = new CZvImageBox();
  child->SetParent(&dialog);
  dialog.AddChild(child);
  child->SetSize(20, 20);
  EXPECT_EQ(child->RecheckSkin(), 1);
  EXPECT_TRUE(child->GetCheckMessageIndices().empty());
  EXPECT_EQ(child->SetName(u"x"), 0);  // nothing to register with
  dialog.RemoveAllChildren();
}

}  // namespace
