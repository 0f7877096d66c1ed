// Reading and writing single canvas pixels in tests.
#pragma once

#include <array>

#include "graphics/MemDIBSprite.h"

using Pixel = std::array<unsigned, 4>;  // B, G, R, A

inline Pixel At(CMemDIBSprite* canvas, int x, int y) {
  unsigned char p[4];
  CMemDIBSprite::GetPixel(canvas, x, y, p);
  return Pixel{p[0], p[1], p[2], p[3]};
}

inline void Put(CMemDIBSprite* canvas, int x, int y, Pixel p) {
  const COLORREF colour = RGB(static_cast<BYTE>(p[2]), static_cast<BYTE>(p[1]), static_cast<BYTE>(p[0]));
  CMemDIBSprite::SetPixelRGBA(canvas, x, y, &colour, static_cast<BYTE>(p[3]));
}
