/*
 * Sizes, places, draws and hit-tests the candidate window from the items and texts in the engine's
 * data cache. The steps depend on one another: UpdateData lays the items out from a zero origin
 * and computes the window size, UpdateLayout moves them inside the margins, and UpdateCanvas
 * paints the result into the control's own canvas. The rectangles live in the shared cache, so the
 * hit tests answer in the same coordinates that were drawn. Page buttons lent by another owner are
 * placed, drawn and tested apart from the panel's children.
 */
#include "controls/ZvSkinCand.h"

#include <algorithm>

#include "controls/ZvButton.h"
#include "controls/ZvItemDraw.h"
#include "controls/ZvMappingTable.h"
#include "defaultskin/DefaultDrawHelpers.h"
#include "engine/EngDataCache2.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "graphics/MemDIBSprite.h"
#include "graphics/xImageEx.h"
#include "graphics/xImageSprite.h"

namespace {

constexpr int kCandHelpPng = 8602;
constexpr int kMinCandWidth = 120;

using skinwin::HasText;
using skinwin::Holds;

}  // namespace

CZvCtrlBase* CreateCandDialogCtrl() { return new CZvSkinCand(); }

CZvSkinCand::CZvSkinCand() { SetCtrlType(CTRL_TYPE_CANDDIALOG); }

CZvSkinCand::~CZvSkinCand() = default;

// The help image is loaded after the base call because LoadBuiltinHelpImage needs GetSkinEngine
// and the global to be available.
int CZvSkinCand::SetSkinEngine(CSkinEngine2* engine) {
  if (engine != nullptr) dataCache_ = engine->GetDataCache();
  const int result = CZvPanel::SetSkinEngine(engine);
  LoadBuiltinHelpImage();
  return result;
}

BOOL CZvSkinCand::LoadBuiltinHelpImage() {
  CSkinEngGlobal* global = GetGlobal();
  if (GetSkinEngine() == nullptr || global == nullptr) return 0;
  return defaultdraw::LoadStateStrip(global->GetModule(), kCandHelpPng, &helpImage_) ? 1 : 0;
}

// Computes content size first, then adds margins, then grows to the background picture, the
// minimum width and the saved height. Without items or a candidate font the size starts from 0 and
// only those later steps enlarge it. Without an engine or global it returns 0 and changes nothing.
int CZvSkinCand::UpdateData(int noFlatten) {
  CSkinEngGlobal* global = GetGlobal();
  if (GetSkinEngine() == nullptr || global == nullptr) return 0;
  noFlatten_ = noFlatten;
  helpImage_.visible = 0;
  // The layout below writes fresh rectangles without margins, so the shift already applied must be
  // forgotten or OffsetCandItems would move them by too little.
  offset_ = POINT{};
  const RECT margins = GetMargins();
  HFONT candFont = candFont_.GetChineseFont();
  if (dataCache_ != nullptr && !dataCache_->candItems.empty() && candFont != nullptr) {
    SetCandPlacement(global->GetCandPlacement());
    RECT bounds{};
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    int itemWidth = 0;
    HFONT small = smallFont_.GetChineseFont();
    const bool grid = dataCache_->candLayout == 1;
    if (grid) {
      LayoutItemsInGrid(this, &bounds, &x, &y, &lineHeight, &itemWidth, 0, candFont, small);
    } else {
      LayoutItemsInLine(this, &bounds, &x, &y, &lineHeight, &itemWidth, 0, 0, candFont, small);
    }
    const bool twoWindows = ReadDisplayStyle() == 1;
    if (twoWindows && HasText(dataCache_->tipText.get()) && small != nullptr) {
      SIZE tip{0, 0};
      if (CMemDIBSprite::GetStrSize(GetMeasureDC(), &tip, dataCache_->tipText.get(), small) != 0) {
        const int g = grid ? 8 : 5;
        // The tip goes below the point where the layout ended, with a gap of 8 in the grid and 5
        // in a line, and the bounds then grow to take it in.
        dataCache_->tipRect = RECT{x, y + g, x + tip.cx, y + g + tip.cy};
        bounds.right = std::max(bounds.right, dataCache_->tipRect.right);
        bounds.bottom = std::max(bounds.bottom, dataCache_->tipRect.bottom);
      }
    }
    contentWidth_ = bounds.right - bounds.left;
    contentHeight_ = std::max(lineHeight, static_cast<int>(bounds.bottom - bounds.top));
    const int rows = global->GetMinCandRows();
    // Reserves room for a minimum number of rows with a gap of 5 between them; the last gap is
    // taken off again. A line height of 20 and 5 rows give 25 * 5 - 5 = 120.
    if (twoWindows && rows != 0 && !grid) contentHeight_ = std::max(contentHeight_, (lineHeight + 5) * rows - 5);
    width_ = margins.left + margins.right + contentWidth_;
    height_ = margins.top + margins.bottom + contentHeight_;
  } else {
    width_ = 0;
    height_ = 0;
  }
  extraTopOffset_ = 0;
  if (CxImageSprite* picture = GetBackgroundSprite()) {
    const SIZE size = skinwin::SpriteSize(picture);
    const int bw = std::max(width_, static_cast<int>(size.cx));
    const int bh = std::max(height_, static_cast<int>(size.cy));
    if (bh > height_) {
      if (global->GetDisplayStyle() == 0) {
        // Centres the content in a taller background. A picture 200 high with content of 100 and
        // margins of 10 and 10 gives (200 - 100 - 20) / 2 = 40. With no items contentHeight_ still
        // has its earlier value, so the result is held at 0 or more.
        extraTopOffset_ = std::max((bh - contentHeight_ - margins.bottom - margins.top) / 2, 0);
      }
      height_ = bh;
    }
    if (bw > width_) width_ = bw;
  }
  width_ = defaultdraw::RoundUpTo8(std::max(width_, kMinCandWidth));
  // While the display style is unchanged the window does not become lower than its saved height; a
  // change of style lets it shrink.
  if (ReadDisplayStyle() == savedDisplayStyle_) height_ = std::max(height_, savedHeight_);
  return 1;
}

// Needs the size from UpdateData. minWidth can only widen the window.
int CZvSkinCand::UpdateLayout(int minWidth) {
  width_ = std::max(width_, minWidth);
  SetLocation(0, 0, 9);
  SetSize(width_, height_);
  if (lentPageUp_ != nullptr && lentPageDown_ != nullptr) {
    lentPageUp_->SetParent(this);
    lentPageDown_->SetParent(this);
  }
  OffsetCandItems();
  SaveSize();
  return 1;
}

// Moves the rectangles by the difference between the wanted and the applied offset, so a repeated
// call does no harm: with a left margin of 10 the first call shifts by 10 and the next by 0.
void CZvSkinCand::OffsetCandItems() {
  if (GetSkinEngine() == nullptr || dataCache_ == nullptr) return;
  const RECT margins = GetMargins();
  const int dx = margins.left - offset_.x;
  const int dy = margins.top + extraTopOffset_ - offset_.y;
  offset_ = POINT{margins.left, margins.top + extraTopOffset_};
  const int style = ReadDisplayStyle();
  for (auto& owned : dataCache_->candItems) {
    CandItem* item = owned.get();
    if (!skinwin::IsShownInStyle(item, style)) continue;
    if (dataCache_->labelsShown) OffsetRect(&item->labelRect, dx, dy);
    OffsetRect(&item->textRect, dx, dy);
  }
  if (dataCache_->candLayout == 2) {
    // Icon rectangles move for every item, including those not shown in the current style.
    for (auto& owned : dataCache_->candItems) {
      if (owned != nullptr) OffsetRect(&owned->iconRect, dx, dy);
    }
  }
  if (style == 1 && HasText(dataCache_->tipText.get())) OffsetRect(&dataCache_->tipRect, dx, dy);
  if (helpImage_.visible && helpImage_.images[0] != nullptr) OffsetRect(&helpImage_.position, dx, dy);
}

// Ignores the canvas passed in and paints into canvas_. The old canvas is deleted and the change
// flagged before the checks, so hidden candidates leave no old picture behind.
int CZvSkinCand::UpdateCanvas(CMemDIBSprite* canvas) {
  (void)canvas;
  DeleteCanvas();
  canvasChanged_ = 1;
  CSkinEngGlobal* global = GetGlobal();
  if (GetSkinEngine() == nullptr || global == nullptr || dataCache_ == nullptr || !dataCache_->candShown) return 1;
  if (width_ > 0 && height_ > 0) {
    BuildBackgroundCanvas(true, 4, 0, 1);
    CZvPanel::UpdateCanvas(canvas_.get());
    if (lentPageUp_ != nullptr && lentPageDown_ != nullptr) {
      lentPageUp_->UpdateCanvas(canvas_.get());
      lentPageDown_->UpdateCanvas(canvas_.get());
    }
    if (HasText(dataCache_->photoName.get())) DrawPicFrames();
  }
  CMemDIBSprite* own = canvas_.get();
  if (own != nullptr) {
    const int style = ReadDisplayStyle();
    auto& items = dataCache_->candItems;
    for (size_t i = 0; i < items.size(); ++i) {
      CandItem* item = items[i].get();
      // The first item without a layout ends the drawing, while items of another style are merely
      // skipped. The index therefore counts the whole list, not just the drawn items.
      if (item == nullptr || !item->laidOut) break;
      if (skinwin::IsShownInStyle(item, style)) DrawCandItem(item, static_cast<int>(i), own);
    }
    const int state = dataCache_->candButtonState;
    // The button state selects the image, so a state outside the array draws no help image.
    if (helpImage_.visible && state >= 0 && state < StateImageSet::kImageCount &&
        helpImage_.images[state] != nullptr) {
      CxImageEx* image = helpImage_.images[state].get();
      const RECT source{0, 0, static_cast<LONG>(image->GetWidth()), static_cast<LONG>(image->GetHeight())};
      const RECT& at = helpImage_.position;
      CMemDIBSprite::DrawAlpah(own, image, at.left, at.top, at.right - at.left, at.bottom - at.top, &source,
                               nullptr, 1, 0);
    }
    if (style == 1 && HasText(dataCache_->tipText.get()) && smallFont_.GetChineseFont() != nullptr &&
        dataCache_->tipShown) {
      const POINT at{dataCache_->tipRect.left, dataCache_->tipRect.top};
      DrawTextWithFont(dataCache_->tipText.get(), &smallFont_, dataCache_->IsTipTextLink(), &at, own,
                       candFont_.color2);
    }
  }
  FinishCanvas();
  return 1;
}

// The lent buttons are drawn over the children, so they are asked first.
CZvCtrlBase* CZvSkinCand::ChildFromPoint(int x, int y) {
  if (lentPageUp_ != nullptr && lentPageUp_->HitTest(x, y)) return lentPageUp_;
  if (lentPageDown_ != nullptr && lentPageDown_->HitTest(x, y)) return lentPageDown_;
  return CZvPanel::ChildFromPoint(x, y);
}

BOOL CZvSkinCand::ItemRect(int index, RECT* out) {
  if (dataCache_ == nullptr || index < 0 || index >= static_cast<int>(dataCache_->candItems.size())) return 0;
  const CandItem* item = dataCache_->candItems[static_cast<size_t>(index)].get();
  if (!skinwin::IsShownInStyle(item, ReadDisplayStyle())) return 0;
  *out = skinwin::ItemHitRect(*item, dataCache_->labelsShown);
  return 1;
}

// Answers the index in the full candidate list; where rectangles overlap, the lower index wins. A
// part other than 1 gives -1.
int CZvSkinCand::HitTestItem(const POINT* point, int* part) {
  if (dataCache_ == nullptr || part == nullptr || *part != 1) return -1;
  for (int i = 0; i < static_cast<int>(dataCache_->candItems.size()); ++i) {
    RECT rect{};
    if (ItemRect(i, &rect) && Holds(rect, point)) return i;
  }
  return -1;
}

BOOL CZvSkinCand::GetItemRect(RECT* out, int index, int* part) {
  if (out == nullptr) return 0;
  *out = RECT{};
  if (part == nullptr || *part != 1) return 0;
  return ItemRect(index, out);
}

BOOL CZvSkinCand::HitTestTipText(const POINT* point, int unused) {
  (void)unused;
  if (dataCache_ == nullptr || GetSkinEngine() == nullptr || ReadDisplayStyle() != 1) return 0;
  if (!HasText(dataCache_->tipText.get()) || !dataCache_->tipShown) return 0;
  return Holds(dataCache_->tipRect, point) ? 1 : 0;
}

BOOL CZvSkinCand::HitTestHelpImage(const POINT* point, int unused) {
  (void)unused;
  if (ReadDisplayStyle() != 1 || !helpImage_.visible) return 0;
  return Holds(helpImage_.position, point) ? 1 : 0;
}
