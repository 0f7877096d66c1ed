/*
 * Runs the skin's status bar from the flags and position held in the data cache. SetSkinEngine has
 * to come first, since it fetches the cache and binds the child buttons to slots_, which the other
 * steps index by button id. UpdateData then follows two flags: dataChanged leads through layout,
 * button states and drawing, while placementChanged only moves the window. visibleGroups_ holds
 * the first button id of each group on show and narrows what the cache allows.
 */
#include "controls/ZvSkinStatus.h"

#include <algorithm>

#include "controls/ZvButton.h"
#include "controls/ZvItemDraw.h"
#include "controls/ZvMappingTable.h"
#include "engine/EngDataCache2.h"
#include "engine/MonitorWorkAreas.h"
#include "engine/Placement.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "graphics/MemDIBSprite.h"
#include "graphics/xImageSprite.h"

namespace {

// Partners that take the place of their group's first button.
struct SharedPlace {
  int head;
  int partner;
};
// Buttons 1 and 2 both land on button 0, so that group has three faces on one spot. An id that is
// not listed as a partner keeps the place the skin gave it.
constexpr SharedPlace kSharedPlaces[] = {{0, 1}, {0, 2}, {3, 4}, {5, 6}, {7, 8}, {10, 11}};

constexpr int kCtrlStatusNormal = 0;
constexpr int kCtrlStatusMouseOver = 1;
constexpr int kCtrlStatusPressed = 2;
constexpr int kCtrlStatusDisable = 3;

}  // namespace

CZvCtrlBase* CreateStatusDialogCtrl() { return new CZvSkinStatus(); }

CZvSkinStatus::CZvSkinStatus() { SetCtrlType(CTRL_TYPE_STATUSDIALOG); }

CZvSkinStatus::~CZvSkinStatus() {
  visibleGroups_.clear();
  for (StatusButtonSlot& slot : slots_) slot = StatusButtonSlot{};
}

int CZvSkinStatus::SetSkinEngine(CSkinEngine2* engine) {
  // A null engine leaves the cache pointer as it was.
  if (engine != nullptr) dataCache_ = engine->GetDataCache();
  const int result = CZvPanel::SetSkinEngine(engine);
  BindButtons();
  return result;
}

void CZvSkinStatus::BindButtons() {
  for (int id = 0; id < kStatusButtonCount; ++id) {
    CZvCtrlBase* child = FindChildByName(GetStatusButtonName(id));
    // A missing child, or one that is not a CZvButton, leaves a null slot, so code that reads
    // slots_ has to test the pointer.
    slots_[id].button = dynamic_cast<CZvButton*>(child);
  }
  GetDefaultStatusButtons(&visibleGroups_);
  // The range test comes before the slot lookup, so an id outside 0 to kStatusButtonCount - 1 is
  // dropped without indexing slots_.
  std::erase_if(visibleGroups_, [this](int id) {
    return id < 0 || id >= kStatusButtonCount || slots_[id].button == nullptr;
  });
}

void CZvSkinStatus::ShareGroupPlaces() {
  for (const SharedPlace& place : kSharedPlaces) {
    CZvButton* head = slots_[place.head].button;
    CZvButton* partner = slots_[place.partner].button;
    if (head == nullptr || partner == nullptr) continue;
    partner->SetLocation(head->GetX(), head->GetY(), head->GetAlign());
    partner->SetSize(head->GetWidth(), head->GetHeight());
  }
}

int CZvSkinStatus::UpdateData(int noFlatten) {
  noFlatten_ = noFlatten;
  if (dataChanged) {
    // The window size follows the (limited) skin size, and the control keeps that same size,
    // so that buttons aligned to its far edges stay on the canvas.
    SetLocation(0, 0, 9);
    SetSize(GetWidth(), GetHeight());
    // Partners take over their head's place before RecalcRect runs, so that their rectangles are
    // worked out from the shared spot.
    ShareGroupPlaces();
    for (StatusButtonSlot& slot : slots_) {
      if (slot.button != nullptr) slot.button->RecalcRect();
    }
    UpdateButtonStates();
    UpdateCanvas(nullptr);
  }
  if (placementChanged) PlaceWindow();
  return 1;
}

void CZvSkinStatus::CopyButtonFlags() {
  if (dataCache_ == nullptr) return;
  for (int id = 0; id < kStatusButtonCount; ++id) {
    slots_[id].entry.enabled = dataCache_->statusButtons[id].enabled;
    slots_[id].entry.visible = dataCache_->statusButtons[id].visible;
  }
}

BOOL CZvSkinStatus::IsButtonGroupShown(int id) const {
  int head = kStatusButtonNone;
  // visibleGroups_ lists group heads only, so a partner is looked up through its head. An id
  // without a group counts as hidden.
  if (!GetStatusButtonGroupHead(id, &head)) return 0;
  return std::find(visibleGroups_.begin(), visibleGroups_.end(), head) != visibleGroups_.end() ? 1 : 0;
}

void CZvSkinStatus::UpdateButtonStates() {
  if (GetSkinEngine() == nullptr || GetGlobal() == nullptr || dataCache_ == nullptr) return;
  CopyButtonFlags();
  for (int id = 0; id < kStatusButtonCount; ++id) {
    CZvButton* button = slots_[id].button;
    if (button == nullptr) continue;
    const ElementStateEntry& entry = slots_[id].entry;
    const BOOL shown = IsButtonGroupShown(id);
    button->SetEnabled(entry.enabled && shown ? 1 : 0);
    button->SetVisible(entry.visible && shown ? 1 : 0);
    if (!entry.visible) continue;
    int state = kCtrlStatusNormal;
    // Disabled wins over pressed, and pressed wins over hover.
    if (!entry.enabled) {
      state = kCtrlStatusDisable;
    } else if (id == dataCache_->pressedButton) {
      state = kCtrlStatusPressed;
    } else if (id == dataCache_->hoverButton) {
      state = kCtrlStatusMouseOver;
    }
    // These two buttons stay pressed while their switch is on, whatever the mouse does: with
    // softKeyboardPressed set, a hovered keyboard button goes from 1 to 2. A disabled one keeps 3.
    if (entry.enabled) {
      if (id == static_cast<int>(StatusButtonId::SoftKeyboard) && dataCache_->softKeyboardPressed) {
        state = kCtrlStatusPressed;
      }
      if (id == static_cast<int>(StatusButtonId::AccountBound) && dataCache_->accountBoundPressed) {
        state = kCtrlStatusPressed;
      }
    }
    button->SetState(state);
  }
}

int CZvSkinStatus::UpdateCanvas(CMemDIBSprite* canvas) {
  (void)canvas;
  if (!dataChanged) return 1;
  canvasChanged_ = 1;
  CMemDIBSprite* own = NewCanvas();
  own->CreateCanvas(width_, height_);
  CMemDIBSprite::ClearCanvas(own, 0);
  // The whole picture is stretched over the canvas before the children are drawn, so that they end
  // up on top of it.
  if (CxImageSprite* picture = GetBackgroundSprite()) {
    const SIZE size = skinwin::SpriteSize(picture);
    const RECT source{0, 0, size.cx, size.cy};
    CMemDIBSprite::DrawAlpahRect(own, picture, RECT{0, 0, width_, height_}, &source, &GetStretch(), 1, 0);
  }
  CZvPanel::UpdateCanvas(own);
  if (dataCache_ != nullptr && dataCache_->photoName != nullptr && dataCache_->photoName[0] != 0) DrawPicFrames();
  FinishCanvas();
  return 1;
}

void CZvSkinStatus::PlaceWindow() {
  // Without a cache the window goes to 0,0; without work areas the stored position is used
  // unadjusted.
  POINT position = dataCache_ != nullptr ? dataCache_->statusPos : POINT{0, 0};
  CSkinEngGlobal* global = GetGlobal();
  if (global != nullptr && global->GetWorkAreas() != nullptr) {
    const RECT margins{transLeft_, transTop_, transRight_, transBottom_};
    POINT placed = position;
    PlaceWindowInWorkArea(margins, global->GetWorkAreas(), &placed, position, SIZE{width_, height_});
    position = placed;
  }
  SetPosition(position.x, position.y);
}

void CZvSkinStatus::SetVisibleButtons(const std::vector<int>* buttons) {
  if (buttons != nullptr) visibleGroups_ = *buttons;
}

int CZvSkinStatus::GetVisibleButtons(std::vector<int>* out) {
  if (out != nullptr) *out = visibleGroups_;
  return 1;
}

// UpdateData leaves both flags set, so without this call the next one would lay out, draw and move
// again.
void CZvSkinStatus::ClearUpdateFlags() {
  dataChanged = 0;
  placementChanged = 0;
}
