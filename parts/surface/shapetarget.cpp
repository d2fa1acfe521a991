/*
 * Turns rasteriser coverage into pixel writes on a shape target, and supplies a target built on
 * one plain surface. CShapeWriter takes the target's writable surface on its first Pixel, Run or
 * Span and caches one 32-bit word per coverage value. It writes only the bytes its mode selects
 * and keeps a box of written pixels, which Finish or the destructor adds to the target's drawn
 * bounds. In accumulate mode it adds into the target's coverage buffer instead; PrepareCoverage
 * sizes that buffer and FlushShape later writes it out. CMaskedOutput sits in front of another
 * output, DrawThinLineOnSurface clips and steps one-pixel lines, and CSurfaceShapeTarget
 * implements the target over a single surface, including the two alpha blends.
 */
#include "parts/surface/shapetarget.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "media/surface/surfacefactory.h"
#include "parts/surface/geometry.h"
#include "parts/surface/polygonpath.h"
#include "parts/surface/shapekernels.h"

namespace partsengine {

// ---- outputs ------------------------------------------------------------------------------

void CCoverageOutput::Run(int32_t x, int32_t y, int32_t count, int32_t coverage) {
  // One Pixel call per pixel, so a subclass that overrides only Pixel still receives runs; unlike
  // Span, a coverage of 0 or below is still passed on.
  for (int32_t i = 0; i < count; ++i)
    Pixel(x + i, y, coverage);
}

void CCoverageOutput::Span(int32_t x, int32_t y, int32_t count, const int32_t* coverages) {
  for (int32_t i = 0; i < count; ++i) {
    // Coverages at 0 or below are skipped, so the span {0, 128, 0} costs one Pixel call, at x + 1.
    if (coverages[i] > 0)
      Pixel(x + i, y, coverages[i]);
  }
}

void CMaskedOutput::Pixel(int32_t x, int32_t y, int32_t coverage) {
  // A negative mask value drops the pixel; otherwise the lower value goes on, e.g. coverage 200
  // under mask 90 passes 90.
  const int m = m_mask.Evaluate(x, y);
  if (m < 0)
    return;
  m_next.Pixel(x, y, std::min(coverage, m));
}

CShapeWriter::CShapeWriter(IShapeTarget& target, EWriterMode mode, int32_t r, int32_t g, int32_t b, int32_t a)
    : m_target(target), m_mode(mode), m_r(r), m_g(g), m_b(b), m_a(a) {}

// Destroying the writer publishes its written box even if Finish was never called; Finish resets
// the box, so a second call adds nothing.
CShapeWriter::~CShapeWriter() { Finish(); }

bool CShapeWriter::OpenSurface() {
  // Set before any early return so a failed open is not retried: Open then only reads m_width,
  // which stays 0 on every failure path below.
  m_opened = true;
  if (m_mode == EWriterMode::kAccumulate)
    return false;
  m_surface = m_target.GetWritableTexture();
  ISurface* s = m_surface.Get();
  if (s == nullptr || s->GetBitsPerPixel() != 32)
    return false;
  // The clip is the smaller of the target's declared size and the surface's own size, so no write
  // passes either.
  m_width = std::min(m_target.GetWidth(), s->GetWidth());
  m_height = std::min(m_target.GetHeight(), s->GetHeight());
  m_alpha = s->HasAlpha();
  m_pitch = s->GetPitch();
  // Which bytes of a pixel the mode writes.
  static constexpr uint8_t kColour[4] = {0xFF, 0xFF, 0xFF, 0};
  static constexpr uint8_t kAlpha[4] = {0, 0, 0, 0xFF};
  uint32_t colour = 0;
  uint32_t alpha = 0;
  // memcpy lays the byte arrays into words in memory order, so the mask lines up with the pixel
  // bytes whatever the byte order of the machine.
  std::memcpy(&colour, kColour, 4);
  std::memcpy(&alpha, kAlpha, 4);
  // Pixel and PixelAlpha write the colour bytes; the alpha byte is written only when the surface
  // has alpha and the mode is not kPixel, so AlphaOnly on a surface without alpha gets a zero
  // mask.
  if (m_mode != EWriterMode::kAlphaOnly)
    m_writeMask |= colour;
  if (m_alpha && m_mode != EWriterMode::kPixel)
    m_writeMask |= alpha;
  // A zero mask or an empty clip leaves m_width at 0, which makes every later Open fail without
  // touching the surface again.
  if (m_writeMask == 0 || m_width <= 0 || m_height <= 0)
    m_width = 0;
  return m_width > 0;
}

// kPixel scales the colour by coverage / 255 and sets the fourth byte to 0; the other modes keep
// the colour unscaled and scale m_a. For example, m_r 200 at coverage 128 gives 200 * 128 / 255 =
// 100. The masked result becomes the last word, and for coverages 0..255 it is also stored in
// m_words with its bit set in m_known, so Word can reuse it.
uint32_t CShapeWriter::MakeWord(int32_t coverage) {
  const bool tabled = coverage >= 0 && coverage <= 255;
  const size_t bit = static_cast<size_t>(coverage) % 64;
  const size_t slot = static_cast<size_t>(coverage) / 64;
  // 64-bit products keep colour times coverage from overflowing before ClampByte.
  const int64_t c = coverage;
  uint8_t bytes[4];
  if (m_mode == EWriterMode::kPixel) {
    bytes[0] = static_cast<uint8_t>(ClampByte(m_r * c / 255));
    bytes[1] = static_cast<uint8_t>(ClampByte(m_g * c / 255));
    bytes[2] = static_cast<uint8_t>(ClampByte(m_b * c / 255));
    bytes[3] = 0;
  } else {
    bytes[0] = static_cast<uint8_t>(ClampByte(m_r));
    bytes[1] = static_cast<uint8_t>(ClampByte(m_g));
    bytes[2] = static_cast<uint8_t>(ClampByte(m_b));
    bytes[3] = static_cast<uint8_t>(ClampByte(m_a * c / 255));
  }
  uint32_t word = 0;
  std::memcpy(&word, bytes, 4);
  m_lastCoverage = coverage;
  m_lastWord = word & m_writeMask;
  if (tabled) {
    m_words[static_cast<size_t>(coverage)] = m_lastWord;
    m_known[slot] |= uint64_t{1} << bit;
  }
  return m_lastWord;
}

namespace {

// Four pixels as one vector of the compiler (any target; SSE2 on x86-64).
typedef uint32_t PixelLanes __attribute__((vector_size(16)));

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TAZRE_WRITER_MASKED 1
// A run that keeps some bytes of each pixel, sixteen pixels to a byte-masked
// store: the kept bytes are neither read nor written, so no load waits on the
// surface.  pixelBytes bit k stands for byte k of every pixel.
__attribute__((target("avx512f,avx512bw"))) void WriteMasked(uint8_t* p, int64_t count, uint32_t word,
                                                             unsigned pixelBytes) {
  // Repeats the four-bit per-pixel byte pattern over sixteen pixels, giving the 64-bit byte mask
  // for one 64-byte store; e.g. pixelBytes 0x8 gives 0x8888888888888888.
  uint64_t lanes = 0;
  for (int k = 0; k < 16; ++k)
    lanes |= uint64_t{pixelBytes} << (4 * k);
  const __m512i words = _mm512_set1_epi32(static_cast<int>(word));
  int64_t i = 0;
  for (; i + 16 <= count; i += 16)
    _mm512_mask_storeu_epi8(p + 4 * i, lanes, words);
  // The tail of fewer than sixteen pixels keeps only the low 4 * (count - i) mask bits; count - i
  // is at most 15 here, so the shift stays below 64.
  if (i < count)
    _mm512_mask_storeu_epi8(p + 4 * i, lanes & ((uint64_t{1} << (4 * (count - i))) - 1), words);
}

#endif

}  // namespace

// Runs go four pixels at a time: a mode that writes all four bytes only
// stores, the others keep their untouched bytes with one and/or per vector.
void CShapeWriter::Write(uint8_t* p, int64_t count, uint32_t word) const {
  // keep holds the bytes the mode leaves alone; word was already masked in MakeWord, so OR-ing it
  // in cannot change them.
  const uint32_t keep = ~m_writeMask;
  const PixelLanes words = {word, word, word, word};
  const PixelLanes keeps = {keep, keep, keep, keep};
  int64_t i = 0;
#ifdef TAZRE_WRITER_MASKED
  // The AVX-512 path is taken only when some bytes are kept and the run has at least eight pixels;
  // full-word runs use the plain stores below.
  if (keep != 0 && count >= 8 && ShapeKernelsUseAvx512()) {
    unsigned pixelBytes = 0;
    for (int k = 0; k < 4; ++k)
      pixelBytes |= ((m_writeMask >> (8 * k)) & 0xFF) != 0 ? 1u << k : 0u;
    WriteMasked(p, count, word, pixelBytes);
    return;
  }
#endif
  if (keep == 0) {
    // Four pixels per 16-byte copy; memcpy keeps the unaligned accesses well defined.
    for (; i + 4 <= count; i += 4)
      std::memcpy(p + 4 * i, &words, 16);
  } else {
    for (; i + 4 <= count; i += 4) {
      PixelLanes v;
      std::memcpy(&v, p + 4 * i, 16);
      v = (v & keeps) | words;
      std::memcpy(p + 4 * i, &v, 16);
    }
  }
  // Pixels left over when count is not a multiple of four go one at a time with the same
  // keep-and-or rule.
  for (; i < count; ++i) {
    uint32_t v = 0;
    std::memcpy(&v, p + 4 * i, 4);
    v = (v & keep) | word;
    std::memcpy(p + 4 * i, &v, 4);
  }
}

// Only reached after Open succeeded, so m_surface is set; m_rowY starts at -1, so the first call
// always fetches the address.
uint8_t* CShapeWriter::RowStart(int32_t y) {
  if (y != m_rowY) {
    m_row = m_surface->GetPixelAddress(0, y);
    m_rowY = y;
  }
  return m_row;
}

void CShapeWriter::Pixel(int32_t x, int32_t y, int32_t coverage) {
  // Accumulate mode adds straight into the target's buffer without the clip checks below and
  // without touching m_written.
  if (m_mode == EWriterMode::kAccumulate) {
    m_target.GetCoverageBuffer().Add(x, y, coverage);
    return;
  }
  if (!Open() || x < 0 || x >= m_width || y < 0 || y >= m_height)
    return;
  uint8_t* p = RowStart(y) + static_cast<ptrdiff_t>(x) * 4;
  Write(p, 1, Word(coverage));
  // Only this path records through Include; Run and Span extend m_written by hand from their
  // clipped ends.
  m_written.Include(x, y);
  // Shapes go down row by row with their edges moving little: fetch the
  // pixel below early.
  if (y + 1 < m_height)
    __builtin_prefetch(p + m_pitch, 1);
}

void CShapeWriter::Run(int32_t x, int32_t y, int32_t count, int32_t coverage) {
  if (m_mode == EWriterMode::kAccumulate) {
    m_target.GetCoverageBuffer().AddRun(x, y, count, coverage);
    return;
  }
  if (!Open() || y < 0 || y >= m_height || count <= 0)
    return;
  // Clips the run to 0..m_width-1 in 64 bits, so x + count cannot overflow; e.g. x = -3, count 5,
  // width 10 gives first 0 and last 1, which is two pixels.
  const int64_t first = std::max<int64_t>(x, 0);
  const int64_t last = std::min<int64_t>(int64_t{x} + count - 1, m_width - 1);
  if (last < first)
    return;
  uint8_t* p = RowStart(y) + first * 4;
  Write(p, last - first + 1, Word(coverage));
  if (y + 1 < m_height)
    __builtin_prefetch(p + m_pitch, 1);
  m_written.left = std::min(m_written.left, static_cast<int32_t>(first));
  m_written.right = std::max(m_written.right, static_cast<int32_t>(last));
  m_written.top = std::min(m_written.top, y);
  m_written.bottom = std::max(m_written.bottom, y);
}

void CShapeWriter::Span(int32_t x, int32_t y, int32_t count, const int32_t* coverages) {
  if (m_mode == EWriterMode::kAccumulate) {
    CCoverageOutput::Span(x, y, count, coverages);
    return;
  }
  if (!Open() || y < 0 || y >= m_height || count <= 0)
    return;
  const int64_t first = std::max<int64_t>(x, 0);
  const int64_t last = std::min<int64_t>(int64_t{x} + count - 1, m_width - 1);
  // Each positive coverage is written alone because the words differ; left and right record the
  // first and last columns actually written.
  uint8_t* const row = RowStart(y);
  const uint32_t keep = ~m_writeMask;
  int64_t left = INT64_MAX;
  int64_t right = -1;
  for (int64_t px = first; px <= last; ++px) {
    // coverages is indexed from the unclipped x, so a start clipped at 0 skips the leading
    // entries.
    const int32_t c = coverages[px - x];
    if (c <= 0)
      continue;
    uint8_t* const p = row + px * 4;
    uint32_t v = 0;
    std::memcpy(&v, p, 4);
    v = (v & keep) | Word(c);
    std::memcpy(p, &v, 4);
    left = std::min(left, px);
    right = px;
  }
  // All coverages at 0 or below, or the run clipped away: nothing was written and the box is left
  // unchanged.
  if (right < 0)
    return;
  if (y + 1 < m_height)
    __builtin_prefetch(row + left * 4 + m_pitch, 1);
  m_written.left = std::min(m_written.left, static_cast<int32_t>(left));
  m_written.right = std::max(m_written.right, static_cast<int32_t>(right));
  m_written.top = std::min(m_written.top, y);
  m_written.bottom = std::max(m_written.bottom, y);
}

// Passes the two corners of the written box to the target, then resets the box so a later Finish
// adds only newer pixels.
void CShapeWriter::Finish() {
  if (m_written.IsEmpty())
    return;
  m_target.ExtendBoundsByPoint(m_written.left, m_written.top);
  m_target.ExtendBoundsByPoint(m_written.right, m_written.bottom);
  m_written.Reset();
}

CoverageSink MakeWriterSink(CShapeWriter& writer) {
  // The lambda holds the writer by reference, so the sink must not outlive it.
  return [&writer](int x, int y, int coverage) { writer.Pixel(x, y, coverage); };
}

// ---- buffered shapes ----------------------------------------------------------------------

bool PrepareCoverage(IShapeTarget& target) {
  return target.GetCoverageBuffer().Resize(target.GetWidth(), target.GetHeight());
}

bool FlushShape(IShapeTarget& target, int mode, int32_t r, int32_t g, int32_t b, int32_t a) {
  // Modes outside kCoverageColor..kCoverageColorAlpha fail before the buffer or the surface is
  // touched.
  if (mode < kCoverageColor || mode > kCoverageColorAlpha)
    return false;
  CCoverageBuffer& buffer = target.GetCoverageBuffer();
  common::CInterfacePtr<ISurface> texture = target.GetWritableTexture();
  bool ok = false;
  if (mode == kCoverageColor)
    ok = buffer.FlushColor(r, g, b, texture);
  else if (mode == kCoverageAlpha)
    ok = buffer.FlushAlpha(a, texture);
  else
    ok = buffer.FlushColorAlpha(r, g, b, a, texture);
  // Bounds grow only when the flush succeeded and the buffer reports a touched cell.
  const CPixelBounds& touched = buffer.GetTouched();
  if (ok && !touched.IsEmpty()) {
    target.ExtendBoundsByPoint(touched.left, touched.top);
    target.ExtendBoundsByPoint(touched.right, touched.bottom);
  }
  return ok;
}

void ExtendBoundsByPoints(IShapeTarget& target, const CPolygonPath& path) {
  // The box of truncated vertices; an empty path leaves it empty, and the target is then left
  // untouched.
  CPixelBounds box;
  for (size_t i = 0; i < path.Count(); ++i)
    box.Include(TruncToInt(path.X(i)), TruncToInt(path.Y(i)));
  if (box.IsEmpty())
    return;
  target.ExtendBoundsByPoint(box.left, box.top);
  target.ExtendBoundsByPoint(box.right, box.bottom);
}

// ---- one-pixel lines ----------------------------------------------------------------------

namespace {

// Moves the end points of a segment along it onto the box 0..w-1 x 0..h-1;
// false when nothing of it lies inside.
bool ClipLine(int64_t& x0, int64_t& y0, int64_t& x1, int64_t& y1, int64_t w, int64_t h) {
  // Outcode bits: 1 left of 0, 2 right of w-1, 4 above 0, 8 below h-1.
  auto code = [w, h](int64_t x, int64_t y) {
    return (x < 0 ? 1 : 0) | (x > w - 1 ? 2 : 0) | (y < 0 ? 4 : 0) | (y > h - 1 ? 8 : 0);
  };
  // Each pass moves one outside end onto an edge; the eight passes bound the loop, and running out
  // of passes counts as no overlap.
  for (int pass = 0; pass < 8; ++pass) {
    const int c0 = code(x0, y0);
    const int c1 = code(x1, y1);
    // Both ends inside accepts the segment; both ends outside on a shared side rejects it.
    if ((c0 | c1) == 0)
      return true;
    if ((c0 & c1) != 0)
      return false;
    const int c = c0 != 0 ? c0 : c1;
    // Differences and products are kept in 128 bits, so dx * (y - y0) cannot overflow for 64-bit
    // coordinates.
    const __int128 dx = static_cast<__int128>(x1) - x0;
    const __int128 dy = static_cast<__int128>(y1) - y0;
    int64_t x = 0;
    int64_t y = 0;
    if (c & 8) {
      y = h - 1;
      // The offset truncates toward the start point. E.g. (0,-2) to (5,8) clipped at y = 0 gives x
      // = 0 + 5 * 2 / 10 = 1.
      x = static_cast<int64_t>(x0 + dx * (y - y0) / dy);
    } else if (c & 4) {
      y = 0;
      x = static_cast<int64_t>(x0 + dx * (y - y0) / dy);
    } else if (c & 2) {
      x = w - 1;
      y = static_cast<int64_t>(y0 + dy * (x - x0) / dx);
    } else {
      x = 0;
      y = static_cast<int64_t>(y0 + dy * (x - x0) / dx);
    }
    // The end whose code was chosen is replaced; c0 is preferred when both ends are outside.
    if (c == c0) {
      x0 = x;
      y0 = y;
    } else {
      x1 = x;
      y1 = y;
    }
  }
  return false;
}

// Only bytes whose bit is set in mask change; mask 7 writes bytes 0..2 and keeps byte 3.
void PutBytes(uint8_t* p, const uint8_t bytes[4], unsigned mask) {
  for (int k = 0; k < 4; ++k) {
    if (mask & (1u << k))
      p[k] = bytes[k];
  }
}

}  // namespace

void DrawThinLineOnSurface(ISurface* surface, int32_t clipWidth, int32_t clipHeight, int32_t x0, int32_t y0,
                           int32_t x1, int32_t y1, const uint8_t bytes[4], unsigned writeMask) {
  if (surface == nullptr || surface->GetBitsPerPixel() != 32 || writeMask == 0)
    return;
  const int64_t w = std::min(clipWidth, surface->GetWidth());
  const int64_t h = std::min(clipHeight, surface->GetHeight());
  if (w < 1 || h < 1)
    return;
  int64_t ax = x0;
  int64_t ay = y0;
  int64_t bx = x1;
  int64_t by = y1;
  if (!ClipLine(ax, ay, bx, by, w, h))
    return;
  // Every stepped point is checked against the clip box before its address is taken.
  auto put = [&](int64_t x, int64_t y) {
    if (x >= 0 && x < w && y >= 0 && y < h)
      PutBytes(surface->GetPixelAddress(static_cast<int32_t>(x), static_cast<int32_t>(y)), bytes, writeMask);
  };
  const int64_t dx = bx - ax;
  const int64_t dy = by - ay;
  // Horizontal, vertical and shallow lines are handled here; the vertical case is split off first
  // as a run down y.
  if (dy == 0 || dx == 0 || std::llabs(dx) >= std::llabs(dy)) {
    if (dx == 0 && dy != 0) {
      for (int64_t y = std::min(ay, by); y <= std::max(ay, by); ++y)
        put(ax, y);
      return;
    }
    if (ax > bx) {
      std::swap(ax, bx);
      std::swap(ay, by);
    }
    if (ay == by) {
      for (int64_t x = ax; x <= bx; ++x)
        put(x, ay);
      return;
    }
    // The slope is in 8.8 fixed point: (0,0) to (4,1) gives step 256 / 4 = 64, so v >> 8 stays 0
    // for x 0..3 and reaches 1 at x 4.
    const int64_t step = (by - ay) * 256 / (bx - ax);
    int64_t v = ay * 256;
    for (int64_t x = ax; x <= bx; ++x, v += step)
      put(x, v >> 8);
    return;
  }
  if (ay > by) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  // For steep lines the same scheme swaps roles: y steps by one and x carries the fixed-point
  // slope.
  const int64_t step = (bx - ax) * 256 / (by - ay);
  int64_t v = ax * 256;
  for (int64_t y = ay; y <= by; ++y, v += step)
    put(v >> 8, y);
}

// ---- CSurfaceShapeTarget -------------------------------------------------------------------

std::unique_ptr<CSurfaceShapeTarget> CSurfaceShapeTarget::CreateTransparent(int32_t width, int32_t height) {
  common::CInterfacePtr<ISurfaceFactory> factory = surfacefactory::GetSurfaceFactory();
  // A missing factory or a non-positive size gives a target with no surface, on which the line and
  // blend calls return false.
  if (factory.IsNull() || width < 1 || height < 1)
    return std::make_unique<CSurfaceShapeTarget>();
  return std::make_unique<CSurfaceShapeTarget>(common::AdoptInterface(factory->CreateSurface(width, height, 32)));
}

int32_t CSurfaceShapeTarget::GetWidth() const { return m_surface ? m_surface->GetWidth() : 0; }
int32_t CSurfaceShapeTarget::GetHeight() const { return m_surface ? m_surface->GetHeight() : 0; }
bool CSurfaceShapeTarget::HasAlphaMap() const { return m_surface && m_surface->HasAlpha(); }

bool CSurfaceShapeTarget::DrawThinLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t r, int32_t g,
                                       int32_t b) {
  if (m_surface.IsNull())
    return false;
  const uint8_t bytes[4] = {static_cast<uint8_t>(ClampByte(r)), static_cast<uint8_t>(ClampByte(g)),
                            static_cast<uint8_t>(ClampByte(b)), 0};
  // Mask 7 writes the three colour bytes and leaves the alpha byte.
  DrawThinLineOnSurface(m_surface.Get(), GetWidth(), GetHeight(), x0, y0, x1, y1, bytes, 7u);
  return true;
}

bool CSurfaceShapeTarget::DrawThinLineAlpha(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t a) {
  if (m_surface.IsNull())
    return false;
  // Without alpha there is nothing to write, but the call counts as success.
  if (!m_surface->HasAlpha())
    return true;
  const uint8_t bytes[4] = {0, 0, 0, static_cast<uint8_t>(ClampByte(a))};
  // Mask 8 writes only byte 3.
  DrawThinLineOnSurface(m_surface.Get(), GetWidth(), GetHeight(), x0, y0, x1, y1, bytes, 8u);
  return true;
}

bool CSurfaceShapeTarget::BlendSurface(int32_t dx, int32_t dy, ISurface* source, int32_t sx, int32_t sy,
                                       int32_t width, int32_t height) {
  return Blend(dx, dy, source, sx, sy, width, height, false);
}

bool CSurfaceShapeTarget::AlphaBlendSurface(int32_t dx, int32_t dy, ISurface* source, int32_t sx, int32_t sy,
                                            int32_t width, int32_t height) {
  return Blend(dx, dy, source, sx, sy, width, height, true);
}

// Colour moves toward the source by source alpha: d += (a * (s - d)) >> 8.
// The destination rectangle is normalised and clipped to this surface; the
// source offset does not follow the clip; source pixels outside the source
// are left out.
bool CSurfaceShapeTarget::Blend(int32_t dx, int32_t dy, ISurface* source, int32_t sx, int32_t sy, int32_t width,
                                int32_t height, bool keepMaxAlpha) {
  ISurface* dst = m_surface.Get();
  if (dst == nullptr || source == nullptr)
    return false;
  // A negative width or height is normalised: dx 10 with width -4 covers 6..10.
  int64_t x0 = std::min<int64_t>(dx, int64_t{dx} + width);
  int64_t y0 = std::min<int64_t>(dy, int64_t{dy} + height);
  int64_t x1 = std::max<int64_t>(dx, int64_t{dx} + width);
  int64_t y1 = std::max<int64_t>(dy, int64_t{dy} + height);
  x0 = std::max<int64_t>(x0, 0);
  y0 = std::max<int64_t>(y0, 0);
  x1 = std::min<int64_t>(x1, GetWidth());
  y1 = std::min<int64_t>(y1, GetHeight());
  // An empty clip returns false, while a pair that is not both 32-bit returns true with nothing
  // drawn.
  if (x1 <= x0 || y1 <= y0)
    return false;
  if (dst->GetBitsPerPixel() != 32 || source->GetBitsPerPixel() != 32)
    return true;
  const int64_t w = x1 - x0;
  const int64_t h = y1 - y0;
  for (int64_t i = 0; i < h; ++i) {
    // Source rows follow sy + i from the clipped box's top, not shifted by how much of the
    // destination was clipped away.
    const int64_t srcY = int64_t{sy} + i;
    if (srcY < 0 || srcY >= source->GetHeight())
      continue;
    for (int64_t j = 0; j < w; ++j) {
      const int64_t srcX = int64_t{sx} + j;
      if (srcX < 0 || srcX >= source->GetWidth())
        continue;
      const uint8_t* s = source->GetPixelAddress(static_cast<int32_t>(srcX), static_cast<int32_t>(srcY));
      uint8_t* d = dst->GetPixelAddress(static_cast<int32_t>(x0 + j), static_cast<int32_t>(y0 + i));
      const int32_t alpha = s[3];
      for (int k = 0; k < 3; ++k)
        d[k] = static_cast<uint8_t>(d[k] + ((alpha * (s[k] - d[k])) >> 8));
      // AlphaBlendSurface keeps the larger of the two alphas; the plain blend leaves destination
      // alpha as it was.
      if (keepMaxAlpha)
        d[3] = std::max(d[3], s[3]);
    }
  }
  return true;
}

}  // namespace partsengine
