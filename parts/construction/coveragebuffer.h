// Anti-aliased shapes become pixels in one of two ways.  Direct shapes hand
// each covered pixel to a coverage sink, which writes it at once.  Buffered
// shapes (thick lines, polylines, arcs: several strokes of one outline) add
// their coverage to the target's coverage buffer, which keeps the largest
// coverage per pixel so overlapping strokes never darken a pixel twice; one
// flush then writes every touched pixel.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/interfaceptr.h"
#include "base/types.h"
#include "interfaces/isurface.h"

namespace partsengine {

// (x, y, coverage 1..255): pixel coordinates of the target surface.
using CoverageSink = std::function<void(int, int, int)>;

// What a buffered shape writes.
enum ECoverageMode : int32_t {
  kCoverageColor = 1,       // colour scaled by coverage
  kCoverageAlpha = 2,       // alpha scaled by coverage
  kCoverageColorAlpha = 3,  // colour, and alpha scaled by coverage
  kCoverageAccumulate = 4,  // into the buffer only; the caller sizes and flushes
};

// An inclusive box of pixels; empty while left > right.
struct CPixelBounds {
  int32_t left = 2147483647;
  int32_t top = 2147483647;
  int32_t right = -2147483647 - 1;
  int32_t bottom = -2147483647 - 1;

  void Include(int32_t x, int32_t y);
  bool IsEmpty() const { return left > right || top > bottom; }
  // The box clipped to 0 .. width - 1 x 0 .. height - 1; (0, 0, 0, 0) when
  // that is empty or a size is below 1.
  common::CRect ClipToSize(int32_t width, int32_t height) const;
};

class CCoverageBuffer {
public:
  // Clears, then width x height cells of -1 (untouched); false (and empty)
  // for a size below 1 or one too large to hold.
  bool Resize(int32_t width, int32_t height);
  // No cells (their memory given back), size 0 x 0, nothing touched.
  void Clear();
  // The cell keeps the larger of its value and the coverage clamped to
  // 0..255 (so coverage 0 marks an untouched cell touched); false outside.
  bool Add(int32_t x, int32_t y, int32_t coverage);

  // Write every touched cell of the box into the surface (inside both the
  // buffer and the surface).  False without cells or surface.
  //   FlushColor       R, G, B = cell x q(colour) / 255; alpha kept
  //   FlushAlpha       A = cell x q(a) / 255 (nothing, and true, without an
  //                    alpha map)
  //   FlushColorAlpha  R, G, B = q(colour), A = cell x q(a) / 255 (without
  //                    an alpha map: FlushColor)
  // q clamps to 0..255.  The buffer keeps its cells.
  bool FlushColor(int32_t r, int32_t g, int32_t b, common::CInterfacePtr<ISurface> surface) const;
  bool FlushAlpha(int32_t a, common::CInterfacePtr<ISurface> surface) const;
  bool FlushColorAlpha(int32_t r, int32_t g, int32_t b, int32_t a, common::CInterfacePtr<ISurface> surface) const;

  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  bool HasCells() const { return !m_cells.empty(); }
  // -1 outside or untouched.
  int32_t GetCell(int32_t x, int32_t y) const;
  const CPixelBounds& GetTouched() const { return m_touched; }

private:
  template <class TWrite>
  bool Flush(ISurface* surface, const TWrite& write) const;

  std::vector<int32_t> m_cells;
  int32_t m_width = 0;
  int32_t m_height = 0;
  CPixelBounds m_touched;
};

}  // namespace partsengine
