// The engine's drawing of kit images into 32-bit canvases (straight alpha, rows bottom-up), and
// the cut of a rectangle of an image into a new image.
#pragma once

#include "platform/WinTypes.h"
#include "platform/xImage.h"

class CxImageEx : public CxImage {
 public:
  explicit CxImageEx(DWORD imageType = kImageFormatUnknown) : CxImage(imageType) {}

  // The whole image scaled into (x, y, x + cx, y + cy) of the 32-bit DIB section selected into
  // dc; a negative cx or cy stands for the image's width or height. smooth interpolates
  // bilinearly (area-averaged when reducing in both directions). 0 when nothing is drawn.
  BOOL DrawEx32(HDC dc, HBITMAP dib, int x, int y, int cx, int cy, BOOL smooth);
  // The source rectangle (y from the top) scaled into the destination rectangle; smooth
  // interpolates bicubically. noKey: the transparent colour alone keys nothing.
  BOOL DrawPartEx32(const RECT& source, HDC dc, HBITMAP dib, const RECT& destination, BOOL smooth,
                    BOOL noKey);
  // Parts drawn one after another as DrawPartEx32 draws each; parts with the same columns (a
  // column of a nine-grid) share what their columns compute alike. 0 when none is drawn.
  BOOL DrawPartsEx32(const RECT* sources, const RECT* destinations, int count, HDC dc, HBITMAP dib, BOOL smooth,
                     BOOL noKey);

  // Cuts rect (y from the top, limited to the source) of source into destination as a 24-bit
  // image with an alpha plane when the source has one. A palette source is raised to 24 bits in
  // place first. 0 when the rectangle is empty or the source has no pixels.
  static BOOL CopyPartEx32(const RECT& rect, CxImageEx* destination, CxImageEx* source);
};
