// Lines and rectangles on device contexts with the selected pen and brush.
#include <algorithm>
#include <cstdlib>

#include "platform/Gdi.h"
#include "platform/GdiInternal.h"

namespace {

// A w x w square of the pen at each point of the line from (x0, y0) up to, not including,
// (x1, y1).
void StrokeLine(const GdiSurface& surface, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t w,
                COLORREF colour) {
  // Without this exit an empty line would reach the horizontal branch, which with w = 3 would
  // still fill columns x0 + 1 and x0 + 2.
  if (x0 == x1 && y0 == y1) return;
  if (y0 == y1) {
    // A leftward line keeps its start and drops its end: from 5 to 2 the range is [3, 6), points
    // 5, 4 and 3. The fill then adds w - 1 columns for the last square.
    const int64_t from = x0 < x1 ? x0 : x1 + 1;
    const int64_t to = x0 < x1 ? x1 : x0 + 1;
    GdiFillSolid(surface, from, y0, to + w - 1, y0 + w, colour);
    return;
  }
  if (x0 == x1) {
    const int64_t from = y0 < y1 ? y0 : y1 + 1;
    const int64_t to = y0 < y1 ? y1 : y0 + 1;
    GdiFillSolid(surface, x0, from, x0 + w, to + w - 1, colour);
    return;
  }
  // Bresenham, stepping along the major axis; the end point is left out.
  const int64_t dx = std::llabs(x1 - x0);
  const int64_t dy = std::llabs(y1 - y0);
  const int64_t sx = x0 < x1 ? 1 : -1;
  const int64_t sy = y0 < y1 ? 1 : -1;
  int64_t error = dx - dy;
  int64_t x = x0, y = y0;
  const int64_t steps = std::max(dx, dy);
  for (int64_t i = 0; i < steps; ++i) {
    // Squares wholly off the surface are skipped, but the walk still steps through them so that
    // the error term stays right.
    if (x > -w && y > -w && x < surface.width && y < surface.height) GdiFillSolid(surface, x, y, x + w, y + w, colour);
    const int64_t twice = 2 * error;
    // Both tests use the same doubled error, so one step can move diagonally. From (0, 0) to (3,
    // 1) the points are (0, 0), (1, 0) and (2, 1).
    if (twice > -dy) {
      error -= dy;
      x += sx;
    }
    if (twice < dx) {
      error += dx;
      y += sy;
    }
  }
}

}  // namespace

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
  if (dc == nullptr) return FALSE;
  if (previous != nullptr) *previous = dc->state.position;
  dc->state.position = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  if (dc == nullptr) return FALSE;
  const POINT from = dc->state.position;
  // The position moves even when nothing can be drawn.
  dc->state.position = POINT{x, y};
  const GdiObject* pen = dc->state.pen;
  const GdiSurface surface = GdiSurfaceOf(dc);
  if (surface.Valid() && pen->penStyle != PS_NULL) {
    StrokeLine(surface, from.x, from.y, x, y, pen->penWidth, pen->colour);
  }
  return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  if (dc == nullptr) return FALSE;
  const GdiSurface surface = GdiSurfaceOf(dc);
  if (!surface.Valid()) return TRUE;
  const int64_t l = std::min(left, right), r = std::max(left, right);
  const int64_t t = std::min(top, bottom), b = std::max(top, bottom);
  const GdiObject* pen = dc->state.pen;
  const GdiObject* brush = dc->state.brush;
  if (pen->penStyle == PS_NULL) {
    GdiFillSolid(surface, l, t, r, b, brush->colour);
    return TRUE;
  }
  const int64_t w = pen->penWidth;
  // With w = 3, columns 0 to 10 leave [3, 7) for the brush.
  GdiFillSolid(surface, l + w, t + w, r - w, b - w, brush->colour);
  // The clamps keep a pen wider than the rectangle within its bounds.
  GdiFillSolid(surface, l, t, r, std::min(t + w, b), pen->colour);
  GdiFillSolid(surface, l, std::max(b - w, t), r, b, pen->colour);
  GdiFillSolid(surface, l, t, std::min(l + w, r), b, pen->colour);
  GdiFillSolid(surface, std::max(r - w, l), t, r, b, pen->colour);
  return TRUE;
}
