// Row loops of the canvas blits and the flatten: the plain forms and their AVX2 forms.
//
// The AVX2 forms hold eight pixels in one register, one pixel per 32-bit lane, and work on the
// channels in place, so that every intermediate value is an exact integer:
// - alpha over: floor(x / 255) = (x + 1 + (x >> 8)) >> 8 for x <= 65025; the colour is
//   floor(M / ao) with M = s x sa + floor(d x da x (256 - sa) / 256) (the same as the rule's
//   floor(N / (ao x 256))), taken from a single-precision product with 1 / ao, which is at most
//   one below the quotient, and raised by one where (q + 1) x ao <= M. Over an opaque
//   destination ao is 255 and the colours are worked out in 16-bit lanes (see OverOpaqueEight);
//   over a transparent one the result is the source itself;
// - flatten: 16-bit products of at most 255 x 255.
#include "graphics/PixelRows.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SKNENG_PIXEL_ROWS_AVX2 1
#endif

namespace pixel_rows {

void AlphaOverRowPlain(uint8_t* destination, const uint8_t* source, int count) {
  for (int i = 0; i < count; ++i, destination += 4, source += 4) {
    AlphaOverPixel(destination, source[0], source[1], source[2], source[3]);
  }
}

void FlattenRowPlain(uint8_t* pixels, int count, uint32_t colourArgb) {
  for (int i = 0; i < count; ++i, pixels += 4) FlattenPixel(pixels, colourArgb);
}

void TrueColourRowPlain(uint8_t* out, const TrueColourRow& row, const int* columns, int count) {
  for (int i = 0; i < count; ++i, out += 4) SamplePixel(out, row, columns[i]);
}

int ColumnRuns(const int* columns, int count, ColumnRun* runs) {
  int n = 0;
  for (int i = 0; i < count; ++i) {
    if (n > 0 && runs[n - 1].column == columns[i]) {
      ++runs[n - 1].length;
    } else {
      runs[n++] = ColumnRun{columns[i], 1};
    }
  }
  return n;
}

void TrueColourRowRuns(uint8_t* out, const TrueColourRow& row, const ColumnRun* runs, int runCount) {
  for (int r = 0; r < runCount; ++r) {
    const ColumnRun run = runs[r];
    const uint32_t alpha = (row.alphaScale * (row.alpha != nullptr ? row.alpha[run.column] : 255u)) >> 8;
    const uint8_t* s = row.bgr + 3 * static_cast<size_t>(run.column);
    const bool keyedOut = row.keyed && s[0] == row.key[0] && s[1] == row.key[1] && s[2] == row.key[2];
    if (alpha == 0 || keyedOut) {
      out += 4 * static_cast<size_t>(run.length);
      continue;
    }
    if (alpha >= 255) {
      const uint8_t pixel[4] = {s[0], s[1], s[2], 255};
      for (int i = 0; i < run.length; ++i, out += 4) std::memcpy(out, pixel, 4);
      continue;
    }
    for (int i = 0; i < run.length; ++i, out += 4) AlphaOverPixel(out, s[0], s[1], s[2], alpha);
  }
}

namespace {

inline int32_t Channel(const PictureView& picture, int column, int storedRow, int channel) {
  return picture.bits[picture.rowBytes * static_cast<size_t>(storedRow) + 3 * static_cast<size_t>(column) + channel];
}

// Horizontally filtered values keep kFilteredBits fraction bits, so that the vertical sums stay
// within 32 bits (at most 255 x 1.25 x 2^8 x 1.25 x 2^12).
constexpr int kFilteredBits = 8;
constexpr int kCombineShift = kWeightBits + kFilteredBits;

// The horizontal filter of one picture row at a column kernel, in 1/2^kFilteredBits (floor).
inline int32_t FilterRow(const PictureView& picture, const KernelTaps& column, int storedRow, int channel) {
  int32_t sum = 0;
  for (int k = 0; k < column.count; ++k) sum += column.weight[k] * Channel(picture, column.index[k], storedRow, channel);
  return sum >> (kWeightBits - kFilteredBits);
}

// The vertical combination of filtered rows, rounded to a byte (halves up) within 0 .. 255.
inline uint8_t Combine(const KernelTaps& row, const int32_t* const* filtered, size_t at) {
  int32_t sum = 1 << (kCombineShift - 1);
  for (int k = 0; k < row.count; ++k) sum += row.weight[k] * filtered[k][at];
  return static_cast<uint8_t>(std::clamp(sum >> kCombineShift, 0, 255));
}

bool HasAvx2() {
#ifdef SKNENG_PIXEL_ROWS_AVX2
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

// Whether a row function asked for the form runs the AVX2 form.
bool UsesAvx2(RowForm form) { return form == RowForm::kAvx2 && HasAvx2(); }

// ---- Filtered rows kept as 16-bit pairs: f = 4 x high + low, low in 0 .. 3 ----
// Each column's pair (high, low) fills one 32-bit lane, and a row's weight w is taken as the pair
// (4 w, w): one 16-bit multiply-add gives w x f exactly. Both halves and 4 w fit 16 bits (f lies
// within -2^14 .. 2^17, weights within -2^9 .. 2^12 + 4); sums stay well within 32 bits.
constexpr int kPairShift = 2;

// A channel's row holds the pair of column at at 2 x at.
inline void StorePair(int16_t* channel, size_t at, int32_t f) {
  channel[2 * at] = static_cast<int16_t>(f >> kPairShift);
  channel[2 * at + 1] = static_cast<int16_t>(f & ((1 << kPairShift) - 1));
}

inline int32_t Joined(const int16_t* channel, size_t at) {
  return channel[2 * at] * (1 << kPairShift) + channel[2 * at + 1];
}

// Combine over paired rows: rows[k] points at one channel of filtered row k.
inline uint8_t CombinePaired(const KernelTaps& row, const int16_t* const* rows, size_t at) {
  int32_t sum = 1 << (kCombineShift - 1);
  for (int k = 0; k < row.count; ++k) sum += row.weight[k] * Joined(rows[k], at);
  return static_cast<uint8_t>(std::clamp(sum >> kCombineShift, 0, 255));
}

// The channel rows of channel c of the filtered rows of a kernel.
inline std::array<const int16_t*, 4> ChannelRows(const KernelTaps& row, const int16_t* const* filtered, size_t padded,
                                                 int c) {
  std::array<const int16_t*, 4> rows{};
  for (int k = 0; k < row.count; ++k) rows[k] = filtered[k] + 2 * static_cast<size_t>(c) * padded;
  return rows;
}

void CombinePixelsPlain(const KernelTaps& row, const int16_t* const* filtered, size_t padded, size_t from,
                        size_t count, const uint8_t* alphas, uint32_t* out) {
  std::array<std::array<const int16_t*, 4>, 3> channels{};
  for (int c = 0; c < 3; ++c) channels[c] = ChannelRows(row, filtered, padded, c);
  for (size_t at = from; at < count; ++at) {
    uint32_t pixel = alphas != nullptr ? static_cast<uint32_t>(alphas[at]) << 24 : 0u;
    for (int c = 0; c < 3; ++c) pixel |= static_cast<uint32_t>(CombinePaired(row, channels[c].data(), at)) << (8 * c);
    out[at] = pixel;
  }
}

#ifdef SKNENG_PIXEL_ROWS_AVX2
// Weights a and b as one 16-bit pair per 32-bit lane (a in the low half), for _mm256_madd_epi16.
__attribute__((target("avx2"), always_inline)) inline __m256i WeightPair(int32_t a, int32_t b) {
  return _mm256_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(a) & 0xFFFFu) | static_cast<uint32_t>(b) << 16));
}

// sum w_k x f_k + half over four rows at eight columns (the pairs of columns at .. at + 7),
// shifted down to the colour (not yet limited).
__attribute__((target("avx2"), always_inline)) inline __m256i Tap(const int16_t* row, size_t at, __m256i weight) {
  return _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 2 * at)), weight);
}

__attribute__((target("avx2"), always_inline)) inline __m256i CombineEight(const int16_t* const* rows, size_t at,
                                                                           const __m256i (&weights)[4]) {
  const __m256i near = _mm256_add_epi32(Tap(rows[0], at, weights[0]), Tap(rows[1], at, weights[1]));
  const __m256i far = _mm256_add_epi32(Tap(rows[2], at, weights[2]), Tap(rows[3], at, weights[3]));
  const __m256i half = _mm256_set1_epi32(1 << (kCombineShift - 1));
  return _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(near, far), half), kCombineShift);
}

// One channel of sixteen columns combined, as 16-bit values in column order (not yet limited).
__attribute__((target("avx2"), always_inline)) inline __m256i CombineSixteen(const int16_t* const* rows, size_t at,
                                                                             const __m256i (&weights)[4]) {
  const __m256i packed = _mm256_packs_epi32(CombineEight(rows, at, weights), CombineEight(rows, at + 8, weights));
  return _mm256_permute4x64_epi64(packed, 0xD8);  // columns 0-3, 8-11 | 4-7, 12-15 -> in order
}

// One channel of sixteen columns of a single row of weight 1: (f + 128) >> 8.
__attribute__((target("avx2"), always_inline)) inline __m256i CopySixteen(const int16_t* row, size_t at) {
  const __m256i joining = WeightPair(1 << kPairShift, 1);
  const __m256i half = _mm256_set1_epi32(1 << (kFilteredBits - 1));
  __m256i v[2];
  for (int h = 0; h < 2; ++h) {
    const __m256i pairs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 2 * (at + 8 * h)));
    v[h] = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairs, joining), half), kFilteredBits);
  }
  return _mm256_permute4x64_epi64(_mm256_packs_epi32(v[0], v[1]), 0xD8);
}

// Sixteen pixels from the channels' 16-bit values (limited to 0 .. 255 by the unsigned
// saturation of the packs) and the alphas.
__attribute__((target("avx2"), always_inline)) inline void StoreSixteenPixels(__m256i b, __m256i g, __m256i r,
                                                                              __m256i a, uint32_t* out) {
  const __m256i br = _mm256_packus_epi16(b, r);  // B 0-7, R 0-7 | B 8-15, R 8-15
  const __m256i ga = _mm256_packus_epi16(g, a);
  const __m256i bg = _mm256_unpacklo_epi8(br, ga);  // B G of 0-7 | 8-15
  const __m256i ra = _mm256_unpackhi_epi8(br, ga);
  const __m256i p0 = _mm256_unpacklo_epi16(bg, ra);  // pixels 0-3 | 8-11
  const __m256i p1 = _mm256_unpackhi_epi16(bg, ra);  // pixels 4-7 | 12-15
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(p0, p1, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8), _mm256_permute2x128_si256(p0, p1, 0x31));
}

// Sixteen columns at a time (the rows hold whole vectors up to the padded width); the last
// partial sixteen go through a local row. Kernels of fewer than four rows read row 0 with
// weight 0 in the missing taps; a kernel of one row of weight 1 is copied.
__attribute__((target("avx2"))) void CombinePixelsAvx2(const KernelTaps& row, const int16_t* const* filtered,
                                                        size_t padded, size_t count, const uint8_t* alphas,
                                                        uint32_t* out) {
  // Channel c's pair of a column at lies at column at + c x padded of its row.
  __m256i weights[4];
  const int16_t* rows[4];
  for (int k = 0; k < 4; ++k) {
    const int32_t w = k < row.count ? row.weight[k] : 0;
    weights[k] = WeightPair(w * (1 << kPairShift), w);
    rows[k] = k < row.count ? filtered[k] : filtered[0];
  }
  const size_t green = padded, red = 2 * padded;
  const bool copy = row.count == 1 && row.weight[0] == 1 << kWeightBits;
  alignas(32) uint32_t tail[16];
  alignas(16) uint8_t tailAlphas[16] = {};
  for (size_t at = 0; at < count; at += 16) {
    const bool whole = at + 16 <= count;
    __m256i a = _mm256_setzero_si256();
    if (alphas != nullptr) {
      if (!whole) std::memcpy(tailAlphas, alphas + at, count - at);
      const uint8_t* from = whole ? alphas + at : tailAlphas;
      a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
    }
    __m256i b, g, r;
    if (copy) {
      b = CopySixteen(rows[0], at);
      g = CopySixteen(rows[0], green + at);
      r = CopySixteen(rows[0], red + at);
    } else {
      b = CombineSixteen(rows, at, weights);
      g = CombineSixteen(rows, green + at, weights);
      r = CombineSixteen(rows, red + at, weights);
    }
    StoreSixteenPixels(b, g, r, a, whole ? out + at : tail);
    if (!whole) std::memcpy(out + at, tail, (count - at) * sizeof(uint32_t));
  }
}

#endif

// The three channels of column i filtered at its kernel, as FilterRow does, stored split.
inline void FilterColumn(const uint8_t* row, const KernelTaps& kernel, size_t padded, size_t i, int16_t* out) {
  for (int c = 0; c < 3; ++c) {
    int32_t sum = 0;
    for (int k = 0; k < kernel.count; ++k) sum += kernel.weight[k] * row[3 * static_cast<size_t>(kernel.index[k]) + c];
    StorePair(out + 2 * static_cast<size_t>(c) * padded, i, sum >> (kWeightBits - kFilteredBits));
  }
}

#ifdef SKNENG_PIXEL_ROWS_AVX2
// One picture row filtered at every column kernel, by runs of columns reading the same pixels,
// eight columns at a time: the run's pixel pairs broadcast, each column's weight pairs loaded
// (a vector costs about what one column does alone). The last eight may reach into the next run's columns, which that run writes again
// afterwards (runs go in column order), or into the padding.
__attribute__((target("avx2"))) void FilterRowAvx2(const uint8_t* row, size_t rowBytes, const PixelRun* runs,
                                                   size_t runCount, const int32_t* pairs, size_t padded, int16_t* out) {
  const __m256i lowMask = _mm256_set1_epi32((1 << kPairShift) - 1), highMask = _mm256_set1_epi32(0xFFFF);
  // The bytes of channel c of pixels 0 and 1 (2 and 3) of four neighbouring ones, as 16-bit pairs.
  __m128i nearPairs[3], farPairs[3];
  for (int c = 0; c < 3; ++c) {
    nearPairs[c] = _mm_setr_epi8(char(c), -1, char(3 + c), -1, char(c), -1, char(3 + c), -1, char(c), -1, char(3 + c),
                                 -1, char(c), -1, char(3 + c), -1);
    farPairs[c] = _mm_add_epi8(nearPairs[c], _mm_setr_epi8(6, 0, 6, 0, 6, 0, 6, 0, 6, 0, 6, 0, 6, 0, 6, 0));
  }
  for (size_t r = 0; r < runCount; ++r) {
    const PixelRun& run = runs[r];
    const size_t first = run.first, end = run.end;
    __m256i p01[3], p23[3];
    const size_t at = 3 * static_cast<size_t>(run.index[0]);
    if (run.count == 4 && run.index[3] - run.index[0] == 3 && at + 16 <= rowBytes) {
      // Four neighbouring pixels in one load (within the row's stride), spread into the pairs.
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at));
      for (int c = 0; c < 3; ++c) {
        p01[c] = _mm256_broadcastsi128_si256(_mm_shuffle_epi8(bytes, nearPairs[c]));
        p23[c] = _mm256_broadcastsi128_si256(_mm_shuffle_epi8(bytes, farPairs[c]));
      }
    } else {
      int32_t pixels[4][3] = {};
      for (int k = 0; k < run.count; ++k) {
        for (int c = 0; c < 3; ++c) pixels[k][c] = row[3 * static_cast<size_t>(run.index[k]) + c];
      }
      for (int c = 0; c < 3; ++c) {
        p01[c] = WeightPair(pixels[0][c], pixels[1][c]);
        p23[c] = WeightPair(pixels[2][c], pixels[3][c]);
      }
    }
    for (size_t i = first; i < end; i += 8) {
      const __m256i w01 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs + i));
      const __m256i w23 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs + padded + i));
      for (int c = 0; c < 3; ++c) {
        const __m256i f = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(w01, p01[c]), _mm256_madd_epi16(w23, p23[c])),
                                            kWeightBits - kFilteredBits);
        // (f >> 2, f & 3) as one column's pair
        const __m256i paired = _mm256_or_si256(_mm256_and_si256(_mm256_srai_epi32(f, kPairShift), highMask),
                                               _mm256_slli_epi32(_mm256_and_si256(f, lowMask), 16));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * static_cast<size_t>(c) * padded + 2 * i), paired);
      }
    }
  }
}
#endif

void CombinePixels([[maybe_unused]] bool avx2, const KernelTaps& row, const int16_t* const* filtered, size_t padded,
                   size_t count, const uint8_t* alphas, uint32_t* out) {
#ifdef SKNENG_PIXEL_ROWS_AVX2
  if (avx2) {
    CombinePixelsAvx2(row, filtered, padded, count, alphas, out);
    return;
  }
#endif
  CombinePixelsPlain(row, filtered, padded, 0, count, alphas, out);
}

// Taps of weight 0 left out, the rest kept in order; the unused taps are 0.
void LeaveOutEmptyTaps(KernelTaps* kernel) {
  int kept = 0;
  for (int k = 0; k < kernel->count; ++k) {
    if (kernel->weight[k] == 0) continue;
    kernel->index[kept] = kernel->index[k];
    kernel->weight[kept++] = kernel->weight[k];
  }
  for (int k = kept; k < kernel->count; ++k) kernel->index[k] = 0, kernel->weight[k] = 0;
  kernel->count = kept;
}

}  // namespace

bool ProcessorHas(RowForm form) { return form == RowForm::kPlain || HasAvx2(); }

KernelTaps KernelAt(float position, int extent, int taps) {
  KernelTaps kernel;
  if (extent <= 0) return kernel;
  // Positions are kept near the picture, so that the arithmetic stays in range.
  if (!(position == position)) position = 0.0f;  // NaN
  position = std::clamp(position, -3.0f, static_cast<float>(extent) + 2.0f);
  // floor without a library call: the position is well inside the int range here.
  float base = static_cast<float>(static_cast<int>(position));
  if (base > position) base -= 1.0f;
  const float t = position - base;
  const int first = static_cast<int>(base) + (taps == 4 ? -1 : 0);
  kernel.count = taps == 4 ? 4 : 2;
  float weights[4];
  if (kernel.count == 4) {
    // Keys' cubic convolution (a = -0.5) at the distances 1 + t, t, 1 - t and 2 - t.
    const float t2 = t * t, t3 = t2 * t;
    weights[0] = -0.5f * t3 + t2 - 0.5f * t;
    weights[1] = 1.5f * t3 - 2.5f * t2 + 1.0f;
    weights[2] = -1.5f * t3 + 2.0f * t2 + 0.5f * t;
    weights[3] = 0.5f * t3 - 0.5f * t2;
  } else {
    weights[0] = 1.0f - t;
    weights[1] = t;
  }
  constexpr float kOne = static_cast<float>(1 << kWeightBits);
  int32_t total = 0;
  int largest = 0;
  for (int k = 0; k < kernel.count; ++k) {
    kernel.index[k] = std::clamp(first + k, 0, extent - 1);
    // Rounded to the nearest, halves up (weights lie above -1, so the sum is positive).
    kernel.weight[k] = static_cast<int32_t>(weights[k] * kOne + 0.5f + kOne) - (1 << kWeightBits);
    total += kernel.weight[k];
    if (kernel.weight[k] > kernel.weight[largest]) largest = k;
  }
  kernel.weight[largest] += (1 << kWeightBits) - total;
  // Pixels without weight are left out: an axis drawn at its own size reads one pixel.
  LeaveOutEmptyTaps(&kernel);
  return kernel;
}

namespace {

#ifdef SKNENG_PIXEL_ROWS_AVX2
// Four rows of eight values to eight columns of four.
__attribute__((target("avx2"), always_inline)) inline void Transpose(const __m256i (&rows)[4], __m128i (&columns)[8]) {
  const __m256i ab0 = _mm256_unpacklo_epi32(rows[0], rows[1]), ab1 = _mm256_unpackhi_epi32(rows[0], rows[1]);
  const __m256i cd0 = _mm256_unpacklo_epi32(rows[2], rows[3]), cd1 = _mm256_unpackhi_epi32(rows[2], rows[3]);
  const __m256i quads[4] = {_mm256_unpacklo_epi64(ab0, cd0), _mm256_unpackhi_epi64(ab0, cd0),
                            _mm256_unpacklo_epi64(ab1, cd1), _mm256_unpackhi_epi64(ab1, cd1)};
  for (int q = 0; q < 4; ++q) {
    columns[q] = _mm256_castsi256_si128(quads[q]);
    columns[q + 4] = _mm256_extracti128_si256(quads[q], 1);
  }
}

// KernelAt in single-precision lanes: the same operations in the same order (no fused
// multiply-adds), so every lane rounds as the scalar form does. Pixels without weight are left
// out per kernel afterwards.
__attribute__((target("avx2"))) void KernelsAtAvx2(const float* positions, size_t count, int extent, int taps,
                                                    std::vector<KernelTaps>* kernels) {
  const int n = taps == 4 ? 4 : 2;
  const __m256 lowest = _mm256_set1_ps(-3.0f), highest = _mm256_set1_ps(static_cast<float>(extent) + 2.0f);
  const __m256 one = _mm256_set1_ps(1.0f), half = _mm256_set1_ps(0.5f);
  const __m256 scale = _mm256_set1_ps(static_cast<float>(1 << kWeightBits));
  const __m256i unit = _mm256_set1_epi32(1 << kWeightBits);
  const __m256i lastIndex = _mm256_set1_epi32(extent - 1);
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    __m256 p = _mm256_loadu_ps(positions + i);
    p = _mm256_andnot_ps(_mm256_cmp_ps(p, p, _CMP_UNORD_Q), p);  // NaN -> 0
    p = _mm256_min_ps(_mm256_max_ps(p, lowest), highest);
    __m256 base = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(p));
    base = _mm256_sub_ps(base, _mm256_and_ps(_mm256_cmp_ps(base, p, _CMP_GT_OQ), one));
    const __m256 t = _mm256_sub_ps(p, base);
    __m256 w[4];
    if (n == 4) {
      const __m256 t2 = _mm256_mul_ps(t, t), t3 = _mm256_mul_ps(t2, t);
      w[0] = _mm256_sub_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(-0.5f), t3), t2), _mm256_mul_ps(half, t));
      w[1] = _mm256_add_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(1.5f), t3), _mm256_mul_ps(_mm256_set1_ps(2.5f), t2)),
                           one);
      w[2] = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(-1.5f), t3), _mm256_mul_ps(_mm256_set1_ps(2.0f), t2)),
                           _mm256_mul_ps(half, t));
      w[3] = _mm256_sub_ps(_mm256_mul_ps(half, t3), _mm256_mul_ps(half, t2));
    } else {
      w[0] = _mm256_sub_ps(one, t);
      w[1] = t;
    }
    __m256i weight[4], total = _mm256_setzero_si256(), largest = _mm256_set1_epi32(INT32_MIN);
    for (int k = 0; k < n; ++k) {
      weight[k] = _mm256_sub_epi32(
          _mm256_cvttps_epi32(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(w[k], scale), half), scale)), unit);
      total = _mm256_add_epi32(total, weight[k]);
      largest = _mm256_max_epi32(largest, weight[k]);
    }
    // The rest of the unit goes to the first of the largest weights.
    const __m256i rest = _mm256_sub_epi32(unit, total);
    __m256i taken = _mm256_setzero_si256();
    for (int k = 0; k < n; ++k) {
      const __m256i here = _mm256_andnot_si256(taken, _mm256_cmpeq_epi32(weight[k], largest));
      weight[k] = _mm256_add_epi32(weight[k], _mm256_and_si256(here, rest));
      taken = _mm256_or_si256(taken, here);
    }
    const __m256i first = _mm256_add_epi32(_mm256_cvttps_epi32(base), _mm256_set1_epi32(n == 4 ? -1 : 0));
    __m256i index[4], anyZero = _mm256_setzero_si256();
    for (int k = 0; k < 4; ++k) {
      if (k >= n) {
        index[k] = weight[k] = _mm256_setzero_si256();
        continue;
      }
      const __m256i at = _mm256_add_epi32(first, _mm256_set1_epi32(k));
      index[k] = _mm256_min_epi32(_mm256_max_epi32(at, _mm256_setzero_si256()), lastIndex);
      anyZero = _mm256_or_si256(anyZero, _mm256_cmpeq_epi32(weight[k], _mm256_setzero_si256()));
    }
    __m128i indices[8], weights[8];
    Transpose(index, indices);
    Transpose(weight, weights);
    const int sparse = _mm256_movemask_ps(_mm256_castsi256_ps(anyZero));
    for (int lane = 0; lane < 8; ++lane) {
      KernelTaps kernel;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(kernel.index), indices[lane]);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(kernel.weight), weights[lane]);
      kernel.count = n;
      if ((sparse >> lane & 1) != 0) LeaveOutEmptyTaps(&kernel);
      kernels->push_back(kernel);
    }
  }
  for (; i < count; ++i) kernels->push_back(KernelAt(positions[i], extent, taps));
}
#endif

}  // namespace

std::vector<KernelTaps> KernelsAt([[maybe_unused]] RowForm form, const float* positions, size_t count, int extent,
                                  int taps) {
  std::vector<KernelTaps> kernels;
  kernels.reserve(count);
#ifdef SKNENG_PIXEL_ROWS_AVX2
  // Within the lanes' integer range (pictures are far smaller).
  if (extent > 0 && extent < (1 << 24) && UsesAvx2(form)) {
    KernelsAtAvx2(positions, count, extent, taps, &kernels);
    return kernels;
  }
#endif
  for (size_t i = 0; i < count; ++i) kernels.push_back(KernelAt(positions[i], extent, taps));
  return kernels;
}

void SmoothSample(const PictureView& picture, const KernelTaps& column, const KernelTaps& row, uint8_t bgr[3]) {
  for (int c = 0; c < 3; ++c) {
    int32_t filtered[4] = {0, 0, 0, 0};
    const int32_t* rows[4] = {&filtered[0], &filtered[1], &filtered[2], &filtered[3]};
    for (int k = 0; k < row.count; ++k) filtered[k] = FilterRow(picture, column, row.index[k], c);
    bgr[c] = Combine(row, rows, 0);
  }
}

namespace {

// Whether the na columns of a appear in b in order (b ascending); slot[k] is where a[k] is.
bool InOrderWithin(const int* a, int na, const int* b, int nb, int slot[4]) {
  int j = 0;
  for (int k = 0; k < na; ++k) {
    while (j < nb && b[j] != a[k]) ++j;
    if (j == nb) return false;
    slot[k] = j++;
  }
  return true;
}

}  // namespace

SeparableSampler::SeparableSampler(const PictureView& picture, std::vector<KernelTaps> columns, RowForm form)
    : picture_(picture), columns_(std::move(columns)), avx2_(UsesAvx2(form)) {
  const size_t n = columns_.size();
  padded_ = (n + 8 + 15) / 16 * 16;
  pairs_.assign(2 * padded_, 0);
  int slot[4] = {0, 1, 2, 3};
  for (size_t i = 0; i < n; ++i) {
    const KernelTaps& c = columns_[i];
    // Mostly a column reads the pixels its left neighbour reads, in the same slots.
    const bool asBefore = i > 0 && columns_[i - 1].count == c.count &&
                          std::memcmp(columns_[i - 1].index, c.index, sizeof(c.index)) == 0;
    if (asBefore || (!runs_.empty() && InOrderWithin(c.index, c.count, runs_.back().index, runs_.back().count, slot))) {
      runs_.back().end = i + 1;
      SetPairs(i, slot);
      continue;
    }
    if (!runs_.empty() && InOrderWithin(runs_.back().index, runs_.back().count, c.index, c.count, slot)) {
      // The run's pixels are a part of this column's: the run reads this column's pixels, and its
      // columns weigh them anew.
      PixelRun& run = runs_.back();
      run.count = c.count;
      std::copy(c.index, c.index + 4, run.index);
      run.end = i + 1;
      for (size_t j = run.first; j <= i; ++j) {
        InOrderWithin(columns_[j].index, columns_[j].count, run.index, run.count, slot);
        SetPairs(j, slot);
      }
      continue;
    }
    PixelRun run{i, i + 1, c.count, {}};
    std::copy(c.index, c.index + 4, run.index);
    runs_.push_back(run);
    for (int k = 0; k < 4; ++k) slot[k] = k;
    SetPairs(i, slot);
  }
}

void SeparableSampler::SetPairs(size_t column, const int slot[4]) {
  const KernelTaps& c = columns_[column];
  // Mostly the taps are the run's pixels themselves (unused taps weigh 0).
  int32_t weights[4] = {c.weight[0], c.weight[1], c.weight[2], c.weight[3]};
  if (slot[c.count > 0 ? c.count - 1 : 0] != (c.count > 0 ? c.count - 1 : 0)) {
    std::fill_n(weights, 4, 0);
    for (int k = 0; k < c.count; ++k) weights[slot[k]] = c.weight[k];
  }
  const auto pair = [](int32_t a, int32_t b) {
    return static_cast<int32_t>((static_cast<uint32_t>(a) & 0xFFFFu) | static_cast<uint32_t>(b) << 16);
  };
  pairs_[column] = pair(weights[0], weights[1]);
  pairs_[padded_ + column] = pair(weights[2], weights[3]);
}

const int16_t* SeparableSampler::Filtered(int storedRow) {
  for (const FilteredRow& f : filtered_) {
    if (f.row == storedRow) return f.values.get();
  }
  FilteredRow& slot = filtered_[static_cast<size_t>(nextSlot_)];
  nextSlot_ = (nextSlot_ + 1) % static_cast<int>(filtered_.size());
  slot.row = storedRow;
  if (slot.values == nullptr) {
    // Every column is written when a row is filtered; the padding is read by whole vectors only.
    slot.values.reset(new int16_t[padded_ * 6]);
    for (size_t c = 0; c < 3; ++c) {
      std::fill_n(slot.values.get() + 2 * (c * padded_ + columns_.size()), 2 * (padded_ - columns_.size()), int16_t{0});
    }
  }
  const uint8_t* row = picture_.bits + picture_.rowBytes * static_cast<size_t>(storedRow);
  int16_t* out = slot.values.get();
#ifdef SKNENG_PIXEL_ROWS_AVX2
  if (avx2_) {
    FilterRowAvx2(row, picture_.rowBytes, runs_.data(), runs_.size(), pairs_.data(), padded_, out);
    return out;
  }
#endif
  for (size_t i = 0; i < columns_.size(); ++i) FilterColumn(row, columns_[i], padded_, i, out);
  return out;
}

std::array<const int16_t*, 4> SeparableSampler::FilteredRows(const KernelTaps& row) {
  // Neighbouring destination rows mostly read the same picture rows.
  if (row.count == lastRows_.count && std::memcmp(row.index, lastRows_.index, sizeof(row.index)) == 0) return lastFiltered_;
  // A kernel has at most four rows and the slots hold eight, so all four stay while combined.
  std::array<const int16_t*, 4> rows{};
  for (int k = 0; k < row.count; ++k) rows[k] = Filtered(row.index[k]);
  lastRows_ = row;
  lastFiltered_ = rows;
  return rows;
}

void SeparableSampler::SampleRow(const KernelTaps& row, uint8_t* planes) const {
  // The kernel's picture rows filtered one column at a time, apart from the kept rows.
  const size_t n = columns_.size();
  std::array<std::vector<int16_t>, 4> plain;
  std::array<const int16_t*, 4> filtered{};
  for (int k = 0; k < row.count; ++k) {
    plain[k].resize(6 * padded_);
    const uint8_t* from = picture_.bits + picture_.rowBytes * static_cast<size_t>(row.index[k]);
    for (size_t i = 0; i < n; ++i) FilterColumn(from, columns_[i], padded_, i, plain[k].data());
    filtered[k] = plain[k].data();
  }
  for (int c = 0; c < 3; ++c) {
    const std::array<const int16_t*, 4> rows = ChannelRows(row, filtered.data(), padded_, c);
    for (size_t at = 0; at < n; ++at) planes[c * n + at] = CombinePaired(row, rows.data(), at);
  }
}

void SeparableSampler::SampleRowPixels(const KernelTaps& row, uint32_t* pixels, const uint8_t* alphas) {
  if (row.count == 0 || columns_.empty()) {
    for (size_t at = 0; at < columns_.size(); ++at) pixels[at] = alphas != nullptr ? uint32_t{alphas[at]} << 24 : 0u;
    return;
  }
  CombinePixels(avx2_, row, FilteredRows(row).data(), padded_, columns_.size(), alphas, pixels);
}

namespace {

#ifdef SKNENG_PIXEL_ROWS_AVX2

bool Overlap(const uint8_t* a, const uint8_t* b, int count) {
  const size_t bytes = static_cast<size_t>(count) * 4u;
  return a < b + bytes && b < a + bytes;
}

// M of one channel: s x sa + floor(d x da x (256 - sa) / 256), for channel shift Shift. Products
// of two bytes fit the low 16 bits of each lane, whose high halves multiply zeros; restShifted is
// (256 - sa) x 256, so that the high 16 bits of d x da x it are the floor.
template <int Shift>
__attribute__((target("avx2"), always_inline)) inline __m256i OverNumerator(__m256i s, __m256i d, __m256i sa, __m256i da,
                                                             __m256i restShifted) {
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const __m256i sc = _mm256_and_si256(_mm256_srli_epi32(s, Shift), byte);
  const __m256i dc = _mm256_and_si256(_mm256_srli_epi32(d, Shift), byte);
  return _mm256_add_epi32(_mm256_mullo_epi16(sc, sa), _mm256_mulhi_epu16(_mm256_mullo_epi16(dc, da), restShifted));
}

// floor(x / 255) for x <= 65025.
__attribute__((target("avx2"), always_inline)) inline __m256i DivideBy255(__m256i x) {
  return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(1)), _mm256_srli_epi32(x, 8)), 8);
}

// floor(m / ao) from a single-precision product with 1 / ao (at most one too small), corrected.
__attribute__((target("avx2"), always_inline)) inline __m256i DivideByAo(__m256i m, __m256i ao, __m256 inverse) {
  const __m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(m), inverse));
  const __m256i up = _mm256_add_epi32(q, _mm256_set1_epi32(1));
  const __m256i tooFar = _mm256_cmpgt_epi32(_mm256_mullo_epi16(up, ao), m);
  return _mm256_and_si256(_mm256_add_epi32(up, tooFar), _mm256_set1_epi32(0xFF));
}

// Eight pixels laid over eight, any alphas.
__attribute__((target("avx2"), always_inline)) inline __m256i OverEight(__m256i s, __m256i d) {
  const __m256i sa = _mm256_srli_epi32(s, 24);
  const __m256i da = _mm256_srli_epi32(d, 24);
  const __m256i restShifted = _mm256_slli_epi32(_mm256_sub_epi32(_mm256_set1_epi32(256), sa), 8);
  const __m256i m0 = OverNumerator<0>(s, d, sa, da, restShifted);
  const __m256i m1 = OverNumerator<8>(s, d, sa, da, restShifted);
  const __m256i m2 = OverNumerator<16>(s, d, sa, da, restShifted);
  const __m256i ao = _mm256_sub_epi32(_mm256_add_epi32(da, sa), DivideBy255(_mm256_mullo_epi16(da, sa)));
  const __m256 inverse = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(ao));
  const __m256i out =
      _mm256_or_si256(_mm256_or_si256(DivideByAo(m0, ao, inverse), _mm256_slli_epi32(DivideByAo(m1, ao, inverse), 8)),
                      _mm256_or_si256(_mm256_slli_epi32(DivideByAo(m2, ao, inverse), 16), _mm256_slli_epi32(ao, 24)));
  // A transparent source pixel leaves the destination as it is.
  return _mm256_blendv_epi8(out, d, _mm256_cmpeq_epi32(sa, _mm256_setzero_si256()));
}

// Eight pixels over an opaque destination in 16-bit lanes, four channels of two pixels per
// 128 bits: ao is 255 and every channel is floor(M / 255) with M = s x sa + floor(d x t / 256),
// t = 255 x (256 - sa) <= 65280 and M <= 65279, all within 16 bits. The destination is unpacked
// into the high bytes, so that the high half of its product with t is floor(d x t / 256), and
// floor(M / 255) is the high half of M x 0x8081 shifted right by 7 (exact below 2^16). A
// transparent source gives M = 255 x d and so the destination itself; an opaque one gives s.
__attribute__((target("avx2"), always_inline)) inline __m256i OverOpaqueEight(__m256i s, __m256i d) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i full = _mm256_set1_epi16(255);
  const __m256i top = _mm256_set1_epi16(static_cast<short>(65280));
  const __m256i toEight = _mm256_set1_epi16(static_cast<short>(0x8081));
  // Each pixel's alpha spread over its four words, for the first and the second two pixels.
  const __m256i alphaLow = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3, -1, 3, -1,
                                            3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
  const __m256i alphaHigh = _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1, 11, -1, 11,
                                             -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
  __m256i halves[2];
  for (int h = 0; h < 2; ++h) {
    const __m256i sw = h == 0 ? _mm256_unpacklo_epi8(s, zero) : _mm256_unpackhi_epi8(s, zero);
    const __m256i dHigh = h == 0 ? _mm256_unpacklo_epi8(zero, d) : _mm256_unpackhi_epi8(zero, d);
    const __m256i sa = _mm256_shuffle_epi8(s, h == 0 ? alphaLow : alphaHigh);
    const __m256i t = _mm256_sub_epi16(top, _mm256_mullo_epi16(sa, full));
    const __m256i m = _mm256_add_epi16(_mm256_mullo_epi16(sw, sa), _mm256_mulhi_epu16(dHigh, t));
    halves[h] = _mm256_srli_epi16(_mm256_mulhi_epu16(m, toEight), 7);
  }
  return _mm256_or_si256(_mm256_packus_epi16(halves[0], halves[1]), _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

// Eight pixels of source over eight of destination, skipping what needs no arithmetic.
__attribute__((target("avx2"), always_inline)) inline __m256i OverVector(__m256i s, __m256i d) {
  const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  if (_mm256_testz_si256(s, alphaMask)) return d;  // all transparent
  if (_mm256_testc_si256(s, alphaMask)) return s;  // all opaque
  if (_mm256_testc_si256(d, alphaMask)) return OverOpaqueEight(s, d);
  if (_mm256_testz_si256(d, alphaMask)) {
    // A transparent destination takes the source where the source is not transparent.
    const __m256i sourceClear = _mm256_cmpeq_epi32(_mm256_and_si256(s, alphaMask), _mm256_setzero_si256());
    return _mm256_blendv_epi8(s, d, sourceClear);
  }
  return OverEight(s, d);
}

// Rows of fewer than eight pixels, through a vector's worth of local pixels whose lanes past the
// row repeat the first pixel, so that they change no decision about the eight.
__attribute__((target("avx2"))) void AlphaOverShortRowAvx2(uint8_t* destination, const uint8_t* source, int count) {
  alignas(32) uint32_t s[8], d[8];
  std::memcpy(s, source, 4);
  std::memcpy(d, destination, 4);
  for (int k = 1; k < 8; ++k) {
    const int from = k < count ? k : 0;
    std::memcpy(&s[k], source + 4 * from, 4);
    std::memcpy(&d[k], destination + 4 * from, 4);
  }
  const __m256i out = OverVector(_mm256_load_si256(reinterpret_cast<const __m256i*>(s)),
                                 _mm256_load_si256(reinterpret_cast<const __m256i*>(d)));
  _mm256_store_si256(reinterpret_cast<__m256i*>(d), out);
  for (int k = 0; k < count; ++k) std::memcpy(destination + 4 * k, &d[k], 4);
}

__attribute__((target("avx2"), always_inline)) inline void AlphaOverRowAvx2(uint8_t* destination,
                                                                            const uint8_t* source, int count) {
  if (count < 8) {
    AlphaOverShortRowAvx2(destination, source, count);
    return;
  }
  // A row whose length is not a multiple of eight ends with the last eight pixels, laid over the
  // destination as it was before the row, and stored after it: where they overlap pixels done
  // by the loop they write the same values, as every pixel depends only on its own two pixels.
  const int last = count - 8;
  const bool ragged = count % 8 != 0;
  __m256i tail = _mm256_setzero_si256();
  if (ragged) {
    tail = OverVector(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 4 * last)),
                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(destination + 4 * last)));
  }
  for (int i = 0; i + 8 <= count; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 4 * i));
    __m256i* at = reinterpret_cast<__m256i*>(destination + 4 * i);
    if (_mm256_testz_si256(s, _mm256_set1_epi32(static_cast<int>(0xFF000000u)))) continue;
    _mm256_storeu_si256(at, OverVector(s, _mm256_loadu_si256(at)));
  }
  if (ragged) _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + 4 * last), tail);
}

// Rows that share memory (a canvas blitted onto itself) take the plain form, pixel by pixel.
__attribute__((target("avx2"))) void AlphaOverRowsAvx2(uint8_t* destination, ptrdiff_t destinationStep,
                                                        const uint8_t* source, ptrdiff_t sourceStep, int count,
                                                        int rows) {
  for (int r = 0; r < rows; ++r, destination += destinationStep, source += sourceStep) {
    if (Overlap(destination, source, count)) {
      AlphaOverRowPlain(destination, source, count);
    } else {
      AlphaOverRowAvx2(destination, source, count);
    }
  }
}

__attribute__((target("avx2"))) void FlattenRowAvx2(uint8_t* pixels, int count, uint32_t colourArgb) {
  const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i colourMask = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i colour = _mm256_set1_epi32(static_cast<int>(colourArgb));
  const __m256i colourAlpha = _mm256_and_si256(colour, alphaMask);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i colourWords = _mm256_unpacklo_epi8(colour, zero);
  const __m256i full = _mm256_set1_epi16(255);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    __m256i* at = reinterpret_cast<__m256i*>(pixels + 4 * i);
    const __m256i p = _mm256_loadu_si256(at);
    const __m256i alpha = _mm256_and_si256(p, alphaMask);
    const __m256i clear = _mm256_cmpeq_epi32(alpha, zero);
    const __m256i opaque = _mm256_cmpeq_epi32(alpha, alphaMask);
    if (_mm256_movemask_epi8(opaque) == -1) continue;
    if (_mm256_movemask_epi8(clear) == -1) {
      _mm256_storeu_si256(at, colour);
      continue;
    }
    __m256i mixed[2];
    for (int half = 0; half < 2; ++half) {
      const __m256i words = half == 0 ? _mm256_unpacklo_epi8(p, zero) : _mm256_unpackhi_epi8(p, zero);
      const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(words, 0xFF), 0xFF);
      const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(colourWords, _mm256_sub_epi16(full, a)),
                                           _mm256_mullo_epi16(words, a));
      mixed[half] = _mm256_srli_epi16(sum, 8);
    }
    const __m256i colours = _mm256_and_si256(_mm256_packus_epi16(mixed[0], mixed[1]), colourMask);
    __m256i out = _mm256_or_si256(colours, _mm256_max_epu8(alpha, colourAlpha));
    out = _mm256_blendv_epi8(out, colour, clear);
    out = _mm256_blendv_epi8(out, p, opaque);
    _mm256_storeu_si256(at, out);
  }
  FlattenRowPlain(pixels + 4 * i, count - i, colourArgb);
}

#endif

}  // namespace

void AlphaOverRows([[maybe_unused]] RowForm form, uint8_t* destination, ptrdiff_t destinationStep,
                   const uint8_t* source, ptrdiff_t sourceStep, int count, int rows) {
  if (count <= 0) return;
#ifdef SKNENG_PIXEL_ROWS_AVX2
  if (UsesAvx2(form)) {
    AlphaOverRowsAvx2(destination, destinationStep, source, sourceStep, count, rows);
    return;
  }
#endif
  for (int r = 0; r < rows; ++r, destination += destinationStep, source += sourceStep) {
    AlphaOverRowPlain(destination, source, count);
  }
}

void FlattenRow([[maybe_unused]] RowForm form, uint8_t* pixels, int count, uint32_t colourArgb) {
#ifdef SKNENG_PIXEL_ROWS_AVX2
  if (count >= 8 && UsesAvx2(form)) {
    FlattenRowAvx2(pixels, count, colourArgb);
    return;
  }
#endif
  FlattenRowPlain(pixels, count, colourArgb);
}

}  // namespace pixel_rows
