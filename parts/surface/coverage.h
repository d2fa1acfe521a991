// Coverage: how the anti-aliased shapes of the drawing programs turn into
// pixels.
//
// A rasteriser computes, for every pixel it touches, a coverage from 1 to 255
// (255 = wholly covered; the polygon filler may report more, see
// fillshapes.h) and hands it on.  Two roads lead to the surface:
//   - direct: a writer (shapetarget.h) writes the pixel at once;
//   - buffered: the strokes of one composite shape add their coverage to the
//     target's CCoverageBuffer, which keeps the largest value per pixel, and
//     one flush writes every touched pixel.  Overlapping strokes of one shape
//     (a ring and its rounded ends, the segments and joins of a thick
//     polyline) therefore never darken their overlaps.
//
// Colour values travel unclamped; q() below clamps where a flush says so.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/interfaceptr.h"
#include "base/types.h"

class ISurface;

namespace partsengine {

// (x, y, coverage) of one pixel of the target surface; coverage is above 0.
using CoverageSink = std::function<void(int x, int y, int coverage)>;

// What a buffered shape writes when its buffer is flushed.
enum CoverageMode : int32_t {
  kCoverageColor = 1,       // R, G, B scaled by coverage; alpha kept
  kCoverageAlpha = 2,       // A scaled by coverage; colour kept
  kCoverageColorAlpha = 3,  // R, G, B as they are; A scaled by coverage
  kCoverageAccumulate = 4,  // coverage into the buffer only; the caller sizes and flushes
};

// A signed value clamped to 0..255.
constexpr int32_t ClampByte(int64_t v) { return v >= 255 ? 255 : (v > 0 ? static_cast<int32_t>(v) : 0); }

// An inclusive box of pixels.  Empty: left = top = INT32_MAX and right =
// bottom = INT32_MIN, so the first included point sets all four.
class CPixelBounds {
public:
  void Include(int32_t x, int32_t y) {
    left = x < left ? x : left;
    top = y < top ? y : top;
    right = x > right ? x : right;
    bottom = y > bottom ? y : bottom;
  }
  // Both corners of another box (nothing when it is empty).
  void IncludeBox(const CPixelBounds& other);
  bool IsEmpty() const { return right < left || bottom < top; }
  void Reset() { *this = CPixelBounds(); }
  // The box clipped to 0..width-1 x 0..height-1 as a rectangle; the all-zero
  // rectangle when nothing is left, the box is empty or a size is below 1.
  common::CRect ClipToSize(int32_t width, int32_t height) const;

  int32_t left = INT32_MAX;
  int32_t top = INT32_MAX;
  int32_t right = INT32_MIN;
  int32_t bottom = INT32_MIN;
};

// Where a polygon with the given coordinate extremes is filled on a surface
// of the given size: `box`, its pixels clipped to the surface, and the
// columns start..end - 1 its crossings are clamped to (one either side of
// the box, within the surface).  False when nothing of it is on the surface.
struct SPolygonColumns {
  common::CRect box;
  int32_t start = 0;
  int32_t end = 0;
};
bool PolygonColumnsOnSurface(double minX, double minY, double maxX, double maxY, int32_t width, int32_t height,
                             SPolygonColumns& out);

// The per-surface buffer of a buffered shape: one cell per pixel, -1 while
// untouched, else the largest clamped coverage added (0..255).  It holds
// memory only between Resize and Clear.  Each row keeps the span of columns
// strokes have reached; cells are set to -1 as the span grows, and cells
// outside it read as untouched, so sizing a large surface costs nothing and
// a flush walks only the spans of the touched rows.
class CCoverageBuffer {
public:
  CCoverageBuffer() = default;
  CCoverageBuffer(const CCoverageBuffer&) = delete;
  CCoverageBuffer& operator=(const CCoverageBuffer&) = delete;

  // Clear, then width x height untouched cells; false (buffer empty) for a
  // size below 1, above 2^28 cells, or when the memory cannot be had.
  bool Resize(int32_t width, int32_t height);
  // Empty again, memory given back, touched box empty.
  void Clear();

  // The cell keeps max(cell, clamped coverage); a cell that takes a value
  // joins the touched box (coverage 0 on an untouched cell stores 0 and
  // counts as touched).  False outside the buffer.
  bool Add(int32_t x, int32_t y, int32_t coverage);
  // Add for count cells from (x, y) rightward, clipped to the buffer.
  void AddRun(int32_t x, int32_t y, int32_t count, int32_t coverage);
  // Add of coverages[i] at (x + i, y) for count cells, those at 0 or below
  // left out, clipped to the buffer.
  void AddSpan(int32_t x, int32_t y, int32_t count, const int32_t* coverages);

  // Write the touched cells into a surface (see coverage.cpp); false when
  // the buffer has no cells or the surface is missing.  The buffer keeps
  // its contents.
  bool FlushColor(int32_t r, int32_t g, int32_t b, common::CInterfacePtr<ISurface> surface) const;
  bool FlushAlpha(int32_t a, common::CInterfacePtr<ISurface> surface) const;
  bool FlushColorAlpha(int32_t r, int32_t g, int32_t b, int32_t a, common::CInterfacePtr<ISurface> surface) const;

  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  bool HasCells() const { return m_cells != nullptr; }
  const CPixelBounds& GetTouched() const { return m_touched; }
  // -1 for an untouched cell or a position outside the buffer.
  int32_t GetCell(int32_t x, int32_t y) const;

private:
  // Row y with its cells first..last (inside the buffer) ready.
  int16_t* Row(int32_t y, int32_t first, int32_t last);
  // mode 1 colour, 2 alpha, 3 colour and alpha.
  bool Flush(int mode, int32_t r, int32_t g, int32_t b, int32_t a, ISurface* surface) const;

  std::unique_ptr<int16_t[]> m_cells;  // -1 .. 255
  // Per row the ready span; an untouched row has first > last.
  struct SRowSpan {
    int32_t first;
    int32_t last;
  };
  std::vector<SRowSpan> m_rowSpans;
  int32_t m_width = 0;
  int32_t m_height = 0;
  CPixelBounds m_touched;
};

}  // namespace partsengine
