// Host API (system/hostapi, namespace win32only): the host services the engine
// calls, served from platform/.
// A pixel surface in memory.
#include "system/hostapi/dibsurface.h"

namespace win32only {

namespace {

// Surfaces stay below 256 MiB of pixels: far above any picture the engine
// draws, and every offset fits an int.
constexpr int64_t kMaxBytes = 256ll * 1024 * 1024;

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

bool CDIBSurface::Create(uintptr_t ownerWindow, int width, int height, int bitsPerPixel) {
  Destroy();
  if (width < 1 || height < 1)
    return false;
  if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)
    return false;
  const int bytesPerPixel = bitsPerPixel / 8;
  const int64_t pitch = (static_cast<int64_t>(width) * bytesPerPixel + 15) & ~int64_t{15};
  if (pitch * height > kMaxBytes)
    return false;
  m_width = width;
  m_height = height;
  m_bitsPerPixel = bitsPerPixel;
  m_bytesPerPixel = bytesPerPixel;
  m_pitch = static_cast<int>(pitch);
  m_pixels.assign(static_cast<size_t>(pitch * height), 0);
  m_owner = ownerWindow;
  m_created = true;
  return true;
}

void CDIBSurface::Destroy() {
  if (!m_pixels.empty()) {
    std::vector<uint8_t>().swap(m_pixels);
    m_width = m_height = m_bitsPerPixel = m_bytesPerPixel = m_pitch = 0;
  }
  m_created = false;
  m_owner = 0;
}

std::vector<uint8_t> CDIBSurface::FillBitmapInfo() const {
  const size_t colours = m_bitsPerPixel == 8 ? 1024 : m_bitsPerPixel == 16 ? 12 : 0;
  std::vector<uint8_t> info(40 + colours, 0);
  PutU32(info, 0, 40);
  PutU32(info, 4, static_cast<uint32_t>(m_bytesPerPixel > 0 ? m_pitch / m_bytesPerPixel : 0));
  PutU32(info, 8, static_cast<uint32_t>(-m_height));
  info[12] = 1;  // planes
  info[14] = static_cast<uint8_t>(m_bitsPerPixel);
  if (m_bitsPerPixel == 16) {
    PutU32(info, 16, 3);  // colour masks follow
    PutU32(info, 40, 0xF800);
    PutU32(info, 44, 0x07E0);
    PutU32(info, 48, 0x001F);
  } else if (m_bitsPerPixel == 8) {
    for (size_t i = 0; i < 256; ++i)
      info[40 + 4 * i] = info[41 + 4 * i] = info[42 + 4 * i] = static_cast<uint8_t>(i);
  }
  return info;
}

uint8_t* CDIBSurface::GetPixelAddress(int x, int y) {
  // A pixel outside the surface has no address: handing one out would let a
  // caller write past the pixels.
  if (m_pixels.empty() || x < 0 || y < 0 || x >= m_width || y >= m_height)
    return nullptr;
  return m_pixels.data() + static_cast<size_t>(x) * static_cast<size_t>(m_bytesPerPixel) +
         static_cast<size_t>(y) * static_cast<size_t>(m_pitch);
}

void CDIBSurface::OnRelease(int32_t count) {
  if (count == 0)
    Destroy();
}

}  // namespace win32only
