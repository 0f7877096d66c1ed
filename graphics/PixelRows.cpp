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

// The horizontal filter of one picture row at a column kernel, in 1/2^kFilteredBits (floor).
inline int32_t FilterRow(const PictureView& picture, const KernelTaps& column, int storedRow, int channel) {
  int32_t sum = 0;
  for (int k = 0; k < column.count; ++k) sum += column.weight[k] * Channel(picture, column.index[k], storedRow, channel);
  return sum >> (kWeightBits - kFilteredBits);
}

// The vertical combination of filtered rows, rounded to a byte (halves up) within 0 .. 255.
inline uint8_t Combine(const KernelTaps& row, const int32_t* const* filtered, size_t at) {
  constexpr int kShift = kWeightBits + kFilteredBits;
  int32_t sum = 1 << (kShift - 1);
  for (int k = 0; k < row.count; ++k) sum += row.weight[k] * filtered[k][at];
  return static_cast<uint8_t>(std::clamp(sum >> kShift, 0, 255));
}

void CombineRowsPlain(const KernelTaps& row, const int32_t* const* filtered, size_t count, uint8_t* out) {
  for (size_t at = 0; at < count; ++at) out[at] = Combine(row, filtered, at);
}

#ifdef SKNENG_PIXEL_ROWS_AVX2
bool HasAvx2() { return __builtin_cpu_supports("avx2"); }

__attribute__((target("avx2"))) void CombineRowsAvx2(const KernelTaps& row, const int32_t* const* filtered,
                                                      size_t count, uint8_t* out) {
  constexpr int kShift = kWeightBits + kFilteredBits;
  const __m256i half = _mm256_set1_epi32(1 << (kShift - 1));
  const __m256i low = _mm256_setzero_si256(), high = _mm256_set1_epi32(255);
  // The low byte of each lane, gathered into the first eight bytes.
  const __m256i bytes = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12, -1,
                                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 1, 1, 1, 1, 1);
  __m256i weights[4];
  for (int k = 0; k < row.count; ++k) weights[k] = _mm256_set1_epi32(row.weight[k]);
  size_t at = 0;
  for (; at + 8 <= count; at += 8) {
    __m256i sum = half;
    for (int k = 0; k < row.count; ++k) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(filtered[k] + at));
      sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(weights[k], v));
    }
    const __m256i value = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(sum, kShift), low), high);
    const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(value, bytes), order);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + at), _mm256_castsi256_si128(packed));
  }
  for (; at < count; ++at) out[at] = Combine(row, filtered, at);
}
#endif

// Combined values of the three channel planes of count columns, as one value per column.
void CombinePixelsPlain(const KernelTaps& row, const int32_t* const* filtered, size_t count, size_t from,
                        uint32_t* out) {
  for (size_t at = from; at < count; ++at) {
    out[at] = Combine(row, filtered, at) | static_cast<uint32_t>(Combine(row, filtered, count + at)) << 8 |
              static_cast<uint32_t>(Combine(row, filtered, 2 * count + at)) << 16;
  }
}

#ifdef SKNENG_PIXEL_ROWS_AVX2
__attribute__((target("avx2"))) void CombinePixelsAvx2(const KernelTaps& row, const int32_t* const* filtered,
                                                        size_t count, uint32_t* out) {
  constexpr int kShift = kWeightBits + kFilteredBits;
  const __m256i half = _mm256_set1_epi32(1 << (kShift - 1));
  const __m256i low = _mm256_setzero_si256(), high = _mm256_set1_epi32(255);
  __m256i weights[4];
  for (int k = 0; k < row.count; ++k) weights[k] = _mm256_set1_epi32(row.weight[k]);
  size_t at = 0;
  for (; at + 8 <= count; at += 8) {
    __m256i pixel = _mm256_setzero_si256();
    for (int c = 0; c < 3; ++c) {
      __m256i sum = half;
      for (int k = 0; k < row.count; ++k) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(filtered[k] + c * count + at));
        sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(weights[k], v));
      }
      const __m256i value = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(sum, kShift), low), high);
      pixel = _mm256_or_si256(pixel, _mm256_sllv_epi32(value, _mm256_set1_epi32(8 * c)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at), pixel);
  }
  CombinePixelsPlain(row, filtered, count, at, out);
}
#endif

void CombinePixels(const KernelTaps& row, const int32_t* const* filtered, size_t count, uint32_t* out) {
#ifdef SKNENG_PIXEL_ROWS_AVX2
  if (HasAvx2()) {
    CombinePixelsAvx2(row, filtered, count, out);
    return;
  }
#endif
  CombinePixelsPlain(row, filtered, count, 0, out);
}

// Columns first .. first + length - 1 of a run filtered eight at a time: the run's pixels
// broadcast, each column's weights loaded by tap. The last eight may reach into the next run's
// columns, which that run writes again afterwards; nothing is written past the n columns.
// Returns the first column not done.
__attribute__((target("avx2"))) size_t FilterRunAvx2(const int32_t (&pixels)[4][3], int count,
                                                     const int32_t* weights, size_t n, size_t first, size_t length,
                                                     int32_t* out) {
  size_t i = first;
  for (; i < first + length && i + 8 <= n; i += 8) {
    for (int c = 0; c < 3; ++c) {
      __m256i sum = _mm256_setzero_si256();
      for (int k = 0; k < count; ++k) {
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + k * n + i));
        sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(w, _mm256_set1_epi32(pixels[k][c])));
      }
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + c * n + i),
                          _mm256_srai_epi32(sum, kWeightBits - kFilteredBits));
    }
  }
  return i;
}

// The combination of a whole row of filtered values, as fast as the processor allows.
void CombineRows(const KernelTaps& row, const int32_t* const* filtered, size_t count, uint8_t* out) {
#ifdef SKNENG_PIXEL_ROWS_AVX2
  if (HasAvx2()) {
    CombineRowsAvx2(row, filtered, count, out);
    return;
  }
#endif
  CombineRowsPlain(row, filtered, count, out);
}

}  // namespace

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
  int kept = 0;
  for (int k = 0; k < kernel.count; ++k) {
    if (kernel.weight[k] == 0) continue;
    kernel.index[kept] = kernel.index[k];
    kernel.weight[kept++] = kernel.weight[k];
  }
  for (int k = kept; k < kernel.count; ++k) kernel.index[k] = 0, kernel.weight[k] = 0;
  kernel.count = kept;
  return kernel;
}

void SmoothSample(const PictureView& picture, const KernelTaps& column, const KernelTaps& row, uint8_t bgr[3]) {
  for (int c = 0; c < 3; ++c) {
    int32_t filtered[4] = {0, 0, 0, 0};
    const int32_t* rows[4] = {&filtered[0], &filtered[1], &filtered[2], &filtered[3]};
    for (int k = 0; k < row.count; ++k) filtered[k] = FilterRow(picture, column, row.index[k], c);
    bgr[c] = Combine(row, rows, 0);
  }
}

SeparableSampler::SeparableSampler(const PictureView& picture, std::vector<KernelTaps> columns)
    : picture_(picture), columns_(std::move(columns)), weights_(columns_.size() * 4) {
  const size_t n = columns_.size();
  for (size_t i = 0; i < n; ++i) {
    const KernelTaps& c = columns_[i];
    for (int k = 0; k < 4; ++k) weights_[k * n + i] = c.weight[k];
    const bool same = i > 0 && !runs_.empty() && [&] {
      const KernelTaps& p = columns_[i - 1];
      if (p.count != c.count) return false;
      for (int k = 0; k < c.count; ++k) {
        if (p.index[k] != c.index[k]) return false;
      }
      return true;
    }();
    if (same) {
      ++runs_.back().length;
    } else {
      runs_.push_back(ColumnRun{static_cast<int>(i), 1});
    }
  }
}

void SeparableSampler::FilterRun(const uint8_t* row, size_t first, size_t length, int32_t* out) const {
  // FilterRow for the three channels of each column of the run; the run's columns read the
  // same pixels with their own weights.
  const size_t n = columns_.size();
  const KernelTaps& kernel = columns_[first];
  int32_t pixels[4][3] = {};
  for (int k = 0; k < kernel.count; ++k) {
    for (int c = 0; c < 3; ++c) pixels[k][c] = row[3 * static_cast<size_t>(kernel.index[k]) + c];
  }
  size_t i = first;
#ifdef SKNENG_PIXEL_ROWS_AVX2
  // Runs are filtered in column order, so a run may write past its end (see FilterRunAvx2).
  if (length >= 4 && HasAvx2()) i = FilterRunAvx2(pixels, kernel.count, weights_.data(), n, first, length, out);
#endif
  for (; i < first + length; ++i) {  // nothing left when the eights reached past the run
    for (int c = 0; c < 3; ++c) {
      int32_t sum = 0;
      for (int k = 0; k < kernel.count; ++k) sum += weights_[k * n + i] * pixels[k][c];
      out[c * n + i] = sum >> (kWeightBits - kFilteredBits);
    }
  }
}

const int32_t* SeparableSampler::Filtered(int storedRow) {
  for (const FilteredRow& f : filtered_) {
    if (f.row == storedRow) return f.values.data();
  }
  FilteredRow& slot = filtered_[static_cast<size_t>(nextSlot_)];
  nextSlot_ = (nextSlot_ + 1) % static_cast<int>(filtered_.size());
  slot.row = storedRow;
  slot.values.resize(columns_.size() * 3);
  const uint8_t* row = picture_.bits + picture_.rowBytes * static_cast<size_t>(storedRow);
  for (const ColumnRun& run : runs_) {
    FilterRun(row, static_cast<size_t>(run.column), static_cast<size_t>(run.length), slot.values.data());
  }
  return slot.values.data();
}

std::array<const int32_t*, 4> SeparableSampler::FilteredRows(const KernelTaps& row) {
  // A kernel has at most four rows and the slots hold eight, so all four stay while combined.
  std::array<const int32_t*, 4> rows{};
  for (int k = 0; k < row.count; ++k) rows[k] = Filtered(row.index[k]);
  return rows;
}

void SeparableSampler::SampleRow(const KernelTaps& row, uint8_t* planes) {
  CombineRows(row, FilteredRows(row).data(), columns_.size() * 3, planes);
}

void SeparableSampler::SampleRowPixels(const KernelTaps& row, uint32_t* pixels) {
  CombinePixels(row, FilteredRows(row).data(), columns_.size(), pixels);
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

void AlphaOverRow(uint8_t* destination, const uint8_t* source, int count) {
  AlphaOverRows(destination, 0, source, 0, count, 1);
}

void AlphaOverRows(uint8_t* destination, ptrdiff_t destinationStep, const uint8_t* source, ptrdiff_t sourceStep,
                   int count, int rows) {
  if (count <= 0) return;
#ifdef SKNENG_PIXEL_ROWS_AVX2
  if (HasAvx2()) {
    AlphaOverRowsAvx2(destination, destinationStep, source, sourceStep, count, rows);
    return;
  }
#endif
  for (int r = 0; r < rows; ++r, destination += destinationStep, source += sourceStep) {
    AlphaOverRowPlain(destination, source, count);
  }
}

void FlattenRow(uint8_t* pixels, int count, uint32_t colourArgb) {
#ifdef SKNENG_PIXEL_ROWS_AVX2
  if (count >= 8 && HasAvx2()) {
    FlattenRowAvx2(pixels, count, colourArgb);
    return;
  }
#endif
  FlattenRowPlain(pixels, count, colourArgb);
}

}  // namespace pixel_rows
