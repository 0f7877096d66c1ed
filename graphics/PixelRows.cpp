// Row loops of the canvas blits and the flatten: the plain forms and their AVX2 forms.
//
// The AVX2 forms hold eight pixels in one register, one pixel per 32-bit lane, and work on the
// channels in place, so that every intermediate value is an exact integer:
// - alpha over: floor(x / 255) = (x + 1 + (x >> 8)) >> 8 for x <= 65025; the colour is
//   floor(M / ao) with M = s x sa + floor(d x da x (256 - sa) / 256) (the same as the rule's
//   floor(N / (ao x 256))), taken from a single-precision product with 1 / ao, which is at most
//   one below the quotient, and raised by one where (q + 1) x ao <= M. Over an opaque
//   destination ao is 255 and M is at most 65025, so the quotient is floor(M / 255) as above;
//   over a transparent one the result is the source itself;
// - flatten: 16-bit products of at most 255 x 255.
#include "graphics/PixelRows.h"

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

#ifdef SKNENG_PIXEL_ROWS_AVX2

bool Overlap(const uint8_t* a, const uint8_t* b, int count) {
  const size_t bytes = static_cast<size_t>(count) * 4u;
  return a < b + bytes && b < a + bytes;
}

bool HasAvx2() { return __builtin_cpu_supports("avx2"); }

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

// Eight pixels laid over eight: general alphas, or (Opaque) a destination all of alpha 255,
// where ao is 255 and the quotients need no division.
template <bool Opaque>
__attribute__((target("avx2"), always_inline)) inline __m256i OverEight(__m256i s, __m256i d) {
  const __m256i sa = _mm256_srli_epi32(s, 24);
  const __m256i da = _mm256_srli_epi32(d, 24);
  const __m256i restShifted = _mm256_slli_epi32(_mm256_sub_epi32(_mm256_set1_epi32(256), sa), 8);
  const __m256i m0 = OverNumerator<0>(s, d, sa, da, restShifted);
  const __m256i m1 = OverNumerator<8>(s, d, sa, da, restShifted);
  const __m256i m2 = OverNumerator<16>(s, d, sa, da, restShifted);
  __m256i out;
  if constexpr (Opaque) {
    out = _mm256_or_si256(_mm256_or_si256(DivideBy255(m0), _mm256_slli_epi32(DivideBy255(m1), 8)),
                          _mm256_or_si256(_mm256_slli_epi32(DivideBy255(m2), 16), _mm256_set1_epi32(static_cast<int>(0xFF000000u))));
  } else {
    const __m256i ao = _mm256_sub_epi32(_mm256_add_epi32(da, sa), DivideBy255(_mm256_mullo_epi16(da, sa)));
    const __m256 inverse = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(ao));
    out = _mm256_or_si256(_mm256_or_si256(DivideByAo(m0, ao, inverse), _mm256_slli_epi32(DivideByAo(m1, ao, inverse), 8)),
                          _mm256_or_si256(_mm256_slli_epi32(DivideByAo(m2, ao, inverse), 16), _mm256_slli_epi32(ao, 24)));
  }
  // A transparent source pixel leaves the destination as it is.
  return _mm256_blendv_epi8(out, d, _mm256_cmpeq_epi32(sa, _mm256_setzero_si256()));
}

// Eight pixels of source over eight of destination, skipping what needs no arithmetic.
__attribute__((target("avx2"), always_inline)) inline __m256i OverVector(__m256i s, __m256i d) {
  const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i sourceAlpha = _mm256_and_si256(s, alphaMask);
  if (_mm256_testz_si256(s, alphaMask)) return d;  // all transparent
  if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sourceAlpha, alphaMask)) == -1) return s;  // all opaque
  if (_mm256_testz_si256(d, alphaMask)) {
    // A transparent destination takes the source where the source is not transparent.
    return _mm256_blendv_epi8(s, d, _mm256_cmpeq_epi32(sourceAlpha, _mm256_setzero_si256()));
  }
  if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(d, alphaMask), alphaMask)) == -1) {
    return OverEight<true>(s, d);
  }
  return OverEight<false>(s, d);
}

__attribute__((target("avx2"))) void AlphaOverRowAvx2(uint8_t* destination, const uint8_t* source, int count) {
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 4 * i));
    __m256i* at = reinterpret_cast<__m256i*>(destination + 4 * i);
    if (_mm256_testz_si256(s, _mm256_set1_epi32(static_cast<int>(0xFF000000u)))) continue;
    _mm256_storeu_si256(at, OverVector(s, _mm256_loadu_si256(at)));
  }
  if (i == count) return;
  // The last one to seven pixels, through a vector's worth of local pixels (the rest transparent,
  // so they take no part).
  const size_t bytes = static_cast<size_t>(count - i) * 4u;
  alignas(32) uint8_t s[32] = {}, d[32] = {};
  std::memcpy(s, source + 4 * i, bytes);
  std::memcpy(d, destination + 4 * i, bytes);
  const __m256i out = OverVector(_mm256_load_si256(reinterpret_cast<const __m256i*>(s)),
                                 _mm256_load_si256(reinterpret_cast<const __m256i*>(d)));
  _mm256_store_si256(reinterpret_cast<__m256i*>(d), out);
  std::memcpy(destination + 4 * i, d, bytes);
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
#ifdef SKNENG_PIXEL_ROWS_AVX2
  if (count > 0 && !Overlap(destination, source, count) && HasAvx2()) {
    AlphaOverRowAvx2(destination, source, count);
    return;
  }
#endif
  AlphaOverRowPlain(destination, source, count);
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
