// The BMP decoder: 8, 24 and 32 bits per pixel, rows bottom-up.  8-bit
// images are masks (white, the index as alpha); the palette never shows.
#include "base/interfaceptr.h"
#include "media/codec/cgdecoder.h"
#include "media/codec/cgsurface.h"

namespace decodecg {
namespace {

constexpr int32_t kHeadersSize = 54;  // file header and 40-byte information header

}  // namespace

bool CDecodeBMP::GetSize(const uint8_t* data, int32_t size, int32_t& width, int32_t& height) {
  if (!data || size < kHeadersSize)
    return false;
  const int bits = ReadU16LE(data + 28);
  if (bits != 8 && bits != 24 && bits != 32)
    return false;
  width = ReadI32LE(data + 18);
  height = ReadI32LE(data + 22);
  return true;
}

ICGSurface* CDecodeBMP::Decode(const uint8_t* data, int32_t size, ISurfaceFactory* factory) {
  int32_t width = 0, height = 0;
  if (!factory || !GetSize(data, size, width, height) || !ImageSizeAllowed(width, height))
    return nullptr;
  const int bits = ReadU16LE(data + 28);
  // The pixels follow the headers (and for 8 bits the palette), whatever the
  // pixel-data offset field says.
  int64_t start = kHeadersSize;
  if (bits == 8) {
    const uint32_t coloursUsed = ReadU32LE(data + 46);
    start += coloursUsed == 0 ? 1024 : int64_t{coloursUsed} * 4;
  }
  const int bytesPerPixel = bits / 8;
  const int64_t stride = (int64_t{bytesPerPixel} * width + 3) & ~int64_t{3};
  if (start + stride * (height - 1) + int64_t{bytesPerPixel} * width > size)
    return nullptr;

  auto surface = common::AdoptInterface(bits == 8    ? factory->CreateAlphaSurface(width, height)
                                        : bits == 24 ? factory->CreateColourSurface(width, height, 32)
                                                     : factory->CreateSurface(width, height, 32));
  if (surface.IsNull())
    return nullptr;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = data + start + stride * (height - 1 - y);
    uint8_t* out = surface->GetPixelAddress(0, y);
    for (int32_t x = 0; x < width; ++x, out += 4, in += bytesPerPixel) {
      if (bits == 8) {
        out[0] = out[1] = out[2] = 255;
        out[3] = in[0];
      } else {
        // The fourth byte of a 32-bit pixel is not alpha: the image is opaque.
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = 255;
      }
    }
  }
  return WrapSurface(surface.Detach());
}

}  // namespace decodecg
