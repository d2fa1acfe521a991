// The body shared by the image decoder fuzz targets: the bytes go through
// one format's decoder (decode and size query) and through the component
// object's detection, with a factory of their own.  Every surface handed
// back is read to its last byte, so a wrong size shows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/interfaceptr.h"
#include "media/codec/decodecg.h"
#include "media/surface/surface.h"

namespace fuzzimage {

inline surfacefactory::CSurfaceFactory& Factory() {
  static surfacefactory::CSurfaceFactory* factory = new surfacefactory::CSurfaceFactory;  // lives for the run
  return *factory;
}

// Reads the first and last pixel of rows spread over the surface, the last
// row always among them (a tall blank image costs its decoder nothing, so
// its reading must not cost the run seconds either).
inline void Touch(ISurface* surface) {
  if (!surface)
    return;
  volatile uint8_t sink = 0;
  const int32_t last = surface->GetHeight() - 1;
  const int32_t step = last / 4096 + 1;
  for (int32_t y = 0; y <= last; y = y == last ? last + 1 : std::min(y + step, last)) {
    const uint8_t* row = surface->GetPixelAddress(0, y);
    sink = sink + row[0] + row[surface->GetWidth() * 4 - 1];
  }
}

inline constexpr int64_t kMaxDecodedPixels = int64_t{1} << 22;

template <class Decoder>
inline int Run(const uint8_t* data, size_t size) {
  if (size > (1u << 24))
    return 0;
  const int32_t length = static_cast<int32_t>(size);
  auto decoder = common::AdoptInterface(static_cast<decodecg::ICGDecoder*>(new Decoder));
  // An image the decoders allow can still take a quarter of a gigabyte,
  // which the sanitizer's allocator makes and frees slowly: such sizes are
  // asked for but not decoded, so each run stays well inside its time.
  int32_t width = 0, height = 0;
  const bool sized = decoder->GetSize(data, length, width, height);
  if (!sized || int64_t{width} * height <= kMaxDecodedPixels) {
    auto surface = common::AdoptInterface(decoder->Decode(data, length, &Factory()));
    Touch(surface.Get());
  }
  decodecg::CDecodeCG component{common::CInterfacePtr<ISurfaceFactory>(&Factory())};
  (void)component.GetFormat(data, length);
  return 0;
}

}  // namespace fuzzimage
