// Row kernels of the pixel operations that have a vector form.
//
// Each kernel walks the h rows of w pixels of its (already clipped) spans and
// touches nothing else.  The vector kernels give exactly the bits of the
// plain ones; they are kept apart so that tests can hold each against the
// other.  The SSE2 kernels exist only where the compiler targets SSE2 (every
// x86-64 build); elsewhere the operations use the plain kernels and the fast
// path is never on.
#pragma once

#include <cstdint>

#include "media/surface/pixelspan.h"

#if defined(__SSE2__)
#define TAZRE_GRAPH_SSE2 1
#endif

namespace graph::kernels {

// The general form of the alpha blend: dst.k += (a * (src.k - dst.k)) >> 8
// with a the source alpha; alpha kept, or raised to the source's.
void AlphaBlendPlain(const SSpanPair& pair, bool keepMaxAlpha);

// The constant blend: dst.k = a * src.k / 255 + (255 - a) * dst.k / 255
// (each quotient rounded down), colour bytes only; a in 0..255.
void BlendConstantPlain(const SSpanPair& pair, int32_t a);

#if TAZRE_GRAPH_SSE2
// Whole pixels; 16-byte stores on 16-byte aligned destinations.
void CopyPixelsSse2(const SSpanPair& pair);
// The bytes of each pixel that keepMask marks (native 32-bit word) stay, the
// others come from the source.
void CopyMaskedSse2(const SSpanPair& pair, uint32_t keepMask);
// Every pixel becomes the 4 bytes of pixel.
void FillPixelsSse2(const SSpan& span, const uint8_t pixel[4]);
// The general form above, 4 pixels at a time.
void AlphaBlendSse2(const SSpanPair& pair, bool keepMaxAlpha);
// The fast form: dst.k += ((a >> 1) * (src.k - dst.k)) >> 7 in 16-bit lanes;
// byte 3 of every written pixel becomes 0.
void AlphaBlendFastSse2(const SSpanPair& pair);
// The constant blend above, 4 pixels at a time.
void BlendConstantSse2(const SSpanPair& pair, int32_t a);
#endif

}  // namespace graph::kernels
