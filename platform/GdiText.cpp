// Text on device contexts: colour and mode, measuring and drawing with the selected font.
#include <algorithm>
#include <vector>

#include "platform/Gdi.h"
#include "platform/GdiInternal.h"
#include "platform/WinString.h"

namespace {

struct Clip {
  int32_t left, top, right, bottom;
};

// One line of text as code points; surrogate pairs joined, an unpaired surrogate as U+FFFD.
struct TextLine {
  std::vector<char32_t> codes;
};

bool IsHigh(WCHAR unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(WCHAR unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

std::vector<TextLine> SplitLines(const WCHAR* text, int count, bool singleLine) {
  std::vector<TextLine> lines;
  if (count <= 0) return lines;
  lines.emplace_back();
  for (int i = 0; i < count; ++i) {
    const WCHAR unit = text[i];
    if (!singleLine && (unit == u'\r' || unit == u'\n')) {
      if (unit == u'\r' && i + 1 < count && text[i + 1] == u'\n') ++i;
      lines.emplace_back();
      continue;
    }
    char32_t code = unit;
    if (IsHigh(unit) && i + 1 < count && IsLow(text[i + 1])) {
      code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
      ++i;
    } else if (IsHigh(unit) || IsLow(unit)) {
      code = 0xFFFD;
    }
    lines.back().codes.push_back(code);
  }
  return lines;
}

int32_t LineWidth(TextFace& face, const TextLine& line) {
  int64_t width = 0;
  for (char32_t code : line.codes) width += face.Advance(code);
  return static_cast<int32_t>(std::clamp<int64_t>(width, 0, INT32_MAX));
}

// Coverage blended over the pixel: full coverage writes the colour exactly; alpha becomes 0.
inline void BlendCoverage(uint8_t* p, uint32_t coverage, uint8_t b, uint8_t g, uint8_t r) {
  if (coverage >= 255) {
    p[0] = b;
    p[1] = g;
    p[2] = r;
  } else {
    const uint32_t rest = 255 - coverage;
    p[0] = static_cast<uint8_t>((b * coverage + p[0] * rest + 127) / 255);
    p[1] = static_cast<uint8_t>((g * coverage + p[1] * rest + 127) / 255);
    p[2] = static_cast<uint8_t>((r * coverage + p[2] * rest + 127) / 255);
  }
  p[3] = 0;
}

void DrawGlyph(const GdiSurface& surface, const TextGlyph& glyph, int32_t penX, int32_t baseline, const Clip& clip,
               COLORREF colour) {
  if (glyph.coverage == nullptr || glyph.width <= 0 || glyph.rows <= 0) return;
  const int64_t gx = static_cast<int64_t>(penX) + glyph.left;
  const int64_t gy = static_cast<int64_t>(baseline) - glyph.top;
  const int64_t x0 = std::max<int64_t>(gx, clip.left);
  const int64_t y0 = std::max<int64_t>(gy, clip.top);
  const int64_t x1 = std::min<int64_t>(gx + glyph.width, clip.right);
  const int64_t y1 = std::min<int64_t>(gy + glyph.rows, clip.bottom);
  if (x0 >= x1 || y0 >= y1) return;
  const uint8_t b = GetBValue(colour), g = GetGValue(colour), r = GetRValue(colour);
  for (int64_t y = y0; y < y1; ++y) {
    const uint8_t* cover = glyph.coverage + static_cast<size_t>(y - gy) * static_cast<size_t>(glyph.pitch) +
                           static_cast<size_t>(x0 - gx);
    uint8_t* p = surface.Row(static_cast<int32_t>(y)) + static_cast<size_t>(x0) * 4u;
    for (int64_t x = x0; x < x1; ++x, ++cover, p += 4) {
      if (*cover != 0) BlendCoverage(p, *cover, b, g, r);
    }
  }
}

Clip ClipFor(const GdiSurface& surface, const RECT& rect, bool noClip) {
  Clip clip{0, 0, surface.width, surface.height};
  if (!noClip) {
    clip.left = std::max(clip.left, rect.left);
    clip.top = std::max(clip.top, rect.top);
    clip.right = std::min(clip.right, rect.right);
    clip.bottom = std::min(clip.bottom, rect.bottom);
  }
  return clip;
}

void DrawLines(GdiDC* dc, TextFace& face, const std::vector<TextLine>& lines, const RECT& rect, UINT format) {
  const GdiSurface surface = GdiSurfaceOf(dc);
  if (!surface.Valid()) return;
  const Clip clip = ClipFor(surface, rect, (format & DT_NOCLIP) != 0);
  if (clip.left >= clip.right || clip.top >= clip.bottom) return;
  const COLORREF colour = dc->state.textColour;
  const bool underline = dc->state.font->logFont.lfUnderline != 0;
  const int32_t lineHeight = face.LineHeight();
  int64_t lineTop = rect.top;
  for (const TextLine& line : lines) {
    const int64_t baseline = lineTop + face.Ascent();
    if (lineTop >= clip.bottom) break;
    if (lineTop + lineHeight > clip.top && baseline > INT32_MIN && baseline < INT32_MAX) {
      int64_t penX = rect.left;
      for (char32_t code : line.codes) {
        if (penX >= clip.right) break;
        const TextGlyph& glyph = face.Glyph(code);
        if (penX > INT32_MIN) DrawGlyph(surface, glyph, static_cast<int32_t>(penX), static_cast<int32_t>(baseline), clip, colour);
        penX += glyph.advance;
      }
      if (underline && penX > rect.left) {
        const int64_t y0 = std::max<int64_t>(baseline + face.UnderlineOffset(), clip.top);
        const int64_t y1 = std::min<int64_t>(baseline + face.UnderlineOffset() + face.UnderlineThickness(), clip.bottom);
        const int64_t x0 = std::max<int64_t>(rect.left, clip.left);
        const int64_t x1 = std::min<int64_t>(penX, clip.right);
        if (y0 < y1 && x0 < x1) {
          GdiFillSolid(surface, static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                       static_cast<int32_t>(y1), colour);
        }
      }
    }
    lineTop += lineHeight;
  }
}

}  // namespace

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  if (dc == nullptr) return CLR_INVALID;
  const COLORREF previous = dc->state.textColour;
  dc->state.textColour = colour;
  return previous;
}

COLORREF GetTextColor(HDC dc) { return dc ? dc->state.textColour : CLR_INVALID; }

int SetBkMode(HDC dc, int mode) {
  if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  const int previous = dc->state.bkMode;
  dc->state.bkMode = mode;
  return previous;
}

int GetBkMode(HDC dc) { return dc ? dc->state.bkMode : 0; }

int GdiDrawText(HDC dc, const WCHAR* text, int count, RECT* rect, UINT format) {
  if (dc == nullptr || text == nullptr || rect == nullptr) return 0;
  if (count < 0) count = static_cast<int>(std::min<size_t>(WcsLen(text), INT32_MAX));
  const std::vector<TextLine> lines = SplitLines(text, count, (format & DT_SINGLELINE) != 0);
  TextFace& face = GdiFaceOf(dc);
  const int64_t height = static_cast<int64_t>(lines.size()) * face.LineHeight();
  const int32_t result = static_cast<int32_t>(std::min<int64_t>(height, INT32_MAX));
  if (format & DT_CALCRECT) {
    int32_t width = 0;
    for (const TextLine& line : lines) width = std::max(width, LineWidth(face, line));
    rect->right = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(rect->left) + width, INT32_MAX));
    rect->bottom = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(rect->top) + result, INT32_MAX));
    return result;
  }
  DrawLines(dc, face, lines, *rect, format);
  return result;
}
