/*
 * Draws text in green on an opaque black canvas, reads the green channel as coverage and crops it
 * to the inked rectangle. The text is measured first because the canvas size comes from that
 * measurement. A failed step or a glyph without ink gives a mask of width 0, which DrawGlyph in
 * Icons.cpp tests for.
 */
#include "tools/resgen/GlyphMask.h"

#include <algorithm>

#include "graphics/MemDIBSprite.h"
#include "platform/Gdi.h"
#include "platform/WinString.h"

namespace resgen {
namespace {

constexpr int kPad = 4;
constexpr COLORREF kInk = 0x0000FF00;  // pure green: its channel is the coverage

HFONT MakeFont(const char16_t* face, int emPixels, bool bold) {
  LOGFONTW font{};
  // A negative height selects the em height, a positive one the cell height.
  font.lfHeight = -emPixels;
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  const size_t length = std::min<size_t>(WcsLen(face), LF_FACESIZE - 1);
  std::copy(face, face + length, font.lfFaceName);
  return CreateFontIndirectW(&font);
}

}  // namespace

GlyphMask RenderGlyph(const char16_t* text, const char16_t* face, int emPixels, bool bold) {
  GlyphMask mask;
  HFONT font = MakeFont(face, emPixels, bold);
  if (!font) return mask;
  SIZE size{};
  CMemDIBSprite::GetStrSize(nullptr, &size, text, font);
  CMemDIBSprite canvas;
  const int width = size.cx + 2 * kPad;
  const int height = size.cy + 2 * kPad;
  if (size.cx <= 0 || size.cy <= 0 || !canvas.CreateCanvas(width, height)) {
    DeleteObject(font);
    return mask;
  }
  CMemDIBSprite::ClearCanvas(&canvas, 0xFF000000u);
  CMemDIBSprite::DrawTextW(&canvas, kPad, kPad, text, font, kInk);
  DeleteObject(font);
  const unsigned char* bits = canvas.GetPixelBits();
  // Canvas rows run bottom first, so y is flipped; byte 1 of a pixel is green.
  auto at = [&](int x, int y) { return bits[(static_cast<size_t>(height - 1 - y) * width + x) * 4 + 1]; };
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!at(x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // Without ink, right keeps its starting -1.
  if (right < 0) return mask;
  mask.width = right - left + 1;
  mask.height = bottom - top + 1;
  mask.coverage.resize(static_cast<size_t>(mask.width) * mask.height);
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) mask.coverage[static_cast<size_t>(y) * mask.width + x] = at(left + x, top + y);
  }
  return mask;
}

}  // namespace resgen
