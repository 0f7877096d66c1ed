// Inside the canvas sources: row addressing and rectangle limits on a canvas's BITMAP.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "platform/Gdi.h"

namespace canvas_pixels {

// The bytes of row y (counted from the top) of a bottom-up 32-bit canvas.
inline uint8_t* RowOf(const BITMAP& bitmap, int y) {
  return static_cast<uint8_t*>(bitmap.bmBits) +
         static_cast<size_t>(bitmap.bmHeight - 1 - y) * static_cast<size_t>(bitmap.bmWidthBytes);
}

// The rectangle limited to (0, 0, width, height): left and top raised to 0, right and bottom
// lowered to the width and height.
inline RECT LimitToCanvas(const RECT& rect, int width, int height) {
  return RECT{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width), std::min(rect.bottom, height)};
}

inline bool IsEmptyRect(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

inline int ClampToInt(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

}  // namespace canvas_pixels
