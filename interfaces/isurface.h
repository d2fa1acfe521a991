// The engine's pixel surface interface.
//
// Stand-in: the image subsystem owns this interface and has not landed; this
// declaration carries only what the DIB surface answers and goes when the
// image subsystem's header arrives.
#pragma once

#include <cstdint>

#include "base/interface.h"

class ISurface : public IInterface {
public:
  // Address of pixel (x, y); null when the surface holds no pixels.
  virtual uint8_t* GetPixelAddress(int x, int y) = 0;
  // The second per-pixel address (surfaces with a separate plane).
  virtual uint8_t* GetSecondPixelAddress(int x, int y) = 0;
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  virtual int GetBitsPerPixel() = 0;
  virtual int GetPitch() = 0;
  virtual int GetExtra() = 0;
  virtual bool IsValid() = 0;
  virtual bool GetFlag() = 0;

protected:
  ~ISurface() = default;
};
