// The vector row kernels (SSE2).
#include "media/surface/graphkernels.h"

#if TAZRE_GRAPH_SSE2

#include <emmintrin.h>

#include <cstring>

namespace graph::kernels {
namespace {

bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

__m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
void StoreAligned(uint8_t* p, __m128i v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }

// 16-bit lanes (c0 c1 c2 a0 c0' c1' c2' a0') of two pixels: every lane of a
// pixel gets that pixel's alpha.
__m128i SpreadAlpha(__m128i lanes) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// Walks the rows of a pair: each group of 4 pixels becomes vector(dst, src),
// each pixel after the last group pixel(dst, src).
template <class Vector, class Pixel>
void ForEachRowInFours(const SSpanPair& pair, Vector vector, Pixel pixel) {
  uint8_t* dRow = pair.dst.first;
  const uint8_t* sRow = pair.src;
  for (int32_t i = 0; i < pair.dst.h; ++i, dRow += pair.dst.pitch, sRow += pair.srcPitch) {
    uint8_t* d = dRow;
    const uint8_t* s = sRow;
    int32_t left = pair.dst.w;
    for (; left >= 4; left -= 4, d += 16, s += 16)
      Store(d, vector(Load(d), Load(s)));
    for (; left > 0; --left, d += 4, s += 4)
      pixel(d, s);
  }
}

// Four pixels through lanes(dst16, src16), which computes two pixels in
// 16-bit lanes; the results are packed back to bytes with saturation.
template <class Lanes>
__m128i BlendLanes(__m128i dv, __m128i sv, Lanes lanes) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = lanes(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero));
  const __m128i high = lanes(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero));
  return _mm_packus_epi16(low, high);
}

// One pixel of the fast blend, as the vector lanes compute it.
void BlendFastPixel(uint8_t* d, const uint8_t* s) {
  const int half = s[3] >> 1;
  for (int k = 0; k < 3; ++k)
    d[k] = static_cast<uint8_t>(d[k] + ((half * (s[k] - d[k])) >> 7));
  d[3] = 0;
}

}  // namespace

void CopyPixelsSse2(const SSpanPair& pair) {
  uint8_t* dRow = pair.dst.first;
  const uint8_t* sRow = pair.src;
  for (int32_t i = 0; i < pair.dst.h; ++i, dRow += pair.dst.pitch, sRow += pair.srcPitch) {
    uint8_t* d = dRow;
    const uint8_t* s = sRow;
    int32_t left = pair.dst.w;
    for (; left > 0 && !Aligned16(d); --left, d += 4, s += 4)
      std::memmove(d, s, 4);
    for (; left >= 16; left -= 16, d += 64, s += 64) {
      const __m128i a = Load(s), b = Load(s + 16), c = Load(s + 32), e = Load(s + 48);
      StoreAligned(d, a);
      StoreAligned(d + 16, b);
      StoreAligned(d + 32, c);
      StoreAligned(d + 48, e);
    }
    for (; left >= 4; left -= 4, d += 16, s += 16)
      StoreAligned(d, Load(s));
    for (; left > 0; --left, d += 4, s += 4)
      std::memmove(d, s, 4);
  }
}

void FillPixelsSse2(const SSpan& span, const uint8_t pixel[4]) {
  int32_t value;
  std::memcpy(&value, pixel, 4);
  const __m128i v = _mm_set1_epi32(value);
  uint8_t* row = span.first;
  for (int32_t i = 0; i < span.h; ++i, row += span.pitch) {
    uint8_t* d = row;
    int32_t left = span.w;
    for (; left > 0 && !Aligned16(d); --left, d += 4)
      std::memcpy(d, pixel, 4);
    for (; left >= 4; left -= 4, d += 16)
      StoreAligned(d, v);
    for (; left > 0; --left, d += 4)
      std::memcpy(d, pixel, 4);
  }
}

void CopyMaskedSse2(const SSpanPair& pair, uint32_t keepMask) {
  const __m128i keep = _mm_set1_epi32(static_cast<int32_t>(keepMask));
  ForEachRowInFours(
      pair,
      [keep](__m128i dv, __m128i sv) { return _mm_or_si128(_mm_and_si128(keep, dv), _mm_andnot_si128(keep, sv)); },
      [keepMask](uint8_t* d, const uint8_t* s) {
        uint32_t dv, sv;
        std::memcpy(&dv, d, 4);
        std::memcpy(&sv, s, 4);
        dv = (dv & keepMask) | (sv & ~keepMask);
        std::memcpy(d, &dv, 4);
      });
}

void AlphaBlendSse2(const SSpanPair& pair, bool keepMaxAlpha) {
  const __m128i alphaBytes = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
  // floor(a * diff / 256) = high half of (diff * 128) * (a * 2); both factors
  // fit 16 signed bits (|diff| <= 255, a <= 255).
  auto lanes = [](__m128i d16, __m128i s16) {
    const __m128i a2 = _mm_slli_epi16(SpreadAlpha(s16), 1);
    const __m128i diff = _mm_slli_epi16(_mm_sub_epi16(s16, d16), 7);
    return _mm_add_epi16(d16, _mm_mulhi_epi16(diff, a2));
  };
  auto tail = [keepMaxAlpha](uint8_t* d, const uint8_t* s) {
    AlphaBlendPlain(SSpanPair{SSpan{d, 0, 1, 1}, s, 0}, keepMaxAlpha);
  };
  if (keepMaxAlpha) {
    ForEachRowInFours(
        pair,
        [&](__m128i dv, __m128i sv) {
          return _mm_or_si128(_mm_andnot_si128(alphaBytes, BlendLanes(dv, sv, lanes)),
                              _mm_and_si128(alphaBytes, _mm_max_epu8(dv, sv)));
        },
        tail);
  } else {
    ForEachRowInFours(
        pair,
        [&](__m128i dv, __m128i sv) {
          return _mm_or_si128(_mm_andnot_si128(alphaBytes, BlendLanes(dv, sv, lanes)), _mm_and_si128(alphaBytes, dv));
        },
        tail);
  }
}

void AlphaBlendFastSse2(const SSpanPair& pair) {
  const __m128i colourBytes = _mm_set1_epi32(0x00FFFFFF);
  // |diff| <= 255 and a / 2 <= 127: the product fits 16 signed bits.
  auto lanes = [](__m128i d16, __m128i s16) {
    const __m128i halfAlpha = _mm_srli_epi16(SpreadAlpha(s16), 1);
    return _mm_add_epi16(d16, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(s16, d16), halfAlpha), 7));
  };
  ForEachRowInFours(
      pair, [&](__m128i dv, __m128i sv) { return _mm_and_si128(colourBytes, BlendLanes(dv, sv, lanes)); },
      BlendFastPixel);
}

void BlendConstantSse2(const SSpanPair& pair, int32_t a) {
  // x / 255 rounded down is (x + (x >> 8) + 1) >> 8 for every product of
  // two bytes, which stays below 2^16 on the way.
  const __m128i from = _mm_set1_epi16(int16_t(a));
  const __m128i keep = _mm_set1_epi16(int16_t(255 - a));
  const __m128i one = _mm_set1_epi16(1);
  const __m128i alphaBytes = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
  auto divide = [one](__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), one), 8);
  };
  auto lanes = [&](__m128i d16, __m128i s16) {
    return _mm_add_epi16(divide(_mm_mullo_epi16(s16, from)), divide(_mm_mullo_epi16(d16, keep)));
  };
  ForEachRowInFours(
      pair,
      [&](__m128i dv, __m128i sv) {
        return _mm_or_si128(_mm_andnot_si128(alphaBytes, BlendLanes(dv, sv, lanes)), _mm_and_si128(alphaBytes, dv));
      },
      [a](uint8_t* d, const uint8_t* s) {
        BlendConstantPlain(SSpanPair{SSpan{d, 0, 1, 1}, s, 0}, a);
      });
}

}  // namespace graph::kernels

#endif  // TAZRE_GRAPH_SSE2
