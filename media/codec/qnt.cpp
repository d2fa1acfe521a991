// The QNT decoder and writer.
#include "media/codec/qnt.h"

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>
#include <memory>
#include <optional>

#include "media/codec/cgdecoder.h"
#include "media/codec/cgsurface.h"
#include "media/codec/planeinflate.h"
#include "media/codec/sidejob.h"
#include "media/surface/surface.h"

namespace qnt {

bool ParseHeader(const uint8_t* data, int32_t size, SHeader& header) {
  using decodecg::ReadI32LE;
  header = SHeader{};
  if (!data || size < 8)
    return false;
  header.version = ReadI32LE(data + 4);
  int32_t fields = 8;
  if (header.version == 0) {
    header.headerLength = kHeaderLengthV0;
  } else if (header.version == 1 || header.version == 2) {
    if (size < 12)
      return false;
    header.headerLength = ReadI32LE(data + 8);
    fields = 12;
  } else {
    return false;
  }
  // Eight fields: offsets, size, depth, a reserved word, the stream sizes.
  if (size - fields < 32 || header.headerLength < fields + 32 || header.headerLength > size)
    return false;
  const uint8_t* p = data + fields;
  header.offsetX = ReadI32LE(p);
  header.offsetY = ReadI32LE(p + 4);
  header.width = ReadI32LE(p + 8);
  header.height = ReadI32LE(p + 12);
  header.bitsPerPixel = ReadI32LE(p + 16);
  header.colourSize = ReadI32LE(p + 24);
  header.alphaSize = ReadI32LE(p + 28);
  header.colourStart = header.headerLength;
  header.alphaStart = int64_t{header.headerLength} + (header.HasColour() ? header.colourSize : 0);
  return true;
}

namespace {

// Where channel c of pixel (x, y) lies in one plane of the block order.
inline size_t BlockIndex(int32_t x, int32_t y, int32_t paddedWidth) {
  return static_cast<size_t>(y >> 1) * static_cast<size_t>(paddedWidth) * 2 + static_cast<size_t>(x >> 1) * 4 +
         static_cast<size_t>((x & 1) * 2 + (y & 1));
}

// The prediction of (x, y) from its neighbours (pixel (0, 0) is stored raw).
inline int Predict(int32_t x, int32_t y, int left, int up) {
  if (y == 0)
    return x == 0 ? 0 : left;
  if (x == 0)
    return up;
  return (left + up) >> 1;
}

bool StreamInside(int64_t start, int32_t length, int32_t size) {
  return length > 0 && start >= 0 && start <= size && length <= size - start;
}

// A plane of planeBytes can come from a stream of streamBytes.
bool PlaneFitsStream(int64_t planeBytes, int64_t streamBytes) {
  return planeBytes <= streamBytes * decodecg::kMaxInflateRatio + 4096;
}

// Pixel rows are rebuilt in the complement domain (every byte v held as
// 255 - v), where the mean prediction becomes the rounding-up mean: with L
// and U the complements of the left and upper values and r the residue, the
// complement of floor((left + up) / 2) - r is avgUp(L, U) + r, and that of
// left - r (or up - r) is L + r (U + r), all modulo 256.  The four bytes of
// a pixel go through together, so a row costs one short dependency chain a
// pixel.  residues holds 4 bytes a pixel in surface order.

#if defined(__SSE2__)
inline __m128i Load4(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return _mm_cvtsi32_si128(v);
}
inline void Store4(uint8_t* p, __m128i v) {
  const int32_t w = _mm_cvtsi128_si32(v);
  std::memcpy(p, &w, 4);
}

// Row 0: pixel 0 raw, then each from its left neighbour.
void UnfilterFirstRow(uint8_t* row, const uint8_t* residues, int32_t width) {
  const __m128i ones = _mm_set1_epi32(-1);
  __m128i l = _mm_xor_si128(Load4(residues), ones);
  Store4(row, _mm_xor_si128(l, ones));
  for (int32_t x = 1; x < width; ++x) {
    l = _mm_add_epi8(l, Load4(residues + 4 * x));
    Store4(row + 4 * x, _mm_xor_si128(l, ones));
  }
}

// Later rows: pixel 0 from the one above, then from the mean.
void UnfilterRow(uint8_t* row, const uint8_t* up, const uint8_t* residues, int32_t width) {
  const __m128i ones = _mm_set1_epi32(-1);
  __m128i l = _mm_add_epi8(_mm_xor_si128(Load4(up), ones), Load4(residues));
  Store4(row, _mm_xor_si128(l, ones));
  for (int32_t x = 1; x < width; ++x) {
    const __m128i u = _mm_xor_si128(Load4(up + 4 * x), ones);
    l = _mm_add_epi8(_mm_avg_epu8(l, u), Load4(residues + 4 * x));
    Store4(row + 4 * x, _mm_xor_si128(l, ones));
  }
}
#else
void UnfilterFirstRow(uint8_t* row, const uint8_t* residues, int32_t width) {
  for (int k = 0; k < 4; ++k)
    row[k] = residues[k];
  for (int32_t x = 1; x < width; ++x)
    for (int k = 0; k < 4; ++k)
      row[4 * x + k] = static_cast<uint8_t>(row[4 * x - 4 + k] - residues[4 * x + k]);
}

void UnfilterRow(uint8_t* row, const uint8_t* up, const uint8_t* residues, int32_t width) {
  for (int k = 0; k < 4; ++k)
    row[k] = static_cast<uint8_t>(up[k] - residues[k]);
  for (int32_t x = 1; x < width; ++x)
    for (int k = 0; k < 4; ++k)
      row[4 * x + k] = static_cast<uint8_t>(((row[4 * x - 4 + k] + up[4 * x + k]) >> 1) - residues[4 * x + k]);
}
#endif

// The residues of row y in surface order: bytes 0, 1, 2 from channels 2, 1,
// 0 (in the block order the residue of (x, y) lies at (y / 2) * W2 * 2 +
// (y & 1) + 2 * x of its plane), byte 3 from the raster alpha plane.  A
// missing part gives zero residues, which keep its bytes at their first
// value: 0 for colour, 255 for alpha (set on row 0 by the caller).
template <bool kColour, bool kAlpha>
void GatherResidues(uint8_t* out, const uint8_t* colour, size_t planeBytes, const uint8_t* alpha, int32_t y,
                    int32_t width, int32_t paddedWidth) {
  const size_t base = static_cast<size_t>(y >> 1) * static_cast<size_t>(paddedWidth) * 2 + static_cast<size_t>(y & 1);
  const uint8_t* blue = kColour ? colour + base : nullptr;
  const uint8_t* green = kColour ? colour + planeBytes + base : nullptr;
  const uint8_t* red = kColour ? colour + 2 * planeBytes + base : nullptr;
  const uint8_t* alphaRow = kAlpha ? alpha + static_cast<size_t>(y) * static_cast<size_t>(paddedWidth) : nullptr;
  for (int32_t x = 0; x < width; ++x) {
    out[4 * x] = kColour ? red[2 * x] : 0;
    out[4 * x + 1] = kColour ? green[2 * x] : 0;
    out[4 * x + 2] = kColour ? blue[2 * x] : 0;
    out[4 * x + 3] = kAlpha ? alphaRow[x] : 0;
  }
}

// Rebuilds every kept pixel of the surface row by row, each from already
// rebuilt neighbours in the surface itself.  Padding pixels are never a
// neighbour of a kept pixel, so they are skipped.
template <bool kColour, bool kAlpha>
void ReconstructRows(ISurface* surface, int32_t width, int32_t height, int32_t paddedWidth, size_t planeBytes,
                     const uint8_t* colour, const uint8_t* alpha) {
  const ptrdiff_t pitch = surface->GetPitch();
  uint8_t* row = surface->GetPixelAddress(0, 0);
  std::unique_ptr<uint8_t[]> residues(new uint8_t[static_cast<size_t>(width) * 4]);
  for (int32_t y = 0; y < height; ++y, row += pitch) {
    GatherResidues<kColour, kAlpha>(residues.get(), colour, planeBytes, alpha, y, width, paddedWidth);
    if (y > 0) {
      UnfilterRow(row, row - pitch, residues.get(), width);
      continue;
    }
    if (!kAlpha)
      residues[3] = 255;
    UnfilterFirstRow(row, residues.get(), width);
  }
}

void Reconstruct(ISurface* surface, int32_t width, int32_t height, int32_t paddedWidth, int32_t paddedHeight,
                 const uint8_t* colour, const uint8_t* alpha) {
  const size_t planeBytes = static_cast<size_t>(paddedWidth) * static_cast<size_t>(paddedHeight);
  if (colour && alpha)
    ReconstructRows<true, true>(surface, width, height, paddedWidth, planeBytes, colour, alpha);
  else if (colour)
    ReconstructRows<true, false>(surface, width, height, paddedWidth, planeBytes, colour, nullptr);
  else if (alpha)
    ReconstructRows<false, true>(surface, width, height, paddedWidth, planeBytes, nullptr, alpha);
}

}  // namespace

}  // namespace qnt

namespace decodecg {

bool CDecodeQNT::GetSize(const uint8_t* data, int32_t size, int32_t& width, int32_t& height) {
  qnt::SHeader header;
  if (!qnt::ParseHeader(data, size, header))
    return false;
  width = header.width;
  height = header.height;
  return true;
}

ICGSurface* CDecodeQNT::Decode(const uint8_t* data, int32_t size, ISurfaceFactory* factory) {
  qnt::SHeader header;
  if (!factory || !qnt::ParseHeader(data, size, header) || !ImageSizeAllowed(header.width, header.height))
    return nullptr;
  if (header.HasColour() && !qnt::StreamInside(header.colourStart, header.colourSize, size))
    return nullptr;
  if (header.HasAlpha() && !qnt::StreamInside(header.alphaStart, header.alphaSize, size))
    return nullptr;

  const int32_t paddedWidth = header.width + (header.width & 1);
  const int32_t paddedHeight = header.height + (header.height & 1);
  const int64_t planeBytes = int64_t{paddedWidth} * paddedHeight;
  if (header.HasColour() && !qnt::PlaneFitsStream(planeBytes * 3, header.colourSize))
    return nullptr;
  if (header.HasAlpha() && !qnt::PlaneFitsStream(planeBytes, header.alphaSize))
    return nullptr;

  // The rows are rebuilt in full when there is a stream; without one the
  // surface stays as made, all zero.
  ISurface* made = nullptr;
  if (header.HasColour() && header.bitsPerPixel != 24)
    return nullptr;
  if (header.HasColour() || header.HasAlpha())
    made = surfacefactory::CreateSurfaceToFill(factory, header.width, header.height, header.HasColour(),
                                               header.HasAlpha());
  else if (header.bitsPerPixel == 24)
    made = factory->CreateColourSurface(header.width, header.height, 32);
  auto surface = common::AdoptInterface(made);
  if (surface.IsNull())
    return nullptr;

  // The two planes inflate at the same time when they are large enough to
  // be worth a second thread.
  std::unique_ptr<uint8_t[]> colour, alpha;
  if (header.HasColour())
    colour.reset(new uint8_t[static_cast<size_t>(planeBytes) * 3]);
  if (header.HasAlpha())
    alpha.reset(new uint8_t[static_cast<size_t>(planeBytes)]);
  bool colourInflated = true, alphaInflated = true;
  auto inflateAlpha = [&] {
    alphaInflated = InflatePlane(data + header.alphaStart, static_cast<size_t>(header.alphaSize), alpha.get(),
                                 static_cast<size_t>(planeBytes));
  };
  {
    std::optional<CSideJob> side;
    if (alpha && colour && planeBytes >= kSideJobMinBytes)
      side.emplace(inflateAlpha);
    else if (alpha)
      inflateAlpha();
    if (colour)
      colourInflated = InflatePlane(data + header.colourStart, static_cast<size_t>(header.colourSize), colour.get(),
                                    static_cast<size_t>(planeBytes) * 3);
  }
  if (!colourInflated || !alphaInflated)
    return nullptr;
  qnt::Reconstruct(surface.Get(), header.width, header.height, paddedWidth, paddedHeight, colour.get(), alpha.get());
  return WrapSurface(surface.Detach(), header.offsetX, header.offsetY);
}

}  // namespace decodecg

namespace qnt {
namespace {

void PutI32(std::vector<uint8_t>& out, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i)
    out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// The residue of (x, y) from the source values of channel byte k.
inline uint8_t Residue(const SSource& s, int32_t x, int32_t y, int k, int step) {
  auto value = [&s, k, step](int32_t px, int32_t py) {
    return int{s.pixels[static_cast<size_t>(py) * static_cast<size_t>(s.pitch) + static_cast<size_t>(px) * step + k]};
  };
  const int v = value(x, y);
  if (x == 0 && y == 0)
    return static_cast<uint8_t>(v);
  const int left = x > 0 ? value(x - 1, y) : 0;
  const int up = y > 0 ? value(x, y - 1) : 0;
  return static_cast<uint8_t>(Predict(x, y, left, up) - v);
}

// Deflates plane onto the end of out (level 9, 15-bit window, memory level 8).
bool Deflate(const std::vector<uint8_t>& plane, std::vector<uint8_t>& out, int32_t& produced) {
  z_stream stream{};
  if (deflateInit2(&stream, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return false;
  const uLong bound = deflateBound(&stream, static_cast<uLong>(plane.size()));
  const size_t start = out.size();
  out.resize(start + bound);
  stream.next_in = const_cast<Bytef*>(plane.data());
  stream.avail_in = static_cast<uInt>(plane.size());
  stream.next_out = out.data() + start;
  stream.avail_out = static_cast<uInt>(bound);
  const int result = deflate(&stream, Z_FINISH);
  const uLong total = stream.total_out;
  const bool ended = deflateEnd(&stream) == Z_OK;
  if (result != Z_STREAM_END || !ended || total > INT32_MAX)
    return false;
  out.resize(start + total);
  produced = static_cast<int32_t>(total);
  return true;
}

}  // namespace

bool Write(const SSource& source, std::vector<uint8_t>& out) {
  out.clear();
  if (!source.pixels || source.width < 1 || source.height < 1 || source.pitch < 1)
    return false;
  const int32_t paddedWidth = source.width + (source.width & 1);
  const int32_t paddedHeight = source.height + (source.height & 1);
  const size_t planeBytes = static_cast<size_t>(paddedWidth) * static_cast<size_t>(paddedHeight);
  if (planeBytes * 3 > INT32_MAX)
    return false;
  out.assign(kHeaderLength, 0);

  int32_t colourSize = 0;
  if (source.hasColour) {
    if (source.bitsPerPixel != 24 && source.bitsPerPixel != 32)
      return false;
    const int step = source.bitsPerPixel / 8;
    std::vector<uint8_t> blocks(planeBytes * 3, 0);
    for (int k = 0; k < 3; ++k) {
      uint8_t* plane = blocks.data() + planeBytes * static_cast<size_t>(k);
      for (int32_t y = 0; y < source.height; ++y)
        for (int32_t x = 0; x < source.width; ++x)
          plane[BlockIndex(x, y, paddedWidth)] = Residue(source, x, y, k, step);
    }
    if (!Deflate(blocks, out, colourSize))
      return false;
  }
  int32_t alphaSize = 0;
  if (source.hasAlpha) {
    std::vector<uint8_t> plane(planeBytes, 0);
    for (int32_t y = 0; y < source.height; ++y)
      for (int32_t x = 0; x < source.width; ++x)
        plane[static_cast<size_t>(y) * static_cast<size_t>(paddedWidth) + static_cast<size_t>(x)] =
            Residue(source, x, y, 3, 4);
    if (!Deflate(plane, out, alphaSize))
      return false;
  }

  std::memcpy(out.data(), "QNT", 4);
  PutI32(out, 4, kWriterVersion);
  PutI32(out, 8, kHeaderLength);
  PutI32(out, 20, source.width);
  PutI32(out, 24, source.height);
  PutI32(out, 28, 24);
  PutI32(out, 32, 1);
  PutI32(out, 36, colourSize);
  PutI32(out, 40, alphaSize);
  return true;
}

}  // namespace qnt
