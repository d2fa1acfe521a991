/*
 * Keeps one int32 cell per pixel, -1 until touched, holding the largest clamped coverage added so
 * far. Each raise grows a touched box. The flushes walk only that box, clipped to both the buffer
 * and the surface, and turn each touched cell into bytes of a four-byte pixel by one of three
 * write rules. Cells persist across flushes, so one buffer can be flushed more than once.
 */
#include "parts/construction/coveragebuffer.h"

#include <algorithm>
#include <new>

namespace partsengine {

namespace {

// For example, 300 gives 255, -5 gives 0, and 128 stays 128.
int32_t Clamp255(int32_t v) { return v >= 255 ? 255 : (v > 0 ? v : 0); }

// A buffer of more cells than this is refused (4 bytes each: 1 GiB).
constexpr int64_t kMaxCells = int64_t{1} << 28;

}  // namespace

void CPixelBounds::Include(int32_t x, int32_t y) {
  left = std::min(left, x);
  top = std::min(top, y);
  right = std::max(right, x);
  bottom = std::max(bottom, y);
}

common::CRect CPixelBounds::ClipToSize(int32_t width, int32_t height) const {
  if (width <= 0 || height <= 0)
    return common::CRect();
  // The inclusive corners are clipped: left -3 and right 10 on width 8 give l 0 and r 7, a rect of
  // width 8.
  const int32_t r = std::min(right, width - 1);
  const int32_t b = std::min(bottom, height - 1);
  const int32_t l = std::max(left, 0);
  const int32_t t = std::max(top, 0);
  // An untouched box (left at the int32 maximum, right at the minimum) ends up here with r below
  // l.
  if (r < l || b < t)
    return common::CRect();
  return common::CRect(l, t, r - l + 1, b - t + 1);
}

bool CCoverageBuffer::Resize(int32_t width, int32_t height) {
  // Clearing comes first, so a refused size leaves the buffer empty rather than holding its old
  // cells.
  Clear();
  // The product is taken in 64 bits, so 65536 x 65536 is refused rather than wrapping.
  if (width < 1 || height < 1 || int64_t{width} * height > kMaxCells)
    return false;
  m_cells.assign(static_cast<size_t>(width) * static_cast<size_t>(height), -1);
  m_width = width;
  m_height = height;
  return true;
}

void CCoverageBuffer::Clear() {
  // Swapping with a temporary gives the memory back; clear() alone keeps the capacity.
  std::vector<int32_t>().swap(m_cells);
  m_width = 0;
  m_height = 0;
  m_touched = CPixelBounds();
}

bool CCoverageBuffer::Add(int32_t x, int32_t y, int32_t coverage) {
  if (x < 0 || x >= m_width || y < 0 || y >= m_height)
    return false;
  int32_t& cell = m_cells[static_cast<size_t>(x) + static_cast<size_t>(m_width) * static_cast<size_t>(y)];
  const int32_t c = Clamp255(coverage);
  // Only a raise writes and grows the box: adding 100 then 60 keeps 100. Coverage 0 on an
  // untouched -1 cell raises it to 0 and marks it touched.
  if (cell < c) {
    cell = c;
    m_touched.Include(x, y);
  }
  return true;
}

int32_t CCoverageBuffer::GetCell(int32_t x, int32_t y) const {
  if (x < 0 || x >= m_width || y < 0 || y >= m_height)
    return -1;
  return m_cells[static_cast<size_t>(x) + static_cast<size_t>(m_width) * static_cast<size_t>(y)];
}

template <class TWrite>
bool CCoverageBuffer::Flush(ISurface* surface, const TWrite& write) const {
  // The box is clipped to the surface too: a buffer sized by a trimmed CG's
  // canvas is larger than its stored pixels.
  const common::CRect box = m_touched.ClipToSize(std::min(m_width, surface->GetWidth()),
                                                 std::min(m_height, surface->GetHeight()));
  // Each row starts at the box's first pixel, and the pixels are stepped four bytes apart.
  for (int32_t y = box.position.y; y < box.position.y + box.size.height; ++y) {
    uint8_t* pixel = surface->GetPixelAddress(box.position.x, y);
    const int32_t* cell = &m_cells[static_cast<size_t>(box.position.x) + static_cast<size_t>(m_width) * y];
    // Inside the box, cells still at -1 were never touched and are skipped.
    for (int32_t i = 0; i < box.size.width; ++i, pixel += 4, ++cell)
      if (*cell >= 0)
        write(pixel, *cell);
  }
  return true;
}

bool CCoverageBuffer::FlushColor(int32_t r, int32_t g, int32_t b, common::CInterfacePtr<ISurface> surface) const {
  if (m_cells.empty() || surface.IsNull())
    return false;
  const int32_t colour[3] = {Clamp255(r), Clamp255(g), Clamp255(b)};
  // For example, cell 128 with red 255 gives 128 x 255 / 255 = 128. The fourth byte is not
  // written.
  return Flush(surface.Get(), [&colour](uint8_t* p, int32_t c) {
    for (int k = 0; k < 3; ++k)
      p[k] = static_cast<uint8_t>(c * colour[k] / 255);
  });
}

bool CCoverageBuffer::FlushAlpha(int32_t a, common::CInterfacePtr<ISurface> surface) const {
  if (m_cells.empty() || surface.IsNull())
    return false;
  // Without an alpha map there is nothing to write, and that counts as success.
  if (!surface->HasAlpha())
    return true;
  const int32_t alpha = Clamp255(a);
  return Flush(surface.Get(), [alpha](uint8_t* p, int32_t c) { p[3] = static_cast<uint8_t>(c * alpha / 255); });
}

bool CCoverageBuffer::FlushColorAlpha(int32_t r, int32_t g, int32_t b, int32_t a,
                                      common::CInterfacePtr<ISurface> surface) const {
  if (m_cells.empty() || surface.IsNull())
    return false;
  if (!surface->HasAlpha())
    return FlushColor(r, g, b, surface);
  const uint8_t colour[3] = {static_cast<uint8_t>(Clamp255(r)), static_cast<uint8_t>(Clamp255(g)),
                             static_cast<uint8_t>(Clamp255(b))};
  const int32_t alpha = Clamp255(a);
  return Flush(surface.Get(), [&colour, alpha](uint8_t* p, int32_t c) {
    // The colour is written whole and only alpha is scaled: cell 255 with a 128 gives alpha 128.
    p[0] = colour[0];
    p[1] = colour[1];
    p[2] = colour[2];
    p[3] = static_cast<uint8_t>(c * alpha / 255);
  });
}

}  // namespace partsengine
