/*
 * Lays out and paints a list of candidate items with labels, icons, a tip and a button, and maps
 * points back to items. UpdateData measures the content, stores rectangles in the shown items and
 * derives width_ and height_; UpdateCanvas then gets the background from a cache or draws it, and
 * paints the items on top. Hit tests read the same rectangles, so they depend on both steps:
 * DrawForeground sets the vertical shift and the final picture rectangles. Stored rectangles do
 * not contain that shift; it is added on use.
 */
#include "defaultskin/DefaultCand.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "defaultskin/DefaultDrawHelpers.h"
#include "defaultskin/DefaultXmlData.h"
#include "engine/EngDataCache2.h"
#include "engine/Placement.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "graphics/BriskoIcoMgr.h"
#include "graphics/GroundCanvasCache.h"
#include "graphics/MemDIBSprite.h"
#include "graphics/xImageEx.h"
#include "graphics/xImageSprite.h"
#include "platform/Module.h"

using defaultdraw::InnerLines;
using defaultdraw::MeasureText;
using defaultdraw::MoveRect;
using defaultdraw::Moved;

namespace {

// Height limit for pictures and icons in the grid. It is also reported as the row height, so
// contentHeight_ is at least 24 there; the line layout uses the measured height of a sample text
// instead.
constexpr int kGridImageLimit = 24;

// Bounds grown over a rectangle.
struct Extent {
  // The inverted start values let the first rectangle set the bounds and make left > right mean
  // empty. AddVertical leaves left and right alone, so an Extent fed only through it still reports
  // Empty, and just its top and bottom are usable.
  int left = INT_MAX;
  int top = INT_MAX;
  int right = INT_MIN;
  int bottom = INT_MIN;
  bool Empty() const { return left > right; }
  void AddVertical(const RECT& r) {
    top = std::min(top, static_cast<int>(r.top));
    bottom = std::max(bottom, static_cast<int>(r.bottom));
  }
  RECT Rect() const { return Empty() ? RECT{} : RECT{left, top, right, bottom}; }
};

}  // namespace

CDefaultCand::CDefaultCand() = default;

CDefaultCand::~CDefaultCand() { button_.FreeImages(); }

// The result of LoadButtonImages is dropped, so attaching returns 1 even when no button images
// could be loaded.
int CDefaultCand::Attach(CSkinEngine2* engine) {
  CDefaultDialog::Attach(engine);
  LoadButtonImages();
  return 1;
}

int CDefaultCand::LoadButtonImages() {
  CSkinEngGlobal* global = GetGlobal();
  return global != nullptr && defaultdraw::LoadStateStrip(global->GetModule(), kCandButtonPng, &button_) ? 1 : 0;
}

// The border has one line per colour, so this count also serves as its thickness in pixels in the
// size sums and the drawing. Without a description it is 0.
int CDefaultCand::BorderCount() const {
  return description_ != nullptr ? static_cast<int>(description_->compCand.candBorderColors.size()) : 0;
}

int CDefaultCand::HalfBorder() const { return defaultdraw::HalfBorder(BorderCount()); }

bool CDefaultCand::IsShown(const CandItem* item) const { return IsItemShownInStyle(QueryStyle(), item) != 0; }

// Recomputes layout and size from the cached data and must run before UpdateCanvas. When something
// it needs is missing it returns 0 and leaves the previous width_ and height_ as they were. The
// button starts hidden on each run; only LayoutItemsInLine shows it again.
int CDefaultCand::UpdateData() {
  opaque_ = 1;
  button_.visible = 0;
  CSkinEngGlobal* global = GetGlobal();
  if (global == nullptr || dataCache_ == nullptr || description_ == nullptr) return 0;
  DefaultCompCandData& data = description_->compCand;
  const int m = BorderCount();
  const int hc = HalfBorder();
  const int left = data.candTextMargin[0];
  const int top = data.candTextMargin[1];
  const int right = data.candTextMargin[2];
  const int bottom = data.candTextMargin[3];
  const int style = QueryStyle();
  HFONT candFont = data.candFont.GetChineseFont();
  HFONT smallFont = data.smallFont.GetChineseFont();

  if (!dataCache_->candItems.empty() && candFont != nullptr) {
    // The old placement is kept beside the new one because ShiftForPosition later compares the
    // two.
    prevPlacement_ = curPlacement_;
    curPlacement_ = global->GetCandPlacement();
    // In placements 0 and 2 one horizontal edge carries only the half border, so hc replaces m
    // once in both the start position and the height.
    const bool sharedEdge = curPlacement_ == 0 || curPlacement_ == 2;
    const int x0 = m + left;
    // Style 0 reserves no border above the items, which is why its frame below counts m once
    // rather than twice.
    const int y0 = style == 0 ? top : top + (sharedEdge ? hc : m);
    LayoutResult layout;
    const bool grid = dataCache_->candLayout == 1;
    if (grid) {
      LayoutItemsInGrid(&layout, x0, y0, candFont, smallFont);
    } else {
      LayoutItemsInLine(&layout, x0, y0, candFont, smallFont);
    }
    SIZE tip{0, 0};
    // The tip goes under the last row, where the layout left its x and y, and the bounds grow to
    // hold it. Room is reserved even when tipShown is off, since that flag only controls the
    // drawing.
    if (style == 1 && !IsEmptyText(dataCache_->tipText.get()) && smallFont != nullptr &&
        CMemDIBSprite::GetStrSize(GetMeasureDC(), &tip, dataCache_->tipText.get(), smallFont) != 0) {
      const int gap = grid ? 8 : 5;
      dataCache_->tipRect = RECT{layout.x, layout.y + gap, layout.x + tip.cx, layout.y + gap + tip.cy};
      layout.bounds.right = std::max(layout.bounds.right, dataCache_->tipRect.right);
      layout.bounds.bottom = std::max(layout.bounds.bottom, dataCache_->tipRect.bottom);
    }
    contentWidth_ = layout.bounds.right - layout.bounds.left;
    contentHeight_ = std::max(static_cast<int>(layout.bounds.bottom - layout.bounds.top), layout.rowHeight);
    // With margins of 6 on both sides, three border colours and content 50 wide this gives 6 + 6 +
    // 6 + 50 + 10 = 78, which the minimum below raises to 120.
    width_ = left + right + 2 * m + contentWidth_ + 10;
    const int frame = style == 1 ? (sharedEdge ? hc + m : 2 * m) : m;
    height_ = contentHeight_ + top + bottom + frame;
  } else if (style == 0 && dataCache_->candShown) {
    // With nothing to lay out, style 0 still keeps the height of one sample line, so the window
    // does not collapse; its width comes from the minimum below.
    const int a = MeasureText(GetMeasureDC(), defaultdraw::kChineseSample, candFont).cy;
    contentWidth_ = 1;
    contentHeight_ = a;
    width_ = 1;
    height_ = m + top + bottom + a;
  } else {
    // The width is still raised to 120 below. It is the zero height that keeps UpdateCanvas from
    // making a canvas, unless the saved height applies.
    width_ = height_ = 0;
  }
  width_ = defaultdraw::RoundUpTo8(std::max(width_, 120));
  // While the style equals the saved one, the height may grow but does not fall below
  // savedHeight_.
  if (style == savedDisplayStyle_) height_ = std::max(height_, savedHeight_);
  return 1;
}

// Places one item from left to right as label, icon and text, all starting at the same y; vertical
// alignment is left to the caller. On return *x is the left edge of the text, not its end, so the
// caller still has to add *width. *used is the space taken before the text, which makes *used +
// *width the full item width.
void CDefaultCand::PlaceItem(CandItem* item, int* x, int y, int imageLimit, HFONT candFont, HFONT smallFont,
                             int* used, int* width, int* height) {
  HDC dc = GetMeasureDC();
  HFONT font = item->kind == 1 ? smallFont : candFont;
  *used = 0;
  if (dataCache_->labelsShown) {
    const SIZE label = MeasureText(dc, item->label.get(), font);
    item->labelRect = RECT{*x, y, *x + label.cx, y + label.cy};
    *x += label.cx;
    *used = label.cx;
  } else {
    // An empty rectangle at x keeps the label's left edge and zero height usable by code that
    // reads it without checking labelsShown.
    item->labelRect = RECT{*x, y, *x, y};
  }
  if (dataCache_->candLayout == 2) {
    // Cleared first, so that an item whose icon is missing or does not fit keeps an empty
    // rectangle, which DrawForeground takes as nothing to draw.
    item->iconRect = RECT{};
    CSkinEngGlobal* global = GetGlobal();
    CBriskoIcoMgr* icons = global != nullptr ? global->GetIcoMgr() : nullptr;
    CxImageSprite* icon = icons != nullptr && item->iconId != 0 ? icons->GetIcon(item->iconId) : nullptr;
    RECT fit{};
    if (icon != nullptr && FitRectKeepAspect(&fit, icon->GetWidth(), imageLimit + 5, icon->GetWidth(), icon->GetHeight())) {
      const int fw = fit.right - fit.left;
      const int fh = fit.bottom - fit.top;
      // The icon gets 3 pixels on each side and is centred on the line height. With x 40, y 10,
      // imageLimit 20 and a fitted size of 16 by 16 the rectangle is {43, 12, 59, 28}, and the
      // text starts at 62.
      item->iconRect = RECT{*x + 3, y + (imageLimit - fh) / 2, *x + 3 + fw, y + (imageLimit + fh) / 2};
      *x += fw + 6;
      *used += fw + 6;
    }
  }
  SIZE size{0, 0};
  // For kind 3 the text names a skin image, so the size comes from that image, limited by
  // imageLimit, and not from measuring characters.
  if (item->kind == 3) {
    GetSkinImageScaled(item->text.get(), &size, this, imageLimit);
  } else {
    size = MeasureText(dc, item->text.get(), font);
  }
  item->textRect = RECT{*x, y, *x + size.cx, y + size.cy};
  item->laidOut = 1;
  *width = size.cx;
  *height = size.cy;
}

// Works in two passes: the first places the shown items in a row or column and collects them, the
// second aligns label and text once the heights are known. The button is placed last because it
// needs the final text rectangle. If a font is missing it returns without touching the result.
void CDefaultCand::LayoutItemsInLine(LayoutResult* result, int x0, int y0, HFONT candFont, HFONT smallFont) {
  if (GetEngine() == nullptr || dataCache_ == nullptr || candFont == nullptr || smallFont == nullptr) return;
  CSkinEngGlobal* global = GetGlobal();
  const bool column = global != nullptr && global->GetDisplayStyle() == 1;
  const int style = QueryStyle();
  const int labels = dataCache_->labelsShown;
  result->rowHeight = MeasureText(GetMeasureDC(), defaultdraw::kChineseSample, candFont).cy;
  int x = x0;
  int y = y0;
  result->widest = 0;
  std::vector<CandItem*> shown;
  for (auto& owned : dataCache_->candItems) {
    CandItem* item = owned.get();
    if (item == nullptr || !IsShown(item)) continue;
    shown.push_back(item);
    int used = 0, w = 0, h = 0;
    PlaceItem(item, &x, y, result->rowHeight, candFont, smallFont, &used, &w, &h);
    result->widest = std::max(result->widest, used + w);
    if (column) {
      x = x0;
      // The step is the taller of text and label plus 5, so a label higher than its text does not
      // run into the next item.
      y += std::max(h, static_cast<int>(item->labelRect.bottom - item->labelRect.top)) + 5;
    } else {
      x += w + 10;
      y = y0;
    }
  }
  result->x = x;
  result->y = y;

  Extent band;
  // Style 0 needs the common top and bottom of all shown items before any of them moves, hence
  // this separate loop.
  if (style == 0) {
    for (CandItem* item : shown) {
      if (labels) band.AddVertical(item->labelRect);
      band.AddVertical(item->textRect);
    }
  }
  Extent bounds;
  for (CandItem* item : shown) {
    RECT& label = item->labelRect;
    RECT& text = item->textRect;
    const int labelHeight = label.bottom - label.top;
    const int textHeight = text.bottom - text.top;
    const int tallest = labels ? std::max(labelHeight, textHeight) : textHeight;
    // The lower of the two is centred against the taller, with the odd pixel going above: a label
    // 15 high beside text 20 high moves down by (5 + 1) / 2 = 3.
    if (labels) MoveRect(&label, 0, (tallest - labelHeight + 1) / 2);
    MoveRect(&text, 0, (tallest - textHeight + 1) / 2);
    if (style == 0) {
      if (labels) MoveRect(&label, 0, band.bottom - label.bottom);
      if (item->kind == 3) {
        // Pictures are centred in the band while text and labels sit on its bottom. In a band from
        // 4 to 24 a picture 10 high gets top (4 + 24 - 10) / 2 = 9.
        MoveRect(&text, 0, (band.top + band.bottom - textHeight) / 2 - text.top);
      } else {
        MoveRect(&text, 0, band.bottom - text.bottom);
      }
    }
    if (labels) bounds.AddVertical(label);
    bounds.AddVertical(text);
    bounds.left = std::min(bounds.left, static_cast<int>(labels ? label.left : text.left));
    bounds.right = std::max(bounds.right, static_cast<int>(text.right));
  }
  // Outside style 0 the width is that of the widest item, measured from 0 so that the start offset
  // x0 is not counted in it.
  if (style != 0 && !bounds.Empty()) {
    bounds.left = 0;
    bounds.right = result->widest;
  }
  result->bounds = bounds.Rect();

  SIZE buttonSize{0, 0};
  if (style == 1 && button_.GetImageSize(&buttonSize) && buttonSize.cx >= 1 && buttonSize.cy >= 1) {
    for (CandItem* item : shown) {
      // The button belongs to a kind 4 item and stands 10 pixels right of its text, centred on it.
      // If several such items are shown, the last one decides the position.
      if (item->kind != 4) continue;
      const RECT& text = item->textRect;
      RECT fit{};
      if (!FitRectKeepAspect(&fit, buttonSize.cx, text.bottom - text.top + 5, buttonSize.cx, buttonSize.cy)) continue;
      const int fw = fit.right - fit.left;
      const int fh = fit.bottom - fit.top;
      button_.visible = 1;
      button_.position = RECT{text.right + 10, (text.top + text.bottom - fh) / 2, text.right + 10 + fw,
                              (text.top + text.bottom + fh) / 2};
      result->bounds.right = std::max(result->bounds.right, button_.position.right);
    }
  }
}

// Fills rows of three cells from left to right, then lets AlignGridColumns and AlignGridRows
// adjust the rectangles. The bounds are gathered only after that, so they describe the final
// positions.
void CDefaultCand::LayoutItemsInGrid(LayoutResult* result, int x0, int y0, HFONT candFont, HFONT smallFont) {
  if (dataCache_ == nullptr || candFont == nullptr || smallFont == nullptr) return;
  const int style = QueryStyle();
  const int labels = dataCache_->labelsShown;
  result->rowHeight = kGridImageLimit;
  int x = x0;
  int y = y0;
  int rowMax = 0;
  const int count = static_cast<int>(dataCache_->candItems.size());
  for (int i = 0; i < count; ++i) {
    CandItem* item = dataCache_->candItems[static_cast<size_t>(i)].get();
    if (item == nullptr || !IsShown(item)) continue;
    int used = 0, w = 0, h = 0;
    PlaceItem(item, &x, y, kGridImageLimit, candFont, smallFont, &used, &w, &h);
    rowMax = std::max({rowMax, h, static_cast<int>(item->labelRect.bottom - item->labelRect.top)});
    // Indices 2, 5, 8 and so on close a row. If the tallest cell of the row is 24 high, the next
    // row starts 32 lower, and rowMax starts again from 0.
    if ((i + 1) % 3 != 0) {
      x += w + 15;
    } else {
      x = x0;
      y += rowMax + 8;
      rowMax = 0;
    }
  }
  result->x = x;
  result->y = y;
  AlignGridColumns(dataCache_->candItems, labels);
  AlignGridRows(dataCache_->candItems, labels);

  Extent bounds;
  for (auto& owned : dataCache_->candItems) {
    const CandItem* item = owned.get();
    if (item == nullptr || !item->laidOut || !IsShown(item)) continue;
    // In style 0 only kinds 0 and 3 count towards the size; other shown items are placed but do
    // not widen or heighten the bounds.
    if (style == 0 && item->kind != 0 && item->kind != 3) continue;
    if (labels) bounds.AddVertical(item->labelRect);
    bounds.AddVertical(item->textRect);
    bounds.left = std::min(bounds.left, static_cast<int>(labels ? item->labelRect.left : item->textRect.left));
    bounds.right = std::max(bounds.right, static_cast<int>(item->textRect.right));
  }
  result->widest = bounds.Empty() ? 0 : bounds.right - bounds.left;
  if (style != 0 && !bounds.Empty()) {
    bounds.left = x0;
    bounds.right = x0 + result->widest;
  }
  result->bounds = bounds.Rect();
}

// Corrects the stored rectangles when the placement has changed between 0 and 2, since UpdateData
// starts both at the same y. The rectangles themselves are changed, so hit tests see the move too.
// Other changes of placement need no correction here.
void CDefaultCand::ShiftForPosition() {
  CSkinEngGlobal* global = GetGlobal();
  if (global == nullptr || dataCache_ == nullptr || prevPlacement_ == curPlacement_ || global->GetDisplayStyle() != 1) {
    return;
  }
  const int m = BorderCount();
  const int c0 = (m + 1) / 2;
  int dy = 0;
  // With three border colours c0 is 2, so going from 0 to 2 moves the content down by 1 and going
  // back moves it up by 1. With one colour both differences are 0 and nothing moves.
  if (prevPlacement_ == 0 && curPlacement_ == 2) dy = m - c0;
  if (prevPlacement_ == 2 && curPlacement_ == 0) dy = c0 - m;
  if (dy == 0) return;
  for (auto& owned : dataCache_->candItems) {
    CandItem* item = owned.get();
    if (item == nullptr || !item->laidOut) break;
    if (IsShown(item)) {
      if (dataCache_->labelsShown) MoveRect(&item->labelRect, 0, dy);
      MoveRect(&item->textRect, 0, dy);
    }
    if (dataCache_->candLayout == 2) MoveRect(&item->iconRect, 0, dy);
  }
  if (QueryStyle() == 1 && !IsEmptyText(dataCache_->tipText.get()) && description_ != nullptr &&
      description_->compCand.smallFont.GetChineseFont() != nullptr) {
    MoveRect(&dataCache_->tipRect, 0, dy);
  }
  if (button_.visible && button_.images[0] != nullptr) MoveRect(&button_.position, 0, dy);
}

// Rebuilds the canvas from the sizes UpdateData left. The old canvas goes first, so when the
// candidates are not shown none remains. It returns 1 in every case, which therefore does not
// prove that a canvas exists.
int CDefaultCand::UpdateCanvas() {
  DeleteCanvas();
  canvasUpdated_ = 1;
  CSkinEngGlobal* global = GetGlobal();
  if (global == nullptr || dataCache_ == nullptr || !dataCache_->candShown) return 1;
  if (width_ > 0 && height_ > 0 && description_ != nullptr) {
    CMemDIBSprite* canvas = NewCanvas();
    CGroundCanvasCache* cache = global->GetGroundCanvasCache();
    const int candShown = dataCache_->candShown;
    const int flag = global->GetDisplayStyle();
    // The background depends on the style, the placement and the size, so these are passed to the
    // lookup; a hit saves drawing the ground and borders again.
    if (cache == nullptr ||
        !cache->GetCopyCandCanvas(0, canvas, candShown, 0, flag, curPlacement_, width_, height_, 0)) {
      canvas->CreateCanvas(width_, height_);
      CMemDIBSprite::ClearCanvas(canvas, 0);
      DrawBackground(canvas, 0);
      // This must come before DrawForeground: the cached picture holds only the background, and
      // items drawn earlier would show up in later copies.
      if (cache != nullptr) cache->SetCacheCandCanvas(canvas, candShown, 0, flag, curPlacement_, 0, 0);
    }
  }
  DrawForeground(GetCanvas(), 0);
  if (GetCanvas() != nullptr && opaque_) CMemDIBSprite::SetOpaque(GetCanvas());
  return 1;
}

// Draws the ground and the border lines for a window whose top is at y; a negative y counts as 0.
// A canvas too small for width_ and y + height_ is left untouched.
void CDefaultCand::DrawBackground(CMemDIBSprite* canvas, int y) {
  if (y < 0) y = 0;
  CSkinEngGlobal* global = GetGlobal();
  if (global == nullptr || canvas == nullptr || description_ == nullptr) return;
  if (canvas->GetWidth() < width_ || canvas->GetHeight() < y + height_) return;
  DefaultCompCandData& data = description_->compCand;
  const ColorList& border = data.candBorderColors;
  const int m = BorderCount();
  const int hc = HalfBorder();
  const int c0 = (m + 1) / 2;
  const std::vector<ColorItem*> inner = InnerLines(border, hc);

  CMemDIBSprite::DrawRectangle(canvas, y, width_, y + height_, data.candGroundColor.GetPen(),
                               data.candGroundColor.GetBrush());
  int g = 0;
  int shrinkStart = 0;
  // Only display style 1 draws a top edge. In other styles the sides and the bottom edge are drawn
  // and the top stays open.
  if (global->GetDisplayStyle() == 1) {
    shrinkStart = 1;
    if (curPlacement_ == 1 || curPlacement_ == 3) {
      CMemDIBSprite::DrawAlphaLines(border, canvas, 0, 0, width_, 0, 0, 1, 1, 0);
    } else if (curPlacement_ == 0) {
      CMemDIBSprite::DrawAlphaLines(inner, canvas, m - hc, 0, width_ - m + hc, 0, 0, 1, 1, 0);
      // Here g is zero or negative for a half border no thicker than the whole, so the sides start
      // m - hc pixels above y, the same amount by which the inner top lines are inset.
      g = hc - m;
    } else {
      CMemDIBSprite::DrawAlphaLines(border, canvas, 0, 0, canvas->GetWidth(), 0, 0, 1, 1, 0);
    }
  }
  // In placement 2 the sides run past the bottom by the part of the border the half edge leaves
  // out, and the bottom lines are inset by the same amount: with m 3, c0 is 2 and e is 1.
  const int e = curPlacement_ == 2 ? m - c0 : 0;
  CMemDIBSprite::DrawAlphaLines(border, canvas, 0, y + g, 0, y + height_ + e, 0, shrinkStart, 1, 0);
  CMemDIBSprite::DrawAlphaLines(border, canvas, width_ - m, y + g, width_ - m, y + height_ + e, 1, shrinkStart, 1, 0);
  if (curPlacement_ == 0 || curPlacement_ == 1 || curPlacement_ == 3) {
    CMemDIBSprite::DrawAlphaLines(border, canvas, 0, y + height_ - m, width_, y + height_ - m, 1, 1, 1, 0);
  } else {
    CMemDIBSprite::DrawAlphaLines(inner, canvas, e, y + height_ - hc, width_ - e, y + height_ - hc, 1, 1, 1, 0);
  }
}

// Paints the items, then the button, then the tip over an existing background. The position
// correction runs before the checks, so the stored rectangles are updated even if nothing can be
// drawn.
void CDefaultCand::DrawForeground(CMemDIBSprite* canvas, int y) {
  ShiftForPosition();
  if (GetEngine() == nullptr || canvas == nullptr || dataCache_ == nullptr || dataCache_->candItems.empty() ||
      description_ == nullptr) {
    return;
  }
  DefaultCompCandData& data = description_->compCand;
  HFONT candFont = data.candFont.GetChineseFont();
  HFONT smallFont = data.smallFont.GetChineseFont();
  if (candFont == nullptr) return;
  // Remembered for ItemTestRect, which adds the same shift, so points are tested where the items
  // were last painted.
  verticalShift_ = y < 0 ? 0 : y;
  const int shift = verticalShift_;
  if (canvas->GetWidth() < width_ || canvas->GetHeight() < height_ + shift) return;
  const COLORREF ground = data.candGroundColor.color;
  CSkinEngGlobal* global = GetGlobal();
  CBriskoIcoMgr* icons = global != nullptr ? global->GetIcoMgr() : nullptr;

  const int count = static_cast<int>(dataCache_->candItems.size());
  for (int i = 0; i < count; ++i) {
    CandItem* item = dataCache_->candItems[static_cast<size_t>(i)].get();
    if (item == nullptr || !item->laidOut) break;
    if (!IsShown(item)) continue;
    // The highlighted item takes color2, but an item of kind 5 keeps color1 even when the
    // highlight is on it.
    const COLORREF colour = i == dataCache_->highlightIndex && item->kind != 5 ? data.candFont.color2
                                                                                : data.candFont.color1;
    HFONT font = item->kind == 1 ? smallFont : candFont;
    const RECT text = Moved(item->textRect, shift);
    if (dataCache_->labelsShown) {
      const RECT label = Moved(item->labelRect, shift);
      CMemDIBSprite::DrawText2(canvas, label.left, label.top, label.right - label.left, label.bottom - label.top,
                               item->label.get(), font, colour, ground);
    }
    if (IsInlineCandKind(item->kind)) {
      ZV_DLG_FONT_T* record = item->kind == 1 ? &data.smallFont : &data.candFont;
      DrawCompositionText(item->text.get(), item->valueB, canvas, POINT{text.left, text.top}, item->valueA,
                          item->kind, record, data.candFont.color1, data.candFont.color2, ground, GetMeasureDC());
    } else if (item->kind == 3) {
      RECT drawn{};
      DrawImageItem(text, &drawn, this, canvas, item->text.get());
      // The area really covered by the picture replaces the stored rectangle, with the shift taken
      // out again because ItemTestRect adds it back: drawn at top 34 with shift 30, it is stored
      // as 4 and tested at 34.
      item->iconRect = Moved(drawn, -shift);
    } else {
      DrawTextSplit(item->text.get(), item->valueB, canvas, text.left, text.top, text.right - text.left,
                    text.bottom - text.top, item->valueA, font, colour, ground);
    }
    if (dataCache_->candLayout == 2 && icons != nullptr && item->iconId != 0 &&
        item->iconRect.right > item->iconRect.left && item->iconRect.bottom > item->iconRect.top) {
      CxImageSprite* icon = icons->GetIcon(item->iconId);
      if (icon != nullptr && icon->GetImage() != nullptr) {
        const RECT area = Moved(item->iconRect, shift);
        const RECT source{0, 0, icon->GetWidth(), icon->GetHeight()};
        CMemDIBSprite::SetOpaqueRect(canvas, area);
        CMemDIBSprite::DrawAlpahSize(canvas, icon, area.left, area.top, area.right - area.left,
                                     area.bottom - area.top, &source, nullptr, 1, 0);
      }
    }
  }

  const int state = dataCache_->candButtonState;
  // The state comes from the data cache, so it is checked against the image count before it is
  // used as an index. A state without an image draws no button.
  if (button_.visible && state >= 0 && state < StateImageSet::kImageCount && button_.images[state] != nullptr) {
    CxImageEx* image = button_.images[state].get();
    const RECT area = Moved(button_.position, shift);
    const RECT source{0, 0, static_cast<LONG>(image->GetWidth()), static_cast<LONG>(image->GetHeight())};
    CMemDIBSprite::SetOpaqueRect(canvas, area);
    CMemDIBSprite::DrawAlpah(canvas, image, area.left, area.top, area.right - area.left, area.bottom - area.top,
                             &source, nullptr, 1, 0);
  }
  const WCHAR* tip = dataCache_->tipText.get();
  if (QueryStyle() == 1 && !IsEmptyText(tip) && smallFont != nullptr && dataCache_->tipShown) {
    const RECT r = Moved(dataCache_->tipRect, shift);
    DrawTextWithFont(tip, &data.smallFont, dataCache_->IsTipTextLink(), canvas, r.left, r.top, r.right - r.left,
                     r.bottom - r.top, data.candFont.color2, data.compGroundColor.color);
  }
}

// Spans from the label's left edge to the right edge of the text or picture, so an icon between
// them also counts as part of the item. A label {10, 4, 22, 20} with a picture {22, 0, 60, 24}
// gives {10, 0, 60, 24} before the shift.
RECT CDefaultCand::ItemTestRect(const CandItem* item) const {
  RECT rect = item->kind == 3 ? item->iconRect : item->textRect;
  if (dataCache_->labelsShown) {
    rect = RECT{item->labelRect.left, std::min(item->labelRect.top, rect.top), rect.right,
                std::max(item->labelRect.bottom, rect.bottom)};
  }
  return Moved(rect, verticalShift_);
}

// Returns the index of the first item containing the point, or -1. In style 1 the caller must pass
// a part of 1, which is only read; styles other than 0 and 1 have no hits.
int CDefaultCand::HitTestItem(const POINT* point, int* part) {
  if (dataCache_ == nullptr || point == nullptr) return -1;
  const int style = QueryStyle();
  if (style == 1 && (part == nullptr || *part != 1)) return -1;
  if (style != 0 && style != 1) return -1;
  for (size_t i = 0; i < dataCache_->candItems.size(); ++i) {
    const CandItem* item = dataCache_->candItems[i].get();
    if (item == nullptr) continue;
    const RECT r = ItemTestRect(item);
    // Right and bottom edges are excluded, so items that touch do not share a point and an empty
    // rectangle matches nothing.
    if (point->x >= r.left && point->x < r.right && point->y >= r.top && point->y < r.bottom) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Uses the same rectangle as HitTestItem, shift included, and the same part condition in style 1.
// The output is cleared before the other checks, so a failed call leaves an empty rectangle and
// not old values.
int CDefaultCand::GetItemRect(RECT* out, int index, int* part) {
  if (out == nullptr) return 0;
  *out = RECT{};
  if (dataCache_ == nullptr || index < 0 || index >= static_cast<int>(dataCache_->candItems.size())) return 0;
  const CandItem* item = dataCache_->candItems[static_cast<size_t>(index)].get();
  if (item == nullptr) return 0;
  if (QueryStyle() == 1 && (part == nullptr || *part != 1)) return 0;
  *out = ItemTestRect(item);
  return 1;
}
