// Row loops of the canvas blits and the flatten: the plain forms and their AVX2 forms.
//
// The AVX2 forms hold eight pixels in one register, one pixel per 32-bit lane, and work on the
// channels in place, so that every intermediate value is an exact integer:
// - alpha over: floor(da x sa / 255) = (x + 1 + (x >> 8)) >> 8 for x <= 65025; the colour is
//   floor(M / ao) with M = s x sa + floor(d x da x (256 - sa) / 256) (the same as the rule's
//   floor(N / (ao x 256))), taken from a single-precision product with 1 / ao, which is at most
//   one below the quotient, and raised by one where (q + 1) x ao <= M;
// - flatten: 16-bit products of at most 255 x 255.
#include "graphics/PixelRows.h"

#include <cstddef>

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

namespace {

#ifdef SKNENG_PIXEL_ROWS_AVX2

bool Overlap(const uint8_t* a, const uint8_t* b, int count) {
  const size_t bytes = static_cast<size_t>(count) * 4u;
  return a < b + bytes && b < a + bytes;
}

bool HasAvx2() { return __builtin_cpu_supports("avx2"); }

__attribute__((target("avx2"))) inline __m256i OverEight(__m256i s, __m256i d) {
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i sa = _mm256_srli_epi32(s, 24);
  const __m256i da = _mm256_srli_epi32(d, 24);
  // Products of two bytes fit the low 16 bits of each lane; the high halves multiply zeros.
  const __m256i daSa = _mm256_mullo_epi16(da, sa);
  const __m256i daSaBy255 = _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(daSa, one), _mm256_srli_epi32(daSa, 8)), 8);
  const __m256i ao = _mm256_sub_epi32(_mm256_add_epi32(da, sa), daSaBy255);
  const __m256 inverse = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(ao));
  // (256 - sa) x 256, so that the high 16 bits of d x da x it are floor(d x da x (256 - sa) / 256).
  const __m256i restShifted = _mm256_slli_epi32(_mm256_sub_epi32(_mm256_set1_epi32(256), sa), 8);
  __m256i out = _mm256_slli_epi32(ao, 24);
  for (int c = 0; c < 3; ++c) {
    const __m256i sc = _mm256_and_si256(_mm256_srli_epi32(s, 8 * c), byte);
    const __m256i dc = _mm256_and_si256(_mm256_srli_epi32(d, 8 * c), byte);
    const __m256i m = _mm256_add_epi32(_mm256_mullo_epi16(sc, sa),
                                       _mm256_mulhi_epu16(_mm256_mullo_epi16(dc, da), restShifted));
    const __m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(m), inverse));
    const __m256i up = _mm256_add_epi32(q, one);
    const __m256i tooFar = _mm256_cmpgt_epi32(_mm256_mullo_epi16(up, ao), m);
    const __m256i quotient = _mm256_and_si256(_mm256_add_epi32(up, tooFar), byte);
    out = _mm256_or_si256(out, _mm256_slli_epi32(quotient, 8 * c));
  }
  // A transparent source pixel leaves the destination as it is.
  return _mm256_blendv_epi8(out, d, _mm256_cmpeq_epi32(sa, _mm256_setzero_si256()));
}

__attribute__((target("avx2"))) void AlphaOverRowAvx2(uint8_t* destination, const uint8_t* source, int count) {
  const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 4 * i));
    if (_mm256_testz_si256(s, alphaMask)) continue;  // all transparent
    __m256i* d = reinterpret_cast<__m256i*>(destination + 4 * i);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(s, alphaMask), alphaMask)) == -1) {
      _mm256_storeu_si256(d, s);  // all opaque
      continue;
    }
    _mm256_storeu_si256(d, OverEight(s, _mm256_loadu_si256(d)));
  }
  AlphaOverRowPlain(destination + 4 * i, source + 4 * i, count - i);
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
  if (count >= 8 && !Overlap(destination, source, count) && HasAvx2()) {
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
