// The memory surface and the surface factory.
#include "media/surface/surface.h"

#include <cstdlib>
#include <cstring>

namespace surfacefactory {

CSurface* CSurface::Create(int32_t width, int32_t height, bool hasColour, bool hasAlpha) {
  return Make(width, height, hasColour, hasAlpha, true);
}

CSurface* CSurface::CreateToFill(int32_t width, int32_t height, bool hasColour, bool hasAlpha) {
  return Make(width, height, hasColour, hasAlpha, false);
}

// Both public creators come here, and clear picks calloc over malloc with selective zeroing. For
// width 5 the pitch is (20 + 15) & ~15 = 32, so height 3 needs 32 * 3 + 40 = 136 bytes.
CSurface* CSurface::Make(int32_t width, int32_t height, bool hasColour, bool hasAlpha, bool clear) {
  if (width < 1 || height < 1 || (!hasColour && !hasAlpha))
    return nullptr;
  const int64_t pitch = PitchForWidth(width);
  const int64_t bytes = pitch * height + kSpareBytes;
  // The size is checked in 64 bits before it is cast to size_t and the pitch to int32.
  if (bytes > kMaxSurfaceBytes)
    return nullptr;

  // A cleared buffer comes zeroed from the system: a large one is fresh
  // pages that are not written until drawn on.
  uint8_t* buffer = static_cast<uint8_t*>(clear ? std::calloc(static_cast<size_t>(bytes), 1)
                                                : std::malloc(static_cast<size_t>(bytes)));
  if (!buffer)
    return nullptr;
  CSurface* surface = new CSurface;
  surface->m_buffer.reset(buffer);
  const uintptr_t start = reinterpret_cast<uintptr_t>(buffer);
  // Rounds the buffer start up to a multiple of 8. A buffer at 0x1003 gets its pixel start at
  // 0x1008, an offset of 5 that comes out of the spare bytes after the last row.
  surface->m_pixelStart = buffer + (((start + 7) & ~uintptr_t{7}) - start);
  surface->m_width = width;
  surface->m_height = height;
  surface->m_bitsPerPixel = 32;
  surface->m_bytesPerPixel = 4;
  surface->m_pitch = static_cast<int32_t>(pitch);
  surface->m_hasColour = hasColour;
  surface->m_hasAlpha = hasAlpha;
  if (!clear) {
    // Everything but the pixel bytes: the bytes before the pixel start, the
    // tail of each row, and what follows the last row.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::memset(buffer, 0, static_cast<size_t>(surface->m_pixelStart - buffer));
    // Skipped when width * 4 is already a multiple of 16, since the rows then have no tail.
    if (static_cast<size_t>(pitch) > rowBytes)
      for (int32_t y = 0; y < height; ++y)
        std::memset(surface->m_pixelStart + static_cast<ptrdiff_t>(y) * pitch + rowBytes, 0,
                    static_cast<size_t>(pitch) - rowBytes);
    uint8_t* end = surface->m_pixelStart + static_cast<ptrdiff_t>(height) * pitch;
    // This tail is kSpareBytes less the pixel start's offset, so 33 to 40 bytes.
    std::memset(end, 0, static_cast<size_t>(buffer + bytes - end));
  }
  return surface;
}

ISurface* CSurfaceFactory::CreateSurface(int32_t width, int32_t height, int32_t bitsPerPixel) {
  // Only a depth of 32 is made; any other depth gives null.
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

ISurface* CreateSurfaceToFill(ISurfaceFactory* factory, int32_t width, int32_t height, bool hasColour, bool hasAlpha) {
  if (!factory || (!hasColour && !hasAlpha))
    return nullptr;
  // Only a CSurfaceFactory can skip the clearing. Any other factory is asked for its usual surface
  // through the interface.
  if (dynamic_cast<CSurfaceFactory*>(factory))
    return CSurface::CreateToFill(width, height, hasColour, hasAlpha);
  if (!hasColour)
    return factory->CreateAlphaSurface(width, height);
  return hasAlpha ? factory->CreateSurface(width, height, 32) : factory->CreateColourSurface(width, height, 32);
}

}  // namespace surfacefactory
