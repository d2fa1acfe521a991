// ISurface: an image held in memory, the one type in which pictures travel
// between components (decoded images, CGs, rendered text, frames).
//
// Pixel layout of a 32-bit surface: four bytes a pixel, byte 0 red, byte 1
// green, byte 2 blue, byte 3 alpha; rows top to bottom, GetPitch() bytes
// apart.  A surface whose only flag is alpha still has four bytes a pixel and
// its meaningful byte is byte 3.  Size, depth and flags never change after a
// surface is made, so holders may cache them.
//
// The auxiliary plane (GetAuxPixelAddress, GetAuxPitch) is null and 0 for
// every surface of the engine; callers only pass the values on.  Memory a
// surface uses is counted as (GetPitch() + GetAuxPitch()) * GetHeight().
#pragma once

#include <cstdint>

#include "base/interface.h"

class ISurface : public IInterface {
public:
  // Address of byte 0 of pixel (x, y): pixel start + x * bytes per pixel +
  // y * pitch.  Surfaces made by the surface factory check nothing: the
  // caller keeps (x, y) inside the surface.
  virtual uint8_t* GetPixelAddress(int32_t x, int32_t y) = 0;
  virtual uint8_t* GetAuxPixelAddress(int32_t x, int32_t y) = 0;
  virtual int32_t GetWidth() = 0;
  virtual int32_t GetHeight() = 0;
  virtual int32_t GetBitsPerPixel() = 0;
  virtual int32_t GetPitch() = 0;
  virtual int32_t GetAuxPitch() = 0;
  virtual bool HasColour() = 0;
  virtual bool HasAlpha() = 0;

protected:
  ~ISurface() = default;
};
