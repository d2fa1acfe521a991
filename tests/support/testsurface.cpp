// The test surface.
#include "tests/support/testsurface.h"

#include <algorithm>

namespace testsupport {

// Negative sizes become 0, and a pitch below width x 4, including the default 0, is raised to it:
// width 10 and pitch 0 give pitch 40 and 40 x height zero bytes.
CTestSurface::CTestSurface(int width, int height, int pitch)
    : m_width(std::max(width, 0)),
      m_height(std::max(height, 0)),
      m_pitch(std::max(pitch, m_width * 4)),
      m_bytes(static_cast<size_t>(m_pitch) * static_cast<size_t>(m_height)) {}

uint8_t* CTestSurface::GetPixelAddress(int x, int y) {
  if (m_bytes.empty())
    return nullptr;
  // Returns null only for a zero-sized surface. Otherwise nothing is checked, so x and y must lie
  // inside the surface.
  return m_bytes.data() + static_cast<ptrdiff_t>(y) * m_pitch + static_cast<ptrdiff_t>(x) * 4;
}

std::vector<uint8_t> CTestSurface::Pixel(int x, int y) {
  const uint8_t* p = GetPixelAddress(x, y);
  return {p[0], p[1], p[2], p[3]};
}

void CTestSurface::SetPixel(int x, int y, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  uint8_t* p = GetPixelAddress(x, y);
  p[0] = b0;
  p[1] = b1;
  p[2] = b2;
  p[3] = b3;
}

bool CTestSurface::IsUniform(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x)
      if (Pixel(x, y) != std::vector<uint8_t>{b0, b1, b2, b3})
        return false;
  return true;
}

}  // namespace testsupport
