// The integer inverse transform of APEG blocks.
//
// The input is 64 premultiplied coefficients (row-major, each the
// dequantised value times codes::kPremultiplier), the output 64 samples.
// Column pass then row pass; with T(x) = x / 256 truncated toward zero and
// F(x) = floor(x / 256):
//   s17 = x1 + x7, d17 = x1 - x7, s35 = x3 + x5, d53 = x5 - x3,
//   s26 = x2 + x6, d26 = x2 - x6, s04 = x0 + x4, d04 = x0 - x4
//   t = s17 + s35
//   u = T(d17 * 473 - d53 * 196 + 128) - t
//   w = u - F((s17 - s35) * 362 + 128)        (T in the row pass)
//   e = T(d26 * 362 + 128) - s26
//   a0 = s04 + s26, a3 = s04 - s26, a1 = d04 + e, a2 = d04 - e
//   z = -w - T(d17 * 196 + d53 * 473 + 128)
//   out = t + a0, u + a1, a2 - w, a3 - z, a3 + z, w + a2, a1 - u, a0 - t
// The row pass stores T(out + 128) of each.  These exact roundings are part
// of the format: reference pictures are built from them.
#pragma once

#include <cstdint>

namespace apeg {

void InverseDCT(const int32_t coefficients[64], int16_t samples[64]);

}  // namespace apeg
