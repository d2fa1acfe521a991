// The body shared by the image decoder fuzz targets: the bytes go through
// one format's decoder (decode and size query) and through the component
// object's detection, with a factory of their own.  Every surface handed
// back is read to its last byte, so a wrong size shows.
#pragma once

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

// Reads the first and last pixel of every row.
inline void Touch(ISurface* surface) {
  if (!surface)
    return;
  volatile uint8_t sink = 0;
  for (int32_t y = 0; y < surface->GetHeight(); ++y) {
    const uint8_t* row = surface->GetPixelAddress(0, y);
    sink = sink + row[0] + row[surface->GetWidth() * 4 - 1];
  }
}

template <class Decoder>
inline int Run(const uint8_t* data, size_t size) {
  if (size > (1u << 24))
    return 0;
  const int32_t length = static_cast<int32_t>(size);
  auto decoder = common::AdoptInterface(static_cast<decodecg::ICGDecoder*>(new Decoder));
  auto surface = common::AdoptInterface(decoder->Decode(data, length, &Factory()));
  Touch(surface.Get());
  int32_t width = 0, height = 0;
  (void)decoder->GetSize(data, length, width, height);
  decodecg::CDecodeCG component{common::CInterfacePtr<ISurfaceFactory>(&Factory())};
  (void)component.GetFormat(data, length);
  return 0;
}

}  // namespace fuzzimage
