// ISurfaceFactory: makes 32-bit memory surfaces, all bytes zero (fully
// transparent black).  Which operation a maker uses follows what the picture
// carries: colour and alpha, colour only, or alpha only; a surface "like"
// another is made by the same rule from the other's flags.
//
// Each operation answers a new surface carrying one reference, which passes
// to the caller, or null for a width or height below 1, a depth other than
// 32, or a surface too large to address.  The factory keeps no state: any
// thread may call it at any time.
#pragma once

#include <cstdint>

#include "base/interface.h"
#include "base/interfaceid.h"

class ISurface;

class ISurfaceFactory : public IInterface {
public:
  virtual ISurface* CreateSurface(int32_t width, int32_t height, int32_t bitsPerPixel) = 0;
  virtual ISurface* CreateColourSurface(int32_t width, int32_t height, int32_t bitsPerPixel) = 0;
  virtual ISurface* CreateAlphaSurface(int32_t width, int32_t height) = 0;

protected:
  ~ISurfaceFactory() = default;
};

TAZRE_INTERFACE_ID(ISurfaceFactory, "{379EAAEC-3599-4511-8B31-43F3EC8F516D}");
