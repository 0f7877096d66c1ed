// Candidate layouts of the skin windows: one row (one-window style) or one candidate per line
// (two-window style), the grid of three per row, and the centring of a lone inline candidate.
#include "controls/ZvCandLayout.h"

#include <algorithm>

#include "controls/ZvDialogEx.h"
#include "controls/ZvItemDraw.h"
#include "engine/EngDataCache2.h"
#include "engine/Placement.h"
#include "engine/SkinEngGlobal.h"
#include "engine/SkinEngine2.h"
#include "graphics/BriskoIcoMgr.h"
#include "graphics/xImageSprite.h"

namespace {

using skinwin::IsShownInStyle;
using skinwin::Measure;

void MoveBy(RECT* rect, int dx, int dy) { OffsetRect(rect, dx, dy); }

void MoveTopTo(RECT* rect, int top) { MoveBy(rect, 0, top - rect->top); }

void MoveBottomTo(RECT* rect, int bottom) { MoveBy(rect, 0, bottom - rect->bottom); }

// Label rectangle at (x, y) when labels are shown, else an empty one; x grows by its width.
SIZE PlaceLabel(CandItem* item, int labelsShown, HDC dc, HFONT font, int* x, int y) {
  SIZE label{0, 0};
  if (labelsShown) label = Measure(dc, item->label.get(), font);
  item->labelRect = RECT{*x, y, *x + label.cx, y + label.cy};
  *x += label.cx;
  return label;
}

// The text's size: a picture's scaled size for kind 3, else the measured text.
SIZE TextSize(CZvDialogEx* window, CandItem* item, HDC dc, HFONT font, int pictureLimit) {
  if (item->kind == 3) {
    SIZE size{0, 0};
    CZvDialogEx::GetSkinImageScaled(item->text.get(), &size, window, pictureLimit);
    return size;
  }
  return Measure(dc, item->text.get(), font);
}

// Top and bottom over the texts (and labels when shown) of the shown candidates.
void WidenVertical(RECT* bounds, const CandItem& item, int labelsShown, bool first) {
  int top = item.textRect.top;
  int bottom = item.textRect.bottom;
  if (labelsShown) {
    top = std::min(top, item.labelRect.top);
    bottom = std::max(bottom, item.labelRect.bottom);
  }
  bounds->top = first ? top : std::min(bounds->top, top);
  bounds->bottom = first ? bottom : std::max(bounds->bottom, bottom);
}

void WidenHorizontal(RECT* bounds, const CandItem& item, int labelsShown, bool first) {
  const int left = labelsShown ? item.labelRect.left : item.textRect.left;
  bounds->left = first ? left : std::min(bounds->left, left);
  bounds->right = first ? item.textRect.right : std::max(bounds->right, item.textRect.right);
}

// Places the icon of a candidate (layout mode 2) after the label; returns the width it takes.
int PlaceIcon(CandItem* item, CSkinEngGlobal* global, int lineHeight, int* x, int y) {
  item->iconRect = RECT{};
  if (global == nullptr || global->GetIcoMgr() == nullptr || item->iconId == 0) return 0;
  const SIZE icon = skinwin::SpriteSize(global->GetIcoMgr()->GetIcon(item->iconId));
  RECT fitted{};
  FitRectKeepAspect(&fitted, icon.cx, lineHeight + 5, icon.cx, icon.cy);
  const int fw = fitted.right - fitted.left;
  const int fh = fitted.bottom - fitted.top;
  if (fw == 0 || fh == 0) return 0;
  item->iconRect = RECT{*x + 3, y + (lineHeight - fh) / 2, *x + 3 + fw, y + (lineHeight + fh) / 2};
  *x += 3 + fw + 3;
  return fw + 6;
}

}  // namespace

void CZvDialogEx::LayoutItemsInLine(CZvDialogEx* window, RECT* bounds, int* x, int* y, int* lineHeight,
                                    int* itemWidth, int lineStartX, int rowY, HFONT candFont, HFONT smallFont) {
  if (window == nullptr || window->GetSkinEngine() == nullptr || window->dataCache_ == nullptr ||
      candFont == nullptr || smallFont == nullptr || bounds == nullptr || x == nullptr || y == nullptr ||
      lineHeight == nullptr || itemWidth == nullptr) {
    return;
  }
  CEngDataCache2* cache = window->dataCache_;
  CSkinEngGlobal* global = window->GetGlobal();
  HDC dc = window->GetMeasureDC();
  const int labels = cache->labelsShown;
  const SIZE sample = Measure(dc, skinwin::kLineSample, candFont);
  if (sample.cy > 0) *lineHeight = sample.cy;
  auto& items = cache->candItems;

  // Placing.
  for (auto& owned : items) {
    CandItem* item = owned.get();
    if (!IsShownInStyle(item, window->ReadDisplayStyle())) continue;
    HFONT font = item->kind == 1 ? smallFont : candFont;
    const SIZE label = PlaceLabel(item, labels, dc, font, x, *y);
    int w = label.cx;
    if (cache->candLayout == 2) w += PlaceIcon(item, global, *lineHeight, x, *y);
    const SIZE text = TextSize(window, item, dc, font, *lineHeight);
    item->textRect = RECT{*x, *y, *x + text.cx, *y + text.cy};
    *itemWidth = std::max(*itemWidth, w + static_cast<int>(text.cx));
    item->laidOut = 1;
    if (global != nullptr && global->GetDisplayStyle() == 0) {
      *x += text.cx + skinwin::kRowItemGap;
      *y = rowY;
    } else {
      *x = lineStartX;
      *y += std::max(label.cy, text.cy) + skinwin::kColumnLineGap;
    }
  }
  const bool oneWindow = global != nullptr && global->GetDisplayStyle() == 0;

  // Row extent (one-window style).
  int rowTop = 0;
  int rowBottom = 0;
  bool firstRow = true;
  if (oneWindow) {
    for (auto& owned : items) {
      const CandItem* item = owned.get();
      if (!IsShownInStyle(item, window->ReadDisplayStyle())) continue;
      RECT extent{};
      WidenVertical(&extent, *item, labels, true);
      rowTop = firstRow ? extent.top : std::min(rowTop, static_cast<int>(extent.top));
      rowBottom = firstRow ? extent.bottom : std::max(rowBottom, static_cast<int>(extent.bottom));
      firstRow = false;
    }
  }

  // Aligning and bounds.
  bool first = true;
  for (size_t i = 0; i < items.size(); ++i) {
    CandItem* item = items[i].get();
    if (!IsShownInStyle(item, window->ReadDisplayStyle())) continue;
    if (labels) {
      const int lh = item->labelRect.bottom - item->labelRect.top;
      const int th = item->textRect.bottom - item->textRect.top;
      const int h = std::max(lh, th);
      MoveBy(&item->labelRect, 0, (h - lh + 1) / 2);
      MoveBy(&item->textRect, 0, (h - th + 1) / 2);
    }
    if (oneWindow) {
      if (labels) MoveBottomTo(&item->labelRect, rowBottom);
      if (item->kind == 3) {
        MoveTopTo(&item->textRect, (rowTop + rowBottom - (item->textRect.bottom - item->textRect.top)) / 2);
      } else {
        MoveBottomTo(&item->textRect, rowBottom);
      }
    }
    WidenVertical(bounds, *item, labels, first);
    if (oneWindow) {
      WidenHorizontal(bounds, *item, labels, first);
    } else if (i == 0) {
      bounds->left = 0;
      bounds->right = *itemWidth;
    }
    first = false;
  }

  // Help image beside the candidates of kind 4 (two-window style).
  if (oneWindow) return;
  StateImageSet* help = window->GetHelpImage();
  SIZE image{0, 0};
  if (!help->GetImageSize(&image) || image.cx <= 0 || image.cy <= 0) return;
  for (auto& owned : items) {
    const CandItem* item = owned.get();
    if (item == nullptr || item->kind != 4) continue;
    const RECT& t = item->textRect;
    RECT fitted{};
    FitRectKeepAspect(&fitted, image.cx, (t.bottom - t.top) + 5, image.cx, image.cy);
    const int fw = fitted.right - fitted.left;
    const int fh = fitted.bottom - fitted.top;
    if (fw == 0 || fh == 0) continue;
    help->position = RECT{t.right + 10, (t.top + t.bottom - fh) / 2, t.right + 10 + fw, (t.top + t.bottom + fh) / 2};
    help->visible = 1;
    bounds->right = std::max(bounds->right, help->position.right);
  }
}

void CZvDialogEx::LayoutItemsInGrid(CZvDialogEx* window, RECT* bounds, int* x, int* y, int* lineHeight, int* width,
                                    int rowStartX, HFONT candFont, HFONT smallFont) {
  if (window == nullptr || window->GetSkinEngine() == nullptr || window->dataCache_ == nullptr ||
      candFont == nullptr || smallFont == nullptr || bounds == nullptr || x == nullptr || y == nullptr ||
      lineHeight == nullptr || width == nullptr) {
    return;
  }
  CEngDataCache2* cache = window->dataCache_;
  HDC dc = window->GetMeasureDC();
  const int labels = cache->labelsShown;
  *lineHeight = skinwin::kGridLineHeight;
  auto& items = cache->candItems;
  int rowHeight = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    CandItem* item = items[i].get();
    if (!IsShownInStyle(item, window->ReadDisplayStyle())) continue;
    HFONT font = item->kind == 1 ? smallFont : candFont;
    const SIZE label = PlaceLabel(item, labels, dc, font, x, *y);
    const SIZE text = TextSize(window, item, dc, font, skinwin::kGridLineHeight);
    item->textRect = RECT{*x, *y, *x + text.cx, *y + text.cy};
    item->laidOut = 1;
    rowHeight = std::max({rowHeight, static_cast<int>(label.cy), static_cast<int>(text.cy)});
    if ((i + 1) % 3 != 0) {
      *x += text.cx + skinwin::kGridColumnGap;
    } else {
      *x = rowStartX;
      *y += rowHeight + skinwin::kGridRowGap;
      rowHeight = 0;
    }
  }
  AlignGridColumns(items, labels);
  AlignGridRows(items, labels);

  int left = 0;
  int right = 0;
  bool first = true;
  for (const auto& owned : items) {
    const CandItem* item = owned.get();
    if (!IsShownInStyle(item, window->ReadDisplayStyle())) continue;
    const int l = labels ? item->labelRect.left : item->textRect.left;
    left = first ? l : std::min(left, l);
    right = first ? item->textRect.right : std::max(right, static_cast<int>(item->textRect.right));
    first = false;
  }
  *width = right - left;

  const bool oneWindow = window->ReadDisplayStyle() == 0;
  first = true;
  for (size_t i = 0; i < items.size(); ++i) {
    const CandItem* item = items[i].get();
    if (!IsShownInStyle(item, window->ReadDisplayStyle())) continue;
    WidenVertical(bounds, *item, labels, first);
    if (oneWindow) {
      WidenHorizontal(bounds, *item, labels, first);
    } else if (i == 0) {
      bounds->left = rowStartX;
      bounds->right = rowStartX + *width;
    }
    first = false;
  }
  *x = bounds->left;
  *y = bounds->bottom;
}

void CZvDialogEx::CentreLoneItem(CZvDialogEx* window, int left, int right) {
  if (window == nullptr || window->dataCache_ == nullptr) return;
  CEngDataCache2* cache = window->dataCache_;
  CandItem* lone = nullptr;
  int count = 0;
  for (auto& owned : cache->candItems) {
    if (window->ReadDisplayStyle() != 0) continue;
    CandItem* item = owned.get();
    if (item == nullptr || (item->kind != 1 && item->kind != 2)) continue;
    lone = item;
    ++count;
  }
  if (count != 1) return;
  const int labels = cache->labelsShown;
  const int itemLeft = labels ? lone->labelRect.left : lone->textRect.left;
  const int w = lone->textRect.right - itemLeft;
  const int64_t d = std::max<int64_t>((int64_t{right} - left - w) / 2, 0);
  const int64_t dx = left + d - itemLeft;
  if (labels) skinwin::MoveRect(&lone->labelRect, dx, 0);
  skinwin::MoveRect(&lone->textRect, dx, 0);
}
