// The skin status bar: binding the status buttons by name, the visible groups, shared places of a
// switch's faces, button states from the data cache, the canvas and the placement.
#include <gtest/gtest.h>

#include "controls/ZvButton.h"
#include "controls/ZvSkinStatus.h"
#include "engine/StatusButtons.h"
#include "tests/controls/SkinWindowFixture.h"

namespace {

// Tests fill the bar with Build, put slot states and cursor fields into the shared cache, then
// call Update and read the buttons back. The cache pointer, the engine and AddButton come from the
// base fixture.
class SkinStatusTest : public skinwindowtest::SkinWindowTest {
 protected:
  // A 200 x 30 status bar with a button for every id except those listed.
  void Build(std::initializer_list<int> missing = {}) {
    status.SetSize(200, 30);
    for (int id = 0; id < kStatusButtonCount; ++id) {
      if (std::find(missing.begin(), missing.end(), id) != missing.end()) continue;
      // Neighbouring buttons start 12 pixels apart, so a button moved onto another one's place
      // shows up in its x. A skipped id leaves a null entry in buttons, which a test must not
      // dereference.
      buttons[id] = AddButton(&status, GetStatusButtonName(id), id * 12, 4, 10, 10);
    }
    // The engine is set last, once the buttons are children under their names. The tests read the
    // bound slots straight after Build, with no Update in between.
    status.SetSkinEngine(engine);
  }
  void ShowAll() {
    for (int id = 0; id < kStatusButtonCount; ++id) cache->SetStatusButton(id, 1, 1);
  }
  // The defaults stand for a change of data with an unchanged placement. Both flags are written
  // before UpdateData runs.
  void Update(int data = 1, int placement = 0) {
    status.dataChanged = data;
    status.placementChanged = placement;
    status.UpdateData(1);
  }

  CZvSkinStatus status;
  CZvButton* buttons[kStatusButtonCount] = {};
};

TEST_F(SkinStatusTest, BindsButtonsByNameAndDropsGroupsWithoutTheirFirstButton) {
  Build({0});
  EXPECT_EQ(status.GetSlot(0).button, nullptr);
  EXPECT_EQ(status.GetSlot(1).button, buttons[1]);
  EXPECT_EQ(status.GetVisibleGroups(), (std::vector<int>{3, 5, 7, 9, 10, 12, 13, 14, 15}));
  ShowAll();
  Update();
  // The input-mode group has no first button: its other faces are never shown.
  EXPECT_FALSE(buttons[1]->IsVisible());
  EXPECT_FALSE(buttons[2]->IsEnabled());
  EXPECT_TRUE(buttons[3]->IsVisible());
  EXPECT_TRUE(buttons[4]->IsVisible());  // a face of the script group
}

TEST_F(SkinStatusTest, ChildOfAButtonNameThatIsNotAButtonLeavesTheSlotEmpty) {
  auto* dialog = AddWindow<CZvDialog>(&status);
  // The dialog takes the name of button 3 and Build leaves that button out, so the name is found
  // only on a child of the wrong type.
  dialog->SetName(GetStatusButtonName(3));
  Build({3});
  EXPECT_EQ(status.GetSlot(3).button, nullptr);
}

TEST_F(SkinStatusTest, FacesOfOneSwitchTakeTheFirstButtonsPlace) {
  Build();
  // The first face is moved after Build, so its partners must pick up the new place during Update,
  // not only at binding.
  buttons[0]->SetLocation(30, 5, 0);
  buttons[0]->SetSize(16, 18);
  Update();
  for (int id : {1, 2}) {
    EXPECT_EQ(buttons[id]->GetX(), 30) << id;
    EXPECT_EQ(buttons[id]->GetY(), 5) << id;
    EXPECT_EQ(buttons[id]->GetWidth(), 16) << id;
    EXPECT_EQ(buttons[id]->GetHeight(), 18) << id;
  }
  // Button 11 was built at x 132 and must now sit at 120, the place of button 10.
  EXPECT_EQ(buttons[11]->GetX(), buttons[10]->GetX());
  EXPECT_EQ(buttons[12]->GetX(), 12 * 12);  // not a partner
}

TEST_F(SkinStatusTest, ButtonStatesFollowTheCache) {
  Build();
  ShowAll();
  struct Case {
    const char* what;
    int id;
    int enabled, visible, hover, pressed, softPressed, accountPressed;
    // Expected state: 0 normal, 1 hover, 2 pressed, 3 disabled. Disabled wins over pressed, and
    // pressed wins over hover. The value 16 in hover or pressed matches no id in this table.
    int state;
  } cases[] = {
      {"normal", 5, 1, 1, 16, 16, 0, 0, 0},
      {"hover", 5, 1, 1, 5, 16, 0, 0, 1},
      {"hover and pressed", 5, 1, 1, 5, 5, 0, 0, 2},
      {"disabled whatever hover and pressed", 5, 0, 1, 5, 5, 0, 0, 3},
      {"soft keyboard pressed while another is", 9, 1, 1, 16, 3, 1, 0, 2},
      {"account bound pressed", 11, 1, 1, 16, 16, 0, 1, 2},
      {"soft keyboard flag on a disabled button", 9, 0, 1, 16, 16, 1, 0, 3},
  };
  for (const Case& c : cases) {
    // Shows and enables the slots again, because an earlier row may have disabled the one under
    // test.
    ShowAll();
    cache->SetStatusButton(c.id, c.enabled, c.visible);
    cache->hoverButton = c.hover;
    cache->pressedButton = c.pressed;
    cache->softKeyboardPressed = c.softPressed;
    cache->accountBoundPressed = c.accountPressed;
    Update();
    EXPECT_EQ(buttons[c.id]->GetState(), c.state) << c.what;
    EXPECT_EQ(buttons[c.id]->IsEnabled(), c.enabled) << c.what;
  }
  // A hidden slot keeps the button's previous state.
  buttons[6]->SetState(2);
  cache->SetStatusButton(6, 1, 0);
  Update();
  EXPECT_EQ(buttons[6]->GetState(), 2);
  EXPECT_FALSE(buttons[6]->IsVisible());
}

TEST_F(SkinStatusTest, CanvasHasTheSkinSizeAndPlacementAloneDoesNotRedraw) {
  Build();
  cache->statusPos = POINT{40, 60};
  Update(1, 1);
  ASSERT_NE(status.GetCanvas(), nullptr);
  EXPECT_EQ(status.GetCanvas()->GetWidth(), 200);
  EXPECT_EQ(status.GetCanvas()->GetHeight(), 30);
  RECT rect{};
  status.GetWindowRect(&rect);
  EXPECT_EQ(rect.right - rect.left, 200);
  // The canvas pointer is kept to compare after a move without new data: the same pointer means
  // that no new canvas replaced it.
  CMemDIBSprite* drawn = status.GetCanvas();
  cache->statusPos = POINT{300, 200};
  Update(0, 1);
  EXPECT_EQ(status.GetCanvas(), drawn);
  RECT moved{};
  status.GetWindowRect(&moved);
  EXPECT_NE(moved.left, rect.left);
}

}  // namespace
