// The skin window base: setters and their limits, caret pens, font records with the derived
// small font and the keypad font, saved size, transparent margins, the window rectangle, window
// size limits and the background checks.
#include <gtest/gtest.h>

#include <cstdint>

#include "controls/USprite.h"
#include "controls/ZvButton.h"
#include "controls/ZvDesktop.h"
#include "controls/ZvImageBox.h"
#include "controls/ZvPicFrame.h"
#include "platform/WinString.h"
#include "controls/ZvDialogEx.h"
#include "tests/controls/CtrlTestSkin.h"
#include "tests/controls/SkinWindowFixture.h"

namespace {

using skinwindowtest::SkinWindowTest;

// Negative page references and divider sides become 0, while values in range pass through
// unchanged. The output variables start at other numbers, so a getter that wrote nothing would
// fail.
TEST(SkinWindowBase, SettersLimitOutOfRangeValues) {
  CZvDialogEx window;
  EXPECT_EQ(window.GetCtrlType(), CTRL_TYPE_DIALOGEX);
  int refer = 7;
  window.SetPageBtnRefer(-1);
  window.GetPageBtnRefer(&refer);
  EXPECT_EQ(refer, 0);
  window.SetDividerLine(-3, 0, 5, 2);
  int l = 9, t = 9, r = 9, b = 9;
  window.GetDividerLine(&l, &t, &r, &b);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(r, 5);
  EXPECT_EQ(b, 2);
  window.SetCandPlacement(1);
  // The second call moves the old placement, 1, into the previous one. With a single call the two
  // getters could not be told apart this way.
  window.SetCandPlacement(2);
  EXPECT_EQ(window.GetCandPlacement(), 2);
  EXPECT_EQ(window.GetPrevCandPlacement(), 1);
}

TEST(SkinWindowBase, CaretPensFollowWeightAndColourList) {
  CZvDialogEx window;
  COLORREF colour = 5;
  int weight = 5;
  // A weight of 0 makes no pens, and the getter then reports colour 0 with weight 1 instead of the
  // values passed in.
  window.SetCursor(0x123456, 0);
  EXPECT_TRUE(window.GetCaretPens().empty());
  window.GetCursor(&colour, &weight);
  EXPECT_EQ(colour, 0u);
  EXPECT_EQ(weight, 1);
  // The weight gives the number of pens: 3 makes three, each in the given colour and fully opaque.
  window.SetCursor(0x123456, 3);
  ASSERT_EQ(window.GetCaretPens().size(), 3u);
  for (const auto& pen : window.GetCaretPens()) {
    EXPECT_EQ(pen->color, 0x123456u);
    EXPECT_EQ(pen->alpha, 255);
  }
  window.GetCursor(&colour, &weight);
  EXPECT_EQ(colour, 0x123456u);
  EXPECT_EQ(weight, 3);
  ColorList list;
  list.push_back(std::make_unique<ColorItem>(0xAA, 10));
  // A colour list replaces the pens made from the weight. One item leaves one pen, which takes its
  // alpha from the item, 10 here, not the 255 used before.
  window.SetCursorColors(list);
  ASSERT_EQ(window.GetCaretPens().size(), 1u);
  EXPECT_EQ(window.GetCaretPens()[0]->alpha, 10);
}

// The small size is half the given size, rounded down, and kept between 9 and 32: 21 gives 10, 12
// would give 6 and is raised to 9, 100 would give 50 and ends at 32.
TEST(SkinWindowBase, SmallFontIsHalfTheLastSetFontAtLeastNinePoints) {
  struct Case {
    int size;
    int small;
  } cases[] = {{30, 15}, {12, 9}, {21, 10}, {0, 9}, {64, 32}, {100, 32}};
  for (const Case& c : cases) {
    CZvDialogEx window;
    window.SetCompFont(u"A", u"B", c.size, 7, 1, 0, 0x11, 0x22);
    ZV_DLG_FONT_T* small = window.GetSmallFontRecord();
    EXPECT_EQ(small->chineseSize, c.small) << c.size;
    EXPECT_EQ(small->latinSize, c.small) << c.size;
    EXPECT_EQ(small->chineseBold, 1);
    EXPECT_EQ(small->color2, 0x22u);
    // The candidate font is set after the composition font, so the small record must now carry its
    // colour 0x33. Null font names are accepted here, and the size rule stays the same.
    window.SetCandFont(nullptr, nullptr, c.size, 7, 0, 0, 0x33, 0x44);
    EXPECT_EQ(window.GetSmallFontRecord()->chineseSize, c.small) << c.size;
    EXPECT_EQ(window.GetSmallFontRecord()->color1, 0x33u);
  }
}

TEST_F(SkinWindowTest, CandFontSetsTheKeypadAndForgetsTheSavedSize) {
  CZvDialogEx window;
  // The engine has to be set before SaveSize, since a window without one saves no size.
  window.SetSkinEngine(engine);
  const SIZE size{50, 40};
  window.SetWindowSize(&size);
  window.SaveSize();
  EXPECT_EQ(window.GetSavedWidth(), 50);
  EXPECT_EQ(window.GetSavedDisplayStyle(), 0);
  // Size 0 selects defaults: 12 for the candidate font and 9 for the keypad font, the same lower
  // limit as for the small font. The first colour becomes the keypad's normal colour and the
  // second its hot colour. The saved width and height go back to 0, so a size saved under the old
  // font is not kept.
  window.SetCandFont(u"宋体", u"Arial", 0, 0, 0, 0, 0x0000FF, 0x00FF00);
  EXPECT_EQ(window.GetSavedWidth(), 0);
  EXPECT_EQ(window.GetSavedHeight(), 0);
  EXPECT_EQ(window.GetSavedDisplayStyle(), 0);
  EXPECT_EQ(window.GetCandFontRecord()->chineseSize, 12);
  EXPECT_EQ(engine->GetUSprite()->GetWantedFont().size, 9);
  EXPECT_EQ(engine->GetUSprite()->GetWantedFont().normalColor, 0x0000FFu);
  EXPECT_EQ(engine->GetUSprite()->GetWantedFont().hotColor, 0x00FF00u);
}

TEST(SkinWindowBase, WithoutEngineNothingIsSavedAndNoCanvasHasNoMargins) {
  CZvDialogEx window;
  const SIZE size{168, 40};
  window.SetWindowSize(&size);
  window.SaveSize();
  EXPECT_EQ(window.GetSavedWidth(), 0);
  EXPECT_EQ(window.GetSavedHeight(), 0);
  // Without an engine the saved style reads 2, while a save with an engine gives 0 in the test
  // above.
  EXPECT_EQ(window.GetSavedDisplayStyle(), 2);
  // The margins start at 1 below, so the zero sum shows that the getter wrote them even though
  // there is no canvas to measure.
  window.UpdateCanvasTransArea();
  int l = 1, t = 1, r = 1, b = 1;
  window.GetCanvasTransArea(&l, &t, &r, &b);
  EXPECT_EQ(l + t + r + b, 0);
  window.SetPosition(100, 50);
  RECT rect{};
  window.GetWindowRect(&rect);
  // The rectangle needs neither engine nor canvas: it is position plus window size, 100 + 168 =
  // 268 and 50 + 40 = 90.
  EXPECT_TRUE(skinwindowtest::SameRect(rect, RECT{100, 50, 268, 90})) << skinwindowtest::Show(rect);
  EXPECT_EQ(window.GetCanvas(), nullptr);
  EXPECT_EQ(window.HitTestUModeKey(0, 0), CUSprite::kNoKey);
  int button = 0;
  POINT point{0, 0};
  // A miss returns 0 but still writes the output, setting button to 2.
  EXPECT_EQ(window.HitTestPageBtn(&button, 0, &point), 0);
  EXPECT_EQ(button, 2);
}

}  // namespace

namespace {

// Coordinates are held to 16384, so later sums of a few of them stay far from integer overflow.
// Divider sides have 0 as their lower limit, while the composition offset may be negative, down to
// -16384.
TEST_F(SkinWindowTest, ExtremeSkinValuesAreLimitedBeforeTheWindowArithmetic) {
  CZvDialogEx window;
  window.SetDividerLine(INT32_MAX, 7, INT32_MAX, -5);
  int l = 0, t = 0, r = 0, b = 0;
  window.GetDividerLine(&l, &t, &r, &b);
  EXPECT_EQ(l, 16384);
  EXPECT_EQ(t, 7);
  EXPECT_EQ(b, 0);
  window.SetCompOffset(INT32_MIN, INT32_MAX);
  int x = 0, y = 0;
  window.GetCompOffset(&x, &y);
  EXPECT_EQ(x, -16384);
  EXPECT_EQ(y, 16384);
  // The limit on the weight also bounds memory, because one pen is allocated for each unit of
  // weight.
  window.SetCursor(0xFF, INT32_MAX);
  EXPECT_EQ(window.GetCaretPens().size(), 16384u);
  window.SetTextOutMargin(INT32_MAX, 1, INT32_MAX, 2);
  const RECT margins = window.GetMargins();
  EXPECT_EQ(margins.left, 16384);
  EXPECT_EQ(margins.top, 1);
}

}  // namespace

namespace {

TEST(SkinWindowBase, PictureFramesAreCollectedFromTheWholeSubtreeInOrder) {
  CZvDialogEx window;
  // Both links are set, parent to child and child to parent, before the name is given.
  auto add = [](CZvCtrlBase* parent, CZvCtrlBase* child, const WCHAR* name) {
    child->SetParent(parent);
    parent->AddChild(child);
    child->SetName(name);
    return child;
  };
  add(&window, new CZvPicFrame(), u"a");
  CZvCtrlBase* inner = add(&window, new CZvDialogEx(), u"inner");
  add(inner, new CZvPicFrame(), u"b");
  add(inner, new CZvButton(), u"c");
  add(&window, new CZvPicFrame(), u"d");
  std::vector<std::unique_ptr<PicFrameEntry>> frames;
  // The walk goes depth first in child order, so frame b inside the inner dialog comes before d,
  // which was added to the window later. The button c is passed over, though it lies in the same
  // subtree.
  EXPECT_EQ(CZvDialogEx::CollectPicFrames(&window, &frames), 1);
  ASSERT_EQ(frames.size(), 3u);
  const WCHAR* names[] = {u"a", u"b", u"d"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(WcsEqual(frames[i]->name.get(), names[i])) << i;
    EXPECT_EQ(frames[i]->kind, 4);
  }
}

}  // namespace

namespace {

// Window sizes: each side at most 8192, the area at most a 3840 x 2160 screen's (the shorter
// side is cut), control size and window size alike; sizes of real skins stay as they are.
TEST(SkinWindowBase, WindowSizeIsLimitedToWhatAScreenShows) {
  struct Case {
    int w, h;
    int limitedW, limitedH;
  } cases[] = {
      {1920, 300, 1920, 300},  {3840, 2160, 3840, 2160}, {20000, 5, 8192, 5},     {5, 1000000, 5, 8192},
      {-3, 40, 0, 40},         {8192, 8192, 8192, 1012}, {3000, 8000, 1036, 8000}, {4000, 4000, 4000, 2073},
  };
  for (const Case& c : cases) {
    CZvDialogEx window;
    window.SetSize(c.w, c.h);
    EXPECT_EQ(window.GetWindowWidth(), c.limitedW) << c.w << "x" << c.h;
    EXPECT_EQ(window.GetWindowHeight(), c.limitedH) << c.w << "x" << c.h;
    EXPECT_EQ(window.GetWidth(), c.limitedW) << c.w << "x" << c.h;
    EXPECT_EQ(window.GetHeight(), c.limitedH) << c.w << "x" << c.h;
    const SIZE asked{c.w, c.h};
    window.SetWindowSize(&asked);
    EXPECT_EQ(window.GetWindowWidth(), c.limitedW) << c.w << "x" << c.h;
    EXPECT_EQ(window.GetWindowHeight(), c.limitedH) << c.w << "x" << c.h;
  }
}

// The windows of one desktop, wherever they lie in its tree, share one 4K screen's area
// (8294400 pixels); a window that shrinks or leaves the tree gives the others room again.
TEST(SkinWindowBase, WindowsOfOneSkinShareOneBudget) {
  // The windows lie at different depths: inner is a child of second, and deep sits below a plain
  // dialog inside first. A count of the desktop's direct children alone would miss both.
  CZvDesktop desktop;
  auto add = [](CZvCtrlBase* parent, CZvCtrlBase* child) {
    child->SetParent(parent);
    parent->AddChild(child);
    return child;
  };
  auto* first = static_cast<CZvDialogEx*>(add(&desktop, new CZvDialogEx()));
  auto* second = static_cast<CZvDialogEx*>(add(&desktop, new CZvDialogEx()));
  auto* inner = static_cast<CZvDialogEx*>(add(second, new CZvDialogEx()));
  CZvCtrlBase* plain = add(first, new CZvDialog());
  auto* deep = static_cast<CZvDialogEx*>(add(plain, new CZvDialogEx()));
  struct Step {
    CZvDialogEx* window;
    int height;  // of 4096 x 1000 asked
  } steps[] = {
      {inner, 1000}, {deep, 1000},
      {first, 25},  // 8294400 - 2 x 4096 x 1000 = 4096 x 25
      {second, 0},  // none
      {first, 25},  // its own area does not count against it
  };
  // The order of the steps matters, as each window gets only what the earlier ones left. The width
  // stays at 4096 even when nothing is left, because the height is the shorter side and is the one
  // cut, down to 0.
  for (const Step& step : steps) {
    step.window->SetSize(4096, 1000);
    EXPECT_EQ(step.window->GetWindowWidth(), 4096);
    EXPECT_EQ(step.window->GetWindowHeight(), step.height);
    EXPECT_EQ(step.window->GetHeight(), step.height);
  }
  inner->SetSize(100, 20);
  second->SetSize(4096, 1000);
  // 8294400 - (4096 x 1000 + 4096 x 25 + 100 x 20) = 4096 x 999.5
  EXPECT_EQ(second->GetWindowHeight(), 999);
  // Removing the plain dialog takes deep out of the tree with it. The others then use 4096 x 999 +
  // 100 x 20 = 4093904 pixels, which leaves room for the full 4096 x 1000.
  first->RemoveChild(plain);
  first->SetSize(4096, 1000);
  EXPECT_EQ(first->GetWindowHeight(), 1000);
  desktop.RemoveAllChildren();
}

// The background checks: margins wider or taller than the background picture are an error,
// summed without overflow; a child picture larger than the background is a warning.
TEST(SkinWindowBase, BackgroundChecksReportStretchAndChildPictures) {
  ctrl_test::TestSkin skin;
  skin.AddSolid("bg.png", 10, 8, ctrl_test::Rgba{1, 2, 3, 255});
  skin.AddSolid("big.png", 12, 4, ctrl_test::Rgba{1, 2, 3, 255});
  // The background is 10 x 8. Margins that add up to exactly that, 5 + 5 and 4 + 4, are accepted,
  // while 6 + 5 = 11 is an error. INT32_MAX + 1 in 32 bits would wrap to a negative number and
  // slip under the limit.
  struct Case {
    int left, top, right, bottom;
    bool error;
  } cases[] = {
      {5, 4, 5, 4, false},      {6, 0, 5, 0, true},       {0, 5, 0, 4, true},
      {INT32_MAX, 0, 1, 0, true}, {0, 1, 0, INT32_MAX, true}, {INT32_MAX, 0, INT32_MAX, 0, true},
  };
  for (const Case& c : cases) {
    // A new desktop for each row starts with no messages, so the slot count belongs to that row
    // alone. The window is attached before the check, because the messages are read from the
    // desktop.
    CZvDesktop desktop;
    auto* window = new CZvDialogEx();
    window->SetParent(&desktop);
    desktop.AddChild(window);
    window->SetMemberImage(u"bg.png", u"ZV_DIALOG_BKGROUND", u"ZVCS_NORMAL");
    window->SetStretch(0, c.left, c.top, c.right, c.bottom);
    window->SetSkinEngine(skin.Engine());
    window->RecheckSkin();
    // An assertion rather than an expectation, since the lines below read message 0 and need it to
    // exist.
    ASSERT_EQ(desktop.GetCheckMessageSlotCount(), c.error ? 1 : 0) << c.left << "," << c.right;
    if (c.error) {
      EXPECT_EQ(desktop.GetCheckMessage(0)->text, u"拉伸区域设定错误");
      EXPECT_EQ(desktop.GetCheckMessage(0)->level, 1);
    }
    desktop.RemoveAllChildren();
  }
  CZvDesktop desktop;
  auto* window = new CZvDialogEx();
  window->SetParent(&desktop);
  desktop.AddChild(window);
  window->SetMemberImage(u"bg.png", u"ZV_DIALOG_BKGROUND", u"ZVCS_NORMAL");
  auto* box = new CZvImageBox();
  box->SetParent(window);
  window->AddChild(box);
  // The child picture is 12 x 4 against 10 x 8: wider but not taller, so exceeding one side is
  // enough for the warning. The message gives the child's size first, then the background's.
  box->SetMemberImage(u"big.png", u"ZV_IMAGEBOX_BKGROUND", u"ZVCS_NORMAL");
  window->SetSkinEngine(skin.Engine());
  window->CheckChildImages();
  ASSERT_EQ(desktop.GetCheckMessageSlotCount(), 1);
  EXPECT_EQ(desktop.GetCheckMessage(0)->text, u"使用的图片{cx=12,cy=4}比背景图片{cx=10,cy=8}大");
  EXPECT_EQ(desktop.GetCheckMessage(0)->level, 0);
  desktop.RemoveAllChildren();
}

}  // namespace
