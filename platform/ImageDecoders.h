// The decoders behind CxImage::Decode. Each fills an empty picture from data (never reading
// past data + size) and returns false on anything it cannot decode; the caller then empties
// the picture. Sizes are checked in 64 bits before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/WinTypes.h"

class CxImage;

// Little-endian fields of the BMP and icon headers.
inline uint16_t ReadLe16(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadLe32(const BYTE* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// True when every pixel of a palette picture holds an index below count.
bool AllIndicesBelow(const CxImage& image, DWORD count);

bool DecodePngImage(CxImage& image, const BYTE* data, size_t size);
bool DecodeBmpImage(CxImage& image, const BYTE* data, size_t size);
bool DecodeJpegImage(CxImage& image, const BYTE* data, size_t size);
bool DecodeGifImage(CxImage& image, const BYTE* data, size_t size);
bool DecodeIcoImage(CxImage& image, const BYTE* data, size_t size);

// A device-independent bitmap as stored after a BMP file header or inside an icon: info header,
// optional colour masks and palette, then pixels. pixelOffset is where the pixels start
// (counted from dib); 0 places them right after the palette. icon: the stored height covers
// the colour rows and the AND mask rows, which become the alpha plane.
bool DecodeDib(CxImage& image, const BYTE* dib, size_t size, size_t pixelOffset, bool icon);
