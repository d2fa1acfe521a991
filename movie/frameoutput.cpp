// Packing frames into 32-bit surfaces.
//
// One pass over the frame: the chroma of a layout row is packed once into
// a row of pixel words (alpha and chroma bytes), and each pixel then only
// adds its clamped luma.  Chroma is written once per chroma sample, not
// upsampled; turning the layout into colour is the drawing side's work.
#include "movie/framebuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace apeg {

namespace {

inline uint32_t ClampLuma(int16_t v) { return uint32_t(std::clamp<int32_t>(v, 16, 235)); }

inline uint32_t ClampChroma(int16_t v) { return uint32_t(std::clamp<int32_t>(v, 16, 240)); }

// The alpha and chroma bytes of the pixels of chroma row y (y < H / 2).
void PackChromaRow(const int16_t* cb, const int16_t* cr, uint32_t half, uint32_t* row, uint32_t columns) {
  std::fill(row, row + columns, 0xFF000000u);
  const uint32_t n = std::min(half, columns);
  uint32_t x = 0;
#if defined(__SSE2__)
  // Eight samples at a time: the low half of a word is Cb << 8, the high
  // half 0xFF00 | Cr.
  const __m128i low = _mm_set1_epi16(16);
  const __m128i high = _mm_set1_epi16(240);
  const __m128i alpha = _mm_set1_epi16(static_cast<int16_t>(0xFF00));
  for (; x + 8 <= n; x += 8) {
    const __m128i b = _mm_min_epi16(_mm_max_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + x)), low), high);
    const __m128i r = _mm_min_epi16(_mm_max_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cr + x)), low), high);
    const __m128i lows = _mm_slli_epi16(b, 8);
    const __m128i highs = _mm_or_si128(r, alpha);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_unpacklo_epi16(lows, highs));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x + 4), _mm_unpackhi_epi16(lows, highs));
  }
#endif
  for (; x < n; ++x)
    row[x] = 0xFF000000u | ClampChroma(cr[x]) << 16 | ClampChroma(cb[x]) << 8;
  const uint32_t last = 0xFF000000u | ClampChroma(cr[half - 1]) << 16 | ClampChroma(cb[half - 1]) << 8;
  for (uint32_t x = half; x < half + 2 && x < columns; ++x)
    row[x] = last;
}

}  // namespace

void CFrameBuffer::PackToPixels(uint8_t* pixels) const {
  PackToSurface(pixels, int32_t(m_width * 4), int32_t(m_width), int32_t(m_height));
}

void CFrameBuffer::PackToSurface(uint8_t* pixels, int32_t pitch, int32_t width, int32_t height) const {
  if (!pixels || m_width < 16 || m_height < 16 || width < 1 || height < 1)
    return;
  const uint32_t columns = std::min(m_width, uint32_t(width));
  const uint32_t rows = std::min(m_height, uint32_t(height));
  const uint32_t half = m_width / 2;
  const uint32_t halfRows = m_height / 2;
  std::vector<uint32_t> chroma(columns);
  for (uint32_t y = 0; y < rows; ++y) {
    if (y < halfRows) {
      PackChromaRow(m_cb + size_t(y) * half, m_cr + size_t(y) * half, half, chroma.data(), columns);
    } else if (y == halfRows + 2) {
      std::fill(chroma.begin(), chroma.end(), 0xFF000000u);
    }  // rows H/2 and H/2 + 1 keep the chroma of row H/2 - 1, later rows none
    const int16_t* luma = m_luma + size_t(y) * m_width;
    uint8_t* out = pixels + ptrdiff_t(y) * pitch;
    uint32_t x = 0;
#if defined(__SSE2__)
    // Eight pixels at a time: the clamped luma widened into the low byte of
    // each chroma word.
    const __m128i low = _mm_set1_epi16(16);
    const __m128i high = _mm_set1_epi16(235);
    const __m128i zero = _mm_setzero_si128();
    for (; x + 8 <= columns; x += 8) {
      const __m128i l = _mm_min_epi16(_mm_max_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x)), low), high);
      const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chroma.data() + x));
      const __m128i c1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chroma.data() + x + 4));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(x) * 4), _mm_or_si128(c0, _mm_unpacklo_epi16(l, zero)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(x) * 4 + 16), _mm_or_si128(c1, _mm_unpackhi_epi16(l, zero)));
    }
#endif
    for (; x < columns; ++x) {
      const uint32_t word = chroma[x] | ClampLuma(luma[x]);
      std::memcpy(out + size_t(x) * 4, &word, 4);
    }
  }
}

}  // namespace apeg
