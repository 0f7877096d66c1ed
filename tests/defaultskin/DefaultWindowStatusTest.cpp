// The built-in status bar: button layout per shown group, button states, the stretched
// background.
#include <algorithm>
#include <iterator>
#include <vector>

#include "graphics/xImageEx.h"
#include "tests/defaultskin/DefaultWindowTestFixture.h"

namespace {

using defaultwindowtest::AttachedLibrary;
using defaultwindowtest::PixelAt;

class DefaultWindowStatus : public AttachedLibrary {
 protected:
  void SetUp() override {
    AttachedLibrary::SetUp();
    LoadBuiltIn();
  }
  // The preview's sample faces: one shown face per group.
  void ShowSampleButtons() {
    const int shown[] = {0, 3, 6, 7, 9, 10, 12, 13, 14, 15};
    for (int id = 0; id < kStatusButtonCount; ++id) {
      const bool on = std::find(std::begin(shown), std::end(shown), id) != std::end(shown);
      engine->SetStatusButtonState(id, on, on);
    }
  }
  void Redraw() {
    status->SetUpdateFlags(1, 1);
    status->UpdateData();
  }
};

TEST_F(DefaultWindowStatus, BuiltInBarHoldsSixButtonsOverTheStretchedBackground) {
  ShowSampleButtons();
  Redraw();
  EXPECT_EQ(status->GetWidth(), 155);
  EXPECT_EQ(status->GetHeight(), 26);
  const int faces[] = {0, 6, 7, 9, 10, 12};
  for (int i = 0; i < 6; ++i) {
    const RECT& r = status->GetButton(faces[i]).position;
    EXPECT_EQ(r.left, 28 + 20 * i) << faces[i];
    EXPECT_EQ(r.top, 3) << faces[i];
    EXPECT_EQ(r.right - r.left, 20);
    EXPECT_EQ(r.bottom - r.top, 20);
    EXPECT_TRUE(status->GetButton(faces[i]).visible);
  }
  // Faces of groups the built-in configuration does not show stay hidden.
  for (int id : {3, 13, 14, 15}) EXPECT_FALSE(status->GetButton(id).visible) << id;
  CMemDIBSprite* canvas = status->GetCanvas();
  ASSERT_NE(canvas, nullptr);
  ASSERT_EQ(canvas->GetWidth(), 155);
  ASSERT_EQ(canvas->GetHeight(), 26);
  // The buttons are opaque pictures; the canvas keeps the background's own alpha elsewhere.
  EXPECT_EQ(PixelAt(canvas, 38, 13).a, 255);
  const RECT& margins = status->GetTransparentMargins();
  EXPECT_GE(margins.left, 0);
  EXPECT_LT(margins.left + margins.right, 155);
}

TEST_F(DefaultWindowStatus, BackgroundKeepsItsFixedColumns) {
  global->UpdateStatusButtonFlags({});  // no button over the background
  Redraw();
  CMemDIBSprite* canvas = status->GetCanvas();
  CxImageEx* background = status->GetBackground();
  ASSERT_NE(canvas, nullptr);
  ASSERT_NE(background, nullptr);
  ASSERT_EQ(background->GetWidth(), 36u);
  ASSERT_EQ(status->GetWidth(), 36);
  global->UpdateStatusButtonFlags({0, 5, 7, 9, 10, 12});
  Redraw();
  canvas = status->GetCanvas();
  ASSERT_EQ(canvas->GetWidth(), 155);
  const int height = static_cast<int>(background->GetHeight());
  // The left 28 and the right 7 columns are the picture's own (rows 0 and the last one hold no
  // button).
  for (int y : {0, height - 1}) {
    for (int x = 0; x < 36; ++x) {
      const bool fixed = x < 28 || x >= 36 - 7;
      if (!fixed) continue;
      const int column = x < 28 ? x : 155 - 36 + x;
      const ImageColor expected = background->GetPixelColor(x, height - 1 - y, true);
      const defaultwindowtest::Pixel actual = PixelAt(canvas, column, y);
      EXPECT_EQ(actual.a, expected.extra) << x << "," << y;
      if (expected.extra == 255) {
        EXPECT_EQ(actual.b, expected.blue) << x << "," << y;
        EXPECT_EQ(actual.r, expected.red) << x << "," << y;
      }
    }
  }
}

TEST_F(DefaultWindowStatus, ShownGroupsDecideTheLayout) {
  struct Case {
    std::vector<int> shownIds;
    int width;
    int button;
    RECT position;
  };
  const Case cases[] = {
      {{15}, 50, 15, {28, 3, 43, 13}},             // menu alone sits at the top of its column
      {{14, 15}, 50, 15, {28, 13, 43, 23}},        // menu below minimise, the column counted once
      {{14, 15}, 50, 14, {28, 3, 43, 13}},
      {{0, 13}, 75, 13, {48, 3, 68, 23}},          // the skin-change group borrows the size before it
      {{13}, 36, 13, {28, 3, 28, 3}},              // ... and takes no room as the first group
      {{}, 36, -1, {}},                            // nothing shown: the background's width
      {{0, 5, 7, 9, 10, 12, 14}, 170, 14, {148, 3, 163, 13}},
  };
  for (const Case& c : cases) {
    global->UpdateStatusButtonFlags(c.shownIds);
    Redraw();
    EXPECT_EQ(status->GetWidth(), c.width) << c.shownIds.size();
    if (c.button < 0) continue;
    const RECT& r = status->GetButton(c.button).position;
    EXPECT_EQ(r.left, c.position.left) << c.button;
    EXPECT_EQ(r.top, c.position.top) << c.button;
    EXPECT_EQ(r.right, c.position.right) << c.button;
    EXPECT_EQ(r.bottom, c.position.bottom) << c.button;
  }
}

TEST_F(DefaultWindowStatus, RedrawingKeepsEveryButtonsPlace) {
  // Groups shown and hidden: a redraw with the same inputs gives the same rectangles, also for
  // the faces that are not placed.
  const std::vector<std::vector<int>> shownIds = {{0, 5, 7, 9, 10, 12}, {15}, {}};
  for (const auto& ids : shownIds) {
    global->UpdateStatusButtonFlags(ids);
    Redraw();
    std::vector<RECT> first;
    for (int id = 0; id < kStatusButtonCount; ++id) first.push_back(status->GetButton(id).position);
    for (int round = 0; round < 3; ++round) Redraw();
    for (int id = 0; id < kStatusButtonCount; ++id) {
      const RECT& r = status->GetButton(id).position;
      EXPECT_TRUE(r.left == first[id].left && r.top == first[id].top && r.right == first[id].right &&
                  r.bottom == first[id].bottom)
          << "button " << id << " with " << ids.size() << " groups shown";
    }
  }
}

TEST_F(DefaultWindowStatus, ButtonStatesFollowTheDataCache) {
  struct Case {
    int enabled;
    int hover;
    int pressed;
    int softKeyboardPressed;
    int button;
    int state;
  };
  const Case cases[] = {
      {1, 16, 16, 0, 0, 0},  // normal
      {1, 0, 16, 0, 0, 1},   // hovered
      {1, 0, 0, 0, 0, 2},    // pressed wins over hovered
      {0, 0, 0, 0, 0, 3},    // disabled even when hovered and pressed
      {1, 16, 0, 1, 9, 2},   // the soft keyboard pressed while another button is the pressed one
      {0, 16, 16, 1, 9, 3},  // ... but never when disabled
      {1, 16, 0, 2, 11, 2},  // the account-bound face pressed by its own flag
  };
  for (const Case& c : cases) {
    ShowSampleButtons();
    engine->SetStatusButtonState(c.button, c.enabled, 1);
    cache->hoverButton = c.hover;
    cache->pressedButton = c.pressed;
    cache->softKeyboardPressed = c.softKeyboardPressed == 1;
    cache->accountBoundPressed = c.softKeyboardPressed == 2;
    Redraw();
    EXPECT_EQ(status->GetButton(c.button).state, c.state) << c.button << " hover " << c.hover;
    // The opaque 20 x 20 frame of that state (frames side by side in the strip) is copied into
    // the button's place.
    const int resource = c.button == 0 ? 8804 : (c.button == 9 ? 8813 : 8815);
    CxImageEx strip;
    ASSERT_TRUE(strip.LoadFromResource(GetBuiltinResourceTable(), FindResource(GetBuiltinResourceTable(), resource, "PNG"),
                                       kImageFormatPng));
    const RECT& place = status->GetButton(c.button).position;
    CMemDIBSprite* canvas = status->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    int mismatches = 0;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) {
        const ImageColor e = strip.GetPixelColor(20 * c.state + x, 19 - y, true);
        const defaultwindowtest::Pixel a = PixelAt(canvas, place.left + x, place.top + y);
        mismatches += a.b != e.blue || a.g != e.green || a.r != e.red || a.a != 255;
      }
    }
    EXPECT_EQ(mismatches, 0) << c.button << " state " << c.state;
  }
}

TEST_F(DefaultWindowStatus, MinimiseAndMenuDrawTheirFramesInTheirColumn) {
  // Shown with the Chinese-mode group: minimise at (48, 3), menu below it at (48, 13), frames of
  // 15 x 10 with alpha over the background. Where a frame is opaque its colour is the picture's.
  struct Case {
    int button;
    int resource;
    int enabled;
    int hover;
    int pressed;
    int state;
  };
  const Case cases[] = {{14, 8818, 1, 16, 16, 0}, {14, 8818, 1, 14, 16, 1}, {15, 8819, 1, 16, 15, 2},
                        {15, 8819, 0, 15, 15, 3}};
  HMODULE module = GetBuiltinResourceTable();
  for (const Case& c : cases) {
    global->UpdateStatusButtonFlags({0, 14, 15});
    for (int id : {0, 14, 15}) engine->SetStatusButtonState(id, 1, 1);
    engine->SetStatusButtonState(c.button, c.enabled, 1);
    cache->hoverButton = c.hover;
    cache->pressedButton = c.pressed;
    Redraw();
    const StateImageSet& set = status->GetButton(c.button);
    ASSERT_EQ(set.state, c.state);
    EXPECT_EQ(set.position.left, 48);
    EXPECT_EQ(set.position.top, c.button == 14 ? 3 : 13);
    CxImageEx strip;
    ASSERT_TRUE(strip.LoadFromResource(module, FindResource(module, c.resource, "PNG"), kImageFormatPng));
    CMemDIBSprite* canvas = status->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    int opaque = 0;
    int mismatches = 0;
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 15; ++x) {
        const ImageColor e = strip.GetPixelColor(15 * c.state + x, 9 - y, true);
        if (e.extra != 255) continue;
        ++opaque;
        const defaultwindowtest::Pixel a = PixelAt(canvas, 48 + x, set.position.top + y);
        mismatches += a.b != e.blue || a.g != e.green || a.r != e.red || a.a != 255;
      }
    }
    EXPECT_GT(opaque, 0) << c.resource << " frame " << c.state;
    EXPECT_EQ(mismatches, 0) << c.button << " state " << c.state;
  }
}

TEST_F(DefaultWindowStatus, PlacementKeepsTheBarInsideTheWorkArea) {
  ShowSampleButtons();
  cache->statusPos = POINT{100000, 100000};
  Redraw();
  RECT screen{0, 0, 0, 0};
  ASSERT_TRUE(engine->GetPrimaryMonitorWorkArea(&screen));
  const RECT& m = status->GetTransparentMargins();
  EXPECT_LE(status->GetX() + status->GetWidth() - m.right, screen.right);
  EXPECT_LE(status->GetY() + status->GetHeight() - m.bottom, screen.bottom);
}

}  // namespace
