// The graphics layer: memory device contexts drawing into 32-bit DIB sections, fonts, text,
// pens and solid brushes, and the screen context used for measuring.
//
// Pixel rule: every pixel a primitive of this layer writes gets its B, G, R and an alpha byte of
// 0; pixels a primitive does not touch stay bit-identical. A glyph pixel at full coverage is
// exactly the text colour. Sections are 32 bits per pixel, B, G, R, A bytes, rows bottom-up
// (for a positive header height), 4 x width bytes a row, zero-filled at creation.
//
// Objects (bitmaps, fonts, pens, brushes) are owned by whoever created them and live until
// DeleteObject; a context refers to the objects selected into it without owning them. Deleting
// an object that is still selected into a context is refused (returns 0), as is deleting a stock
// object. Contexts are used on one thread at a time.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

// ---- Constants ---------------------------------------------------------------------------

// GetDeviceCaps indices.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// GdiDrawText format flags (only those the layer knows; the rest are ignored).
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;

// Pen styles (only solid pens are drawn).
constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;

// Font weights and character sets.
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE GB2312_CHARSET = 134;
constexpr int LF_FACESIZE = 32;

// Bitmap creation.
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;

// Object kinds for GetCurrentObject and GetObjectType.
constexpr UINT OBJ_PEN = 1;
constexpr UINT OBJ_BRUSH = 2;
constexpr UINT OBJ_FONT = 6;
constexpr UINT OBJ_BITMAP = 7;

// SystemParametersInfoW.
constexpr UINT SPI_GETFONTSMOOTHINGTYPE = 0x200A;
constexpr UINT FE_FONTSMOOTHINGSTANDARD = 0x0001;
constexpr UINT FE_FONTSMOOTHINGCLEARTYPE = 0x0002;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// ---- Records -----------------------------------------------------------------------------

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // positive: rows bottom-up; negative: top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

// What GetObjectW reports for a bitmap.
struct BITMAP {
  LONG bmType;  // 0
  LONG bmWidth;
  LONG bmHeight;  // always positive
  LONG bmWidthBytes;  // 4 x width
  WORD bmPlanes;  // 1
  WORD bmBitsPixel;  // 32
  void* bmBits;
};

struct LOGFONTW {
  LONG lfHeight;  // < 0: em height in pixels; > 0: cell height; 0: the default size
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];  // zero-terminated, at most 31 units
};

struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;  // x holds the width
  COLORREF lopnColor;
};

struct LOGBRUSH {
  UINT lbStyle;  // 0: solid
  COLORREF lbColor;
  uintptr_t lbHatch;
};

// ---- Layer settings (one set per process) ------------------------------------------------

// The dots per inch the screen context reports as LOGPIXELSX/LOGPIXELSY; 96 by default.
void GdiSetLogPixels(int dpi);
int GdiGetLogPixels();
// The answer of SPI_GETFONTSMOOTHINGTYPE; FE_FONTSMOOTHINGSTANDARD by default.
void GdiSetFontSmoothingType(UINT type);
// The screen size GetDeviceCaps(HORZRES/VERTRES) reports; 1920 x 1080 by default.
void GdiSetScreenSize(int width, int height);

// ---- Device contexts ---------------------------------------------------------------------

// A memory context; its first bitmap, font, pen and brush are stock objects. The reference
// context is not used (every memory context is 32-bit compatible). Null only when out of memory.
HDC CreateCompatibleDC(HDC reference);
// Deletes a memory context; the objects selected into it stay alive. 0 for the screen context.
BOOL DeleteDC(HDC dc);
// The screen context for measuring (window must be null; anything else gives null). Every
// GetDC is paired with a ReleaseDC.
HDC GetDC(const void* window);
int ReleaseDC(const void* window, HDC dc);
int GetDeviceCaps(HDC dc, int index);

// Selects a bitmap, font, pen or brush and returns the object of that kind selected before;
// null (nothing changed) for a null context or object, a bitmap already selected into another
// context, or the screen context given a bitmap.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT kind);
// Pushes the context's selections, colours, modes and current position; returns the new
// depth (1 for the first save) or 0 on failure.
int SaveDC(HDC dc);
// saved > 0: back to that depth; saved < 0: that many levels back. 0 when there is no such level.
BOOL RestoreDC(HDC dc, int saved);

// ---- Objects -----------------------------------------------------------------------------

// A 32-bit DIB section (biBitCount 32, BI_RGB, biPlanes 1, width and height non-zero, at most
// 268,435,456 bytes of pixels). usage must be DIB_RGB_COLORS, section null and offset 0. *bits
// receives the zero-filled pixels (null on failure).
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section,
                         DWORD offset);
// The same section for a caller that writes every pixel before reading any: the pixels are not
// zeroed first and hold anything.
HBITMAP CreateDIBSectionToOverwrite(HDC dc, const BITMAPINFO* info, UINT usage, void** bits);
HFONT CreateFontIndirectW(const LOGFONTW* font);
// Pens: width below 1 counts as 1; styles other than PS_SOLID and PS_NULL draw as PS_SOLID.
HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
BOOL DeleteObject(HGDIOBJ object);
// OBJ_BITMAP, OBJ_FONT, OBJ_PEN, OBJ_BRUSH, or 0 for null.
UINT GetObjectType(HGDIOBJ object);
// Copies the object's description (BITMAP, LOGFONTW, LOGPEN, LOGBRUSH) when size is at least its
// size; returns the bytes written, or 0. With out null: the size needed.
int GetObjectW(HGDIOBJ object, int size, void* out);

// ---- Text --------------------------------------------------------------------------------

COLORREF SetTextColor(HDC dc, COLORREF colour);  // returns the previous colour
COLORREF GetTextColor(HDC dc);
// The background mode is kept and reported; text never fills its background in either mode.
int SetBkMode(HDC dc, int mode);  // returns the previous mode, 0 for an unknown one
int GetBkMode(HDC dc);

// Draws (or with DT_CALCRECT measures) count UTF-16 units of text (count -1: up to the
// terminating zero) with the selected font, top-left aligned in rect. CR, LF and CR LF break
// lines (DT_SINGLELINE: they are drawn as characters); there is no word wrapping. The layer does
// no prefix processing: '&' is always drawn as itself, as with DT_NOPREFIX. Without DT_NOCLIP the drawing is clipped to rect. DT_CALCRECT sets rect's right to left + the widest
// line's advance and bottom to top + lines x (ascent + descent) and draws nothing.
// Returns the height of the text (0 for a null context or text; an empty text has no line).
int GdiDrawText(HDC dc, const WCHAR* text, int count, RECT* rect, UINT format);
// The smallest rectangle holding every pixel that GdiDrawText with the same arguments (without
// DT_CALCRECT) would write, limited to the selected bitmap; empty (all 0) when it would write
// none. Nothing is drawn.
RECT GdiTextInkRect(HDC dc, const WCHAR* text, int count, const RECT& rect, UINT format);

// ---- Lines and shapes --------------------------------------------------------------------

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
// A line from the current position up to, not including, (x, y) with the selected pen; the
// current position moves to (x, y).
BOOL LineTo(HDC dc, int x, int y);
// Outline with the selected pen, inside filled with the selected brush; right and bottom
// exclusive.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);

// ---- System ------------------------------------------------------------------------------

// SPI_GETFONTSMOOTHINGTYPE writes the setting to *(UINT*)param; other actions answer 0.
BOOL SystemParametersInfoW(UINT action, UINT uiParam, void* param, UINT winIni);
// number x numerator / denominator with a 64-bit intermediate, rounding halves away from zero;
// -1 for a zero denominator or a result outside 32 bits.
int MulDiv(int number, int numerator, int denominator);
