// The integer inverse transform.
//
// Coefficients are dequantised values of at most 2048 in magnitude times a
// premultiplier of at most 62, so the column pass fits 32-bit arithmetic
// (its products stay below 2^28).  Its outputs can reach about 2^22, where
// the row pass's products would not fit: the row pass runs in 32 bits when
// every column output is below 2^20 (products below 2^31) and in 64 bits
// otherwise, with the same results.
#include "movie/idct.h"

#include <cstdlib>

namespace apeg {

namespace {

template <class I>
constexpr I Trunc(I x) {
  return x / 256;
}

template <class I>
constexpr I Floor(I x) {
  return x >> 8;
}

// One 8-point pass over x[0], x[step], ... x[7 * step], in place.
template <class I, bool kColumn>
inline void Pass(I* x, int step) {
  const I x0 = x[0], x1 = x[step], x2 = x[2 * step], x3 = x[3 * step];
  const I x4 = x[4 * step], x5 = x[5 * step], x6 = x[6 * step], x7 = x[7 * step];
  const I s17 = x1 + x7, d17 = x1 - x7, s35 = x3 + x5, d53 = x5 - x3;
  const I s26 = x2 + x6, d26 = x2 - x6, s04 = x0 + x4, d04 = x0 - x4;
  const I t = s17 + s35;
  const I u = Trunc<I>(d17 * 473 - d53 * 196 + 128) - t;
  const I w = u - (kColumn ? Floor<I>((s17 - s35) * 362 + 128) : Trunc<I>((s17 - s35) * 362 + 128));
  const I e = Trunc<I>(d26 * 362 + 128) - s26;
  const I a0 = s04 + s26, a3 = s04 - s26, a1 = d04 + e, a2 = d04 - e;
  const I z = -w - Trunc<I>(d17 * 196 + d53 * 473 + 128);
  x[0] = t + a0;
  x[step] = u + a1;
  x[2 * step] = a2 - w;
  x[3 * step] = a3 - z;
  x[4 * step] = a3 + z;
  x[5 * step] = w + a2;
  x[6 * step] = a1 - u;
  x[7 * step] = a0 - t;
}

template <class I>
void Rows(const int32_t* columns, int16_t* samples) {
  for (int row = 0; row < 8; ++row) {
    I x[8];
    for (int i = 0; i < 8; ++i)
      x[i] = I(columns[row * 8 + i]);
    Pass<I, false>(x, 1);
    for (int i = 0; i < 8; ++i)
      samples[row * 8 + i] = int16_t(Trunc<I>(x[i] + 128));
  }
}

}  // namespace

void InverseDCT(const int32_t coefficients[64], int16_t samples[64]) {
  int32_t work[64];
  for (int i = 0; i < 64; ++i)
    work[i] = coefficients[i];
  int32_t largest = 0;
  for (int column = 0; column < 8; ++column)
    Pass<int32_t, true>(work + column, 8);
  for (int i = 0; i < 64; ++i)
    largest |= std::abs(work[i]);
  if (largest < (1 << 20))
    Rows<int32_t>(work, samples);
  else
    Rows<int64_t>(work, samples);
}

}  // namespace apeg
