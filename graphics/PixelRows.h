// The pixel loops of the drawing code in one place: the rules of the canvas blits, of the
// flatten and of image sampling (nearest and interpolated), each as a plain per-pixel form and
// as a row form that does the same over whole rows. The row forms come plain and vectorised
// (AVX2), the fastest the processor has picked at run time unless a form is asked for; they
// skip runs of fully transparent or fully opaque pixels and take what neighbouring pixels share
// once. Whatever form runs, every pixel comes out exactly as the plain per-pixel form gives it.
//
// Canvas pixels are 4 bytes B, G, R, A with straight alpha.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace pixel_rows {

// The forms the row loops come in, all giving the same pixels: the plain form works one value at
// a time and runs on every processor; the AVX2 form works on eight pixels per register. The row
// functions that take a form run that form, or the plain form where this processor lacks it;
// those that take none run the fastest form.
enum class RowForm { kPlain, kAvx2 };
constexpr RowForm kFastestForm = RowForm::kAvx2;
// Whether this processor runs the form (the plain form everywhere).
bool ProcessorHas(RowForm form);

// floor(m / d) for m < 2^24 and d in 1 .. 255, by a multiplication with ceil(2^32 / d).
inline uint32_t DivideByAlpha(uint32_t m, uint32_t d) {
  static constexpr auto kReciprocals = [] {
    std::array<uint64_t, 256> t{};
    for (uint64_t v = 1; v < 256; ++v) t[v] = ((uint64_t{1} << 32) + v - 1) / v;
    return t;
  }();
  return static_cast<uint32_t>((m * kReciprocals[d]) >> 32);
}

// Alpha over (blit mode 1): the source laid over the destination with both alphas.
// ao = da + sa - floor(da x sa / 255); c = ((s x sa + d x da) x 256 - d x da x sa) / (ao x 256)
// truncated, computed as floor(floor(numerator / 256) / ao); alpha ao. sa = 0 leaves the
// destination unchanged; sa = 255 writes the source with alpha 255 (the rule gives the same).
inline void AlphaOverPixel(uint8_t* d, uint8_t b, uint8_t g, uint8_t r, uint32_t sa) {
  if (sa == 0) return;
  const uint32_t da = d[3];
  if (sa == 255 || da == 0) {
    d[0] = b, d[1] = g, d[2] = r, d[3] = static_cast<uint8_t>(sa);
    return;
  }
  const uint32_t ao = da + sa - DivideByAlpha(da * sa, 255);
  const uint8_t s[3] = {b, g, r};
  for (int c = 0; c < 3; ++c) {
    const uint32_t dc = d[c];
    d[c] = static_cast<uint8_t>(DivideByAlpha((((s[c] * sa + dc * da) << 8) - dc * da * sa) >> 8, ao));
  }
  d[3] = static_cast<uint8_t>(ao);
}

// Blend (blit mode 0): the colours mixed by the source alpha, the larger alpha kept.
inline void BlendPixel(uint8_t* d, const uint8_t* s) {
  const uint32_t sa = s[3];
  if (sa == 0) return;
  if (sa == 255) {
    d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
    return;
  }
  const uint32_t rest = 255 - sa;
  for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((d[c] * rest + s[c] * sa) >> 8);
  d[3] = std::max(d[3], static_cast<uint8_t>(sa));
}

// Flatten over a solid colour (colour in pixel byte order 0xAARRGGBB): alpha 0 takes the colour
// with its alpha, alpha 255 stays, others mix c = (colour x (255 - a) + p x a) >> 8 with alpha
// max(colour alpha, a).
inline void FlattenPixel(uint8_t* p, uint32_t colourArgb) {
  const uint32_t a = p[3];
  if (a == 255) return;
  const uint8_t colour[4] = {static_cast<uint8_t>(colourArgb), static_cast<uint8_t>(colourArgb >> 8),
                             static_cast<uint8_t>(colourArgb >> 16), static_cast<uint8_t>(colourArgb >> 24)};
  if (a == 0) {
    p[0] = colour[0], p[1] = colour[1], p[2] = colour[2], p[3] = colour[3];
    return;
  }
  const uint32_t rest = 255 - a;
  for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((colour[c] * rest + p[c] * a) >> 8);
  p[3] = std::max(colour[3], static_cast<uint8_t>(a));
}

// One stored row of a 24-bit picture as the image drawing samples it without smoothing: B, G, R
// per pixel, an alpha-plane row (null: 255 everywhere) scaled by alpha maximum + 1, and a
// transparent colour that leaves the destination unchanged where it matches (when keyed).
struct TrueColourRow {
  const uint8_t* bgr = nullptr;
  const uint8_t* alpha = nullptr;
  uint32_t alphaScale = 256;
  bool keyed = false;
  uint8_t key[3] = {0, 0, 0};
};

// A run of destination columns that all sample one picture column.
struct ColumnRun {
  int column;
  int length;
};

// The picture pixel at column laid over the destination pixel: alpha ((scale x a) >> 8), the
// key test, then alpha 0 leaves the destination, 255 writes (B, G, R, 255), others lay over.
inline void SamplePixel(uint8_t* out, const TrueColourRow& row, int column) {
  const uint32_t alpha = (row.alphaScale * (row.alpha != nullptr ? row.alpha[column] : 255u)) >> 8;
  if (alpha == 0) return;
  const uint8_t* s = row.bgr + 3 * static_cast<size_t>(column);
  if (row.keyed && s[0] == row.key[0] && s[1] == row.key[1] && s[2] == row.key[2]) return;
  if (alpha >= 255) {
    out[0] = s[0], out[1] = s[1], out[2] = s[2], out[3] = 255;
    return;
  }
  AlphaOverPixel(out, s[0], s[1], s[2], alpha);
}

// The row's pixels at columns[0 .. count - 1] laid over count destination pixels: per pixel, and
// by runs of equal columns (each run's sample taken once, opaque runs filled).
void TrueColourRowPlain(uint8_t* out, const TrueColourRow& row, const int* columns, int count);
void TrueColourRowRuns(uint8_t* out, const TrueColourRow& row, const ColumnRun* runs, int runCount);
// The runs of equal neighbouring columns; at most count of them, written to runs; their number.
int ColumnRuns(const int* columns, int count, ColumnRun* runs);

// ---- Smoothed sampling of 24-bit pictures ----
// A 24-bit picture: B, G, R per pixel, stored rows bottom-up, rowBytes apart.
struct PictureView {
  const uint8_t* bits = nullptr;
  size_t rowBytes = 0;
  int width = 0;
  int height = 0;
};

// The interpolation kernel along one axis at a position (pixel centres at whole numbers): the
// picture indices it reads (limited to the picture, so positions beyond the edges take the edge
// pixels) and their weights in 1/2^kWeightBits, summing to exactly 1. Two taps interpolate
// linearly, four with Keys' cubic convolution (a = -0.5). An axis sampled at whole positions
// gets the weight 1 on that pixel alone, so it is copied exactly. Pixels of weight 0 are left
// out (count is the number kept).
constexpr int kWeightBits = 12;
struct KernelTaps {
  int index[4] = {0, 0, 0, 0};
  int32_t weight[4] = {0, 0, 0, 0};
  int count = 0;
};
KernelTaps KernelAt(float position, int extent, int taps);
// KernelAt at count positions, eight at a time in the AVX2 form.
std::vector<KernelTaps> KernelsAt(RowForm form, const float* positions, size_t count, int extent, int taps);
inline std::vector<KernelTaps> KernelsAt(const float* positions, size_t count, int extent, int taps) {
  return KernelsAt(kFastestForm, positions, count, extent, taps);
}

// The colour at the column and row kernels: each kernel row filtered horizontally first (kept in
// 1/256, rounded down), then those combined vertically and rounded to the nearest byte, halves
// up, limited to 0 .. 255. The plain form, one pixel at a time.
void SmoothSample(const PictureView& picture, const KernelTaps& column, const KernelTaps& row, uint8_t bgr[3]);

// Neighbouring columns first .. end - 1 whose kernels all read some of the count picture columns
// of index (ascending).
struct PixelRun {
  size_t first = 0, end = 0;
  int count = 0;
  int index[4] = {0, 0, 0, 0};
};

// The same colours for a row of destination pixels at once: the horizontally filtered picture
// rows are computed once and kept while the next destination rows need them, and neighbouring
// columns reading the same pixels (enlargements) are filtered eight at a time.
class SeparableSampler {
 public:
  // Filters and combines rows in the form given.
  SeparableSampler(const PictureView& picture, std::vector<KernelTaps> columns, RowForm form = kFastestForm);
  // One byte per column kernel and channel: all blues, then all greens, then all reds. The plain
  // form: the rows filtered and combined one value at a time.
  void SampleRow(const KernelTaps& row, uint8_t* planes) const;
  // The same colours as one value per column kernel: blue | green << 8 | red << 16 | alpha << 24
  // (bytes B, G, R, A in memory on little-endian processors), alpha taken from alphas, one per
  // column (null: 0). In the sampler's form.
  void SampleRowPixels(const KernelTaps& row, uint32_t* pixels, const uint8_t* alphas = nullptr);

 private:
  const int16_t* Filtered(int storedRow);
  // The filtered picture rows of a row kernel (the slots hold all four while combined).
  std::array<const int16_t*, 4> FilteredRows(const KernelTaps& row);

  PictureView picture_;
  std::vector<KernelTaps> columns_;
  // Whether rows are filtered and combined in the AVX2 form (asked for, and the processor has it).
  bool avx2_ = false;
  // Columns rounded up so that whole vectors read and write within the rows (at least eight
  // beyond the last column).
  size_t padded_ = 0;
  // Column weights to the pixels of its run as 16-bit pairs: those of the run's pixels 0 and 1
  // at i, of 2 and 3 at padded_ + i (0 beyond the columns).
  void SetPairs(size_t column, const int slot[4]);
  std::vector<int32_t> pairs_;
  std::vector<PixelRun> runs_;
  struct FilteredRow {
    int row = -1;
    // Per channel, the filtered values f as pairs (high, low) with f = 4 x high + low (low in
    // 0 .. 3): channel c from 2c x padded_, two values per column.
    std::unique_ptr<int16_t[]> values;
  };
  std::array<FilteredRow, 8> filtered_;
  // The rows of the last kernel combined (count -1: none yet); valid until the next filtering.
  KernelTaps lastRows_{{}, {}, -1};
  std::array<const int16_t*, 4> lastFiltered_{};
  int nextSlot_ = 0;
};

// The plain forms over count pixels (source and destination may not overlap).
void AlphaOverRowPlain(uint8_t* destination, const uint8_t* source, int count);
void FlattenRowPlain(uint8_t* pixels, int count, uint32_t colourArgb);

// The same results, in the form given or, without one, in the fastest form. AlphaOverRows lays
// rows rows over, one after the other: row r of the destination starts destinationStep x r bytes
// after destination, of the source sourceStep x r bytes after source (a step may be negative). A
// row sharing memory with its source row is laid over pixel by pixel.
void AlphaOverRows(RowForm form, uint8_t* destination, ptrdiff_t destinationStep, const uint8_t* source,
                   ptrdiff_t sourceStep, int count, int rows);
inline void AlphaOverRows(uint8_t* destination, ptrdiff_t destinationStep, const uint8_t* source,
                          ptrdiff_t sourceStep, int count, int rows) {
  AlphaOverRows(kFastestForm, destination, destinationStep, source, sourceStep, count, rows);
}
inline void AlphaOverRow(RowForm form, uint8_t* destination, const uint8_t* source, int count) {
  AlphaOverRows(form, destination, 0, source, 0, count, 1);
}
inline void AlphaOverRow(uint8_t* destination, const uint8_t* source, int count) {
  AlphaOverRows(kFastestForm, destination, 0, source, 0, count, 1);
}
void FlattenRow(RowForm form, uint8_t* pixels, int count, uint32_t colourArgb);
inline void FlattenRow(uint8_t* pixels, int count, uint32_t colourArgb) {
  FlattenRow(kFastestForm, pixels, count, colourArgb);
}

}  // namespace pixel_rows
