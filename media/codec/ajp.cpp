// The AJP decoder.  The masked heads of the streams are unmasked in private
// copies: the caller's buffer is only read, so several threads may decode
// the same bytes at once.
#include "media/codec/ajp.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "base/interfaceptr.h"
#include "media/codec/cgdecoder.h"
#include "media/codec/cgsurface.h"
#include "media/codec/jpeg.h"
#include "media/codec/planeinflate.h"
#include "media/codec/sidejob.h"
#include "media/surface/surface.h"

namespace decodecg {

void MaskAJPStream(uint8_t* bytes, int32_t count) {
  if (!bytes)
    return;
  for (int32_t i = 0; i < std::min(count, ajp::kMaskedBytes); ++i)
    bytes[i] ^= ajp::kMaskKey[i];
}

}  // namespace decodecg

namespace ajp {
namespace {

struct SHeader {
  int32_t width, height;
  int32_t colourOffset, colourSize;
  int32_t alphaOffset, alphaSize;
  int32_t planeSize;
};

bool Present(int32_t offset, int32_t length, int32_t fileSize) {
  return length >= 1 && offset >= 0 && offset < fileSize;
}

// A present stream must also end inside the file.
bool Inside(int32_t offset, int32_t length, int32_t fileSize) { return length <= fileSize - offset; }

// The stream's bytes with their head unmasked.
std::vector<uint8_t> Unmasked(const uint8_t* data, int32_t offset, int32_t length) {
  std::vector<uint8_t> bytes(data + offset, data + offset + length);
  decodecg::MaskAJPStream(bytes.data(), length);
  return bytes;
}

// count pixels of colour with byte 3 taken from alpha, into out; out may be
// colour itself.  Rows of out on a 16-byte boundary are written around the
// cache (the caller fences before the pixels are shared).
void PutAlpha(uint8_t* out, const uint8_t* colour, const uint8_t* alpha, int32_t count) {
  int32_t x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i colourBytes = _mm_set1_epi32(0x00FFFFFF);
  const bool stream = out != colour && (reinterpret_cast<uintptr_t>(out) & 15) == 0;
  for (; x + 16 <= count; x += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + x));
    const __m128i low = _mm_unpacklo_epi8(zero, a), high = _mm_unpackhi_epi8(zero, a);
    const __m128i spread[4] = {_mm_unpacklo_epi16(zero, low), _mm_unpackhi_epi16(zero, low),
                               _mm_unpacklo_epi16(zero, high), _mm_unpackhi_epi16(zero, high)};
    for (int i = 0; i < 4; ++i) {
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour + 4 * x + 16 * i));
      const __m128i pixels = _mm_or_si128(_mm_and_si128(c, colourBytes), spread[i]);
      __m128i* at = reinterpret_cast<__m128i*>(out + 4 * x + 16 * i);
      if (stream)
        _mm_stream_si128(at, pixels);
      else
        _mm_storeu_si128(at, pixels);
    }
  }
#endif
  for (; x < count; ++x) {
    for (int k = 0; k < 3; ++k)
      out[4 * x + k] = colour[4 * x + k];
    out[4 * x + 3] = alpha[x];
  }
}

void FencePixels() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

}  // namespace
}  // namespace ajp

namespace decodecg {

bool CDecodeAJP::GetSize(const uint8_t* data, int32_t size, int32_t& width, int32_t& height) {
  if (!data || size < 20)
    return false;
  width = ReadI32LE(data + 12);
  height = ReadI32LE(data + 16);
  return true;
}

ICGSurface* CDecodeAJP::Decode(const uint8_t* data, int32_t size, ISurfaceFactory* factory) {
  if (!data || !factory || size < 36 || ReadI32LE(data + 4) != ajp::kVersion || size < ajp::kHeaderSize)
    return nullptr;
  const ajp::SHeader h{ReadI32LE(data + 12), ReadI32LE(data + 16), ReadI32LE(data + 20), ReadI32LE(data + 24),
                       ReadI32LE(data + 28), ReadI32LE(data + 32), ReadI32LE(data + 36)};
  const bool hasColour = ajp::Present(h.colourOffset, h.colourSize, size);
  const bool hasAlpha = ajp::Present(h.alphaOffset, h.alphaSize, size);
  // A file with neither stream has no pixels to hand out.
  if (!hasColour && !hasAlpha)
    return nullptr;
  if ((hasColour && !ajp::Inside(h.colourOffset, h.colourSize, size)) ||
      (hasAlpha && !ajp::Inside(h.alphaOffset, h.alphaSize, size)))
    return nullptr;

  // The plane must hold a byte for every pixel and could come from its stream.
  if (hasAlpha && (!ImageSizeAllowed(h.width, h.height) || h.planeSize < int64_t{h.width} * h.height ||
                   h.planeSize > int64_t{h.alphaSize} * kMaxInflateRatio + 4096))
    return nullptr;
  // The alpha plane inflates beside the JPEG decode when it is large enough
  // to be worth a second thread.
  std::vector<uint8_t> alphaStream;
  std::unique_ptr<uint8_t[]> plane;
  bool alphaInflated = true;
  if (hasAlpha) {
    alphaStream = ajp::Unmasked(data, h.alphaOffset, h.alphaSize);
    plane.reset(new uint8_t[static_cast<size_t>(h.planeSize)]);
  }
  auto inflateAlpha = [&] {
    alphaInflated = InflatePlane(alphaStream.data(), alphaStream.size(), plane.get(), static_cast<size_t>(h.planeSize));
  };

  // With alpha, a JPEG of the header's size decodes into the result: each
  // band of its rows takes its alpha on the way from the decoder's cached
  // band into the surface, once the plane is there; rows that came before
  // it take their alpha at the end.  A JPEG of another size leaves the
  // result's colour black.
  common::CInterfacePtr<ISurface> colour;
  ISurface* made = nullptr;
  bool withAlpha = false;       // made is the result
  bool alphaReady = !hasAlpha;  // and may be read
  int32_t rowsWithout = 0;      // the first rows of made, put without alpha
  {
    std::optional<CSideJob> side;
    if (hasAlpha && hasColour && h.planeSize >= kSideJobMinBytes)
      side.emplace(inflateAlpha);
    else if (hasAlpha)
      inflateAlpha();
    // A plane that failed in line spares the JPEG decode; alphaInflated is
    // read only once the side job is done.
    if (hasColour && (side.has_value() || alphaInflated)) {
      const std::vector<uint8_t> stream = ajp::Unmasked(data, h.colourOffset, h.colourSize);
      auto make = [&](int32_t width, int32_t height) {
        withAlpha = hasAlpha && width == h.width && height == h.height;
        made = surfacefactory::CreateSurfaceToFill(factory, width, height, true, withAlpha);
        return made;
      };
      auto putRows = [&](int32_t first, int32_t count, const uint8_t* rows, ptrdiff_t pitch) {
        if (withAlpha && !alphaReady)
          alphaReady = (!side || side->IsDone()) && alphaInflated;
        const size_t rowBytes = static_cast<size_t>(made->GetWidth()) * 4;
        for (int32_t i = 0; i < count; ++i, rows += pitch) {
          const int32_t y = first + i;
          if (withAlpha && alphaReady)
            ajp::PutAlpha(made->GetPixelAddress(0, y), rows,
                          plane.get() + static_cast<size_t>(y) * static_cast<size_t>(h.width), h.width);
          else
            std::memcpy(made->GetPixelAddress(0, y), rows, rowBytes);
        }
        if (!alphaReady)
          rowsWithout = first + count;
        ajp::FencePixels();
      };
      colour.Attach(jpegcodec::Decode(stream.data(), stream.size(), make,
                                      hasAlpha ? jpegcodec::RowsDecoded(putRows) : jpegcodec::RowsDecoded()));
    }
  }
  if (!alphaInflated)
    return nullptr;
  if (hasColour && colour.IsNull())
    return nullptr;
  if (!hasAlpha)
    return WrapSurface(colour.Detach());

  common::CInterfacePtr<ISurface> result;
  if (colour.IsNotNull() && withAlpha) {
    result = colour;
  } else {
    rowsWithout = h.height;
    result.Attach(colour.IsNotNull() ? factory->CreateSurface(h.width, h.height, 32)
                                     : factory->CreateAlphaSurface(h.width, h.height));
  }
  if (result.IsNull())
    return nullptr;
  for (int32_t y = 0; y < rowsWithout; ++y) {
    uint8_t* row = result->GetPixelAddress(0, y);
    ajp::PutAlpha(row, row, plane.get() + static_cast<size_t>(y) * static_cast<size_t>(h.width), h.width);
  }
  return WrapSurface(result.Detach());
}

}  // namespace decodecg
