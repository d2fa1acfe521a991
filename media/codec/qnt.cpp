// The QNT decoder and writer.
#include "media/codec/qnt.h"

#include <zlib.h>

#include <cstring>
#include <memory>

#include "base/nutria.h"
#include "media/codec/cgdecoder.h"
#include "media/codec/cgsurface.h"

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

std::unique_ptr<uint8_t[]> Inflate(const uint8_t* stream, int32_t streamSize, int64_t planeBytes) {
  if (planeBytes > INT32_MAX)
    return nullptr;
  std::unique_ptr<uint8_t[]> plane(new uint8_t[static_cast<size_t>(planeBytes)]);
  nutria::CZlibDecompressor decompressor;
  if (!decompressor.Decompress(plane.get(), static_cast<int32_t>(planeBytes), stream, streamSize))
    return nullptr;
  return plane;
}

// Reconstructs every pixel of the surface in one sweep: the colour channels
// from their block-ordered planes (bytes 2, 1, 0 of the pixel take channels
// 0, 1, 2), alpha from its raster plane, each from already reconstructed
// neighbours in the surface itself.  In the block order the residue of
// (x, y) lies at (y / 2) * W2 * 2 + (y & 1) + 2 * x of its plane.  Padding
// pixels are never a neighbour of a kept pixel, so they are skipped.
template <bool kColour, bool kAlpha>
void ReconstructRows(ISurface* surface, int32_t width, int32_t height, int32_t paddedWidth, size_t planeBytes,
                     const uint8_t* colour, const uint8_t* alpha) {
  const ptrdiff_t pitch = surface->GetPitch();
  uint8_t* row = surface->GetPixelAddress(0, 0);
  for (int32_t y = 0; y < height; ++y, row += pitch) {
    const size_t base = static_cast<size_t>(y >> 1) * static_cast<size_t>(paddedWidth) * 2 + static_cast<size_t>(y & 1);
    const uint8_t* blue = kColour ? colour + base : nullptr;
    const uint8_t* green = kColour ? colour + planeBytes + base : nullptr;
    const uint8_t* red = kColour ? colour + 2 * planeBytes + base : nullptr;
    const uint8_t* alphaRow = kAlpha ? alpha + static_cast<size_t>(y) * static_cast<size_t>(paddedWidth) : nullptr;
    const uint8_t* up = row - pitch;  // read only when y > 0
    // The first pixel: raw at (0, 0), else from the pixel above.
    int r = 0, g = 0, b = 0, a = 0;
    if (y == 0) {
      r = kColour ? red[0] : 0, g = kColour ? green[0] : 0, b = kColour ? blue[0] : 0, a = kAlpha ? alphaRow[0] : 255;
    } else {
      r = (up[0] - (kColour ? red[0] : 0)) & 255;
      g = (up[1] - (kColour ? green[0] : 0)) & 255;
      b = (up[2] - (kColour ? blue[0] : 0)) & 255;
      a = kAlpha ? (up[3] - alphaRow[0]) & 255 : 255;
    }
    if (kColour) {
      row[0] = static_cast<uint8_t>(r), row[1] = static_cast<uint8_t>(g), row[2] = static_cast<uint8_t>(b);
    }
    row[3] = static_cast<uint8_t>(a);
    // The first row predicts from the left alone, the others from the floor
    // of the mean of left and up.
    if (y == 0) {
      for (int32_t x = 1; x < width; ++x) {
        uint8_t* out = row + 4 * x;
        if (kColour) {
          const size_t i = 2 * static_cast<size_t>(x);
          r = (r - red[i]) & 255, g = (g - green[i]) & 255, b = (b - blue[i]) & 255;
          out[0] = static_cast<uint8_t>(r), out[1] = static_cast<uint8_t>(g), out[2] = static_cast<uint8_t>(b);
        }
        if (kAlpha)
          a = (a - alphaRow[x]) & 255;
        out[3] = static_cast<uint8_t>(a);
      }
      continue;
    }
    for (int32_t x = 1; x < width; ++x) {
      uint8_t* out = row + 4 * x;
      const uint8_t* above = up + 4 * x;
      if (kColour) {
        const size_t i = 2 * static_cast<size_t>(x);
        r = (((r + above[0]) >> 1) - red[i]) & 255;
        g = (((g + above[1]) >> 1) - green[i]) & 255;
        b = (((b + above[2]) >> 1) - blue[i]) & 255;
        out[0] = static_cast<uint8_t>(r), out[1] = static_cast<uint8_t>(g), out[2] = static_cast<uint8_t>(b);
      }
      if (kAlpha)
        a = (((a + above[3]) >> 1) - alphaRow[x]) & 255;
      out[3] = static_cast<uint8_t>(a);
    }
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

  ISurface* made = nullptr;
  if (!header.HasColour() && header.HasAlpha()) {
    made = factory->CreateAlphaSurface(header.width, header.height);
  } else {
    if (header.bitsPerPixel != 24)
      return nullptr;
    made = header.HasAlpha() ? factory->CreateSurface(header.width, header.height, 32)
                             : factory->CreateColourSurface(header.width, header.height, 32);
  }
  auto surface = common::AdoptInterface(made);
  if (surface.IsNull())
    return nullptr;

  std::unique_ptr<uint8_t[]> colour, alpha;
  if (header.HasColour()) {
    colour = qnt::Inflate(data + header.colourStart, header.colourSize, planeBytes * 3);
    if (!colour)
      return nullptr;
  }
  if (header.HasAlpha()) {
    alpha = qnt::Inflate(data + header.alphaStart, header.alphaSize, planeBytes);
    if (!alpha)
      return nullptr;
  }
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
