// Inside the graphics layer: the objects behind the handles of platform/Gdi.h. Only the
// layer's own sources include this.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Gdi.h"
#include "platform/PixelBlockPool.h"
#include "platform/TextBackend.h"

struct GdiObject {
  UINT kind = 0;  // OBJ_BITMAP, OBJ_FONT, OBJ_PEN, OBJ_BRUSH
  bool stock = false;  // never deleted, never counted
  int32_t uses = 0;  // selections and saved selections holding it
  GdiDC* holder = nullptr;  // bitmaps: the one context holding it while uses > 0

  // Bitmap: a 32-bit section; stride = 4 x width; rows bottom-up when bottomUp.
  int32_t width = 0;
  int32_t height = 0;
  bool bottomUp = true;
  PixelBlock pixels;

  // Font: the record and the face realised for it by the backend of that generation.
  LOGFONTW logFont{};
  std::shared_ptr<TextFace> face;
  uint32_t faceGeneration = 0;

  // Pen and brush.
  int penStyle = PS_SOLID;
  int penWidth = 1;
  COLORREF colour = 0;
};

struct GdiDCState {
  GdiObject* bitmap = nullptr;
  GdiObject* font = nullptr;
  GdiObject* pen = nullptr;
  GdiObject* brush = nullptr;
  COLORREF textColour = 0;
  int bkMode = OPAQUE;
  POINT position{0, 0};
};

struct GdiDC {
  bool screen = false;
  GdiDCState state;
  std::vector<GdiDCState> saved;
};

// The pixels a context draws into, with the clip of the bitmap.
struct GdiSurface {
  uint8_t* bits = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  bool bottomUp = true;

  bool Valid() const { return bits != nullptr && width > 0 && height > 0; }
  uint8_t* Row(int32_t yFromTop) const {
    const int32_t storedRow = bottomUp ? height - 1 - yFromTop : yFromTop;
    return bits + static_cast<size_t>(storedRow) * static_cast<size_t>(width) * 4u;
  }
};

// The selected bitmap's pixels (invalid for the screen context or a stock bitmap).
GdiSurface GdiSurfaceOf(const GdiDC* dc);
// The face of the selected font, realised on first use with the current backend.
TextFace& GdiFaceOf(GdiDC* dc);
// Writes colour (B, G, R, alpha 0) into columns [x0, x1) of rows [y0, y1), limited to the surface.
void GdiFillSolid(const GdiSurface& surface, int64_t x0, int64_t y0, int64_t x1, int64_t y1, COLORREF colour);
