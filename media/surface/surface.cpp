// The memory surface and the surface factory.
#include "media/surface/surface.h"

namespace surfacefactory {

CSurface* CSurface::Create(int32_t width, int32_t height, bool hasColour, bool hasAlpha) {
  if (width < 1 || height < 1 || (!hasColour && !hasAlpha))
    return nullptr;
  const int64_t pitch = PitchForWidth(width);
  const int64_t bytes = pitch * height + kSpareBytes;
  if (bytes > kMaxSurfaceBytes)
    return nullptr;

  CSurface* surface = new CSurface;
  surface->m_buffer.assign(static_cast<size_t>(bytes), 0);
  const uintptr_t start = reinterpret_cast<uintptr_t>(surface->m_buffer.data());
  surface->m_pixelStart = surface->m_buffer.data() + (((start + 7) & ~uintptr_t{7}) - start);
  surface->m_width = width;
  surface->m_height = height;
  surface->m_bitsPerPixel = 32;
  surface->m_bytesPerPixel = 4;
  surface->m_pitch = static_cast<int32_t>(pitch);
  surface->m_hasColour = hasColour;
  surface->m_hasAlpha = hasAlpha;
  return surface;
}

ISurface* CSurfaceFactory::CreateSurface(int32_t width, int32_t height, int32_t bitsPerPixel) {
  if (bitsPerPixel != 32)
    return nullptr;
  return CSurface::Create(width, height, true, true);
}

ISurface* CSurfaceFactory::CreateColourSurface(int32_t width, int32_t height, int32_t bitsPerPixel) {
  if (bitsPerPixel != 32)
    return nullptr;
  return CSurface::Create(width, height, true, false);
}

ISurface* CSurfaceFactory::CreateAlphaSurface(int32_t width, int32_t height) {
  return CSurface::Create(width, height, false, true);
}

}  // namespace surfacefactory
