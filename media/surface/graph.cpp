// The pixel operations: tables, the fast-path choice, and the operations that
// walk a rectangle pixel by pixel.  Scaling and blurs are in graphscale.cpp,
// the vector kernels in graphfast.cpp.
#include "media/surface/graph.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "interfaces/isurface.h"
#include "media/surface/graphkernels.h"
#include "media/surface/pixelspan.h"
#include "platform/cpu.h"

namespace graph {
namespace {

// Byte 3 (alpha) of a pixel read as one native 32-bit word.
constexpr uint32_t kAlphaWord = std::endian::native == std::endian::little ? 0xFF000000u : 0x000000FFu;

// Reads four pixel bytes as one native word through memcpy, so any byte address works and the
// bytes keep their memory order, which is what lets kAlphaWord pick out byte 3.
uint32_t LoadWord(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void StoreWord(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Brings a caller's channel value into a byte; for example -5 gives 0 and 300 gives 255.
uint8_t Clamp255(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// Walks a clipped pair; f(dstPixel, srcPixel).
template <class F>
void ForEachPair(const SSpanPair& pair, F f) {
  // Pitches are in bytes and pixels are 4 bytes each, so column j sits at 4 * j; the source pitch
  // may be negative when the pair comes from Flipped.
  uint8_t* dRow = pair.dst.first;
  const uint8_t* sRow = pair.src;
  for (int32_t i = 0; i < pair.dst.h; ++i, dRow += pair.dst.pitch, sRow += pair.srcPitch) {
    for (int32_t j = 0; j < pair.dst.w; ++j)
      f(dRow + 4 * j, sRow + 4 * j);
  }
}

// Left-right: dst column j takes src column w - 1 - j of the spans.
template <class F>
void ForEachMirroredPair(const SSpanPair& pair, F f) {
  // With w = 3, destination columns 0, 1, 2 read source columns 2, 1, 0; rows still advance by the
  // same pitches as in ForEachPair.
  uint8_t* dRow = pair.dst.first;
  const uint8_t* sRow = pair.src;
  const int32_t last = pair.dst.w - 1;
  for (int32_t i = 0; i < pair.dst.h; ++i, dRow += pair.dst.pitch, sRow += pair.srcPitch) {
    for (int32_t j = 0; j <= last; ++j)
      f(dRow + 4 * j, sRow + 4 * (last - j));
  }
}

// Top-bottom: the same spans with the source walked from its last row up.
SSpanPair Flipped(const SSpanPair& pair) {
  // For h = 3 and a source pitch of 400, src moves forward 800 bytes to the last row and the pitch
  // becomes -400, so the unchanged row walkers read the rows bottom-up.
  SSpanPair flipped = pair;
  flipped.src = pair.src + (pair.dst.h - 1) * pair.srcPitch;
  flipped.srcPitch = -pair.srcPitch;
  return flipped;
}

template <class F>
void ForEachPixel(const SSpan& span, F f) {
  // Each row is processed one pixel at a time, and the next row begins one pitch further on, so
  // the row length never has to equal the pitch.
  uint8_t* row = span.first;
  for (int32_t i = 0; i < span.h; ++i, row += span.pitch) {
    for (int32_t j = 0; j < span.w; ++j)
      f(row + 4 * j);
  }
}

// The destination keeps its alpha byte, and the source supplies the other three bytes.
void CopyColourBytes(uint8_t* d, const uint8_t* s) {
  StoreWord(d, (LoadWord(d) & kAlphaWord) | (LoadWord(s) & ~kAlphaWord));
}
// Only byte 3 is copied, and the colour bytes of the destination stay as they were.
void CopyAlphaByte(uint8_t* d, const uint8_t* s) { d[3] = s[3]; }

// Copies the bytes that keep does not mark; the rest of each pixel stays.
void CopyMasked(const SSpanPair& pair, uint32_t keep) {
#if TAZRE_GRAPH_SSE2
  // The vector kernel is handed the same keep mask, and it fully replaces the word loop below.
  kernels::CopyMaskedSse2(pair, keep);
#else
  // Where a bit of keep is set, the bit comes from the destination; every other bit comes from the
  // source.
  ForEachPair(pair,
              [keep](uint8_t* d, const uint8_t* s) { StoreWord(d, (LoadWord(d) & keep) | (LoadWord(s) & ~keep)); });
#endif
}

// With keep set to ~kAlphaWord, the destination holds on to its colour bytes and takes only the
// source's alpha byte.
void CopyAlphaPair(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w, int32_t h) {
  SSpanPair pair;
  if (ClipPair(dst, dx, dy, src, sx, sy, w, h, pair))
    CopyMasked(pair, ~kAlphaWord);
}

}  // namespace

namespace kernels {

// Each channel moves from d toward s by a / 256 of the gap. For a = 128, s = 200 and d = 100, 128
// * 100 >> 8 = 50, which gives 150. For s = 100 and d = 200, -12800 >> 8 = -50, which again gives
// 150.
void AlphaBlendPlain(const SSpanPair& pair, bool keepMaxAlpha) {
  ForEachPair(pair, [keepMaxAlpha](uint8_t* d, const uint8_t* s) {
    const int32_t a = s[3];
    for (int k = 0; k < 3; ++k)
      d[k] = static_cast<uint8_t>(d[k] + ((a * (s[k] - d[k])) >> 8));
    // When keepMaxAlpha is set, the result's alpha is the larger of the two alphas, so blending
    // never makes the destination more transparent.
    if (keepMaxAlpha)
      d[3] = std::max(d[3], s[3]);
  });
}

// Each term is divided separately, with truncation. For a = 128, s = 255 and d = 0, this gives 128
// + 0 = 128.
void BlendConstantPlain(const SSpanPair& pair, int32_t a) {
  ForEachPair(pair, [a](uint8_t* d, const uint8_t* s) {
    for (int k = 0; k < 3; ++k)
      d[k] = static_cast<uint8_t>(a * s[k] / 255 + (255 - a) * d[k] / 255);
  });
}

}  // namespace kernels

// The fast path is reported only when both SSE and SSE2 are present, and it is always false in a
// build that has no vector kernels.
bool ProcessorHasFastPath() {
#if TAZRE_GRAPH_SSE2
  return platform::CpuInfo().sse && platform::CpuInfo().sse2;
#else
  return false;
#endif
}

// m_multiply[a][b] is a * b / 255 rounded to nearest: (2 * 255 * 255 + 1) / 510 = 255, (2 * 128 *
// 255 + 1) / 510 = 128, and (2 * 1 * 1 + 1) / 510 = 0.
CGraphImplement::CGraphImplement() {
  for (int32_t a = 0; a < 256; ++a) {
    for (int32_t b = 0; b < 256; ++b)
      m_multiply[a][b] = static_cast<uint8_t>((2 * a * b + 1) / 510);
  }
  // The table has 511 entries, which covers every sum of two bytes from 0 to 510; every sum above
  // 255 is held at 255.
  for (int32_t i = 0; i < 511; ++i)
    m_saturate[i] = static_cast<uint8_t>(std::min(i, 255));
  m_fastPath = ProcessorHasFastPath();
}

// Enabling can only return to what the processor supports, so the fast path is never switched on
// for a processor that cannot run it.
void CGraphImplement::SetFastPath(bool enable) { m_fastPath = enable && ProcessorHasFastPath(); }

// CopyColour and FillColour use kernels that write all four bytes, so they choose those kernels
// only when the destination reports no alpha.
bool CGraphImplement::UseFastForm(ISurface* dst) const { return m_fastPath && dst && !dst->HasAlpha(); }

// ---- copies ------------------------------------------------------------------

void CGraphImplement::CopyColour(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy,
                                 int32_t w, int32_t h) {
  // When ClipPair fails (presumably nothing is left after clipping), the operation does nothing.
  SSpanPair pair;
  if (!ClipPair(dst, dx, dy, src, sx, sy, w, h, pair))
    return;
#if TAZRE_GRAPH_SSE2
  if (UseFastForm(dst)) {
    kernels::CopyPixelsSse2(pair);
    return;
  }
#endif
  // With kAlphaWord as keep, the destination's alpha byte survives and the three colour bytes come
  // from the source.
  CopyMasked(pair, kAlphaWord);
}

void CGraphImplement::CopyAlpha(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                                int32_t h) {
  // CopyAlpha and CopyAlphaChannel do the same work: each copies only byte 3.
  CopyAlphaPair(dst, dx, dy, src, sx, sy, w, h);
}

void CGraphImplement::CopyAlphaChannel(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy,
                                       int32_t w, int32_t h) {
  CopyAlphaPair(dst, dx, dy, src, sx, sy, w, h);
}

void CGraphImplement::CopyPixels(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy,
                                 int32_t w, int32_t h) {
  SSpanPair pair;
  if (!ClipPair(dst, dx, dy, src, sx, sy, w, h, pair))
    return;
#if TAZRE_GRAPH_SSE2
  if (m_fastPath) {
    kernels::CopyPixelsSse2(pair);
    return;
  }
#endif
  // memmove is used rather than memcpy because a destination row may overlap its source row when
  // both spans lie on the same surface.
  uint8_t* dRow = pair.dst.first;
  const uint8_t* sRow = pair.src;
  for (int32_t i = 0; i < pair.dst.h; ++i, dRow += pair.dst.pitch, sRow += pair.srcPitch)
    std::memmove(dRow, sRow, static_cast<size_t>(pair.dst.w) * 4);
}

// ---- blends ------------------------------------------------------------------

void CGraphImplement::BlendConstant(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy,
                                    int32_t w, int32_t h, int32_t a) {
  SSpanPair pair;
  if (!ClipPair(dst, dx, dy, src, sx, sy, w, h, pair))
    return;
#if TAZRE_GRAPH_SSE2
  // The vector kernel gives exactly the table's values.
  kernels::BlendConstantSse2(pair, Clamp255(a));
#else
  // Clamp255 keeps the weight within 0 to 255, so the two weights a and 255 - a are never
  // negative.
  kernels::BlendConstantPlain(pair, Clamp255(a));
#endif
}

void CGraphImplement::AddColour(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                                int32_t h) {
  SSpanPair pair;
  if (!ClipPair(dst, dx, dy, src, sx, sy, w, h, pair))
    return;
  // Each index d + s is at most 510, which is within the table, so the sum saturates at 255 and
  // never wraps; for example 200 + 100 gives 255.
  const uint8_t* saturate = m_saturate;
  ForEachPair(pair, [saturate](uint8_t* d, const uint8_t* s) {
    for (int k = 0; k < 3; ++k)
      d[k] = saturate[d[k] + s[k]];
  });
}

void CGraphImplement::AlphaBlend(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy,
                                 int32_t w, int32_t h) {
  SSpanPair pair;
  if (!ClipPair(dst, dx, dy, src, sx, sy, w, h, pair))
    return;
#if TAZRE_GRAPH_SSE2
  // The fast kernel is used only for a destination without alpha; every other destination goes
  // through the general kernel, with the alpha of the result left alone.
  if (UseFastForm(dst))
    kernels::AlphaBlendFastSse2(pair);
  else
    kernels::AlphaBlendSse2(pair, false);
#else
  kernels::AlphaBlendPlain(pair, false);
#endif
}

void CGraphImplement::AlphaBlendKeepMaxAlpha(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx,
                                             int32_t sy, int32_t w, int32_t h) {
  SSpanPair pair;
  if (!ClipPair(dst, dx, dy, src, sx, sy, w, h, pair))
    return;
#if TAZRE_GRAPH_SSE2
  // This operation keeps the larger alpha, so it always needs the alpha-aware kernel, even when
  // the fast path is enabled.
  kernels::AlphaBlendSse2(pair, true);
#else
  kernels::AlphaBlendPlain(pair, true);
#endif
}

void CGraphImplement::TintThroughAlpha(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy,
                                       int32_t w, int32_t h, int32_t c0, int32_t c1, int32_t c2) {
  SSpanPair pair;
  if (!ClipPair(dst, dx, dy, src, sx, sy, w, h, pair))
    return;
  // The requested colour is painted into the destination in proportion to the source's alpha.
  // Alpha 0 leaves the pixel untouched, and alpha 255 writes the colour exactly.
  const uint8_t colour[3] = {Clamp255(c0), Clamp255(c1), Clamp255(c2)};
  const CArray2D<uint8_t>& t = m_multiply;
  ForEachPair(pair, [&colour, &t](uint8_t* d, const uint8_t* s) {
    // For a = 128, d = 255 and c = 255, the table gives 127 + 128 = 255.
    const int32_t a = s[3];
    if (a == 0)
      return;
    for (int k = 0; k < 3; ++k)
      d[k] = a == 255 ? colour[k] : static_cast<uint8_t>(t[255 - a][d[k]] + t[a][colour[k]]);
  });
}

void CGraphImplement::MultiplyColour(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy,
                                     int32_t w, int32_t h) {
  SSpanPair pair;
  if (!ClipPair(dst, dx, dy, src, sx, sy, w, h, pair))
    return;
  // Each colour channel becomes the rounded product d * s / 255, so multiplying by 255 leaves the
  // destination unchanged and multiplying by 0 makes it black.
  const CArray2D<uint8_t>& t = m_multiply;
  ForEachPair(pair, [&t](uint8_t* d, const uint8_t* s) {
    for (int k = 0; k < 3; ++k)
      d[k] = t[d[k]][s[k]];
  });
}

// ---- fills -------------------------------------------------------------------

void CGraphImplement::FillColour(ISurface* dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t c0, int32_t c1,
                                 int32_t c2) {
  SSpan span;
  if (!ClipOne(dst, x, y, w, h, span))
    return;
  // The alpha byte is 255 so that the fast kernel writes an opaque pixel; the word path drops that
  // byte and keeps the destination's own alpha.
  const uint8_t pixel[4] = {Clamp255(c0), Clamp255(c1), Clamp255(c2), 255};
#if TAZRE_GRAPH_SSE2
  if (UseFastForm(dst)) {
    kernels::FillPixelsSse2(span, pixel);
    return;
  }
#endif
  // The word loop replaces the three colour bytes and leaves each destination alpha unchanged.
  const uint32_t colour = LoadWord(pixel) & ~kAlphaWord;
  ForEachPixel(span, [colour](uint8_t* d) { StoreWord(d, (LoadWord(d) & kAlphaWord) | colour); });
}

void CGraphImplement::FillAlpha(ISurface* dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t a) {
  SSpan span;
  if (!ClipOne(dst, x, y, w, h, span))
    return;
  const uint8_t alpha = Clamp255(a);
  ForEachPixel(span, [alpha](uint8_t* d) { d[3] = alpha; });
}

void CGraphImplement::BlendFillColour(ISurface* dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t c0, int32_t c1,
                                      int32_t c2, int32_t a) {
  SSpan span;
  if (!ClipOne(dst, x, y, w, h, span))
    return;
  // The colour's share is computed once as alpha * c / 255 for each channel. keep is the table row
  // for 255 - alpha, and each pixel only looks up its own channel in that row.
  const uint8_t alpha = Clamp255(a);
  const uint8_t painted[3] = {m_multiply[alpha][Clamp255(c0)], m_multiply[alpha][Clamp255(c1)],
                              m_multiply[alpha][Clamp255(c2)]};
  const uint8_t* keep = m_multiply[255 - alpha];
  ForEachPixel(span, [&painted, keep](uint8_t* d) {
    for (int k = 0; k < 3; ++k)
      d[k] = static_cast<uint8_t>(painted[k] + keep[d[k]]);
  });
}

void CGraphImplement::FillPixels(ISurface* dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t c0, int32_t c1,
                                 int32_t c2, int32_t c3) {
  SSpan span;
  if (!ClipOne(dst, x, y, w, h, span))
    return;
  // All four bytes, alpha included, are written, so the fast kernel here depends only on
  // m_fastPath and not on whether the destination has alpha.
  const uint8_t pixel[4] = {Clamp255(c0), Clamp255(c1), Clamp255(c2), Clamp255(c3)};
#if TAZRE_GRAPH_SSE2
  if (m_fastPath) {
    kernels::FillPixelsSse2(span, pixel);
    return;
  }
#endif
  const uint32_t word = LoadWord(pixel);
  ForEachPixel(span, [word](uint8_t* d) { StoreWord(d, word); });
}

// ---- mirrors -----------------------------------------------------------------

void CGraphImplement::MirrorColour(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy,
                                   int32_t w, int32_t h) {
  SSpanPair pair;
  // The x axis is passed as kReversed, so the clipped columns are taken in reverse order; the rows
  // stay in order.
  if (ClipPair(dst, dx, dy, src, sx, sy, w, h, pair, EAxisOrder::kReversed, EAxisOrder::kSame))
    ForEachMirroredPair(pair, CopyColourBytes);
}

void CGraphImplement::FlipColour(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy,
                                 int32_t w, int32_t h) {
  SSpanPair pair;
  // The y axis is passed as kReversed, and Flipped then walks the source from its last row upward,
  // while kAlphaWord limits the copy to the colour bytes.
  if (ClipPair(dst, dx, dy, src, sx, sy, w, h, pair, EAxisOrder::kSame, EAxisOrder::kReversed))
    CopyMasked(Flipped(pair), kAlphaWord);
}

void CGraphImplement::MirrorAlpha(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy,
                                  int32_t w, int32_t h) {
  SSpanPair pair;
  if (ClipPair(dst, dx, dy, src, sx, sy, w, h, pair, EAxisOrder::kReversed, EAxisOrder::kSame))
    ForEachMirroredPair(pair, CopyAlphaByte);
}

void CGraphImplement::FlipAlpha(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                                int32_t h) {
  SSpanPair pair;
  // The same flip as FlipColour, but ~kAlphaWord limits the copy to byte 3 alone.
  if (ClipPair(dst, dx, dy, src, sx, sy, w, h, pair, EAxisOrder::kSame, EAxisOrder::kReversed))
    CopyMasked(Flipped(pair), ~kAlphaWord);
}

// ---- scaling and blurs: graphscale.cpp -----------------------------------------

void CGraphImplement::StretchColour(ISurface* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, ISurface* src,
                                    float sx, float sy, float sw, float sh) {
  // StretchColour and StretchPixels differ only in the last flag passed to Stretch: false here and
  // true there.
  Stretch(dst, dx, dy, w, h, src, sx, sy, sw, sh, false);
}

void CGraphImplement::StretchPixels(ISurface* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, ISurface* src,
                                    float sx, float sy, float sw, float sh) {
  Stretch(dst, dx, dy, w, h, src, sx, sy, sw, sh, true);
}

void CGraphImplement::ResampleAreaColour(ISurface* dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, ISurface* src,
                                         int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  // ResampleAreaColour passes 3 as the last argument, where ResampleAreaPixels passes 4; the rest
  // of the call is the same.
  ResampleArea(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, 3);
}

void CGraphImplement::ResampleAreaPixels(ISurface* dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, ISurface* src,
                                         int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  ResampleArea(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, 4);
}

void CGraphImplement::BlurColourHorizontal(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy,
                                           int32_t w, int32_t h, int32_t r) {
  // Both blur entry points share Blur, and the final flag selects the direction: false is
  // horizontal, true is vertical.
  Blur(dst, dx, dy, src, sx, sy, w, h, r, false);
}

void CGraphImplement::BlurColourVertical(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy,
                                         int32_t w, int32_t h, int32_t r) {
  Blur(dst, dx, dy, src, sx, sy, w, h, r, true);
}

}  // namespace graph
