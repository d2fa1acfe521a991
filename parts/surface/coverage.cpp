/*
 * Collects antialiased coverage per pixel in a 16-bit buffer and then writes it onto a 32-bit
 * surface. AddSpan, AddRun and Add each keep, per cell, the larger of the old value and the new
 * coverage clamped to 0..255; a cell of -1 has never been reached. Each row records the span of
 * cells it has initialised, so Resize never clears the whole allocation: Row widens a span on
 * demand, and GetCell and Flush read only inside it. A touched box grows only where a cell was
 * raised, and a flush visits just that box cut by each row's span, writing colour, alpha or both.
 */
#include "parts/surface/coverage.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "interfaces/isurface.h"
#include "parts/surface/geometry.h"

namespace partsengine {

// ---- CPixelBounds ---------------------------------------------------------------

void CPixelBounds::IncludeBox(const CPixelBounds& other) {
  // An empty box adds nothing; otherwise its two corners widen this box.
  if (other.IsEmpty())
    return;
  Include(other.left, other.top);
  Include(other.right, other.bottom);
}

common::CRect CPixelBounds::ClipToSize(int32_t width, int32_t height) const {
  if (width <= 0 || height <= 0)
    return common::CRect();
  // The bounds are inclusive, so the result's width is r - l + 1; e.g. left -3, right 4 on width 3
  // clips to 0..2, a rect of width 3.
  const int32_t r = std::min(right, width - 1);
  const int32_t b = std::min(bottom, height - 1);
  const int32_t l = std::max(left, 0);
  const int32_t t = std::max(top, 0);
  // Bounds wholly off the surface, or a box that was never grown, give an empty rect.
  if (r < l || b < t)
    return common::CRect();
  return common::CRect(l, t, r - l + 1, b - t + 1);
}

bool PolygonColumnsOnSurface(double minX, double minY, double maxX, double maxY, int32_t width, int32_t height,
                             SPolygonColumns& out) {
  CPixelBounds bounds;
  bounds.Include(TruncToInt(minX), TruncToInt(minY));
  bounds.Include(TruncToInt(maxX), TruncToInt(maxY));
  out.box = bounds.ClipToSize(width, height);
  if (out.box.size.height <= 0)
    return false;
  // One column of slack on either side, clamped to the surface; e.g. minX 10.5, maxX 20.2 on width
  // 100 give box x 10 with width 11, so start 9 and end 22.
  const int64_t first = int64_t{out.box.position.x} - 1;
  const int64_t last = int64_t{out.box.position.x} + out.box.size.width + 1;
  out.start = first > 0 ? static_cast<int32_t>(first) : 0;
  out.end = static_cast<int32_t>(std::min<int64_t>(last, width));
  return out.end > out.start;
}

// ---- CCoverageBuffer -------------------------------------------------------------

namespace {

// A buffer of more cells than this is refused (2 bytes each: 512 MiB).
constexpr int64_t kMaxCells = int64_t{1} << 28;

}  // namespace

bool CCoverageBuffer::Resize(int32_t width, int32_t height) {
  // Cleared first, so a refused or failed resize leaves an empty buffer on which every Add and
  // Flush call does nothing.
  Clear();
  if (width < 1 || height < 1 || int64_t{width} * height > kMaxCells)
    return false;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Left uninitialised: Row() sets cells to -1 as a row's span grows.
  m_cells.reset(new (std::nothrow) int16_t[count]);
  if (!m_cells)
    return false;
  // first above last marks an empty span: no cell of the row is initialised yet.
  m_rowSpans.assign(static_cast<size_t>(height), SRowSpan{INT32_MAX, -1});
  m_width = width;
  m_height = height;
  return true;
}

void CCoverageBuffer::Clear() {
  m_cells.reset();
  std::vector<SRowSpan>().swap(m_rowSpans);
  m_width = 0;
  m_height = 0;
  m_touched.Reset();
}

int16_t* CCoverageBuffer::Row(int32_t y, int32_t first, int32_t last) {
  int16_t* row = m_cells.get() + static_cast<size_t>(y) * static_cast<size_t>(m_width);
  SRowSpan& span = m_rowSpans[static_cast<size_t>(y)];
  // A row's first use fills only the asked range with -1.
  if (span.first > span.last) {
    std::fill(row + first, row + last + 1, -1);
    span = SRowSpan{first, last};
    return row;
  }
  // Otherwise only the newly reached cells on either side are filled; e.g. span 5..9 asked for
  // 3..12 fills 3..4 and 10..12 and becomes 3..12. first and last must lie within the row.
  if (first < span.first) {
    std::fill(row + first, row + span.first, -1);
    span.first = first;
  }
  if (last > span.last) {
    std::fill(row + span.last + 1, row + last + 1, -1);
    span.last = last;
  }
  return row;
}

bool CCoverageBuffer::Add(int32_t x, int32_t y, int32_t coverage) {
  if (!m_cells || x < 0 || x >= m_width || y < 0 || y >= m_height)
    return false;
  int16_t& cell = Row(y, x, x)[x];
  // Coverage 0 still becomes 0, which is above -1, so it raises an untouched cell and grows the
  // touched box.
  const int16_t c = static_cast<int16_t>(ClampByte(coverage));
  if (cell < c) {
    cell = c;
    m_touched.Include(x, y);
  }
  return true;
}

void CCoverageBuffer::AddRun(int32_t x, int32_t y, int32_t count, int32_t coverage) {
  if (!m_cells || y < 0 || y >= m_height || count <= 0)
    return;
  const int64_t first = std::max<int64_t>(x, 0);
  const int64_t last = std::min<int64_t>(int64_t{x} + count - 1, m_width - 1);
  if (last < first)
    return;
  int16_t* row = Row(y, static_cast<int32_t>(first), static_cast<int32_t>(last));
  const int16_t c = static_cast<int16_t>(ClampByte(coverage));
  int64_t lo = -1;
  int64_t hi = -1;
  for (int64_t i = first; i <= last; ++i) {
    // Only cells the run raises count; lo and hi bound them, and the touched box takes those two
    // points.
    if (row[i] < c) {
      row[i] = c;
      if (lo < 0)
        lo = i;
      hi = i;
    }
  }
  if (lo >= 0) {
    m_touched.Include(static_cast<int32_t>(lo), y);
    m_touched.Include(static_cast<int32_t>(hi), y);
  }
}

void CCoverageBuffer::AddSpan(int32_t x, int32_t y, int32_t count, const int32_t* coverages) {
  if (!m_cells || y < 0 || y >= m_height || count <= 0)
    return;
  const int64_t first = std::max<int64_t>(x, 0);
  const int64_t last = std::min<int64_t>(int64_t{x} + count - 1, m_width - 1);
  if (last < first)
    return;
  int16_t* row = Row(y, static_cast<int32_t>(first), static_cast<int32_t>(last));
  // Without branches: a coverage at 0 or below becomes -1, which no cell
  // is below.
  int64_t lo = INT64_MAX;
  int64_t hi = -1;
  for (int64_t i = first; i <= last; ++i) {
    // coverages is indexed from the unclipped x, so clipping skips its leading entries; e.g. x -2
    // with count 5 reads coverages[2..4] for cells 0..2.
    const int32_t coverage = coverages[i - x];
    const int16_t c = static_cast<int16_t>(coverage > 0 ? ClampByte(coverage) : -1);
    const int16_t cell = row[i];
    const bool raised = cell < c;
    row[i] = raised ? c : cell;
    lo = raised ? std::min(lo, i) : lo;
    hi = raised ? i : hi;
  }
  if (hi >= 0) {
    m_touched.Include(static_cast<int32_t>(lo), y);
    m_touched.Include(static_cast<int32_t>(hi), y);
  }
}

// -1 both off the buffer and outside the row's initialised span, where the memory holds nothing
// meaningful.
int32_t CCoverageBuffer::GetCell(int32_t x, int32_t y) const {
  if (!m_cells || x < 0 || x >= m_width || y < 0 || y >= m_height)
    return -1;
  const SRowSpan& span = m_rowSpans[static_cast<size_t>(y)];
  if (x < span.first || x > span.last)
    return -1;
  return m_cells[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
}

bool CCoverageBuffer::FlushColor(int32_t r, int32_t g, int32_t b, common::CInterfacePtr<ISurface> surface) const {
  if (!m_cells || surface.IsNull())
    return false;
  return Flush(kCoverageColor, r, g, b, 0, surface.Get());
}

bool CCoverageBuffer::FlushAlpha(int32_t a, common::CInterfacePtr<ISurface> surface) const {
  if (!m_cells || surface.IsNull())
    return false;
  // A surface without alpha leaves nothing for this mode to write; that still counts as success.
  if (!surface->HasAlpha())
    return true;
  return Flush(kCoverageAlpha, 0, 0, 0, a, surface.Get());
}

bool CCoverageBuffer::FlushColorAlpha(int32_t r, int32_t g, int32_t b, int32_t a,
                                      common::CInterfacePtr<ISurface> surface) const {
  if (!m_cells || surface.IsNull())
    return false;
  // Without alpha only the colour channels are written.
  if (!surface->HasAlpha())
    return Flush(kCoverageColor, r, g, b, 0, surface.Get());
  return Flush(kCoverageColorAlpha, r, g, b, a, surface.Get());
}

namespace {

// Calls write(x, cell) for the cells of first..last that are not -1; runs of
// untouched cells are passed over eight at a time.
template <class Write>
void ForEachCoveredCell(const int16_t* cells, int32_t first, int32_t last, Write&& write) {
  int32_t x = first;
  while (x <= last) {
    if (last - x >= 7) {
      const int16_t* c = cells + x;
      // Cells are -1 or 0..255, so the AND of eight is negative only when every one carries the
      // sign bit, that is, all are -1.
      if ((c[0] & c[1] & c[2] & c[3] & c[4] & c[5] & c[6] & c[7]) < 0) {  // all eight are -1
        x += 8;
        continue;
      }
      for (const int32_t end = x + 8; x < end; ++x) {
        if (cells[x] >= 0)
          write(x, cells[x]);
      }
      continue;
    }
    if (cells[x] >= 0)
      write(x, cells[x]);
    ++x;
  }
}

}  // namespace

// The touched box, clipped to the buffer and to the surface itself (a buffer
// sized to a canvas larger than its surface never writes past the surface);
// per row only the span strokes reached.
bool CCoverageBuffer::Flush(int mode, int32_t r, int32_t g, int32_t b, int32_t a, ISurface* surface) const {
  // Surfaces of other depths are passed over but the call still returns true.
  if (surface->GetBitsPerPixel() != 32)
    return true;
  const common::CRect box = m_touched.ClipToSize(std::min(m_width, surface->GetWidth()),
                                                 std::min(m_height, surface->GetHeight()));
  const uint8_t cr = static_cast<uint8_t>(ClampByte(r));
  const uint8_t cg = static_cast<uint8_t>(ClampByte(g));
  const uint8_t cb = static_cast<uint8_t>(ClampByte(b));
  const int32_t ca = ClampByte(a);
  for (int32_t y = box.position.y; y < box.position.y + box.size.height; ++y) {
    const SRowSpan& span = m_rowSpans[static_cast<size_t>(y)];
    const int32_t first = std::max(box.position.x, span.first);
    const int32_t last = std::min(box.position.x + box.size.width - 1, span.last);
    if (last < first)
      continue;
    const int16_t* cells = m_cells.get() + static_cast<size_t>(y) * static_cast<size_t>(m_width);
    // Every write below is addressed from this pixel, four bytes per pixel.
    uint8_t* const origin = surface->GetPixelAddress(first, y);
    switch (mode) {
      case kCoverageColor:
        ForEachCoveredCell(cells, first, last, [&](int32_t x, int32_t cell) {
          uint8_t* pixel = origin + static_cast<ptrdiff_t>(x - first) * 4;
          // Colour mode scales each channel by coverage and leaves byte 3; e.g. cell 128 with red
          // 255 writes 128.
          pixel[0] = static_cast<uint8_t>(cell * cr / 255);
          pixel[1] = static_cast<uint8_t>(cell * cg / 255);
          pixel[2] = static_cast<uint8_t>(cell * cb / 255);
        });
        break;
      case kCoverageAlpha:
        ForEachCoveredCell(cells, first, last, [&](int32_t x, int32_t cell) {
          // Alpha mode writes only byte 3, scaled by coverage; the colour bytes stay as they are.
          origin[static_cast<ptrdiff_t>(x - first) * 4 + 3] = static_cast<uint8_t>(cell * ca / 255);
        });
        break;
      default:
        ForEachCoveredCell(cells, first, last, [&](int32_t x, int32_t cell) {
          uint8_t* pixel = origin + static_cast<ptrdiff_t>(x - first) * 4;
          // Colour and alpha mode writes full colour and scales only alpha; e.g. cell 255 with a
          // 128 gives alpha 128.
          pixel[0] = cr;
          pixel[1] = cg;
          pixel[2] = cb;
          pixel[3] = static_cast<uint8_t>(cell * ca / 255);
        });
        break;
    }
  }
  return true;
}

}  // namespace partsengine
