// Fonts in points and font selection.
#include "graphics/Fonts.h"

#include <climits>

HFONT CreatePointFont(const WCHAR* face, int points, int weight, BYTE underline) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // At 96 dpi, 12 points become 16 pixels and lfHeight -16, a character height; -12 points become
  // +16.
  const int pixels = MulDiv(points, dpi, 72);
  LOGFONTW font{};
  // INT_MIN has no positive counterpart in an int, so INT_MAX takes its place.
  font.lfHeight = pixels == INT_MIN ? INT_MAX : -pixels;
  font.lfWeight = weight;
  font.lfUnderline = underline;
  font.lfCharSet = DEFAULT_CHARSET;
  if (face != nullptr) {
    // The last unit is left alone: the zeroed LOGFONTW already holds the terminator.
    for (int i = 0; i < LF_FACESIZE - 1 && face[i] != 0; ++i) font.lfFaceName[i] = face[i];
  }
  return CreateFontIndirectW(&font);
}

HFONT CreateFontEx(int points, const WCHAR* face, BYTE underline, BOOL bold) {
  return CreatePointFont(face, points == 0 ? -12 : points, bold ? FW_BOLD : FW_NORMAL, underline);
}

HGDIOBJ SelectFontEx(HFONT font, HDC dc) {
  if (font == nullptr || dc == nullptr) return nullptr;
  return SelectObject(dc, font);
}
