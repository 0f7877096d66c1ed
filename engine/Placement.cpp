/*
 * Turns a caret or window position into final rectangles that fit a monitor's work area, and also
 * fits pictures into boxes and aligns candidate grids. PlaceCompCandNearCaret drives the main
 * path: it picks the work area, lays both windows out at the caret without regard to screen edges,
 * then lets the united or the divided step correct them. Both steps clamp first and apply the
 * caret-line rule afterwards, because clamping can push a window onto that line. A flip travels
 * back through placement, while grid alignment edits the items' rectangles in place.
 */
#include "engine/Placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/MonitorWorkAreas.h"
#include "engine/SharedRecords.h"
#include "platform/Display.h"

namespace {

constexpr int kGridItems = 9;
constexpr int kGridColumns = 3;

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

bool HasArea(const RECT& r) { return Width(r) > 0 && Height(r) > 0; }

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Clamps rect into bounds and moves follower by the same displacement.
void ClampAndFollow(RECT* rect, RECT* follower, const RECT& bounds) {
  // Clamping can move the rectangle twice on one axis, so the follower gets the net displacement,
  // taken from this snapshot.
  RECT before = *rect;
  ClampRectIntoRect(rect, nullptr, bounds);
  OffsetRect(follower, rect->left - before.left, rect->top - before.top);
}

// Truncation toward zero, saturating at the 32-bit range.
int TruncateToInt(float value) {
  // Converting NaN or an out-of-range float to int is undefined in C++, so these cases are
  // answered first. The upper literal rounds to 2^31 as a float, the first value that no longer
  // fits.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0f) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

RECT SystemPrimaryWorkArea() {
  RECT work{};
  // A failed call answers a zero rectangle, which HasArea rejects, so the caller goes on to its
  // fallback.
  if (!GetPrimaryWorkArea(&work)) return RECT{};
  return work;
}

// Columns run left to right and key reads the live rectangles, so a later column sees the shifts
// made for earlier ones. With column 0 at 10, 14 and 10 the key is 14: rows 0 and 2 move right by
// 4 as a whole, which keeps the gaps inside each row.
template <typename List>
void AlignColumns(const List& items, int labelsShown) {
  int count = std::min<int>(kGridItems, static_cast<int>(items.size()));
  auto key = [&](int i) { return labelsShown ? items[i]->labelRect.left : items[i]->textRect.left; };
  for (int column = 0; column < kGridColumns; ++column) {
    int columnKey = std::numeric_limits<int>::min();
    for (int i = column; i < count; i += kGridColumns) columnKey = std::max(columnKey, key(i));
    for (int i = column; i < count; i += kGridColumns) {
      int shift = columnKey - key(i);
      if (shift <= 0) continue;
      // The last row may be short: with 8 items, i = 7 gives min(8, 9) = 8.
      int rowEnd = std::min(count, (i / kGridColumns + 1) * kGridColumns);
      for (int j = i; j < rowEnd; ++j) {
        if (labelsShown) OffsetRect(&items[j]->labelRect, shift, 0);
        OffsetRect(&items[j]->textRect, shift, 0);
      }
    }
  }
}

// Each row is handled alone, and its lowest bottom becomes the common one. Hidden labels neither
// count towards it nor move.
template <typename List>
void AlignRows(const List& items, int labelsShown) {
  int count = std::min<int>(kGridItems, static_cast<int>(items.size()));
  for (int rowStart = 0; rowStart < count; rowStart += kGridColumns) {
    int rowEnd = std::min(count, rowStart + kGridColumns);
    int rowBottom = std::numeric_limits<int>::min();
    for (int i = rowStart; i < rowEnd; ++i) {
      int bottom = items[i]->textRect.bottom;
      if (labelsShown) bottom = std::max(bottom, items[i]->labelRect.bottom);
      rowBottom = std::max(rowBottom, bottom);
    }
    for (int i = rowStart; i < rowEnd; ++i) {
      RECT& label = items[i]->labelRect;
      RECT& text = items[i]->textRect;
      if (labelsShown) OffsetRect(&label, 0, rowBottom - label.bottom);
      OffsetRect(&text, 0, rowBottom - text.bottom);
      // Text beside a taller label is centred on it instead of sharing its bottom. A label from 0
      // to 20 and a text 10 high give top (0 + 20 - 10) / 2 = 5 and bottom 15.
      if (labelsShown && Height(label) > Height(text)) {
        int textHeight = Height(text);
        text.top = (label.top + label.bottom - textHeight) / 2;
        text.bottom = text.top + textHeight;
      }
    }
  }
}

}  // namespace

RECT GetPlacementWorkArea(MonitorWorkAreas* areas, POINT point) {
  RECT work{};
  if (areas) {
    // Both queries leave work unchanged when they find nothing, so it stays zero and fails the
    // HasArea test below.
    if (!areas->FromPoint(&work, 2, point)) areas->GetPrimary(&work);
  } else {
    work = SystemPrimaryWorkArea();
  }
  if (HasArea(work)) return work;
  work = SystemPrimaryWorkArea();
  if (!HasArea(work)) work = kPlacementFallbackArea;
  // The refresh comes after work is chosen, so the new list serves later calls, not this answer.
  if (areas) areas->Refresh(1);
  return work;
}

// Only geometry is done here; the result may leave the screen. Caret (100, 200), composition 80 x
// 20 and candidates 120 x 150 placed below give a candidate rectangle of (100, 220, 220, 370) and
// a union of (100, 200, 220, 370).
void InitialCompCandRects(RECT* cand, RECT* unionRect, POINT caret, RECT* comp, SIZE compSize, SIZE candSize,
                          int placement) {
  const int x = caret.x;
  const int y = caret.y;
  const int cw = compSize.cx;
  const int ch = compSize.cy;
  const int dw = candSize.cx;
  const int dh = candSize.cy;
  *comp = RECT{x, y, x + cw, y + ch};
  switch (placement) {
    case CandPlacementRight:
      *cand = RECT{x + cw, y, x + cw + dw, y + dh};
      *unionRect = RECT{x, y, x + cw + dw, y + std::max(ch, dh)};
      break;
    case CandPlacementAbove:
      *cand = RECT{x, y - dh, x + dw, y};
      *unionRect = RECT{x, y - dh, x + std::max(cw, dw), y + ch};
      break;
    case CandPlacementLeft:
      *cand = RECT{x - dw, y, x, y + dh};
      *unionRect = RECT{x - dw, y, x + cw, y + std::max(ch, dh)};
      break;
    // Below, and also CandPlacementNone or an unknown value.
    default:
      *cand = RECT{x, y + ch, x + dw, y + ch + dh};
      *unionRect = RECT{x, y, x + std::max(cw, dw), y + ch + dh};
      break;
  }
}

void PlaceCompCandUnite(RECT* comp, RECT* cand, const RECT& unionRect, const RECT& work, int keep, int offsetY,
                        int caretLineHeight, int caretLineBottom) {
  RECT placed = unionRect;
  int moved = 0;
  ClampRectIntoRect(&placed, &moved, work);
  // A union that already fits stays at the caret, and the caret-line rule is skipped with it.
  if (!moved) return;
  int dx = placed.left - unionRect.left;
  int dy = placed.top - unionRect.top;
  OffsetRect(comp, dx, dy);
  OffsetRect(cand, dx, dy);
  if (keep != 0 || caretLineHeight == -1) return;
  const int lineTop = caretLineBottom - caretLineHeight;
  // The caret line spans lineTop to caretLineBottom, and offsetY is taken off before comparing.
  // Placed below with offsetY 0, a union clamped to 430..600 meets a line at 480..500; the shift
  // is 480 - 430 - 170 = -120, giving 310..480.
  if (placed.top - offsetY < caretLineBottom && cand->bottom - offsetY >= lineTop) {
    // The windows reach into the caret line: put the union right above it.
    int shift = lineTop - comp->top - Height(unionRect);
    OffsetRect(cand, 0, shift);
    OffsetRect(comp, 0, shift);
  }
}

void PlaceCompCandDivide(RECT* comp, RECT* cand, int* placement, const RECT& unionRect, const RECT& work,
                         int keep, int offsetY, int caretLineHeight, int caretLineBottom) {
  if (!Inside(unionRect, work)) {
    switch (*placement) {
      case CandPlacementRight:
        ClampAndFollow(comp, cand, work);
        // The candidates are confined to the strip right of the composition. Left is clamped last,
        // so a strip that is too narrow leaves them overflowing on the right rather than covering
        // the composition; the next test detects this.
        ClampRectIntoRect(cand, nullptr, RECT{comp->right, work.top, work.right, work.bottom});
        if (cand->right > work.right && comp->left - work.left > Width(*cand)) {
          // In a work area 0..1000 wide, a composition at 920..1000 leaves candidates 120 wide at
          // 1000..1120. There is room on the left, so they move by 920 - 1120 = -200 to 800..920,
          // touching the composition.
          OffsetRect(cand, comp->left - cand->right, 0);
          *placement = CandPlacementLeft;
        }
        break;
      case CandPlacementAbove:
      case CandPlacementLeft:
        break;
      default:
        ClampAndFollow(comp, cand, work);
        ClampRectIntoRect(cand, nullptr, RECT{work.left, comp->bottom, work.right, work.bottom});
        // The same test vertically: flip only when the candidates overflow the bottom and the
        // space above exceeds their height.
        if (cand->bottom > work.bottom && comp->top - work.top > Height(*cand)) {
          OffsetRect(cand, 0, comp->top - cand->bottom);
          *placement = CandPlacementAbove;
        }
        break;
    }
  }
  if (keep != 0 || caretLineHeight == -1) return;
  const int lineTop = caretLineBottom - caretLineHeight;
  if (*placement == CandPlacementBelow || *placement == CandPlacementAbove) {
    // Both windows start at or below the line's bottom, so neither covers it.
    if (comp->top - offsetY >= caretLineBottom && cand->top - offsetY >= caretLineBottom) return;
    if (comp->bottom - offsetY >= lineTop || cand->bottom - offsetY >= lineTop) {
      // One shift for both keeps their relative position. After a flip to above, a composition at
      // 500..520, candidates at 350..500 and a line top of 480 give -40: 460..480 and 310..460.
      int shift = lineTop - comp->bottom;
      OffsetRect(comp, 0, shift);
      OffsetRect(cand, 0, shift);
    }
    return;
  }
  if (comp->top - offsetY < caretLineBottom && comp->bottom - offsetY >= lineTop) {
    OffsetRect(comp, 0, lineTop - comp->bottom);
  }
}

BOOL PlaceCompCandNearCaret(MonitorWorkAreas* areas, POINT* compPoint, POINT* candPoint, int* placement,
                            int keep, POINT offset, POINT caret, SIZE compSize, SIZE candSize, int displayStyle,
                            int caretLineHeight, int caretLineBottom) {
  // Work on a local copy, since placement may be null; the side then starts as below.
  int where = placement ? *placement : CandPlacementBelow;
  RECT work = GetPlacementWorkArea(areas, caret);
  RECT comp{};
  RECT cand{};
  RECT unionRect{};
  InitialCompCandRects(&cand, &unionRect, caret, &comp, compSize, candSize, where);
  if (displayStyle == 1) {
    PlaceCompCandDivide(&comp, &cand, &where, unionRect, work, keep, offset.y, caretLineHeight, caretLineBottom);
  } else {
    PlaceCompCandUnite(&comp, &cand, unionRect, work, keep, offset.y, caretLineHeight, caretLineBottom);
  }
  if (compPoint) *compPoint = POINT{comp.left, comp.top};
  if (candPoint) *candPoint = POINT{cand.left, cand.top};
  if (placement) *placement = where;
  return 1;
}

int PlaceWindowInWorkArea(const RECT& margins, MonitorWorkAreas* areas, POINT* out, POINT point, SIZE size) {
  // The monitor is looked up by the visible corner, as the window's own corner may lie in a
  // transparent margin on another monitor.
  RECT work = GetPlacementWorkArea(areas, POINT{point.x + margins.left, point.y + margins.top});
  // Widening the area lets the margins hang outside. With a left margin of 10 and a work area
  // starting at 0, a window at x = -30 stops at -10, its visible edge at 0.
  work.left -= margins.left;
  work.top -= margins.top;
  work.right += margins.right;
  work.bottom += margins.bottom;
  RECT rect{point.x, point.y, point.x + size.cx, point.y + size.cy};
  ClampRectIntoRect(&rect, nullptr, work);
  if (out) *out = POINT{rect.left, rect.top};
  return 1;
}

void OffsetRect(RECT* rect, int dx, int dy) {
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
}

// moved records that some step shifted the rectangle, even when a later step undid it: an
// oversized one already at bounds' left and top still reports 1.
void ClampRectIntoRect(RECT* rect, int* moved, const RECT& bounds) {
  int anyMove = 0;
  if (rect->right > bounds.right) {
    OffsetRect(rect, bounds.right - rect->right, 0);
    anyMove = 1;
  }
  if (rect->bottom > bounds.bottom) {
    OffsetRect(rect, 0, bounds.bottom - rect->bottom);
    anyMove = 1;
  }
  if (rect->left < bounds.left) {
    OffsetRect(rect, bounds.left - rect->left, 0);
    anyMove = 1;
  }
  if (rect->top < bounds.top) {
    OffsetRect(rect, 0, bounds.top - rect->top);
    anyMove = 1;
  }
  if (moved) *moved = anyMove;
}

BOOL FitRectKeepAspect(RECT* out, int boxWidth, int boxHeight, int contentWidth, int contentHeight) {
  RECT fitted{0, 0, 0, 0};
  const int a = boxWidth;
  const int b = boxHeight;
  const int c = contentWidth;
  const int d = contentHeight;
  // Dimensions rejected here leave the zero rectangle, and the answer is 0.
  if (a > 0 && b != 0 && c > 0 && d != 0) {
    if (a >= c && b >= d) {
      fitted.left = (a - c) / 2;
      fitted.top = (b - d) / 2;
      fitted.right = fitted.left + c;
      fitted.bottom = fitted.top + d;
    } else {
      const float contentRatio = static_cast<float>(d) / static_cast<float>(c);
      const float boxRatio = static_cast<float>(b) / static_cast<float>(a);
      // Relatively taller content takes the full box height. Content 200 x 200 in a box 100 x 50
      // has ratios 1 and 0.5, so w = 50 and the result spans 25..75 across.
      if (contentRatio - boxRatio > 1e-7f) {
        const float w = static_cast<float>(b) / contentRatio;
        fitted.top = 0;
        fitted.bottom = b;
        fitted.left = TruncateToInt((static_cast<float>(a) - w) * 0.5f);
        fitted.right = TruncateToInt(w + static_cast<float>(fitted.left));
      } else {
        // Otherwise the full width is used: content 400 x 100 in the same box gives h = 25, top 12
        // (from 12.5) and bottom 37.
        const float h = contentRatio * static_cast<float>(a);
        fitted.left = 0;
        fitted.right = a;
        fitted.top = TruncateToInt((static_cast<float>(b) - h) * 0.5f);
        fitted.bottom = TruncateToInt(h + static_cast<float>(fitted.top));
      }
    }
  }
  if (out) *out = fitted;
  // Widened to 64 bits because edges saturated by TruncateToInt could overflow an int difference.
  // Very flat content can still collapse: 1000 x 1 in 100 x 50 gives top and bottom 24, so the
  // answer is 0 although out is written.
  const int64_t fittedWidth = int64_t{fitted.right} - fitted.left;
  const int64_t fittedHeight = int64_t{fitted.bottom} - fitted.top;
  return fittedWidth != 0 && fittedHeight != 0 ? 1 : 0;
}

// Raw and owning lists share the templates, which reach items only through ->.
void AlignGridColumns(const std::vector<CandItem*>& items, int labelsShown) { AlignColumns(items, labelsShown); }
void AlignGridRows(const std::vector<CandItem*>& items, int labelsShown) { AlignRows(items, labelsShown); }
void AlignGridColumns(const std::vector<std::unique_ptr<CandItem>>& items, int labelsShown) {
  AlignColumns(items, labelsShown);
}
void AlignGridRows(const std::vector<std::unique_ptr<CandItem>>& items, int labelsShown) {
  AlignRows(items, labelsShown);
}
