// decodecg::CCGSurface: the decoded-image surface.  It holds the pixel
// surface a decoder made and forwards every surface operation to it, and
// carries the image's placement offset.
#pragma once

#include "base/interfaceptr.h"
#include "interfaces/icgsurface.h"

namespace decodecg {

class CCGSurface final : public common::SuicideRefCounter<ICGSurface> {
public:
  // Takes over the caller's reference to surface.
  void AttachSurface(ISurface* surface) { m_surface.Attach(surface); }
  void SetOffset(int32_t x, int32_t y) {
    m_offsetX = x;
    m_offsetY = y;
  }

  uint8_t* GetPixelAddress(int32_t x, int32_t y) override;
  uint8_t* GetAuxPixelAddress(int32_t x, int32_t y) override;
  int32_t GetWidth() override;
  int32_t GetHeight() override;
  int32_t GetBitsPerPixel() override;
  int32_t GetPitch() override;
  int32_t GetAuxPitch() override;
  bool HasColour() override;
  bool HasAlpha() override;
  int32_t GetAttribute(int32_t) override { return 0; }
  int32_t GetOffsetX() override { return m_offsetX; }
  int32_t GetOffsetY() override { return m_offsetY; }

private:
  common::CInterfacePtr<ISurface> m_surface;
  int32_t m_offsetX = 0;
  int32_t m_offsetY = 0;
};

// A new CG surface that takes over the caller's reference to surface; null
// (and surface released) when surface is null.
ICGSurface* WrapSurface(ISurface* surface, int32_t offsetX = 0, int32_t offsetY = 0);

}  // namespace decodecg
