// The decoded-image surface: forwards to the pixel surface it holds.  The
// pointer is read under its lock and the call made outside it.
#include "media/codec/cgsurface.h"

namespace decodecg {

// With no surface attached, the address getters answer null, the size and pitch getters 0 and the
// flag getters false. Each getter reads the held pointer once into a local and makes its call
// through that copy. The offsets are never applied here: an address is the held surface's own
// address for (x, y).
uint8_t* CCGSurface::GetPixelAddress(int32_t x, int32_t y) {
  ISurface* s = m_surface.Get();
  return s ? s->GetPixelAddress(x, y) : nullptr;
}
uint8_t* CCGSurface::GetAuxPixelAddress(int32_t x, int32_t y) {
  ISurface* s = m_surface.Get();
  return s ? s->GetAuxPixelAddress(x, y) : nullptr;
}
int32_t CCGSurface::GetWidth() {
  ISurface* s = m_surface.Get();
  return s ? s->GetWidth() : 0;
}
int32_t CCGSurface::GetHeight() {
  ISurface* s = m_surface.Get();
  return s ? s->GetHeight() : 0;
}
int32_t CCGSurface::GetBitsPerPixel() {
  ISurface* s = m_surface.Get();
  return s ? s->GetBitsPerPixel() : 0;
}
int32_t CCGSurface::GetPitch() {
  ISurface* s = m_surface.Get();
  return s ? s->GetPitch() : 0;
}
int32_t CCGSurface::GetAuxPitch() {
  ISurface* s = m_surface.Get();
  return s ? s->GetAuxPitch() : 0;
}
bool CCGSurface::HasColour() {
  ISurface* s = m_surface.Get();
  return s && s->HasColour();
}
bool CCGSurface::HasAlpha() {
  ISurface* s = m_surface.Get();
  return s && s->HasAlpha();
}

// A null surface answers null and no wrapper is made. Otherwise the offsets are only stored, for
// GetOffsetX and GetOffsetY to answer.
ICGSurface* WrapSurface(ISurface* surface, int32_t offsetX, int32_t offsetY) {
  if (!surface)
    return nullptr;
  CCGSurface* cg = new CCGSurface;
  cg->AttachSurface(surface);
  cg->SetOffset(offsetX, offsetY);
  return cg;
}

}  // namespace decodecg
