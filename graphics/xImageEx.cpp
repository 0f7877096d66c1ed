#include "graphics/xImageEx.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "graphics/MemDIBSprite.h"
#include "graphics/PixelRows.h"
#include "platform/Gdi.h"

namespace {

// The 32-bit, bottom-up pixels of the canvas being drawn on.
struct Target {
  BYTE* bits = nullptr;
  int width = 0;
  int height = 0;
  size_t stride = 0;

  BYTE* Row(int topDownRow) const { return bits + stride * static_cast<size_t>(height - 1 - topDownRow); }
};

bool DescribeTarget(HBITMAP dib, Target* t) {
  if (dib == nullptr) return false;
  BITMAP bm{};
  if (GetObjectW(dib, sizeof(bm), &bm) == 0) return false;
  if (bm.bmBits == nullptr || bm.bmBitsPixel != 32 || bm.bmWidth <= 0 || bm.bmHeight <= 0 ||
      bm.bmWidthBytes < 4 * bm.bmWidth) {
    return false;
  }
  t->bits = static_cast<BYTE*>(bm.bmBits);
  t->width = bm.bmWidth;
  t->height = bm.bmHeight;
  t->stride = static_cast<size_t>(bm.bmWidthBytes);
  return true;
}

// Where the drawn area lies on the canvas and how it walks the picture.
struct Walk {
  int left, top, right, bottom;  // canvas area, y from the top
  float colStart, fx;            // column position of the first column and its step
  int colBase, colLast;          // nearest column = colBase + trunc(position), at most colLast
  float rowStart, fy;            // row position of the bottom drawn row and its step
  int rowBase, rowLast;          // stored row = rowBase + trunc(position), at most rowLast
  int method;                    // interpolation of smoothed samples
};

inline int Nearest(float position, int base, int last) {
  int v = position > 0.0f ? static_cast<int>(position) : 0;
  if (position >= 2147483520.0f) v = last - base;
  return std::min(base + v, last);
}

// The widest destination part interpolated by rows (a few screens).
constexpr size_t kMaxSampledColumns = 8192;

// What a drawing computes from its columns alone: kept for the next part of the same picture
// drawn with the same columns (the parts of a nine-grid's column), which computes it alike.
struct ColumnWalk {
  bool valid = false;
  int left = 0, right = 0, colBase = 0, colLast = 0;
  float colStart = 0.0f, fx = 0.0f;
  bool oneToOne = false;
  std::vector<int> cols;
  std::vector<float> colPos;
  std::vector<pixel_rows::ColumnRun> runs;  // runs of equal nearest columns, for true-colour rows
  // The row-wise sampler of the smoothed colours (kernels of one method), when a part needed it.
  std::optional<pixel_rows::SeparableSampler> sampler;
  int samplerMethod = -1;
  // The alphas of the nearest pixels of one stored row (-1: the opaque path's 255s).
  std::vector<BYTE> alphas;
  int alphasRow = -2;

  bool Same(const Walk& w, bool one) const {
    return valid && left == w.left && right == w.right && colBase == w.colBase && colLast == w.colLast &&
           colStart == w.colStart && fx == w.fx && oneToOne == one;
  }
};

class Pipeline {
 public:
  Pipeline(const CxImage& image, const Target& target, const Walk& walk, bool smooth, ColumnWalk& columns)
      : image_(image), target_(target), walk_(walk), smooth_(smooth), columns_(columns), cols_(columns.cols),
        colPos_(columns.colPos), runs_(columns.runs), alphas_(columns.alphas), alphasRow_(columns.alphasRow) {}

  void Run(bool opaque, bool oneToOne) {
    if (!columns_.Same(walk_, oneToOne)) WalkColumns(oneToOne);
    if (oneToOne) smooth_ = false;
    pixel_rows::SeparableSampler* sampler = SmoothedSampler();
    const int dh = walk_.bottom - walk_.top;
    std::vector<pixel_rows::KernelTaps> rowKernels;
    if (sampler) rowKernels = RowKernels(dh);
    float rowPos = walk_.rowStart;
    for (int k = 0; k < dh; ++k) {
      const int stored = oneToOne ? std::min(walk_.rowBase + static_cast<int>(walk_.rowStart) + k, walk_.rowLast)
                                  : Nearest(rowPos, walk_.rowBase, walk_.rowLast);
      if (sampler) {
        sampler->SampleRowPixels(rowKernels[static_cast<size_t>(k)], smoothPixels_.data(),
                                 SmoothedAlphas(opaque, stored));
      }
      BYTE* out = target_.Row(walk_.bottom - 1 - k) + 4 * static_cast<size_t>(walk_.left);
      if (opaque) {
        OpaqueRow(out, stored, rowPos);
      } else {
        AlphaRow(out, stored, rowPos);
      }
      rowPos += walk_.fy;
    }
  }

 private:
  // Samples at the centre of the destination pixel: the pixel spans position .. position + step
  // in picture columns (rows), and the kit puts pixel centres at whole numbers. An axis drawn at
  // its own size therefore samples whole pixels and is copied exactly.
  ImageColor Smoothed(int i, float rowPos) const {
    if (!smoothPixels_.empty()) {
      const uint32_t p = smoothPixels_[static_cast<size_t>(i)];
      return ImageColor{static_cast<BYTE>(p), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p >> 16), 0};
    }
    const float x = static_cast<float>(walk_.colBase) + colPos_[i] + 0.5f * walk_.fx - 0.5f;
    const float y = static_cast<float>(walk_.rowBase) + rowPos + 0.5f * walk_.fy - 0.5f;
    if (walk_.fx > 1.0f && walk_.fy > 1.0f) return image_.GetAreaColor(x, y, walk_.fx, walk_.fy, walk_.method);
    if (image_.GetBpp() > 8) {
      // Wider than the row-wise sampler takes: the same kernels, one pixel at a time.
      BYTE c[3];
      pixel_rows::SmoothSample(Picture(), pixel_rows::KernelAt(x, static_cast<int>(image_.GetWidth()), Taps()),
                               pixel_rows::KernelAt(y, static_cast<int>(image_.GetHeight()), Taps()), c);
      return ImageColor{c[0], c[1], c[2], 0};
    }
    return image_.GetInterpolatedColor(x, y, walk_.method);
  }

  pixel_rows::PictureView Picture() const {
    return pixel_rows::PictureView{image_.GetBits(), image_.GetRowBytes(), static_cast<int>(image_.GetWidth()),
                                   static_cast<int>(image_.GetHeight())};
  }

  int Taps() const { return walk_.method == kInterpolationBicubic ? 4 : 2; }

  // The row kernels of the dh destination rows, at the rows' centres as Smoothed samples them.
  std::vector<pixel_rows::KernelTaps> RowKernels(int dh) const {
    std::vector<float> positions(static_cast<size_t>(dh));
    float rowPos = walk_.rowStart;
    for (float& y : positions) {
      y = static_cast<float>(walk_.rowBase) + rowPos + 0.5f * walk_.fy - 0.5f;
      rowPos += walk_.fy;
    }
    return pixel_rows::KernelsAt(positions.data(), positions.size(), static_cast<int>(image_.GetHeight()), Taps());
  }

  // The destination columns' positions in the picture, their nearest columns and the runs of
  // equal ones.
  void WalkColumns(bool oneToOne) {
    ColumnWalk& c = columns_;
    c = ColumnWalk{};
    c.valid = true;
    c.left = walk_.left, c.right = walk_.right, c.colBase = walk_.colBase, c.colLast = walk_.colLast;
    c.colStart = walk_.colStart, c.fx = walk_.fx, c.oneToOne = oneToOne;
    const int dw = walk_.right - walk_.left;
    cols_.resize(static_cast<size_t>(dw));
    colPos_.resize(static_cast<size_t>(dw));
    float pos = walk_.colStart;
    for (int i = 0; i < dw; ++i) {
      colPos_[i] = pos;
      cols_[i] = oneToOne ? std::min(walk_.colBase + static_cast<int>(walk_.colStart) + i, walk_.colLast)
                          : Nearest(pos, walk_.colBase, walk_.colLast);
      pos += walk_.fx;
    }
    if (image_.GetBpp() > 8) {
      runs_.resize(static_cast<size_t>(dw));
      runs_.resize(static_cast<size_t>(pixel_rows::ColumnRuns(cols_.data(), dw, runs_.data())));
    }
  }

  // True-colour pictures sampled at points (not reduced in both directions) are interpolated by
  // rows: the column kernels once for the columns, each picture row filtered once.
  pixel_rows::SeparableSampler* SmoothedSampler() {
    smoothPixels_.clear();
    if (!smooth_ || image_.GetBpp() <= 8 || (walk_.fx > 1.0f && walk_.fy > 1.0f)) return nullptr;
    // The sampler keeps about 150 bytes per column; wider parts are sampled pixel by pixel.
    if (colPos_.size() > kMaxSampledColumns) return nullptr;
    smoothPixels_.resize(colPos_.size());
    if (columns_.sampler && columns_.samplerMethod == walk_.method) return &*columns_.sampler;
    const pixel_rows::PictureView picture = Picture();
    std::vector<float> positions(colPos_.size());
    for (size_t i = 0; i < positions.size(); ++i) {
      positions[i] = static_cast<float>(walk_.colBase) + colPos_[i] + 0.5f * walk_.fx - 0.5f;
    }
    columns_.sampler.emplace(picture, pixel_rows::KernelsAt(positions.data(), positions.size(), picture.width, Taps()));
    columns_.samplerMethod = walk_.method;
    return &*columns_.sampler;
  }

  void OpaqueRow(BYTE* out, int stored, float rowPos) const {
    const BYTE* row = image_.GetRow(static_cast<DWORD>(stored));
    if (!smooth_ && image_.GetBpp() > 8) {
      // Every sample opaque: the true-colour row without alpha plane or key.
      pixel_rows::TrueColourRow samples;
      samples.bgr = row;
      pixel_rows::TrueColourRowRuns(out, samples, runs_.data(), static_cast<int>(runs_.size()));
      return;
    }
    const int dw = static_cast<int>(cols_.size());
    if (!smoothPixels_.empty()) {
      // The samples carry alpha 255 already; little-endian: B, G, R, A.
      std::memcpy(out, smoothPixels_.data(), 4 * smoothPixels_.size());
      return;
    }
    const bool palette = image_.GetBpp() <= 8;
    for (int i = 0; i < dw; ++i, out += 4) {
      ImageColor c;
      if (smooth_) {
        c = Smoothed(i, rowPos);
      } else if (palette) {
        c = image_.GetPaletteColor(IndexAt(row, cols_[i]));
      } else {
        const BYTE* s = row + 3 * static_cast<size_t>(cols_[i]);
        c = ImageColor{s[0], s[1], s[2], 0};
      }
      out[0] = c.blue, out[1] = c.green, out[2] = c.red, out[3] = 255;
    }
  }

  void AlphaRow(BYTE* out, int stored, float rowPos) {
    if (!smooth_ && image_.GetBpp() > 8 && !image_.IsAlphaPalette()) {
      AlphaRowTrueColour(out, stored);
      return;
    }
    if (!smoothPixels_.empty() && !image_.IsAlphaPalette()) {
      AlphaRowSmoothed(out);
      return;
    }
    const BYTE* row = image_.GetRow(static_cast<DWORD>(stored));
    const BYTE* plane = image_.GetAlpha();
    const BYTE* alphaRow = plane ? plane + static_cast<size_t>(image_.GetWidth()) * static_cast<size_t>(stored) : nullptr;
    const uint32_t alphaScale = static_cast<uint32_t>(image_.GetAlphaMax()) + 1;
    const bool alphaPalette = image_.IsAlphaPalette();
    const long transIndex = image_.GetTransparentIndex();
    const ImageColor key = image_.GetTransparentColor();
    const bool palette = image_.GetBpp() <= 8;
    const int dw = static_cast<int>(cols_.size());
    for (int i = 0; i < dw; ++i, out += 4) {
      const int col = cols_[i];
      uint32_t alpha = (alphaScale * (alphaRow ? alphaRow[col] : 255u)) >> 8;
      ImageColor c;
      BYTE index = 0;
      if (palette) index = IndexAt(row, col);
      if (smooth_) {
        c = Smoothed(i, rowPos);
      } else if (palette) {
        c = image_.GetPaletteColor(index);
      } else {
        const BYTE* s = row + 3 * static_cast<size_t>(col);
        c = ImageColor{s[0], s[1], s[2], 0};
      }
      if (alphaPalette) alpha = ((static_cast<uint32_t>(c.extra) + 1) * alpha) >> 8;
      if (transIndex >= 0 && (palette ? index == transIndex : c == key)) continue;
      Put(out, c.blue, c.green, c.red, alpha);
    }
  }

  // The alphas the row's smoothed colours take, one per column: those of the nearest pixels of
  // the stored row, 255 on the opaque path; null with an alpha palette (its alphas are applied
  // pixel by pixel). Kept while the stored row stays the same.
  const BYTE* SmoothedAlphas(bool opaque, int stored) {
    if (image_.IsAlphaPalette() && !opaque) return nullptr;
    const int key = opaque ? -1 : stored;
    if (alphas_.size() == cols_.size() && alphasRow_ == key) return alphas_.data();
    alphas_.resize(cols_.size());
    alphasRow_ = key;
    if (opaque) {
      std::fill(alphas_.begin(), alphas_.end(), BYTE{255});
      return alphas_.data();
    }
    const BYTE* plane = image_.GetAlpha();
    const BYTE* alphaRow = plane ? plane + static_cast<size_t>(image_.GetWidth()) * static_cast<size_t>(stored) : nullptr;
    const uint32_t alphaScale = static_cast<uint32_t>(image_.GetAlphaMax()) + 1;
    BYTE* at = alphas_.data();
    for (const pixel_rows::ColumnRun& run : runs_) {
      const BYTE alpha = static_cast<BYTE>((alphaScale * (alphaRow ? alphaRow[run.column] : 255u)) >> 8);
      std::memset(at, alpha, static_cast<size_t>(run.length));
      at += run.length;
    }
    return alphas_.data();
  }

  // 24 bits sampled by rows, no alpha palette: the smoothed colours with the nearest pixels'
  // alphas; the key matches a colour whose fourth byte (0 for true colour) equals it too.
  void AlphaRowSmoothed(BYTE* out) {
    const ImageColor key = image_.GetTransparentColor();
    const bool keyed = image_.GetTransparentIndex() >= 0 && key.extra == 0;
    // A keyed pixel is made transparent, then the row is laid over as a canvas row is.
    if (keyed) {
      const uint32_t keyValue = key.blue | static_cast<uint32_t>(key.green) << 8 | static_cast<uint32_t>(key.red) << 16;
      for (uint32_t& pixel : smoothPixels_) {
        if ((pixel & 0xFFFFFFu) == keyValue) pixel &= 0xFFFFFFu;
      }
    }
    // little-endian: the values are B, G, R, A in memory
    pixel_rows::AlphaOverRow(out, reinterpret_cast<const BYTE*>(smoothPixels_.data()),
                             static_cast<int>(smoothPixels_.size()));
  }

  // 24 bits, nearest pixels, no alpha palette: the path of every normalised sprite.
  void AlphaRowTrueColour(BYTE* out, int stored) const {
    const BYTE* plane = image_.GetAlpha();
    const ImageColor key = image_.GetTransparentColor();
    pixel_rows::TrueColourRow samples;
    samples.bgr = image_.GetRow(static_cast<DWORD>(stored));
    samples.alpha = plane ? plane + static_cast<size_t>(image_.GetWidth()) * static_cast<size_t>(stored) : nullptr;
    samples.alphaScale = static_cast<uint32_t>(image_.GetAlphaMax()) + 1;
    // Samples read without smoothing carry a fourth byte of 0, so only such a key can match.
    samples.keyed = image_.GetTransparentIndex() >= 0 && key.extra == 0;
    samples.key[0] = key.blue, samples.key[1] = key.green, samples.key[2] = key.red;
    pixel_rows::TrueColourRowRuns(out, samples, runs_.data(), static_cast<int>(runs_.size()));
  }

  // Alpha 0 leaves the pixel, 255 writes the colour opaque, others lay it over with the
  // canvas blits' alpha-over rule (which gives the same at 0 and 255).
  static void Put(BYTE* out, BYTE b, BYTE g, BYTE r, uint32_t alpha) { pixel_rows::AlphaOverPixel(out, b, g, r, alpha); }

  BYTE IndexAt(const BYTE* row, int x) const { return CxImage::IndexInRow(row, image_.GetBpp(), x); }

  const CxImage& image_;
  const Target& target_;
  const Walk& walk_;
  bool smooth_;
  ColumnWalk& columns_;
  std::vector<int>& cols_;
  std::vector<float>& colPos_;
  std::vector<pixel_rows::ColumnRun>& runs_;
  std::vector<BYTE>& alphas_;
  int& alphasRow_;
  // The smoothed colours of the row being drawn, when sampled by rows, one value per column:
  // blue | green << 8 | red << 16 | alpha << 24, with the alphas of alphas_.
  std::vector<uint32_t> smoothPixels_;
};

bool UsesOpaquePath(const CxImage& image, bool noKey) {
  const bool noAlpha = !image.HasAlpha() && !image.IsAlphaPalette();
  return noAlpha && (image.GetTransparentIndex() < 0 || noKey);
}

int ClampTo(int64_t v, int hi) { return static_cast<int>(std::clamp<int64_t>(v, 0, hi)); }

bool InsideRect(const RECT& r, int width, int height) {
  return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && r.right > r.left && r.bottom > r.top;
}

BOOL DrawPart(const CxImage& image, const RECT& source, HDC dc, HBITMAP dib, const RECT& destination, BOOL smooth,
              BOOL noKey, ColumnWalk& columns) {
  if (!image.HasPixels() || !image.IsEnabled() || dc == nullptr) return FALSE;
  if (destination.right <= destination.left || destination.bottom <= destination.top) return FALSE;
  const int imageWidth = static_cast<int>(image.GetWidth());
  const int imageHeight = static_cast<int>(image.GetHeight());
  if (!InsideRect(source, imageWidth, imageHeight)) return FALSE;
  Target target;
  if (!DescribeTarget(dib, &target)) return FALSE;
  RECT d, s;
  ClipScaledRects(source, destination, SIZE{target.width, target.height}, SIZE{imageWidth, imageHeight}, &d, &s);
  if (!InsideRect(d, target.width, target.height) || !InsideRect(s, imageWidth, imageHeight)) return FALSE;
  const int sw = s.right - s.left, sh = s.bottom - s.top;
  const int dw = d.right - d.left, dh = d.bottom - d.top;
  Walk w{};
  w.left = d.left, w.top = d.top, w.right = d.right, w.bottom = d.bottom;
  w.fx = static_cast<float>(sw) / static_cast<float>(dw);
  w.fy = static_cast<float>(sh) / static_cast<float>(dh);
  w.colStart = 0.0f;
  w.colBase = s.left;
  w.colLast = s.right - 1;
  w.rowStart = static_cast<float>(sh) - static_cast<float>(dh) * w.fy;
  w.rowBase = imageHeight - s.bottom;
  w.rowLast = imageHeight - 1 - s.top;
  w.method = kInterpolationBicubic;
  const bool opaque = UsesOpaquePath(image, noKey != FALSE);
  Pipeline(image, target, w, smooth != FALSE, columns).Run(opaque, !opaque && sw == dw && sh == dh);
  return TRUE;
}


}  // namespace

BOOL CxImageEx::DrawEx32(HDC dc, HBITMAP dib, int x, int y, int cx, int cy, BOOL smooth) {
  if (!HasPixels() || !IsEnabled() || dc == nullptr || dib == nullptr || cx == 0 || cy == 0) return FALSE;
  const int imageWidth = static_cast<int>(GetWidth());
  const int imageHeight = static_cast<int>(GetHeight());
  if (cx < 0) cx = imageWidth;
  if (cy < 0) cy = imageHeight;
  Target target;
  if (!DescribeTarget(dib, &target)) return FALSE;
  Walk w{};
  w.left = ClampTo(x, target.width);
  w.right = ClampTo(static_cast<int64_t>(x) + cx, target.width);
  w.top = ClampTo(y, target.height);
  w.bottom = ClampTo(static_cast<int64_t>(y) + cy, target.height);
  if (w.right - w.left <= 0 || w.bottom - w.top <= 0) return FALSE;
  const int saved = SaveDC(dc);
  w.fx = static_cast<float>(imageWidth) / static_cast<float>(cx);
  w.fy = static_cast<float>(imageHeight) / static_cast<float>(cy);
  w.colStart = static_cast<float>(static_cast<int64_t>(w.left) - x) * w.fx;
  w.colBase = 0;
  w.colLast = imageWidth - 1;
  const bool opaque = UsesOpaquePath(*this, false);
  const float cut = static_cast<float>(static_cast<int64_t>(w.bottom) - y) * w.fy;
  w.rowStart = static_cast<float>(imageHeight) - (opaque ? static_cast<float>(static_cast<int64_t>(cut)) : cut);
  w.rowBase = 0;
  w.rowLast = imageHeight - 1;
  w.method = kInterpolationBilinear;
  const bool oneToOne = cx == imageWidth && cy == imageHeight;
  ColumnWalk columns;
  Pipeline(*this, target, w, smooth != FALSE, columns).Run(opaque, !opaque && oneToOne);
  if (saved != 0) RestoreDC(dc, saved);
  return TRUE;
}

BOOL CxImageEx::DrawPartEx32(const RECT& source, HDC dc, HBITMAP dib, const RECT& destination, BOOL smooth,
                             BOOL noKey) {
  ColumnWalk columns;
  return DrawPart(*this, source, dc, dib, destination, smooth, noKey, columns);
}

BOOL CxImageEx::DrawPartsEx32(const RECT* sources, const RECT* destinations, int count, HDC dc, HBITMAP dib,
                              BOOL smooth, BOOL noKey) {
  ColumnWalk columns;
  BOOL drawn = FALSE;
  for (int i = 0; i < count; ++i) {
    if (DrawPart(*this, sources[i], dc, dib, destinations[i], smooth, noKey, columns)) drawn = TRUE;
  }
  return drawn;
}


BOOL CxImageEx::CopyPartEx32(const RECT& rect, CxImageEx* destination, CxImageEx* source) {
  if (destination == nullptr || source == nullptr || destination == source) return FALSE;
  destination->Destroy();
  if (!source->HasPixels()) return FALSE;
  const int width = static_cast<int>(source->GetWidth());
  const int height = static_cast<int>(source->GetHeight());
  const RECT r{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min<LONG>(rect.right, width),
               std::min<LONG>(rect.bottom, height)};
  if (r.right <= r.left || r.bottom <= r.top) return FALSE;
  if (source->GetBpp() < 24 && !source->RaiseBpp(24)) return FALSE;
  const DWORD w = static_cast<DWORD>(r.right - r.left);
  const DWORD h = static_cast<DWORD>(r.bottom - r.top);
  if (destination->Create(w, h, 24, source->GetType()) == nullptr) return FALSE;
  if (source->HasAlpha() && !destination->CreateAlpha()) {
    destination->Destroy();
    return FALSE;
  }
  const BYTE* srcAlpha = source->GetAlpha();
  BYTE* dstAlpha = destination->GetAlpha();
  for (DWORD i = 0; i < h; ++i) {
    const DWORD srcRow = static_cast<DWORD>(height - r.bottom) + i;
    std::memcpy(destination->GetRow(i), source->GetRow(srcRow) + 3 * static_cast<size_t>(r.left), 3 * static_cast<size_t>(w));
    if (srcAlpha && dstAlpha) {
      std::memcpy(dstAlpha + static_cast<size_t>(w) * i,
                  srcAlpha + static_cast<size_t>(width) * srcRow + static_cast<size_t>(r.left), w);
    }
  }
  return TRUE;
}
