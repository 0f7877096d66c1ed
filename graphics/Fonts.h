// Font creation in points and font selection. Every font returned here is owned by the caller,
// who deletes it with DeleteObject.
#pragma once

#include "platform/Gdi.h"

// A font of the given size in points at the screen's LOGPIXELSY: height -MulDiv(points, dpi, 72)
// (so a negative size gives a positive height, which means the cell height), the weight and
// underline byte as given, DEFAULT_CHARSET, the face cut to at most 31 units (null: no name).
HFONT CreatePointFont(const WCHAR* face, int points, int weight, BYTE underline);
// CreatePointFont(face, points, bold ? 700 : 400, underline), a size of 0 standing for -12.
HFONT CreateFontEx(int points, const WCHAR* face, BYTE underline, BOOL bold);
// SelectObject(dc, font) when both are given; else null and nothing done.
HGDIOBJ SelectFontEx(HFONT font, HDC dc);
