/*
 * Lays out, draws and places the status bar from button images loaded once in Attach. UpdateData
 * runs the steps in a fixed order: LayoutButtons sets the rectangles and the bar's size,
 * UpdateButtonStates picks an image for each visible button, UpdateCanvas draws with both, and
 * PlaceWindow positions the result. Each step reads members that an earlier one wrote, above all
 * buttons_, width_, height_ and transparentMargins_. Placement can also run without a redraw, and
 * then works with the size and margins of the last one.
 */
#include "defaultskin/DefaultStatus.h"

#include <algorithm>
#include <vector>

#include "defaultskin/DefaultDrawHelpers.h"
#include "defaultskin/DefaultXmlData.h"
#include "engine/EngDataCache2.h"
#include "engine/Placement.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "graphics/MemDIBSprite.h"
#include "graphics/StretchSettings.h"
#include "graphics/xImageEx.h"
#include "platform/Module.h"

// Note the order: 8809/8810 are the punctuation buttons 7/8, 8811/8812 the width buttons 5/6.
const int kStatusButtonPng[kStatusButtonCount] = {8804, 8805, 8806, 8807, 8808, 8811, 8812, 8809,
                                                  8810, 8813, 8814, 8815, 8816, 8817, 8818, 8819};

namespace {

// These are indices into buttons_. 14 and 15 lie above the limit of 13 that LayoutButtons sets for
// the row, so they get a column of their own.
constexpr int kMinimizeButton = 14;
constexpr int kMenuButton = 15;
constexpr int kSoftKeyboardButton = 9;
constexpr int kAccountBoundButton = 11;

// Keys the image with magenta as the state image sets do.
void KeyWithMagenta(CxImageEx* image) {
  image->SetTransparentColor(ImageColor{0xFF, 0x00, 0xFF, 0x00});
  // Index 1 needs at least two palette entries; with fewer, index 0 is used.
  image->SetTransparentIndex(image->GetPaletteSize() > 1 ? 1 : 0);
}

SIZE FirstImageSize(const StateImageSet& set) {
  SIZE size{0, 0};
  set.GetImageSize(&size);
  return size;
}

// Applied to the button gap and the stretch margins, so that -3 in the description counts as 0.
int NonNegative(int value) { return value < 0 ? 0 : value; }

}  // namespace

CDefaultStatus::CDefaultStatus() = default;

CDefaultStatus::~CDefaultStatus() {
  background_.reset();
  for (StateImageSet& set : buttons_) set.FreeImages();
}

int CDefaultStatus::Attach(CSkinEngine2* engine) {
  // The base call must come first: it keeps the engine, through which LoadImages reaches the
  // global and its module.
  CDefaultDialog::Attach(engine);
  return LoadImages();
}

int CDefaultStatus::LoadImages() {
  CSkinEngGlobal* global = GetGlobal();
  if (global == nullptr) return 0;
  // The object exists even if the picture fails to load, which is why UpdateCanvas also checks for
  // pixels before drawing it.
  background_ = std::make_unique<CxImageEx>();
  defaultdraw::LoadPicture(global->GetModule(), kStatusBackgroundPng, background_.get());
  KeyWithMagenta(background_.get());
  // Every button is tried, whatever the earlier ones gave.
  int all = 1;
  for (int button = 0; button < kStatusButtonCount; ++button) {
    // The load stands to the left of && so that it still runs once all is 0. Swapped, the first
    // failure would skip the remaining buttons.
    all = LoadButtonImage(kStatusButtonPng[button], button) && all;
  }
  return all;
}

BOOL CDefaultStatus::LoadButtonImage(int resourceId, int button) {
  CSkinEngGlobal* global = GetGlobal();
  if (global == nullptr || button < 0 || button >= kStatusButtonCount) return 0;
  return defaultdraw::LoadStateStrip(global->GetModule(), resourceId, &buttons_[button]) ? 1 : 0;
}

// The two flags are independent and are not cleared here; the owner sets them through
// SetUpdateFlags. The result is 1 even when neither is set.
int CDefaultStatus::UpdateData() {
  opaque_ = 1;
  if (description_ != nullptr && updateFlag_) {
    LayoutButtons();
    UpdateButtonStates();
    UpdateCanvas();
  }
  if (placementFlag_) PlaceWindow();
  return 1;
}

void CDefaultStatus::CopyButtonFlags() {
  if (dataCache_ == nullptr) return;
  for (int i = 0; i < kStatusButtonCount; ++i) {
    buttons_[i].visible = dataCache_->statusButtons[i].visible;
    buttons_[i].enabled = dataCache_->statusButtons[i].enabled;
  }
}

// Gives each shown group one slot in a row. With gap 2 and two groups 20 wide, x goes 0, 22, 44; a
// column 16 wide then makes 44 + 16 + 2 = 62, and taking off the last gap leaves an extent of 60.
void CDefaultStatus::LayoutButtons() {
  CSkinEngGlobal* global = GetGlobal();
  if (global == nullptr || description_ == nullptr) return;
  const int spacing = NonNegative(description_->buttonGap);
  std::vector<int> flags;
  global->GetStatusButtonFlags(&flags);
  // Every redraw lays out from scratch: a button not placed this time starts from an empty
  // rectangle, so that the margins below never pile up on it.
  for (StateImageSet& set : buttons_) set.position = RECT{};
  int x = 0;
  SIZE size{0, 0};
  for (size_t g = 0; g < flags.size(); ++g) {
    if (!flags[g]) continue;
    std::vector<int> ids;
    GetStatusButtonGroupIds(&ids, static_cast<int>(g));
    // A group skipped here does not advance x, so it leaves no hole in the row.
    if (ids.empty() || ids[0] < 0 || ids[0] > 13) continue;
    // If the group's first button has no image, size keeps the value of the last group that had
    // one, or 0 by 0 at the start.
    if (buttons_[ids[0]].images[0] != nullptr) size = FirstImageSize(buttons_[ids[0]]);
    // The buttons of a group share one rectangle; which of them appears is settled later by their
    // visible flags.
    for (int id : ids) {
      if (id >= 0 && id < kStatusButtonCount) buttons_[id].position = RECT{x, 0, x + size.cx, size.cy};
    }
    x += size.cx + spacing;
  }

  // Minimise and menu share one column after the groups, menu below minimise.
  auto shown = [&](int id) {
    int group = -1;
    int position = -1;
    return FindStatusButtonGroup(&group, &position, id) && GetStatusButtonFlag(id, flags) != 0;
  };
  int column = 0;
  bool placed = false;
  SIZE minimize{0, 0};
  if (shown(kMinimizeButton)) {
    minimize = FirstImageSize(buttons_[kMinimizeButton]);
    buttons_[kMinimizeButton].position = RECT{x, 0, x + minimize.cx, minimize.cy};
    column = minimize.cx;
    placed = true;
  }
  if (shown(kMenuButton)) {
    const SIZE menu = FirstImageSize(buttons_[kMenuButton]);
    // When minimise is not shown, minimize.cy is 0 and the menu button moves to the top of the
    // column.
    buttons_[kMenuButton].position = RECT{x, minimize.cy, x + menu.cx, minimize.cy + menu.cy};
    column = std::max(column, static_cast<int>(menu.cx));
    placed = true;
  }
  int extent = placed ? x + column + spacing : x;
  // Takes off the gap after the last slot; with nothing placed there is none to take off.
  extent = extent != 0 ? extent - spacing : 0;

  const int backgroundWidth = background_ != nullptr ? static_cast<int>(background_->GetWidth()) : 0;
  const int backgroundHeight = background_ != nullptr ? static_cast<int>(background_->GetHeight()) : 0;
  // With extent 60, right margin 8, left margin 4 and a background 50 wide, the bar is 72 wide.
  // The background is a lower limit for the width but alone decides the height, so taller buttons
  // do not enlarge the bar.
  width_ = std::max(extent + description_->backgroundRightMargin + description_->buttonLeftMargin, backgroundWidth);
  height_ = backgroundHeight;
  for (StateImageSet& set : buttons_) {
    set.position.left += description_->buttonLeftMargin;
    set.position.right += description_->buttonLeftMargin;
    set.position.top += description_->buttonTopMargin;
    set.position.bottom += description_->buttonTopMargin;
  }
}

void CDefaultStatus::UpdateButtonStates() {
  CSkinEngGlobal* global = GetGlobal();
  if (global == nullptr || dataCache_ == nullptr) return;
  // The flags must be copied afresh each time, because the loop below overwrites visible with a
  // combined value. Without the copy, a button hidden once would stay hidden.
  CopyButtonFlags();
  const std::vector<int>& flags = global->GetStatusButtonFlagList();
  for (int i = 0; i < kStatusButtonCount; ++i) {
    StateImageSet& set = buttons_[i];
    set.visible = set.visible && GetStatusButtonFlag(i, flags) ? 1 : 0;
    // A hidden button keeps its old state, which does no harm because UpdateCanvas skips it.
    if (!set.visible) continue;
    // The states in order of precedence are disabled (3), pressed (2), hover (1) and normal (0).
    // Being disabled also outranks the two pressed flags checked below.
    if (!set.enabled) {
      set.state = 3;
      continue;
    }
    set.state = dataCache_->pressedButton == i ? 2 : (dataCache_->hoverButton == i ? 1 : 0);
    if (i == kSoftKeyboardButton && dataCache_->softKeyboardPressed) set.state = 2;
    if (i == kAccountBoundButton && dataCache_->accountBoundPressed) set.state = 2;
  }
}

void CDefaultStatus::UpdateCanvas() {
  // Must precede NewCanvas: it sets the old canvas aside so that its pixel block can be reused.
  DeleteCanvas();
  transparentMargins_ = RECT{};
  // Set before the early returns, so an empty canvas also counts as updated.
  canvasUpdated_ = 1;
  if (description_ == nullptr) return;
  CMemDIBSprite* canvas = NewCanvas();
  // A zero size leaves the canvas without pixels (and with zero margins).
  if (!canvas->CreateCanvas(width_, height_)) return;
  CMemDIBSprite::ClearCanvas(canvas, 0);
  if (background_ != nullptr && background_->HasPixels()) {
    const RECT source{0, 0, static_cast<LONG>(background_->GetWidth()), static_cast<LONG>(background_->GetHeight())};
    StretchSettings stretch;
    stretch.mode = STRETCH_MODE_STRETCH;
    stretch.left = NonNegative(description_->backgroundLeftMargin);
    stretch.top = NonNegative(description_->backgroundTopMargin);
    stretch.right = NonNegative(description_->backgroundRightMargin);
    stretch.bottom = NonNegative(description_->backgroundBottomMargin);
    CMemDIBSprite::DrawAlpah(canvas, background_.get(), 0, 0, width_, height_, &source, &stretch, 0, 1);
  }
  // Buttons go on after the background, each at its image's own size from the rectangle's top left
  // corner; the rectangle's width and height do not scale it.
  for (StateImageSet& set : buttons_) {
    if (!set.visible || set.state < 0 || set.state >= StateImageSet::kImageCount) continue;
    CxImageEx* image = set.images[set.state].get();
    if (image == nullptr) continue;
    CMemDIBSprite::DrawAlpah(canvas, image, set.position.left, set.position.top, static_cast<int>(image->GetWidth()),
                             static_cast<int>(image->GetHeight()), nullptr, nullptr, 1, 0);
  }
  int left = 0, top = 0, right = 0, bottom = 0;
  // Measured last, since the transparent edge depends on everything drawn above.
  CMemDIBSprite::GetTransparentMargins(canvas, &left, &top, &right, &bottom);
  transparentMargins_ = RECT{left, top, right, bottom};
}

void CDefaultStatus::PlaceWindow() {
  const POINT position = dataCache_ != nullptr ? dataCache_->statusPos : POINT{0, 0};
  // The cached position is stored first and stands as it is when there is no global or no work
  // areas.
  x_ = position.x;
  y_ = position.y;
  CSkinEngGlobal* global = GetGlobal();
  if (global == nullptr || global->GetWorkAreas() == nullptr) return;
  POINT placed = position;
  PlaceWindowInWorkArea(transparentMargins_, global->GetWorkAreas(), &placed, position, SIZE{width_, height_});
  x_ = placed.x;
  y_ = placed.y;
}
