// The TGA decoder: uncompressed (type 2) and run-length (type 10) true
// colour of 24 or 32 bits.  Pixels start at byte 18 and rows are always
// taken bottom-up; the identification field and the descriptor are not read.
#include <cstring>

#include "base/interfaceptr.h"
#include "media/codec/cgdecoder.h"
#include "media/codec/cgsurface.h"

namespace decodecg {
namespace {

constexpr int32_t kPixelStart = 18;

// One stored pixel (blue, green, red[, alpha]) as the surface keeps it.
inline void PutPixel(uint8_t* out, const uint8_t* in, int bytesPerPixel) {
  out[0] = in[2];
  out[1] = in[1];
  out[2] = in[0];
  out[3] = bytesPerPixel == 4 ? in[3] : 255;
}

}  // namespace

bool CDecodeTGA::GetSize(const uint8_t* data, int32_t size, int32_t& width, int32_t& height) {
  if (!data || size < 17)
    return false;
  width = ReadU16LE(data + 12);
  height = ReadU16LE(data + 14);
  return true;
}

ICGSurface* CDecodeTGA::Decode(const uint8_t* data, int32_t size, ISurfaceFactory* factory) {
  int32_t width = 0, height = 0;
  if (!factory || !GetSize(data, size, width, height))
    return nullptr;
  const int type = data[2];
  const int bits = data[16];
  if ((type != 2 && type != 10) || (bits != 24 && bits != 32) || !ImageSizeAllowed(width, height))
    return nullptr;
  const int bytesPerPixel = bits / 8;
  // Raw pixels must all be there; run-length packets give at most 128
  // pixels for a header byte and one pixel value.
  const int64_t pixels = int64_t{width} * height;
  if (type == 2 && kPixelStart + pixels * bytesPerPixel > size)
    return nullptr;
  if (type == 10 && pixels > (int64_t{size} - kPixelStart) / (1 + bytesPerPixel) * 128 + 128)
    return nullptr;

  auto surface = common::AdoptInterface(bits == 32 ? factory->CreateSurface(width, height, 32)
                                                   : factory->CreateColourSurface(width, height, 32));
  if (surface.IsNull())
    return nullptr;
  const uint8_t* in = data + kPixelStart;
  const uint8_t* end = data + size;
  if (type == 2) {
    for (int32_t y = height - 1; y >= 0; --y) {
      uint8_t* out = surface->GetPixelAddress(0, y);
      for (int32_t x = 0; x < width; ++x, in += bytesPerPixel)
        PutPixel(out + 4 * x, in, bytesPerPixel);
    }
    return WrapSurface(surface.Detach());
  }
  // Run-length packets fill the pixels in stored order, bottom row first;
  // a packet that runs past its row goes on at the start of the next one,
  // and one that runs past the last pixel ends there.  A packet whose
  // values lie beyond the data spoils the file.
  int32_t x = 0;
  int32_t y = height - 1;
  uint8_t* out = surface->GetPixelAddress(0, y);
  while (y >= 0) {
    if (in >= end)
      return nullptr;
    const int header = *in++;
    const int32_t count = (header & 127) + 1;
    const bool repeat = (header & 128) != 0;
    if (end - in < int64_t{repeat ? 1 : count} * bytesPerPixel)
      return nullptr;
    for (int32_t i = 0; i < count && y >= 0; ++i) {
      PutPixel(out + 4 * x, in, bytesPerPixel);
      if (!repeat)
        in += bytesPerPixel;
      if (++x == width) {
        x = 0;
        if (--y >= 0)
          out = surface->GetPixelAddress(0, y);
      }
    }
    if (repeat)
      in += bytesPerPixel;
  }
  return WrapSurface(surface.Detach());
}

}  // namespace decodecg
