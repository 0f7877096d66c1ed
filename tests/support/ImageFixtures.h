// Test-only image files made in memory (BMP and icon writers of our own, PNG, JPEG and GIF
// through the installed encoders), an independent reference reader for non-interlaced PNG, and
// access to the public test images.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

// A picture as tests describe it: top-down rows of B, G, R, A.
struct Bgra {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;  // 4 x width x height

  const uint8_t* At(uint32_t x, uint32_t y) const { return &pixels[4 * (static_cast<size_t>(y) * width + x)]; }
};

struct BmpSpec {
  int32_t width = 0;
  int32_t height = 0;  // as written: negative for top-down
  uint16_t bpp = 24;
  uint32_t compression = 0;  // 0, 1 RLE8, 2 RLE4, 3 bit fields
  uint32_t headerSize = 40;
  std::vector<uint32_t> palette;  // 0x00RRGGBB entries
  uint32_t colorsUsed = 0;        // written as is
  std::vector<uint32_t> masks;    // written after a 40-byte header for bit fields
  Bytes pixels;                   // the pixel data exactly as stored
};
// A BMP file: file header, info header, masks, palette and pixels as given.
Bytes MakeBmp(const BmpSpec& spec);
// The stored rows of a picture given as top-down rows of palette indices (1, 4 or 8 bits),
// bottom-up and padded as a BMP stores them.
Bytes PackIndexRows(const std::vector<std::vector<uint8_t>>& rows, int bpp);

// An icon file with one image: a DIB body (info header of twice the height, palette, colour
// rows, AND mask rows) or PNG bytes.
Bytes MakeIco(const Bytes& body, int width, int height, int bpp);
// The DIB body of an icon from top-down indices or colours: bpp 1, 4, 8 use indices with the
// palette, 24 and 32 use colours (0xAARRGGBB; alpha is written for 32 bits); mask is top-down,
// 1 = transparent.
Bytes MakeIconDib(int width, int height, int bpp, const std::vector<uint32_t>& palette,
                  const std::vector<uint32_t>& pixels, const std::vector<uint8_t>& mask);

struct PngSpec {
  uint32_t width = 0;
  uint32_t height = 0;
  int colorType = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<uint32_t> samples;   // one value per channel per pixel, top-down, at bitDepth
  std::vector<uint32_t> palette;   // 0x00RRGGBB
  std::vector<uint8_t> paletteAlpha;  // tRNS for palette pictures
  int transparentGrey = -1;        // tRNS for grey pictures
  int transparentRgb[3] = {-1, -1, -1};
};
Bytes MakePng(const PngSpec& spec);
// A PNG of width x height pixels whose samples are all 0, written a row at a time: pictures far
// larger than a test could hold in memory become files of a few kilobytes.
Bytes MakeZeroPng(uint32_t width, uint32_t height, int colorType, int bitDepth = 8, bool interlaced = false);

// A baseline JPEG (quality 100) of top-down 0x00RRGGBB pixels, or of grey values when grey.
Bytes MakeJpeg(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels, bool grey, bool progressive = false);
// One scan of a progressive JPEG: the components in it and the coefficient band ss .. se with
// the successive-approximation bits ah and al.
struct JpegScan {
  std::vector<int> components;
  int ss = 0, se = 0, ah = 0, al = 0;
};
// A progressive JPEG as MakeJpeg makes one, with exactly these scans (libjpeg's encoder checks
// the script: every component needs a DC scan, and an AC band cannot come before its DC).
Bytes MakeJpegWithScans(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels, bool grey,
                        const std::vector<JpegScan>& scans);
// The file with the size in its first frame header replaced; the scans still hold the data of the
// picture it was made from.
Bytes WithJpegSize(Bytes jpeg, uint16_t width, uint16_t height);

struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  int transparent = -1;
  std::vector<uint8_t> indices;  // top-down
};
// A GIF with a global palette (0x00RRGGBB, 2 .. 256 entries, a power of two).
Bytes MakeGif(int screenWidth, int screenHeight, const std::vector<uint32_t>& palette,
              const std::vector<GifFrame>& frames);

// Non-interlaced PNG decoded by this reader alone (zlib inflate and the row filters), as
// 8-bit B, G, R, A: 16-bit samples keep their high byte, grey levels are scaled to 0 .. 255,
// tRNS gives alpha. False for interlaced or unreadable files.
bool ReferenceDecodePng(const Bytes& png, Bgra* out);
// A binary PPM (P6, maxval 255).
bool ReadPpm(const Bytes& ppm, Bgra* out);

// Any kit picture as top-down B, G, R, A (alpha from its pixel query with alpha).
template <class Image>
Bgra ToBgra(const Image& image) {
  Bgra out;
  out.width = image.GetWidth();
  out.height = image.GetHeight();
  out.pixels.resize(4 * static_cast<size_t>(out.width) * out.height);
  for (uint32_t y = 0; y < out.height; ++y) {
    for (uint32_t x = 0; x < out.width; ++x) {
      const auto c = image.GetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(out.height - 1 - y), true);
      uint8_t* p = &out.pixels[4 * (static_cast<size_t>(y) * out.width + x)];
      p[0] = c.blue, p[1] = c.green, p[2] = c.red, p[3] = c.extra;
    }
  }
  return out;
}
// The largest difference of any channel (B, G, R and, when withAlpha, A); -1 for other sizes.
int MaxDifference(const Bgra& a, const Bgra& b, bool withAlpha = true);

// What fn returned and by how much the resident set grew at most while it ran, measured in a
// child process whose peak is reset first (so that nothing the test process did before counts).
// ran is false when no child could be started or it did not finish normally.
struct ChildRun {
  bool ran = false;
  int result = 0;
  int64_t peakGrowthBytes = 0;
};
ChildRun RunInChild(const std::function<int()>& fn);
// A "Name:   N kB" line of /proc/self/status (VmRSS, VmHWM, ...), in bytes; -1 when missing.
int64_t StatusBytes(const char* name);

Bytes ReadFileBytes(const std::string& path);
// The directory of the public test images.
std::string TestDataDir();
// File names (not paths) in a directory with the given extension, sorted.
std::vector<std::string> ListFiles(const std::string& dir, const std::string& extension);

}  // namespace testsupport
