// Text, lines and rectangles on a canvas, with the alpha repair after the graphics layer drew.
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "graphics/CanvasPixels.h"
#include "graphics/Fonts.h"
#include "graphics/MemDIBSprite.h"
#include "platform/TextRepair.h"
#include "platform/WinString.h"

namespace {

using canvas_pixels::ClampToInt;
using canvas_pixels::IsEmptyRect;
using canvas_pixels::LimitToCanvas;
using canvas_pixels::RowOf;

// DT_NOPREFIX keeps an ampersand as a plain character, and DT_NOCLIP lets glyphs reach past their
// box, which is why repairs cover more than the box. Measuring and drawing share these flags so
// that both treat the text alike.
constexpr UINT kTextFormat = DT_NOPREFIX | DT_NOCLIP;
constexpr int kRepairMargin = 3;

// The text box widened by the repair margin on every side, limited to the canvas.
RECT RepairArea(const RECT& text, int width, int height) {
  // The margin is applied in 64 bits because a coordinate near the int limits would overflow. A
  // box from 10 to 50 becomes 7 to 53 before the canvas limit.
  const RECT wide{ClampToInt(static_cast<int64_t>(text.left) - kRepairMargin),
                  ClampToInt(static_cast<int64_t>(text.top) - kRepairMargin),
                  ClampToInt(static_cast<int64_t>(text.right) + kRepairMargin),
                  ClampToInt(static_cast<int64_t>(text.bottom) + kRepairMargin)};
  return LimitToCanvas(wide, width, height);
}

// The part of area that ink covers (all 0 when none).
RECT InkWithin(const RECT& area, const RECT& ink) {
  // Rectangles that don't meet give a left beyond the right or a top beyond the bottom, which the
  // test below turns into zeros.
  const RECT both{std::max(area.left, ink.left), std::max(area.top, ink.top), std::min(area.right, ink.right),
                  std::min(area.bottom, ink.bottom)};
  return IsEmptyRect(both) ? RECT{0, 0, 0, 0} : both;
}

// A failed query counts as no ClearType.
bool ClearTypeInUse() {
  UINT type = 0;
  return SystemParametersInfoW(SPI_GETFONTSMOOTHINGTYPE, 0, &type, 0) && type == FE_FONTSMOOTHINGCLEARTYPE;
}

// DT_CALCRECT draws nothing and puts the extent into rect. The former font goes back into dc
// afterwards, so measuring leaves the caller's selection as it was.
int Measure(HDC dc, SIZE* size, const WCHAR* text, HFONT font) {
  RECT rect{0, 0, 0, 0};
  HGDIOBJ previous = SelectFontEx(font, dc);
  const int height = GdiDrawText(dc, text, -1, &rect, DT_CALCRECT | kTextFormat);
  if (previous != nullptr) SelectObject(dc, previous);
  *size = SIZE{rect.right - rect.left, rect.bottom - rect.top};
  return height;
}

}  // namespace

// Moves pure black, white and magenta one step away and keeps the top byte: 0xFF000000 becomes
// 0xFF010101. No result matches a later test, so a colour changes at most once. Callers nudge
// before BeginText, so that drawing and repair work with the same colour.
COLORREF CMemDIBSprite::NudgeTextColor(COLORREF colour) {
  const COLORREF top = colour & 0xFF000000u;
  COLORREF rgb = colour & 0x00FFFFFFu;
  if (rgb == 0x000000u) rgb = 0x010101u;
  if (rgb == 0xFFFFFFu) rgb = 0xFEFEFEu;
  if (rgb == 0xFF00FFu) rgb = 0xFE00FEu;
  return top | rgb;
}

// On true the font is selected and the caller must end with RestoreSelected(OBJ_FONT). On false
// the dc has not been touched and there is nothing to restore.
bool CMemDIBSprite::BeginText(const WCHAR* text, HFONT font, COLORREF colour, int* length) {
  if (dc_ == nullptr || text == nullptr) return false;
  *length = static_cast<int>(std::min<size_t>(WcsLen(text), INT_MAX));
  if (*length == 0) return false;
  SelectRemembering(font);
  SetTextColor(dc_, colour);
  // Gaps between glyphs must keep their pixels, since the repair recognises untouched pixels by
  // comparing them with the copy.
  SetBkMode(dc_, TRANSPARENT);
  return true;
}

int CMemDIBSprite::GetStrSize(HDC dc, SIZE* size, const WCHAR* text, HFONT font) {
  *size = SIZE{0, 0};
  if (text == nullptr || text[0] == 0 || font == nullptr) return 0;
  if (dc != nullptr) {
    const int height = Measure(dc, size, text, font);
    // A zero width or height from the given dc counts as a failed measurement, and the screen's dc
    // is tried instead.
    if (size->cx != 0 && size->cy != 0) return height;
  }
  HDC screen = ::GetDC(nullptr);
  const int height = Measure(screen, size, text, font);
  ::ReleaseDC(nullptr, screen);
  return height;
}

// The return value is 0 whether or not anything was drawn.
int CMemDIBSprite::DrawTextW(CMemDIBSprite* canvas, int x, int y, const WCHAR* text, HFONT font, COLORREF colour) {
  colour = NudgeTextColor(colour);
  int length = 0;
  if (canvas == nullptr || !canvas->BeginText(text, font, colour, &length)) return 0;
  HDC dc = canvas->dc_;
  SIZE extent{0, 0};
  GetStrSize(dc, &extent, text, font);
  const int width = canvas->GetWidth();
  const int height = canvas->GetHeight();
  // The right and bottom edges come from the original x and y, not the limited ones: x = -10 with
  // a text 50 wide gives a box from 0 to 40.
  RECT box{std::max(x, 0), std::max(y, 0), ClampToInt(std::min<int64_t>(static_cast<int64_t>(x) + extent.cx, width)),
           ClampToInt(std::min<int64_t>(static_cast<int64_t>(y) + extent.cy, height))};
  const RECT repairArea = RepairArea(box, width, height);
  const BOOL clearType = ClearTypeInUse();
  // A true result ends the work here; otherwise the block below saves, draws and repairs in that
  // order.
  if (!GdiDrawTextRepaired(dc, text, length, box, kTextFormat, repairArea, !clearType)) {
    // Only the pixels the text writes can need repair: the rest of the area keeps its pixels and
    // its alpha. The repair is limited to those.
    const RECT area = InkWithin(repairArea, GdiTextInkRect(dc, text, length, box, kTextFormat));
    int count = 0;
    // The copy has to be taken before drawing, as it is the record of the former pixels. Without
    // ink on the canvas the text call still runs, but no repair follows.
    const unsigned char* copy = IsEmptyRect(area) ? nullptr : canvas->SaveRegionToScratch(area, &count);
    GdiDrawText(dc, text, length, &box, kTextFormat);
    if (copy != nullptr && count > 0) SetTextBkCanvasAlpha(copy, canvas, count, colour, clearType, area);
  }
  canvas->RestoreSelected(OBJ_FONT);
  return 0;
}

// Takes its box from the caller instead of measuring the text, and needs no copy of the canvas:
// the repair tells pixels apart by the text and background colours, so background should be the
// colour already behind the text.
int CMemDIBSprite::DrawText2(CMemDIBSprite* canvas, int x, int y, int width, int height, const WCHAR* text,
                             HFONT font, COLORREF colour, COLORREF background) {
  colour = NudgeTextColor(colour);
  int length = 0;
  if (canvas == nullptr || !canvas->BeginText(text, font, colour, &length)) return 0;
  HDC dc = canvas->dc_;
  const int canvasWidth = canvas->GetWidth();
  const int canvasHeight = canvas->GetHeight();
  RECT box{std::max(x, 0), std::max(y, 0),
           ClampToInt(std::min<int64_t>(static_cast<int64_t>(x) + width, canvasWidth)),
           ClampToInt(std::min<int64_t>(static_cast<int64_t>(y) + height, canvasHeight))};
  GdiDrawText(dc, text, length, &box, kTextFormat);
  SetTextBkCanvasAlpha(canvas, colour, background, ClearTypeInUse(), RepairArea(box, canvasWidth, canvasHeight));
  canvas->RestoreSelected(OBJ_FONT);
  return 0;
}

void CMemDIBSprite::SetTextBkCanvasAlpha(const unsigned char* saved, CMemDIBSprite* canvas, int count,
                                         COLORREF colour, BOOL clearType, const RECT& area) {
  if (saved == nullptr || canvas == nullptr || !canvas->HasPixels()) return;
  const BITMAP& b = canvas->bitmapDesc_;
  const RECT a = LimitToCanvas(area, b.bmWidth, b.bmHeight);
  if (IsEmptyRect(a)) return;
  // If limiting shrank the area, or the copy has another size, s would drift away from p, so
  // nothing is repaired. An area of 10 by 4 needs a count of 40.
  if (static_cast<int64_t>(a.right - a.left) * (a.bottom - a.top) != count) return;
  // Pixels store blue first, while a COLORREF holds red in its lowest byte.
  const uint8_t text[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
  const unsigned char* s = saved;
  const int width = a.right - a.left;
  // The copy holds the area's rows in storage order: the bottom row first.
  for (int y = a.bottom - 1; y >= a.top; --y) {
    uint8_t* p = RowOf(b, y) + static_cast<size_t>(a.left) * 4u;
    for (int x = 0; x < width; ++x, p += 4, s += 4) {
      // A pixel the text left untouched equals its copy, alpha included: nothing to repair.
      uint32_t now = 0;
      uint32_t before = 0;
      std::memcpy(&now, p, 4);
      std::memcpy(&before, s, 4);
      if (now != before) RepairTextPixel(p, s, text, !clearType);
    }
  }
}

// Pixels in exactly the background or text colour stay as they are; the mixed ones, such as
// smoothed glyph edges, are lifted. With ClearType on, this form changes nothing.
void CMemDIBSprite::SetTextBkCanvasAlpha(CMemDIBSprite* canvas, COLORREF colour, COLORREF background,
                                         BOOL clearType, const RECT& area) {
  if (clearType || canvas == nullptr || !canvas->HasPixels()) return;
  const BITMAP& b = canvas->bitmapDesc_;
  const RECT a = LimitToCanvas(area, b.bmWidth, b.bmHeight);
  if (IsEmptyRect(a)) return;
  const uint8_t tb = GetBValue(colour), tg = GetGValue(colour), tr = GetRValue(colour);
  const uint8_t bb = GetBValue(background), bg = GetGValue(background), br = GetRValue(background);
  for (int y = a.top; y < a.bottom; ++y) {
    uint8_t* p = RowOf(b, y) + static_cast<size_t>(a.left) * 4u;
    for (int x = a.left; x < a.right; ++x, p += 4) {
      // Alpha is left out of both comparisons, so a pixel matches by colour alone.
      const bool isBackground = p[0] == bb && p[1] == bg && p[2] == br;
      const bool isText = p[0] == tb && p[1] == tg && p[2] == tr;
      if (isBackground || isText) continue;
      LiftTextColour(p);
    }
  }
}

// Accepts upright and level lines; v and h become 1 for the respective direction, and both are 1
// for a single point.
bool CMemDIBSprite::AlphaLineWalk::Start(int count, int ax1, int ay1, int ax2, int ay2, BOOL reverse) {
  if (count < 1 || (ax1 != ax2 && ay1 != ay2)) return false;
  x1 = ax1;
  y1 = ay1;
  x2 = ax2;
  y2 = ay2;
  v = x1 == x2 ? 1 : 0;
  h = y1 == y2 ? 1 : 0;
  // In reverse the walk begins at the far side: three upright lines from x = 10 start at 12 and go
  // on to 11 and 10.
  if (reverse) {
    if (v) x1 = x2 = x1 + count - 1;
    if (h) y1 = y2 = y1 + count - 1;
  }
  return true;
}

// Steps one pixel across the line, while shrinking moves the ends along it. A level line from (0,
// 5) to (20, 5), shrunk at both ends, becomes (1, 6) to (19, 6).
void CMemDIBSprite::AlphaLineWalk::Next(BOOL reverse, BOOL shrinkStart, BOOL shrinkEnd) {
  const int step = reverse ? -1 : 1;
  x1 += step * v;
  x2 += step * v;
  y1 += step * h;
  y2 += step * h;
  if (shrinkStart) {
    x1 += h;
    y1 += v;
  }
  if (shrinkEnd) {
    x2 -= h;
    y2 -= v;
  }
}

int CMemDIBSprite::DrawPenLine(CMemDIBSprite* canvas, int x1, int y1, int x2, int y2, HPEN pen, BYTE alpha,
                               BOOL fixAlpha) {
  if (canvas == nullptr || canvas->dc_ == nullptr || pen == nullptr) return 0;
  canvas->SelectRemembering(pen);
  MoveToEx(canvas->dc_, x1, y1, nullptr);
  LineTo(canvas->dc_, x2, y2);
  canvas->RestoreSelected(OBJ_PEN);
  // The alpha fix works on a rectangle, so slanted lines are drawn without it.
  if (alpha == 0 || !fixAlpha || (x1 != x2 && y1 != y2)) return 0;
  LOGPEN description{};
  GetObjectW(pen, sizeof(description), &description);
  const int64_t w = description.lopnWidth.x;
  // The pen's width extends the rectangle across the line: an upright line at x = 10 with width 3
  // gives left 10 and right 13.
  const RECT repair = x1 == x2 ? RECT{x1, y1, ClampToInt(x2 + w), y2} : RECT{x1, y1, x2, ClampToInt(y2 + w)};
  SetAlphaWhereZero(canvas, repair, alpha);
  return 0;
}

// Writes the bitmap's bytes directly, replacing colour and alpha without blending.
int CMemDIBSprite::DrawSolidLine(CMemDIBSprite* canvas, int length, int x, int y, BOOL vertical, DWORD colour) {
  if (canvas == nullptr || canvas->dc_ == nullptr || !canvas->HasPixels() || length <= 0) return 0;
  const BITMAP& b = canvas->bitmapDesc_;
  // Only the part of the line on the canvas is drawn; both ends are part of the line.
  const int64_t fixed = vertical ? x : y;
  const int64_t limit = vertical ? b.bmWidth : b.bmHeight;
  // A line beside the canvas must stop here, because the loop addresses pixels without further
  // checks.
  if (fixed < 0 || fixed >= limit) return 0;
  const int64_t start = vertical ? y : x;
  const int64_t from = std::max<int64_t>(start, 0);
  // Length counts steps, not pixels: start 5 and length 10 cover 5 to 15, eleven pixels if the
  // canvas reaches that far.
  const int64_t to = std::min<int64_t>(start + length, (vertical ? b.bmHeight : b.bmWidth) - 1);
  if (from > to) return 0;
  // The colour carries alpha in its top byte and red below it; memory order is blue, green, red,
  // alpha.
  const uint8_t pixel[4] = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                            static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 24)};
  for (int64_t i = from; i <= to; ++i) {
    const int px = static_cast<int>(vertical ? fixed : i);
    const int py = static_cast<int>(vertical ? i : fixed);
    std::copy(pixel, pixel + 4, RowOf(b, py) + static_cast<size_t>(px) * 4u);
  }
  return 0;
}

// The left edge is fixed at 0. A null pen or brush leaves the one already in the dc in use.
int CMemDIBSprite::DrawRectangle(CMemDIBSprite* canvas, int top, int right, int bottom, HPEN pen, HBRUSH brush) {
  if (canvas == nullptr || canvas->dc_ == nullptr || (pen == nullptr && brush == nullptr)) return 0;
  if (pen != nullptr) canvas->SelectRemembering(pen);
  if (brush != nullptr) canvas->SelectRemembering(brush);
  // Rectangle excludes its right and bottom edges, so one is added to include them: right = 99
  // passes 100 on a canvas at least that wide. The 64-bit sum keeps INT_MAX from overflowing.
  const int r = ClampToInt(std::min<int64_t>(static_cast<int64_t>(right) + 1, canvas->GetWidth()));
  const int b = ClampToInt(std::min<int64_t>(static_cast<int64_t>(bottom) + 1, canvas->GetHeight()));
  Rectangle(canvas->dc_, 0, top, r, b);
  if (pen != nullptr) canvas->RestoreSelected(OBJ_PEN);
  if (brush != nullptr) canvas->RestoreSelected(OBJ_BRUSH);
  return 0;
}
