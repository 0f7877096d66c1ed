// Text on device contexts: colour and mode, measuring and drawing with the selected font.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#include "platform/Gdi.h"
#include "platform/GdiInternal.h"
#include "platform/TextRepair.h"
#include "platform/WinString.h"

namespace {

struct Clip {
  int32_t left, top, right, bottom;
};

bool IsHigh(WCHAR unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(WCHAR unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Walks text line by line as code points, in place: surrogate pairs joined, an unpaired
// surrogate as U+FFFD; "\r\n", "\r" and "\n" end a line unless the text is a single line.
// An empty text has no line; a break at the end leaves an empty last line.
class LineWalk {
 public:
  LineWalk(const WCHAR* text, int count, bool singleLine)
      : text_(text), count_(count), singleLine_(singleLine), pending_(count > 0) {}

  // Moves to the next line, skipping what is left of the current one; false when none is left.
  bool NextLine() {
    char32_t ignored = 0;
    while (NextCode(&ignored)) {
    }
    if (!pending_) return false;
    pending_ = false;
    inLine_ = true;
    return true;
  }

  // The next code point of the current line; false at its end.
  bool NextCode(char32_t* code) {
    if (!inLine_ || i_ >= count_) {
      inLine_ = false;
      return false;
    }
    const WCHAR unit = text_[i_++];
    if (!singleLine_ && (unit == u'\r' || unit == u'\n')) {
      if (unit == u'\r' && i_ < count_ && text_[i_] == u'\n') ++i_;
      inLine_ = false;
      pending_ = true;
      return false;
    }
    *code = unit;
    if (IsHigh(unit) && i_ < count_ && IsLow(text_[i_])) {
      *code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(text_[i_]) - 0xDC00);
      ++i_;
    } else if (IsHigh(unit) || IsLow(unit)) {
      *code = 0xFFFD;
    }
    return true;
  }

 private:
  const WCHAR* text_;
  int count_;
  bool singleLine_;
  bool pending_;
  bool inLine_ = false;
  int i_ = 0;
};

// The number of lines and, when face is given, the widest line's width.
TextExtent MeasureLines(LineWalk walk, TextFace* face) {
  TextExtent extent;
  while (walk.NextLine()) {
    ++extent.lines;
    int64_t width = 0;
    char32_t code = 0;
    while (walk.NextCode(&code)) {
      if (face != nullptr) width += face->Advance(code);
    }
    extent.width = std::max(extent.width, static_cast<int32_t>(std::clamp<int64_t>(width, 0, INT32_MAX)));
  }
  return extent;
}

struct InkBox {
  int64_t x0, y0, x1, y1;
  bool Meets(const InkBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// MeasureLines with the face for a short text, finding too whether its glyphs lie apart: their
// boxes placed as PlaceLines places them, relative to the first line's top-left corner.
TextExtent MeasureApart(LineWalk walk, TextFace& face) {
  std::array<InkBox, TextExtentCache::kMaxUnits> boxes;
  size_t placed = 0;
  bool apart = true;
  TextExtent extent;
  int64_t lineTop = 0;
  while (walk.NextLine()) {
    ++extent.lines;
    int64_t pen = 0;
    char32_t code = 0;
    while (walk.NextCode(&code)) {
      const TextGlyph& glyph = face.Glyph(code);
      if (apart && glyph.coverage != nullptr && glyph.width > 0 && glyph.rows > 0) {
        const int64_t top = lineTop + face.Ascent() - glyph.top;
        const InkBox box{pen + glyph.left, top, pen + glyph.left + glyph.width, top + glyph.rows};
        for (size_t i = 0; i < placed && apart; ++i) apart = !boxes[i].Meets(box);
        if (placed == boxes.size()) apart = false;
        if (apart) boxes[placed++] = box;
      }
      pen += glyph.advance;
    }
    extent.width = std::max(extent.width, static_cast<int32_t>(std::clamp<int64_t>(pen, 0, INT32_MAX)));
    lineTop += face.LineHeight();
  }
  extent.apart = apart;
  return extent;
}

// The extent of the text with the face, through the face's cache of the texts it measured last.
TextExtent MeasureText(TextFace& face, const WCHAR* text, int count, bool singleLine) {
  const LineWalk walk(text, count, singleLine);
  if (static_cast<size_t>(count) > TextExtentCache::kMaxUnits) return MeasureLines(walk, &face);
  const std::u16string_view units(text, static_cast<size_t>(count));
  TextExtent extent;
  if (face.Extents().Find(units, singleLine, &extent)) return extent;
  extent = MeasureApart(walk, face);
  face.Extents().Add(units, singleLine, extent);
  return extent;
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

// The part of a glyph placed with its pen at (penX, baseline) that lies inside the clip; false
// when the glyph draws nothing there. x1 and y1 are exclusive.
struct GlyphBox {
  int64_t gx, gy, x0, y0, x1, y1;
};

bool PlaceGlyph(const TextGlyph& glyph, int32_t penX, int32_t baseline, const Clip& clip, GlyphBox* box) {
  if (glyph.coverage == nullptr || glyph.width <= 0 || glyph.rows <= 0) return false;
  box->gx = static_cast<int64_t>(penX) + glyph.left;
  box->gy = static_cast<int64_t>(baseline) - glyph.top;
  box->x0 = std::max<int64_t>(box->gx, clip.left);
  box->y0 = std::max<int64_t>(box->gy, clip.top);
  box->x1 = std::min<int64_t>(box->gx + glyph.width, clip.right);
  box->y1 = std::min<int64_t>(box->gy + glyph.rows, clip.bottom);
  return box->x0 < box->x1 && box->y0 < box->y1;
}

const uint8_t* CoverageRow(const TextGlyph& glyph, const GlyphBox& box, int64_t y) {
  return glyph.coverage + static_cast<size_t>(y - box.gy) * static_cast<size_t>(glyph.pitch) +
         static_cast<size_t>(box.x0 - box.gx);
}

uint8_t* PixelAt(const GdiSurface& surface, int64_t x, int64_t y) {
  return surface.Row(static_cast<int32_t>(y)) + static_cast<size_t>(x) * 4u;
}

// One row of coverage blended over n pixels.
inline void BlendRow(uint8_t* p, const uint8_t* cover, int64_t n, uint8_t b, uint8_t g, uint8_t r) {
  for (int64_t i = 0; i < n; ++i, p += 4) {
    if (cover[i] != 0) BlendCoverage(p, cover[i], b, g, r);
  }
}

// The pixel (B, G, R, A from the lowest byte up) after coverage c (1..254) of the text colour is
// blended over it as BlendCoverage blends and it is repaired (platform/TextRepair.h), computed
// without a branch. A colour that comes out unchanged gives the pixel as it was.
template <bool kLift>
[[gnu::always_inline]] inline uint32_t BlendRepaired(uint32_t before, uint32_t c, const uint8_t text[3],
                                                     uint32_t textRgb) {
  const uint32_t rest = 255 - c;
  // Blue and red side by side in 16-bit lanes (no lane exceeds 255 x 255 + 127); x / 255 is
  // (x + (x >> 8) + 1) >> 8 for every such x.
  const uint32_t br = (before & 0x00FF00FFu) * rest + (text[0] | uint32_t{text[2]} << 16) * c + 0x007F007Fu;
  const uint32_t g = (before >> 8 & 0xFF) * rest + text[1] * c + 127;
  const uint32_t blueRed = (br + (br >> 8 & 0x00FF00FFu) + 0x00010001u) >> 8 & 0x00FF00FFu;
  const uint32_t rgb = blueRed | ((g + (g >> 8) + 1) >> 8) << 8;
  uint32_t lifted = rgb;
  if constexpr (kLift) {
    lifted = kLiftedTextChannel[rgb & 0xFF] | uint32_t{kLiftedTextChannel[rgb >> 8 & 0xFF]} << 8 |
             uint32_t{kLiftedTextChannel[rgb >> 16]} << 16;
  }
  uint32_t after = lifted | (before & 0xFF000000u);
  after = rgb == textRgb ? textRgb | 0xFF000000u : after;
  return rgb == (before & 0x00FFFFFFu) ? before : after;
}

// The pixel after full coverage and its repair: the text colour, opaque, unless it had that
// colour already.
inline uint32_t CoverRepaired(uint32_t before, uint32_t textRgb) {
  return (before & 0x00FFFFFFu) == textRgb ? before : textRgb | 0xFF000000u;
}

template <bool kLift>
[[gnu::always_inline]] inline void BlendPixelRepaired(uint8_t* p, uint32_t c, const uint8_t text[3], uint32_t textRgb) {
  uint32_t pixel = 0;
  std::memcpy(&pixel, p, 4);
  pixel = c == 255 ? CoverRepaired(pixel, textRgb) : BlendRepaired<kLift>(pixel, c, text, textRgb);
  std::memcpy(p, &pixel, 4);
}

// BlendRow with each pixel it writes repaired at once; runs of eight pixels without coverage
// are passed over together.
template <bool kLift>
void BlendRowRepaired(uint8_t* p, const uint8_t* cover, int64_t n, const uint8_t text[3]) {
  static_assert(std::endian::native == std::endian::little, "pixels are read as B, G, R, A words");
  const uint32_t textRgb = text[0] | uint32_t{text[1]} << 8 | uint32_t{text[2]} << 16;
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t run = 0;
    std::memcpy(&run, cover + i, 8);
    if (run == 0) continue;
    for (int64_t k = i; k < i + 8; ++k) {
      if (cover[k] != 0) BlendPixelRepaired<kLift>(p + k * 4, cover[k], text, textRgb);
    }
  }
  for (; i < n; ++i) {
    if (cover[i] != 0) BlendPixelRepaired<kLift>(p + i * 4, cover[i], text, textRgb);
  }
}

// DrawGlyph with the pixels inside repair (x1 and y1 exclusive) repaired as they are written.
void DrawGlyphRepaired(const GdiSurface& surface, const TextGlyph& glyph, const GlyphBox& box, const uint8_t text[3],
                       const Clip& repair, bool lift) {
  const int64_t r0 = std::clamp<int64_t>(repair.left, box.x0, box.x1);
  const int64_t r1 = std::clamp<int64_t>(repair.right, r0, box.x1);
  for (int64_t y = box.y0; y < box.y1; ++y) {
    const uint8_t* cover = CoverageRow(glyph, box, y);
    uint8_t* p = PixelAt(surface, box.x0, y);
    if (y < repair.top || y >= repair.bottom) {
      BlendRow(p, cover, box.x1 - box.x0, text[0], text[1], text[2]);
      continue;
    }
    BlendRow(p, cover, r0 - box.x0, text[0], text[1], text[2]);
    (lift ? BlendRowRepaired<true> : BlendRowRepaired<false>)(p + (r0 - box.x0) * 4, cover + (r0 - box.x0), r1 - r0,
                                                              text);
    BlendRow(p + (r1 - box.x0) * 4, cover + (r1 - box.x0), box.x1 - r1, text[0], text[1], text[2]);
  }
}

void DrawGlyph(const GdiSurface& surface, const TextGlyph& glyph, const GlyphBox& box, COLORREF colour) {
  const uint8_t b = GetBValue(colour), g = GetGValue(colour), r = GetRValue(colour);
  for (int64_t y = box.y0; y < box.y1; ++y) {
    BlendRow(PixelAt(surface, box.x0, y), CoverageRow(glyph, box, y), box.x1 - box.x0, b, g, r);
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

// Places the glyphs of the lines as drawing does: onGlyph(glyph, box) for every glyph that
// draws inside the clip, onUnderline(x0, y0, x1, y1) for every underline part inside it.
template <typename OnGlyph, typename OnUnderline>
void PlaceLines(TextFace& face, LineWalk lines, const RECT& rect, const Clip& clip, bool underline, OnGlyph onGlyph,
                OnUnderline onUnderline) {
  if (clip.left >= clip.right || clip.top >= clip.bottom) return;
  const int32_t lineHeight = face.LineHeight();
  int64_t lineTop = rect.top;
  while (lines.NextLine()) {
    const int64_t baseline = lineTop + face.Ascent();
    if (lineTop >= clip.bottom) break;
    if (lineTop + lineHeight > clip.top && baseline > INT32_MIN && baseline < INT32_MAX) {
      int64_t penX = rect.left;
      char32_t code = 0;
      while (lines.NextCode(&code)) {
        if (penX >= clip.right) break;
        const TextGlyph& glyph = face.Glyph(code);
        GlyphBox box{};
        if (penX > INT32_MIN && PlaceGlyph(glyph, static_cast<int32_t>(penX), static_cast<int32_t>(baseline), clip, &box)) {
          onGlyph(glyph, box);
        }
        penX += glyph.advance;
      }
      if (underline && penX > rect.left) {
        const int64_t y0 = std::max<int64_t>(baseline + face.UnderlineOffset(), clip.top);
        const int64_t y1 = std::min<int64_t>(baseline + face.UnderlineOffset() + face.UnderlineThickness(), clip.bottom);
        const int64_t x0 = std::max<int64_t>(rect.left, clip.left);
        const int64_t x1 = std::min<int64_t>(penX, clip.right);
        if (y0 < y1 && x0 < x1) onUnderline(x0, y0, x1, y1);
      }
    }
    lineTop += lineHeight;
  }
}

void DrawLines(GdiDC* dc, TextFace& face, LineWalk lines, const RECT& rect, UINT format) {
  const GdiSurface surface = GdiSurfaceOf(dc);
  if (!surface.Valid()) return;
  const COLORREF colour = dc->state.textColour;
  PlaceLines(
      face, lines, rect, ClipFor(surface, rect, (format & DT_NOCLIP) != 0), dc->state.font->logFont.lfUnderline != 0,
      [&](const TextGlyph& glyph, const GlyphBox& box) { DrawGlyph(surface, glyph, box, colour); },
      [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) { GdiFillSolid(surface, x0, y0, x1, y1, colour); });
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
  const bool singleLine = (format & DT_SINGLELINE) != 0;
  const LineWalk lines(text, count, singleLine);
  TextFace& face = GdiFaceOf(dc);
  const bool measure = (format & DT_CALCRECT) != 0;
  const TextExtent extent = measure ? MeasureText(face, text, count, singleLine) : MeasureLines(lines, nullptr);
  const int64_t height = extent.lines * face.LineHeight();
  const int32_t result = static_cast<int32_t>(std::min<int64_t>(height, INT32_MAX));
  if (measure) {
    const int32_t width = extent.width;
    rect->right = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(rect->left) + width, INT32_MAX));
    rect->bottom = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(rect->top) + result, INT32_MAX));
    return result;
  }
  DrawLines(dc, face, lines, *rect, format);
  return result;
}

RECT GdiTextInkRect(HDC dc, const WCHAR* text, int count, const RECT& rect, UINT format) {
  RECT ink{0, 0, 0, 0};
  if (dc == nullptr || text == nullptr) return ink;
  const GdiSurface surface = GdiSurfaceOf(dc);
  if (!surface.Valid()) return ink;
  if (count < 0) count = static_cast<int>(std::min<size_t>(WcsLen(text), INT32_MAX));
  int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
  auto add = [&](int64_t left, int64_t top, int64_t right, int64_t bottom) {
    x0 = std::min(x0, left);
    y0 = std::min(y0, top);
    x1 = std::max(x1, right);
    y1 = std::max(y1, bottom);
  };
  PlaceLines(
      GdiFaceOf(dc), LineWalk(text, count, (format & DT_SINGLELINE) != 0), rect,
      ClipFor(surface, rect, (format & DT_NOCLIP) != 0), dc->state.font->logFont.lfUnderline != 0,
      [&](const TextGlyph&, const GlyphBox& box) { add(box.x0, box.y0, box.x1, box.y1); }, add);
  if (x0 >= x1 || y0 >= y1) return ink;
  // Inside the clip, so inside the bitmap's 32-bit extent.
  return RECT{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1), static_cast<int32_t>(y1)};
}

bool GdiDrawTextRepaired(HDC dc, const WCHAR* text, int count, const RECT& rect, UINT format, const RECT& area,
                         bool lift) {
  if (dc == nullptr || text == nullptr || (format & DT_CALCRECT) != 0) return false;
  if (dc->state.font->logFont.lfUnderline != 0) return false;
  const GdiSurface surface = GdiSurfaceOf(dc);
  if (!surface.Valid()) return false;
  if (count < 0) count = static_cast<int>(std::min<size_t>(WcsLen(text), INT32_MAX));
  const bool singleLine = (format & DT_SINGLELINE) != 0;
  TextFace& face = GdiFaceOf(dc);
  if (!MeasureText(face, text, count, singleLine).apart) return false;
  const COLORREF colour = dc->state.textColour;
  const uint8_t rgb[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
  const Clip repair{area.left, area.top, area.right, area.bottom};
  PlaceLines(
      face, LineWalk(text, count, singleLine), rect, ClipFor(surface, rect, (format & DT_NOCLIP) != 0), false,
      [&](const TextGlyph& glyph, const GlyphBox& box) { DrawGlyphRepaired(surface, glyph, box, rgb, repair, lift); },
      [](int64_t, int64_t, int64_t, int64_t) {});
  return true;
}
