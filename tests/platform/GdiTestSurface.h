// A memory context with a 32-bit section for graphics-layer tests, and font records.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/Gdi.h"

// The description of a 32-bit bottom-up w x h section.
inline BITMAPINFO SectionInfo(int w, int h) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// A memory context with a w x h section selected, every byte preset to a pattern.
struct Surface {
  Surface(int w, int h) : width(w), height(h) {
    dc = CreateCompatibleDC(nullptr);
    const BITMAPINFO info = SectionInfo(w, h);
    void* raw = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
    bits = static_cast<uint8_t*>(raw);
    previous = SelectObject(dc, bitmap);
    for (int i = 0; i < w * h * 4; ++i) bits[i] = static_cast<uint8_t>(i * 7 + 3);
    original.assign(bits, bits + w * h * 4);
  }
  ~Surface() {
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  const uint8_t* Pixel(int x, int y) const { return bits + ((height - 1 - y) * width + x) * 4; }
  bool Untouched(int x, int y) const {
    return std::memcmp(Pixel(x, y), original.data() + (Pixel(x, y) - bits), 4) == 0;
  }
  bool Is(int x, int y, COLORREF c) const {
    const uint8_t* p = Pixel(x, y);
    return p[0] == GetBValue(c) && p[1] == GetGValue(c) && p[2] == GetRValue(c) && p[3] == 0;
  }

  int width, height;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  uint8_t* bits = nullptr;
  std::vector<uint8_t> original;
};

inline LOGFONTW FontRecord(LONG height, LONG weight = FW_NORMAL, BYTE underline = 0) {
  LOGFONTW record{};
  record.lfHeight = height;
  record.lfWeight = weight;
  record.lfUnderline = underline;
  return record;
}
