// The image kit: a decoded picture with its palette, transparency and alpha plane, decoders for
// BMP, GIF, JPEG, PNG and ICO, pixel queries and interpolated sampling.
//
// Storage: rows bottom-up (row 0 is the bottom row of the picture), each row raised to the next
// multiple of 4 bytes. Bits per pixel are 1, 4 or 8 (palette indices, the high bits first) or
// 24 (B, G, R). The alpha plane, when present, is width x height bytes, rows bottom-up, no
// padding. Coordinates of every query are (x, y) with y counted from the bottom row.
//
// Safety: every size is computed in 64 bits; a picture of more than kMaxPixelBytes bytes of
// pixels is refused, and so is one that the picture's pixel budget (when one is set) does not
// allow; decoders never read past their input and fail cleanly on bad data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Module.h"
#include "platform/WinTypes.h"

class ImagePixelBudget;

// Format codes of the decoders.
constexpr DWORD kImageFormatUnknown = 0;  // detect: PNG, BMP, JPEG, ICO, GIF in this order
constexpr DWORD kImageFormatBmp = 1;
constexpr DWORD kImageFormatGif = 2;
constexpr DWORD kImageFormatJpeg = 3;
constexpr DWORD kImageFormatPng = 4;
constexpr DWORD kImageFormatIco = 5;

// Interpolation methods of the sampling queries.
constexpr int kInterpolationBilinear = 2;
constexpr int kInterpolationBicubic = 5;

// A 4-byte colour record: blue, green, red and a fourth byte (a palette entry's extra byte, or
// an alpha where a query says so).
struct ImageColor {
  BYTE blue;
  BYTE green;
  BYTE red;
  BYTE extra;

  bool operator==(const ImageColor&) const = default;
};

class CxImage {
 public:
  // The largest pixel buffer a picture may have.
  static constexpr uint64_t kMaxPixelBytes = 268435456;

  // An empty picture of the given type (a format code): no pixels, no alpha plane, transparent
  // index -1, alpha maximum 255, enabled.
  explicit CxImage(DWORD imageType = kImageFormatUnknown);
  virtual ~CxImage();
  CxImage(const CxImage&) = delete;
  CxImage& operator=(const CxImage&) = delete;

  // ---- Decoding (each replaces the picture; on failure the picture is empty) ----
  // A regular file by engine path (UTF-16, '\' or '/' separators, letter case resolved as for
  // plain files): the given format first and, when that is not 0 and fails, detection.
  bool LoadFile(const WCHAR* fileName, DWORD format);
  // A memory buffer with the given format (0 detects). The buffer stays the caller's.
  bool Decode(const void* data, size_t size, DWORD format);
  // A module resource; a missing resource fails.
  bool LoadFromResource(HMODULE module, HRSRC resource, DWORD format);

  // ---- Creation and state ----
  // Releases everything and makes a zero-filled picture; bpp is raised to 1, 4, 8 or 24
  // (palette pictures get a grey ramp palette of 2^bpp entries). Fails for a zero size, more
  // than kMaxPixelBytes bytes of pixels, or a size the pixel budget refuses (which is charged
  // otherwise). Returns the pixels or null.
  BYTE* Create(DWORD width, DWORD height, DWORD bpp, DWORD imageType);
  // Releases pixels, palette, alpha plane and frames and resets transparency, alpha maximum and
  // flags as at construction; the type and the pixel budget are kept.
  void Destroy();
  // The budget that Create charges (not owned; null: none). Decoders give it to the frames they
  // make, so that every picture of a decode is charged.
  void SetPixelBudget(ImagePixelBudget* budget) { budget_ = budget; }
  ImagePixelBudget* GetPixelBudget() const { return budget_; }
  // Deep copy of pixels, palette, alpha plane, transparency and flags (not the frames).
  bool Copy(const CxImage& source);
  // Palette pictures become 24-bit B, G, R pictures; the alpha plane is kept, and a transparent
  // index stays set with the transparent colour becoming its palette colour (fourth byte 0).
  // Only 24 is accepted.
  bool RaiseBpp(DWORD bpp);

  bool HasPixels() const { return pixels_ != nullptr; }
  DWORD GetWidth() const { return width_; }
  DWORD GetHeight() const { return height_; }
  DWORD GetBpp() const { return bpp_; }
  DWORD GetType() const { return type_; }
  // Bytes per stored row.
  DWORD GetRowBytes() const { return rowBytes_; }
  uint64_t GetPixelBytes() const { return static_cast<uint64_t>(rowBytes_) * height_; }
  // Stored row `row` (bottom-up), or null outside.
  BYTE* GetRow(DWORD row) const;
  BYTE* GetBits() const { return pixels_.get(); }
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

  // ---- Palette ----
  // Entries of the palette; 0 for 24-bit pictures.
  DWORD GetPaletteSize() const { return static_cast<DWORD>(palette_.size()); }
  const ImageColor* GetPalette() const { return palette_.empty() ? nullptr : palette_.data(); }
  // Copies up to GetPaletteSize() entries; nothing for 24-bit pictures.
  void SetPalette(const ImageColor* entries, DWORD count);
  // The entry (all zero past the palette).
  ImageColor GetPaletteColor(DWORD index) const;
  bool SetPaletteColor(DWORD index, ImageColor colour);
  // The entry closest to colour by squared B, G, R distance (0 for 24-bit pictures).
  BYTE GetNearestIndex(ImageColor colour) const;
  // Palette index at (x, y); 0 outside or for 24-bit pictures.
  BYTE GetPixelIndex(LONG x, LONG y) const;
  // The index at column x of a stored row of 1, 4 or 8 bits per pixel (no bounds check).
  static BYTE IndexInRow(const BYTE* row, DWORD bpp, LONG x) {
    if (bpp == 8) return row[x];
    if (bpp == 4) return static_cast<BYTE>((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F);
    return static_cast<BYTE>((row[x >> 3] >> (7 - (x & 7))) & 1);
  }
  void SetPixelIndex(LONG x, LONG y, BYTE index);

  // ---- Pixel colours ----
  // B, G, R of the pixel at (x, y); the fourth byte is the alpha-plane value (255 without a
  // plane) when withAlpha, else the palette entry's fourth byte (0 for 24-bit pictures).
  // Outside the picture every byte is 0 (transparent black).
  virtual ImageColor GetPixelColor(LONG x, LONG y, bool withAlpha) const;
  // Writes B, G, R (a palette picture gets the nearest index); with setAlpha and an alpha
  // plane, the fourth byte goes to the plane. Nothing outside.
  void SetPixelColor(LONG x, LONG y, ImageColor colour, bool setAlpha);
  // Interpolated colour at a fractional position (pixel centres at whole numbers), positions
  // beyond the edges taking the edge pixels. B, G, R and the fourth byte as without alpha above.
  ImageColor GetInterpolatedColor(float x, float y, int method) const;
  // Average over the area w x h centred at (x, y) (pixel i covers i - 0.5 .. i + 0.5), edges
  // clamped; the point rule above when w and h are at most 1.
  ImageColor GetAreaColor(float x, float y, float w, float h, int method) const;

  // ---- Transparency and alpha ----
  long GetTransparentIndex() const { return transIndex_; }
  void SetTransparentIndex(long index) { transIndex_ = index; }
  ImageColor GetTransparentColor() const { return transColor_; }
  void SetTransparentColor(ImageColor colour) { transColor_ = colour; }
  bool HasAlpha() const { return alpha_ != nullptr; }
  // A plane of 255 when none exists (nothing otherwise); false without pixels.
  bool CreateAlpha();
  void DeleteAlpha();
  // The plane (row 0 is the bottom row), or null.
  BYTE* GetAlpha() const { return alpha_.get(); }
  // The plane's value at (x, y); 255 without a plane, 0 outside.
  BYTE GetAlphaAt(LONG x, LONG y) const;
  BYTE GetAlphaMax() const { return alphaMax_; }
  void SetAlphaMax(BYTE value) { alphaMax_ = value; }
  // Palette entries carry alpha in their fourth byte.
  bool IsAlphaPalette() const { return alphaPalette_; }
  void SetAlphaPalette(bool enabled) { alphaPalette_ = enabled; }

  // ---- Frames (animated GIF) ----
  // The number of frames the file held (0 or 1 for a still picture).
  int GetFrameCount() const { return static_cast<int>(frames_.size()); }
  // Frame i (frame 0 holds the same picture as the image itself), or null.
  CxImage* GetFrame(int index) const;

  // ---- Colour space ----
  // Byte-scaled H, S, L (each 0 .. 255; 42 hue steps per sixth of the circle, hue 170 for
  // grey), held as red = H, green = S, blue = L; the fourth byte passed through.
  static ImageColor RgbToHsl(ImageColor rgb);
  static ImageColor HslToRgb(ImageColor hsl);

  // ---- For the decoders ----
  // Takes a frame (the decoders of animated pictures).
  void AddFrame(std::unique_ptr<CxImage> frame);
  // The palette as stored, resizable only through Create.
  ImageColor* MutablePalette() { return palette_.empty() ? nullptr : palette_.data(); }

 private:
  struct FreeDeleter {
    void operator()(BYTE* p) const;
  };
  using Buffer = std::unique_ptr<BYTE, FreeDeleter>;

  bool DecodeAs(const BYTE* data, size_t size, DWORD format);

  // The weighted sums of GetAreaColor over [x0, x1) x [y0, y1) in pixel coordinates shifted by
  // half a pixel: pixel (px, py) weighs the length of its column and row inside the area (pixels
  // past the edges are the edge pixels), row by row and left to right.
  struct AreaSum {
    double sum[4] = {0, 0, 0, 0};
    double total = 0;
  };
  template <typename Colour>
  AreaSum SumArea(double x0, double x1, double y0, double y1, Colour colour) const;
  // B, G, R and the palette entry's fourth byte (0 for 24 bits) of a pixel inside the picture.
  ImageColor StoredColor(LONG x, LONG y) const {
    const BYTE* row = pixels_.get() + static_cast<size_t>(rowBytes_) * static_cast<DWORD>(y);
    if (bpp_ <= 8) return palette_[IndexInRow(row, bpp_, x)];
    const BYTE* p = row + 3 * static_cast<size_t>(x);
    return ImageColor{p[0], p[1], p[2], 0};
  }

  DWORD type_ = kImageFormatUnknown;
  DWORD width_ = 0;
  DWORD height_ = 0;
  DWORD bpp_ = 0;
  DWORD rowBytes_ = 0;
  Buffer pixels_;
  std::vector<ImageColor> palette_;
  Buffer alpha_;
  long transIndex_ = -1;
  ImageColor transColor_{0, 0, 0, 0};
  BYTE alphaMax_ = 255;
  bool alphaPalette_ = false;
  bool enabled_ = true;
  std::vector<std::unique_ptr<CxImage>> frames_;
  ImagePixelBudget* budget_ = nullptr;
};

// Row length in bytes of a picture of the given width and bits per pixel (next multiple of 4).
uint64_t ImageRowBytes(uint64_t width, uint64_t bpp);
