// BMP files and the bitmaps inside icons: 1, 4 and 8 bits with a palette (plain, RLE8, RLE4),
// 16 and 32 bits (default layouts and colour masks), 24 bits; rows bottom-up or top-down.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/ImageDecoders.h"
#include "platform/xImage.h"

namespace {

// Values of the header's compression field that ReadHeader accepts; a different one refuses the
// file. A header too short to hold the field keeps DibLayout's default, kRgb.
constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;
// Resolutions beyond this many pixels per metre (25,400 dots per inch) are lies.
constexpr int64_t kMaxDensity = 1000000;

inline int32_t I32(const BYTE* p) { return static_cast<int32_t>(ReadLe32(p)); }

// One colour channel of a 16- or 32-bit pixel.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;

  // Finds the lowest set bit and requires the bits above it to be contiguous: 0x7C00 gives shift
  // 10 and max 31, and 31 & 32 is 0, so it passes.
  bool Set(uint32_t m) {
    mask = m;
    // Zero means the channel is absent, which is valid for alpha. The loop below needs at least
    // one set bit to stop.
    if (m == 0) return true;
    shift = 0;
    while (((m >> shift) & 1) == 0) ++shift;
    const uint32_t bits = m >> shift;
    if ((bits & (bits + 1)) != 0) return false;  // not contiguous
    max = bits;
    return true;
  }
  // Scales the channel to 0..255, rounding to nearest: 16 of 31 gives (16 * 255 + 15) / 31 = 132.
  // The product is 64-bit because a wide mask times 255 overflows 32 bits.
  BYTE Get(uint32_t v) const {
    if (mask == 0) return 0;
    const uint64_t value = (v & mask) >> shift;
    return static_cast<BYTE>((value * 255 + max / 2) / max);
  }
};

// What the decoding steps share. ReadHeader fills the size and format, ReadMasks the channels,
// DecodeDib the palette place and count; the row copiers then just read it.
struct DibLayout {
  uint32_t headerSize = 0;
  bool os2v1 = false;  // 12-byte header, 3-byte palette entries
  bool os2v2 = false;  // 16- or 64-byte header
  int64_t width = 0;
  // Positive once ReadHeader succeeds, with the direction moved to topDown; for an icon it counts
  // the colour rows alone.
  int64_t height = 0;
  bool topDown = false;
  uint32_t bpp = 0;
  uint32_t compression = kRgb;
  uint32_t sizeImage = 0;
  uint32_t colorsUsed = 0;
  Channel red, green, blue, alpha;
  // Counted from the start of the info header, past any masks stored behind it.
  size_t paletteOffset = 0;
  uint32_t paletteCount = 0;
  uint32_t paletteEntry = 4;
};

bool IsKnownHeaderSize(uint32_t s) {
  switch (s) {
    case 12:
    case 16:
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124:
      return true;
    default:
      return false;
  }
}

// Fills d from the info header and refuses combinations the later steps do not handle. The size
// check covers the whole declared header, so the fixed offsets below stay inside the data.
bool ReadHeader(const BYTE* dib, size_t size, bool icon, DibLayout* d) {
  if (size < 4) return false;
  d->headerSize = ReadLe32(dib);
  if (!IsKnownHeaderSize(d->headerSize) || d->headerSize > size) return false;
  if (icon && d->headerSize < 40) return false;
  uint32_t planes;
  if (d->headerSize == 12) {
    d->os2v1 = true;
    d->paletteEntry = 3;
    d->width = ReadLe16(dib + 4);
    d->height = ReadLe16(dib + 6);
    planes = ReadLe16(dib + 8);
    d->bpp = ReadLe16(dib + 10);
  } else {
    d->os2v2 = d->headerSize == 16 || d->headerSize == 64;
    d->width = I32(dib + 4);
    d->height = I32(dib + 8);
    planes = ReadLe16(dib + 12);
    d->bpp = ReadLe16(dib + 14);
    // The two OS/2 sizes below 40 end before these fields, so compression, sizeImage and
    // colorsUsed keep their defaults.
    if (d->headerSize >= 40) {
      d->compression = ReadLe32(dib + 16);
      d->sizeImage = ReadLe32(dib + 20);
      const int64_t xDensity = I32(dib + 24);
      const int64_t yDensity = I32(dib + 28);
      if (xDensity > kMaxDensity || yDensity > kMaxDensity || xDensity < -kMaxDensity || yDensity < -kMaxDensity) {
        return false;
      }
      d->colorsUsed = ReadLe32(dib + 32);
    }
  }
  if (planes != 1 || d->width <= 0 || d->height == 0) return false;
  if (d->height < 0) {
    d->topDown = true;
    // Negating in 64 bits keeps even the lowest 32-bit height, -2^31, from overflowing.
    d->height = -d->height;
  }
  if (icon) {
    if (d->topDown) return false;
    // A 32-row icon stores 64 here. A stored height of 1 halves to nothing and is refused.
    d->height /= 2;
    if (d->height == 0) return false;
  }
  switch (d->bpp) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return false;
  }
  switch (d->compression) {
    case kRgb:
      break;
    case kRle8:
      // The run decoder writes upwards from row 0 and has no top-down path, and DecodeDib finds an
      // icon's mask from uncompressed row sizes.
      if (d->bpp != 8 || d->topDown || icon) return false;
      break;
    case kRle4:
      if (d->bpp != 4 || d->topDown || icon) return false;
      break;
    case kBitFields:
    case kAlphaBitFields:
      if ((d->bpp != 16 && d->bpp != 32) || d->os2v2 || icon) return false;
      break;
    default:
      return false;
  }
  return true;
}

// Colour masks of 16- and 32-bit pixels; *after receives the bytes of masks stored after the
// header.
bool ReadMasks(const BYTE* dib, size_t size, DibLayout* d, size_t* after) {
  *after = 0;
  uint32_t r, g, b, a = 0;
  if (d->compression == kRgb) {
    if (d->bpp == 16) {
      r = 0x7C00, g = 0x03E0, b = 0x001F;
    } else {
      r = 0xFF0000, g = 0xFF00, b = 0xFF;
    }
  } else if (d->headerSize == 40) {
    // A 40-byte header has no room for masks, so they follow it and push the palette and pixels
    // back by 12 or 16 bytes.
    const size_t n = d->compression == kAlphaBitFields ? 16 : 12;
    if (size < 40 + n) return false;
    r = ReadLe32(dib + 40), g = ReadLe32(dib + 44), b = ReadLe32(dib + 48);
    if (n == 16) a = ReadLe32(dib + 52);
    *after = n;
  } else {
    // Longer headers hold the masks inside, so nothing is added to the offset. The alpha mask
    // needs a header of at least 56 bytes.
    r = ReadLe32(dib + 40), g = ReadLe32(dib + 44), b = ReadLe32(dib + 48);
    if (d->headerSize >= 56) a = ReadLe32(dib + 52);
  }
  if (r == 0 || g == 0 || b == 0) return false;
  // Channels may not share bits, and a 16-bit pixel has no bits above 15 for a mask to name.
  if ((r & g) || (r & b) || (g & b) || (a & (r | g | b))) return false;
  if (d->bpp == 16 && ((r | g | b | a) >> 16) != 0) return false;
  return d->red.Set(r) && d->green.Set(g) && d->blue.Set(b) && d->alpha.Set(a);
}

// Relies on DecodeDib having checked that all paletteCount entries lie inside the data. Entries
// beyond the stored ones become black.
bool ReadPalette(CxImage& image, const BYTE* dib, const DibLayout& d) {
  ImageColor* palette = image.MutablePalette();
  if (palette == nullptr) return false;
  for (uint32_t i = 0; i < d.paletteCount; ++i) {
    const BYTE* e = dib + d.paletteOffset + static_cast<size_t>(i) * d.paletteEntry;
    palette[i] = ImageColor{e[0], e[1], e[2], 0};
  }
  for (uint32_t i = d.paletteCount; i < image.GetPaletteSize(); ++i) palette[i] = ImageColor{0, 0, 0, 0};
  return true;
}

// Decodes runs from the bottom row up, x and y being the next pixel to write. Each run is checked
// against the row end and the palette before its pixels are stored, and every round consumes at
// least two bytes, so the loop ends.
bool DecodeRle(CxImage& image, const BYTE* src, size_t size, const DibLayout& d) {
  const bool rle4 = d.compression == kRle4;
  const int64_t w = d.width;
  const int64_t h = d.height;
  int64_t x = 0, y = 0;
  size_t p = 0;
  auto put = [&](BYTE index) { image.SetPixelIndex(static_cast<LONG>(x++), static_cast<LONG>(y), index); };
  while (p + 2 <= size) {
    const uint32_t n = src[p];
    const uint32_t v = src[p + 1];
    p += 2;
    if (n > 0) {
      if (y >= h || x + n > w) return false;
      // In RLE4 one byte holds two alternating indices: the pair 05 12 writes 1 2 1 2 1. In RLE8
      // both are the same byte.
      const BYTE hi = static_cast<BYTE>(rle4 ? v >> 4 : v);
      const BYTE lo = static_cast<BYTE>(rle4 ? v & 0x0F : v);
      // A run of one pixel never writes lo, so lo is not held against it.
      if (hi >= d.paletteCount || (n > 1 && lo >= d.paletteCount)) return false;
      for (uint32_t i = 0; i < n; ++i) put((i & 1) ? lo : hi);
      continue;
    }
    if (v == 0) {  // end of line
      x = 0;
      // y may reach h, since an end-of-line code can follow the last row; a run that would write
      // there is refused.
      if (++y > h) return false;
    } else if (v == 1) {  // end of bitmap
      return true;
    } else if (v == 2) {  // delta
      if (p + 2 > size) return false;
      // The skipped pixels are not written and keep what the picture already holds.
      x += src[p];
      y += src[p + 1];
      p += 2;
      if (x > w || y > h) return false;
    } else {  // absolute run of v pixels, padded to a 16-bit boundary
      // Five RLE4 pixels take 3 bytes, padded to 4; p must skip the padding or the next code is
      // read one byte early.
      const size_t bytes = rle4 ? (v + 1) / 2 : v;
      const size_t padded = (bytes + 1) & ~static_cast<size_t>(1);
      if (p + padded > size || y >= h || x + v > w) return false;
      for (uint32_t i = 0; i < v; ++i) {
        const BYTE b = src[p + (rle4 ? i / 2 : i)];
        const BYTE index = static_cast<BYTE>(rle4 ? ((i & 1) ? b & 0x0F : b >> 4) : b);
        if (index >= d.paletteCount) return false;
        put(index);
      }
      p += padded;
    }
  }
  return false;  // the data ended before the end-of-bitmap code
}

void CopyPaletteRows(CxImage& image, const BYTE* src, uint64_t srcRowBytes, const DibLayout& d) {
  // The smaller of the two row sizes keeps the copy inside both rows.
  const size_t n = std::min<uint64_t>(srcRowBytes, image.GetRowBytes());
  for (int64_t r = 0; r < d.height; ++r) {
    // Row 0 of the picture is the bottom one, so the first row of a top-down file 4 rows high goes
    // to row 3.
    const DWORD row = static_cast<DWORD>(d.topDown ? d.height - 1 - r : r);
    std::memcpy(image.GetRow(row), src + srcRowBytes * r, n);
  }
}

// 16, 24 and 32 bits to 24-bit rows; an alpha mask fills the alpha plane.
bool CopyTrueColourRows(CxImage& image, const BYTE* src, uint64_t srcRowBytes, const DibLayout& d) {
  const bool withAlpha = d.alpha.mask != 0;
  if (withAlpha && !image.CreateAlpha()) return false;
  BYTE* plane = image.GetAlpha();
  const size_t w = static_cast<size_t>(d.width);
  for (int64_t r = 0; r < d.height; ++r) {
    const DWORD row = static_cast<DWORD>(d.topDown ? d.height - 1 - r : r);
    const BYTE* in = src + srcRowBytes * r;
    BYTE* out = image.GetRow(row);
    // The alpha plane has w bytes a row with no padding, unlike the pixel rows.
    BYTE* outAlpha = withAlpha ? plane + w * row : nullptr;
    if (d.bpp == 24) {
      // The file's bytes are already in B, G, R order. No alpha is lost, because ReadHeader
      // refuses masks at 24 bits.
      std::memcpy(out, in, 3 * w);
      continue;
    }
    for (size_t x = 0; x < w; ++x) {
      const uint32_t v = d.bpp == 16 ? ReadLe16(in + 2 * x) : ReadLe32(in + 4 * x);
      out[3 * x] = d.blue.Get(v);
      out[3 * x + 1] = d.green.Get(v);
      out[3 * x + 2] = d.red.Get(v);
      if (outAlpha) outAlpha[x] = d.alpha.Get(v);
    }
  }
  return true;
}

// The AND mask of an icon: a set bit is a transparent pixel. A 32-bit icon whose fourth bytes
// are not all zero takes its alpha from them instead.
bool ApplyIconMask(CxImage& image, const BYTE* colour, uint64_t colourRowBytes, const BYTE* mask, const DibLayout& d) {
  if (!image.CreateAlpha()) return false;
  BYTE* plane = image.GetAlpha();
  const size_t w = static_cast<size_t>(d.width);
  if (d.bpp == 32) {
    bool any = false;
    for (int64_t r = 0; r < d.height && !any; ++r) {
      const BYTE* in = colour + colourRowBytes * r;
      for (size_t x = 0; x < w; ++x) any = any || in[4 * x + 3] != 0;
    }
    // With no alpha bytes and no mask the icon becomes fully opaque. With all-zero fourth bytes
    // and a mask, the mask below decides.
    if (any || mask == nullptr) {
      for (int64_t r = 0; r < d.height; ++r) {
        const BYTE* in = colour + colourRowBytes * r;
        for (size_t x = 0; x < w; ++x) plane[w * r + x] = any ? in[4 * x + 3] : 255;
      }
      return true;
    }
  }
  if (mask == nullptr) return true;
  const uint64_t maskRowBytes = ImageRowBytes(w, 1);
  for (int64_t r = 0; r < d.height; ++r) {
    const BYTE* in = mask + maskRowBytes * r;
    for (size_t x = 0; x < w; ++x) {
      // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1. Clear bits leave the
      // value CreateAlpha gave.
      if ((in[x >> 3] >> (7 - (x & 7))) & 1) plane[w * r + x] = 0;
    }
  }
  return true;
}

}  // namespace

bool AllIndicesBelow(const CxImage& image, DWORD count) {
  const DWORD bpp = image.GetBpp();
  // No scan is needed when the palette covers every value the depth can hold, such as 16 entries
  // at 4 bits.
  if (bpp > 8 || count >= (1u << bpp)) return true;
  for (DWORD y = 0; y < image.GetHeight(); ++y) {
    const BYTE* row = image.GetRow(y);
    for (DWORD x = 0; x < image.GetWidth(); ++x) {
      if (CxImage::IndexInRow(row, bpp, static_cast<LONG>(x)) >= count) return false;
    }
  }
  return true;
}

// Checks the layout, palette and available bytes first, then creates the picture and fills it. A
// failure after Create leaves it partly filled, for the caller to empty.
bool DecodeDib(CxImage& image, const BYTE* dib, size_t size, size_t pixelOffset, bool icon) {
  DibLayout d;
  if (!ReadHeader(dib, size, icon, &d)) return false;
  size_t maskBytes = 0;
  if (d.bpp >= 16 && !ReadMasks(dib, size, &d, &maskBytes)) return false;

  // Palette: the colours used, at most 2^bpp; an OS/2 palette ends where the pixels begin.
  d.paletteOffset = d.headerSize + maskBytes;
  if (d.bpp <= 8) {
    const uint32_t full = 1u << d.bpp;
    d.paletteCount = d.colorsUsed != 0 && !d.os2v1 ? d.colorsUsed : full;
    if (d.paletteCount > full) return false;
    const uint64_t end = d.paletteOffset + static_cast<uint64_t>(d.paletteCount) * d.paletteEntry;
    if (pixelOffset != 0 && end > pixelOffset) {
      // An early pixel start shortens the 12-byte header's palette instead of failing: at 8 bits,
      // pixels at 60 leave (60 - 12) / 3 = 16 entries.
      if (!d.os2v1 || pixelOffset < d.paletteOffset) return false;
      d.paletteCount = static_cast<uint32_t>((pixelOffset - d.paletteOffset) / d.paletteEntry);
    }
    if (d.paletteCount == 0) return false;
    if (d.paletteOffset + static_cast<uint64_t>(d.paletteCount) * d.paletteEntry > size) return false;
  }
  // From 16 bits up paletteCount is 0, so this is simply the end of the header and its masks.
  const uint64_t paletteEnd = d.paletteOffset + static_cast<uint64_t>(d.paletteCount) * d.paletteEntry;
  if (pixelOffset == 0) pixelOffset = static_cast<size_t>(paletteEnd);
  if (pixelOffset < paletteEnd || pixelOffset >= size) return false;
  const size_t available = size - pixelOffset;
  if (!icon && d.sizeImage != 0 && d.headerSize >= 40 && d.sizeImage > available) return false;

  const uint64_t srcRowBytes = ImageRowBytes(static_cast<uint64_t>(d.width), d.bpp);
  const bool rle = d.compression == kRle8 || d.compression == kRle4;
  const uint64_t colourBytes = srcRowBytes * static_cast<uint64_t>(d.height);
  // Run-length data has no size known in advance; DecodeRle checks its bounds as it goes.
  if (!rle && colourBytes > available) return false;  // truncated, or a lying size
  const BYTE* src = dib + pixelOffset;

  const DWORD outBpp = d.bpp <= 8 ? d.bpp : 24;
  if (static_cast<uint64_t>(d.width) > UINT32_MAX || static_cast<uint64_t>(d.height) > UINT32_MAX) return false;
  if (image.Create(static_cast<DWORD>(d.width), static_cast<DWORD>(d.height), outBpp, icon ? kImageFormatIco : kImageFormatBmp) == nullptr) {
    return false;
  }
  if (d.bpp <= 8 && !ReadPalette(image, dib, d)) return false;
  if (rle) {
    if (!DecodeRle(image, src, available, d)) return false;
  } else if (d.bpp <= 8) {
    CopyPaletteRows(image, src, srcRowBytes, d);
    if (!AllIndicesBelow(image, d.paletteCount)) return false;  // every index names an entry
  } else if (!CopyTrueColourRows(image, src, srcRowBytes, d)) {
    return false;
  }
  if (icon) {
    const uint64_t maskBytesNeeded = ImageRowBytes(static_cast<uint64_t>(d.width), 1) * static_cast<uint64_t>(d.height);
    // The subtraction cannot wrap: icons are never run-length coded, so colourBytes was checked
    // against available above. A 32-bit icon may lack the mask, other depths may not.
    const BYTE* mask = available - colourBytes >= maskBytesNeeded ? src + colourBytes : nullptr;
    if (mask == nullptr && d.bpp != 32) return false;
    if (!ApplyIconMask(image, src, srcRowBytes, mask, d)) return false;
  }
  return true;
}

bool DecodeBmpImage(CxImage& image, const BYTE* data, size_t size) {
  // 18 bytes are the 14-byte file header and the 4-byte size that opens the info header.
  if (data == nullptr || size < 18 || data[0] != 'B' || data[1] != 'M') return false;
  const uint32_t fileSize = ReadLe32(data + 2);
  if (fileSize > size) return false;  // claims more than there is
  const uint32_t offset = ReadLe32(data + 10);
  if (offset != 0 && offset < 14) return false;
  // The file counts the pixel offset from its own start, DecodeDib from the info header: 54
  // becomes 40. Offsets below 14 were refused, so this cannot wrap.
  return DecodeDib(image, data + 14, size - 14, offset == 0 ? 0 : offset - 14, false);
}
