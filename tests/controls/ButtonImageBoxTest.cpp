// Buttons drawn from four-frame strips and image boxes drawn from one image: frames, drawing,
// transparency, hot buttons, visible groups, their authoring checks and the static's text layout.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/ZvButton.h"
#include "controls/ZvDesktop.h"
#include "controls/ZvDialog.h"
#include "controls/ZvImageBox.h"
#include "controls/ZvSuEnMap.h"
#include "platform/Gdi.h"
#include "platform/TextBackend.h"
#include "tests/controls/CtrlTestSkin.h"

using ctrl_test::PixelAt;
using ctrl_test::Rgba;
using ctrl_test::SameColour;

namespace {

// One colour for each state, so a single pixel read back from the canvas tells which frame was
// drawn.
constexpr Rgba kFrames[4] = {{200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255}, {90, 90, 90, 255}};

// The expected edges are width * state / 4 rounded down. At width 102 a quarter is 25.5, so the
// edges fall at 0, 25, 51, 76 and 102, and the frames are 25 or 26 wide with no gap between them.
// States outside 0 to 3 and a width of 0 are refused.
TEST(ButtonFrames, StripIsCutIntoFourFrames) {
  struct Case {
    int width, state;
    LONG left, right;
    bool ok;
  } cases[] = {{100, 0, 0, 25, true},  {100, 3, 75, 100, true}, {102, 0, 0, 25, true}, {102, 1, 25, 51, true},
               {102, 2, 51, 76, true}, {102, 3, 76, 102, true}, {10, 1, 2, 5, true},   {100, 4, 0, 0, false},
               {100, -1, 0, 0, false}, {0, 0, 0, 0, false}};
  for (const Case& c : cases) {
    // Starts with non-zero values, so the zeros expected after a refusal prove that the call
    // cleared the rectangle.
    RECT frame{1, 1, 1, 1};
    EXPECT_EQ(CalcFourStateFrame(c.width, 20, c.state, &frame), c.ok) << c.width << " " << c.state;
    EXPECT_EQ(frame.left, c.left) << c.width << " " << c.state;
    EXPECT_EQ(frame.right, c.right) << c.width << " " << c.state;
    EXPECT_EQ(frame.bottom, c.ok ? 20 : 0);
  }
}

// A desktop with a dialog holding one button over a 100 x 20 strip.
class ButtonTest : public ::testing::Test {
 protected:
  // The strips give frames of 25, 25.5 and 30 pixels. Only the desktop is handed the engine, after
  // the tree is complete; the button below it is still expected to draw, while a button outside
  // the tree is not.
  void SetUp() override {
    skin.AddStrip("strip.png", 100, 20, kFrames);
    skin.AddStrip("odd.png", 102, 20, kFrames);
    skin.AddStrip("wide.png", 120, 20, kFrames);
    dialog = new CZvDialog();
    dialog->SetParent(&desktop);
    desktop.AddChild(dialog);
    dialog->SetSize(200, 100);
    button = new CZvButton();
    button->SetParent(dialog);
    dialog->AddChild(button);
    button->SetName(u"btn");
    button->SetMemberImage(u"strip.png", u"ZV_BTN_BKGROUND", u"ZVCS_UNDIFINE");
    button->SetLocation(10, 10, 0);
    button->SetSize(25, 20);
    desktop.SetSkinEngine(skin.Engine());
  }
  // The dialog and the button are made with new and not deleted by the fixture; the desktop gives
  // up its children here, while the skin and the desktop still exist.
  void TearDown() override { desktop.RemoveAllChildren(); }

  ctrl_test::TestSkin skin;
  CZvDesktop desktop;
  CZvDialog* dialog = nullptr;
  CZvButton* button = nullptr;
};

TEST_F(ButtonTest, CurrentStatePicksTheFrameDrawn) {
  // State 4 lies one past the last frame: nothing may be drawn and the width is 0, yet
  // GetImageSize still answers an image.
  for (int state = 0; state < 5; ++state) {
    auto canvas = ctrl_test::NewCanvas(60, 40);
    button->SetState(state);
    dialog->UpdateCanvas(canvas.get());
    const Rgba expected = state < 4 ? kFrames[state] : Rgba{0, 0, 0, 0};
    EXPECT_TRUE(SameColour(PixelAt(canvas.get(), 10, 10), expected)) << state;
    // The button covers x 10 to 34 and y 10 to 29, so this is its last pixel, and x 35 is the
    // first column outside it.
    EXPECT_TRUE(SameColour(PixelAt(canvas.get(), 34, 29), expected)) << state;
    EXPECT_TRUE(SameColour(PixelAt(canvas.get(), 35, 29), Rgba{0, 0, 0, 0})) << state;
    SIZE size{};
    EXPECT_NE(button->GetImageSize(&size), nullptr);
    EXPECT_EQ(size.cx, state < 4 ? 25 : 0) << state;
  }
  // Hidden buttons and buttons without an engine draw nothing.
  button->SetState(0);
  button->SetVisible(0);
  auto canvas = ctrl_test::NewCanvas(60, 40);
  dialog->UpdateCanvas(canvas.get());
  EXPECT_TRUE(SameColour(PixelAt(canvas.get(), 10, 10), Rgba{0, 0, 0, 0}));
  // This button has neither parent nor engine. Drawing it still answers 1 but leaves the canvas
  // untouched, and GetImageSize accepts a null size.
  CZvButton loose;
  loose.SetMemberImage(u"strip.png", u"ZV_BTN_BKGROUND", u"ZVCS_UNDIFINE");
  loose.SetSize(25, 20);
  EXPECT_EQ(loose.UpdateCanvas(canvas.get()), 1);
  EXPECT_TRUE(SameColour(PixelAt(canvas.get(), 0, 0), Rgba{0, 0, 0, 0}));
  EXPECT_EQ(loose.GetImageSize(nullptr), nullptr);
}

TEST_F(ButtonTest, StripWidthNotAMultipleOfFourIsAWarning) {
  button->RecheckSkin();
  EXPECT_EQ(desktop.GetCheckMessageSlotCount(), 0);  // 100 pixels: frames of 25
  button->SetMemberImage(u"odd.png", u"ZV_BTN_BKGROUND", u"ZVCS_UNDIFINE");
  button->RecheckSkin();
  ASSERT_EQ(desktop.GetCheckMessageSlotCount(), 1);
  const SkinCheckMessage* message = desktop.GetCheckMessage(0);
  EXPECT_EQ(message->ctrlName, u"btn");
  // The message says that the width of the four-state picture is not a multiple of 4 and that
  // cutting may distort it. It quotes the size of the whole strip, not of a frame. Level 0 marks
  // this warning, against level 1 for the stretch error in the next test.
  EXPECT_EQ(message->text, u"的四态图{cx=102,cy=20},宽度不是4的倍数,剪裁可能失真");
  EXPECT_EQ(message->colour, 0x7F7FE5);
  EXPECT_EQ(message->level, 0);
}

TEST_F(ButtonTest, StretchMarginsWiderThanTheFrameAreAnError) {
  button->SetMemberImage(u"wide.png", u"ZV_BTN_BKGROUND", u"ZVCS_UNDIFINE");  // frames of 30
  // The second and fourth values are the margins across the width. 15 + 15 just fills the frame of
  // 30 and passes; 20 + 15 = 35 does not. The sum is held against one frame, since the whole strip
  // of 120 would have room for both.
  button->SetStretch(0, 15, 0, 15, 0);
  button->RecheckSkin();
  EXPECT_EQ(desktop.GetCheckMessageSlotCount(), 0);
  button->SetStretch(0, 20, 0, 15, 0);
  button->RecheckSkin();
  ASSERT_EQ(desktop.GetCheckMessageSlotCount(), 1);
  EXPECT_EQ(desktop.GetCheckMessage(0)->text, u"拉伸区域设定错误");
  EXPECT_EQ(desktop.GetCheckMessage(0)->level, 1);
}

TEST_F(ButtonTest, TransparencyIsReadAtTheProportionalFramePoint) {
  // Frame 0 of a 100 x 10 strip: columns 0-11 transparent, 12-24 opaque.
  std::vector<Rgba> pixels;
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 100; ++x) pixels.push_back(x < 12 ? Rgba{0, 0, 0, 0} : Rgba{9, 9, 9, 255});
  }
  skin.Add("holes.png", sprite_test::EncodePng(100, 10, pixels));
  button->SetMemberImage(u"holes.png", u"ZV_BTN_BKGROUND", u"ZVCS_UNDIFINE");
  button->SetSize(40, 10);  // x 10 .. 50
  skin.Engine();
  // The button is 40 wide over a frame of 25, so a screen column maps to (x - 10) * 25 / 40.
  // Column 29 gives 11.875, which is frame column 11 and transparent; column 30 gives 12.5, which
  // is column 12 and opaque.
  for (int x = 10; x < 30; ++x) {
    const POINT p{x, 15};
    EXPECT_EQ(button->IsPointTransparent(&p), 1) << x;
  }
  const POINT opaque{30, 15};
  EXPECT_EQ(button->IsPointTransparent(&opaque), 0);
  // The button ends at 10 + 40, so x 50 is the first column outside it. A point outside, like a
  // null one, does not count as transparent.
  const POINT outside{50, 15};
  EXPECT_EQ(button->IsPointTransparent(&outside), 0);
  EXPECT_EQ(button->IsPointTransparent(nullptr), 0);
}

// The name must begin with HOT_BUTTON, so the same text after "X_" does not count, and the control
// must be a button: an image box with the exact name is refused.
TEST(Button, HotButtonsByNamePrefix) {
  CZvButton prefixed, inner, exact;
  CZvImageBox box;
  prefixed.SetName(u"HOT_BUTTON_more");
  inner.SetName(u"X_HOT_BUTTON");
  exact.SetName(u"HOT_BUTTON");
  box.SetName(u"HOT_BUTTON");
  EXPECT_EQ(IsHotButton(&prefixed), 1);
  EXPECT_EQ(IsHotButton(&exact), 1);
  EXPECT_EQ(IsHotButton(&inner), 0);
  EXPECT_EQ(IsHotButton(&box), 0);
  EXPECT_EQ(IsHotButton(nullptr), 0);
  // Disabling one button makes that one inactive; the untouched one stays active.
  prefixed.SetEnabled(0);
  EXPECT_EQ(prefixed.IsActive(), 0);
  EXPECT_EQ(exact.IsActive(), 1);
}

// Exposes the visible-group rule.
struct GroupBox : CZvImageBox {
  using CZvImageBox::IsGroupShown;
};

// A 0 on either side matches everything: a current group of 0 shows group 2, and group 0 is shown
// under current group 3. Two different non-zero groups hide the box.
TEST(ImageBox, VisibleGroupAgainstTheCurrentGroup) {
  struct Case {
    int group, current;
    bool shown;
  } cases[] = {{2, 0, true}, {2, 2, true}, {2, 3, false}, {0, 3, true}};
  for (const Case& c : cases) EXPECT_EQ(GroupBox::IsGroupShown(c.group, c.current), c.shown);
}

TEST(ImageBox, DrawsItsImageOverItsRectangle) {
  ctrl_test::TestSkin skin;
  skin.AddSolid("blue.png", 4, 4, Rgba{0, 0, 255, 255});
  CZvImageBox box;
  box.SetMemberImage(u"blue.png", u"ZV_IMAGEBOX_BKGROUND", u"ZVCS_NORMAL");
  box.SetLocation(2, 3, 0);
  box.SetSize(10, 6);
  box.SetVisibleGroup(5);  // the current group is 0: still drawn
  auto canvas = ctrl_test::NewCanvas(20, 20);
  // This first draw must leave the canvas clear, so the blue found later can only come from the
  // draw made with an engine.
  box.UpdateCanvas(canvas.get());  // no engine yet
  EXPECT_TRUE(SameColour(PixelAt(canvas.get(), 2, 3), Rgba{0, 0, 0, 0}));
  box.SetSkinEngine(skin.Engine());
  SIZE size{};
  ASSERT_NE(box.GetImageSize(&size), nullptr);
  EXPECT_EQ(size.cx, 4);
  box.UpdateCanvas(canvas.get());
  EXPECT_TRUE(SameColour(PixelAt(canvas.get(), 2, 3), Rgba{0, 0, 255, 255}));
  // The 4 x 4 image is stretched over 10 x 6 pixels from (2, 3), which makes (11, 8) the last
  // pixel covered and (12, 8) the first one beyond.
  EXPECT_TRUE(SameColour(PixelAt(canvas.get(), 11, 8), Rgba{0, 0, 255, 255}));
  EXPECT_TRUE(SameColour(PixelAt(canvas.get(), 12, 8), Rgba{0, 0, 0, 0}));
}

TEST(ImageBox, StretchMarginsAgainstTheNaturalSize) {
  ctrl_test::TestSkin skin;
  skin.AddSolid("small.png", 10, 10, Rgba{1, 2, 3, 255});
  CZvDesktop desktop;
  auto* box = new CZvImageBox();
  box->SetParent(&desktop);
  desktop.AddChild(box);
  box->SetMemberImage(u"small.png", u"ZV_IMAGEBOX_BKGROUND", u"ZVCS_NORMAL");
  // The third and fifth values are margins along the same axis: 6 + 5 = 11 exceeds the image's 10
  // pixels by one, enough for the error. An image box is measured against its whole image, not a
  // quarter of it.
  box->SetStretch(1, 0, 6, 0, 5);
  box->RecheckSkin();
  EXPECT_EQ(desktop.GetCheckMessageSlotCount(), 0);  // no engine: no image to check
  desktop.SetSkinEngine(skin.Engine());
  box->RecheckSkin();
  ASSERT_EQ(desktop.GetCheckMessageSlotCount(), 1);
  EXPECT_EQ(desktop.GetCheckMessage(0)->text, u"拉伸区域设定错误");
  // The box came from new and is handed back through the desktop, before the locals go out of
  // scope.
  desktop.RemoveAllChildren();
}

}  // namespace

namespace {

TEST(StaticText, LayoutPlacesTheMeasuredTextInsideTheMargins) {
  // Selects the test text backend before any layout, since the expected rectangles rest on its
  // measure of 8 pixels per character at this size.
  UseTestTextBackend();
  struct Case {
    int align;
    RECT expected;  // "abcd" at 16 pixels: 32 x 16
  } cases[] = {{0, {13, 23, 45, 39}}, {8, {75, 51, 107, 67}}, {4, {44, 37, 76, 53}}, {13, {13, 23, 45, 39}}};
  // The button spans (10, 20) to (110, 70) and the text keeps 3 pixels from its edges. Align 0
  // starts at (13, 23); 8 ends at (107, 67), so it starts at 107 - 32 = 75 and 67 - 16 = 51; 4
  // centres on (60, 45), giving 60 - 16 = 44 and 45 - 8 = 37. The value 13 is expected to land
  // where 0 does.
  for (const Case& c : cases) {
    CZvButton button;
    button.SetLocation(10, 20, 0);
    button.SetSize(100, 50);
    EXPECT_EQ(button.LayoutText(), 1);  // no font, no text: nothing
    EXPECT_EQ(button.GetTextRect().right, 0);
    LOGFONTW font{};
    // In GDI a negative height asks for the character height without internal leading, here 16
    // pixels.
    font.lfHeight = -16;
    font.lfWeight = 400;
    button.SetTextFont(CreateFontIndirectW(&font));
    button.SetText(u"abcd");
    button.SetTextAlign(c.align);
    button.LayoutText();
    const RECT& r = button.GetTextRect();
    EXPECT_EQ(r.left, c.expected.left) << c.align;
    EXPECT_EQ(r.top, c.expected.top) << c.align;
    EXPECT_EQ(r.right, c.expected.right) << c.align;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.align;
    // Resetting with zeros must leave the button with no font at all, not with a default one.
    button.ResetTextFont(0, 0, 0);
    EXPECT_EQ(button.GetTextFont(), nullptr);
  }
}

}  // namespace
