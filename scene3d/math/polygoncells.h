// The cell layer shared by the scene's collision grid and a model's height
// grid: 128 x 128 cells over the x/z extent of a set of upward-facing
// triangles, each cell listing (as indices, in polygon order) the polygons
// whose x/z extent reaches it, and the queries that work on those cells.
//
// Cell of a coordinate: the quotient (v - min) x count / extent for the
// point queries (height, polygon under a point), (v - min) x count x
// (1 / extent) for filling and for every range of cells; truncated toward
// zero.  The two forms can differ by one cell at a border, which is what the
// collision grid's widening covers.  Quotients are compared as floats before
// they become integers, so a huge or non-finite coordinate is outside (a
// point) or clamped (a range) and never reaches an undefined conversion.
//
// The two grids differ in two rules only (SCellRules): the collision grid
// lists every polygon one cell beyond its own extent, and counts a cell side
// parallel to a pick segment as crossed; the height grid does neither.
#pragma once

#include <cfloat>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "base/math3d.h"

namespace sealengine {

struct SCellRules {
  bool widenByOneCell = false;
  bool parallelSideCrossed = false;
};

// The corners, the unit normal of the plane ((P1 - P0) x (P2 - P1)) and
// minus the dot product of normal and P0.
struct SPlanePolygon {
  math3d::S3D corners[3];
  math3d::S3D normal;
  float planeDistance = 0.0f;

  // Sets the normal and plane distance from the corners.
  void SetPlane();
  // Whether (x, z) lies inside the x/z projection, edges included; the
  // inside of a polygon whose normal points up.
  bool ContainsXZ(float x, float z) const;
  // Whether a point on the plane lies inside the polygon, edges included.
  bool ContainsPoint(const math3d::S3D& point) const;
  // The plane's height at (x, z).
  float HeightAt(float x, float z) const;
};

// The x/z extent of a polygon.
struct SPolygonExtent {
  float minX, maxX, minZ, maxZ;

  static SPolygonExtent Of(const SPlanePolygon& polygon);
};

class CPolygonCells {
public:
  static constexpr int32_t kCellsPerAxis = 128;
  // The most cell entries a set may have (256 MiB of lists; a floor of a
  // million small triangles needs about 16 million).
  static constexpr uint64_t kMaxCellEntries = uint64_t{1} << 26;

  using SExtent = SPolygonExtent;
  // Inclusive cell numbers.
  struct SRange {
    int32_t x0 = 0, x1 = -1, z0 = 0, z1 = -1;
  };

  // No cells, bounds 0.
  void Clear();
  void SetBounds(float minX, float maxX, float minZ, float maxZ);
  // Makes cellsX x cellsZ lists and lists item i in every cell of its
  // extent's range (clamped to the grid, widened when asked).  The ranges
  // used are handed back when `ranges` is given.
  void Fill(const std::vector<SExtent>& extents, bool widen, std::vector<SRange>* ranges = nullptr);

  bool HasCells() const { return !m_offsets.empty(); }
  int32_t GetCellCount() const { return HasCells() ? cellsX * cellsZ : 0; }
  std::span<const uint32_t> GetCell(int32_t index) const;

  // The cell of a point for the point queries; -1 outside the grid.
  int32_t FindPointCell(float x, float z) const;
  // The cells of the rectangle [lowX, highX] x [lowZ, highZ], clamped to the
  // grid; false when it lies wholly outside (or a bound is not a number).
  bool GetRangeOf(float lowX, float highX, float lowZ, float highZ, SRange& range) const;
  // Clamps a range given in cell numbers; false when it lies outside.
  bool ClampRange(SRange& range) const;
  // The range of cells that a segment's x/z projection spans.
  bool GetSegmentRange(const math3d::S3D& a, const math3d::S3D& b, SRange& range) const;
  // Whether the segment's x/z projection crosses a side of the cell, or
  // both of its end points lie inside the cell.
  bool SegmentTakesCell(int32_t cx, int32_t cz, const math3d::S3D& a, const math3d::S3D& b,
                        bool parallelSideCrossed) const;

  // The items of every cell of a range, each once, in item order.
  void CollectRange(const SRange& range, std::vector<uint32_t>& items) const;
  // Whether the test holds for an item of the cells of a range that lie
  // within `reach` (and a margin of two cells) of the segment's x/z
  // projection: enough for a test that only items within `reach` of the
  // segment can pass.  Each item is tested once at most, in no particular
  // order, until one passes.
  bool AnyNearSegment(const SRange& range, const math3d::S3D& a, const math3d::S3D& b, float reach,
                      const std::function<bool(uint32_t)>& test) const;
  // The items of the cells of a (clamped) range that the segment takes,
  // each once, in item order (in no order unless `sorted`).
  void CollectSegment(const SRange& range, const math3d::S3D& a, const math3d::S3D& b, bool parallelSideCrossed,
                      std::vector<uint32_t>& items, bool sorted = true) const;

  float minX = 0.0f;
  float maxX = 0.0f;
  float minZ = 0.0f;
  float maxZ = 0.0f;
  int32_t cellsX = kCellsPerAxis;
  int32_t cellsZ = kCellsPerAxis;

private:
  float RangeQuotientX(float x) const;
  // Narrows [x0, x1] to the cells of row cz that lie within `reach` and two
  // cells of the segment's x/z projection; false when none does.  Segments
  // along an axis, and values that are not finite, keep the whole row.
  bool LimitRowToSegment(int32_t cz, const math3d::S3D& a, const math3d::S3D& b, float reach, int32_t& x0,
                         int32_t& x1) const;
  float RangeQuotientZ(float z) const;
  std::vector<uint32_t> m_offsets;  // cell i lists m_items[m_offsets[i] .. m_offsets[i + 1])
  std::vector<uint32_t> m_items;
  size_t m_itemCount = 0;
};

// ---- queries over a polygon array and its cells -------------------------------------

// The highest plane height at (x, z) among the polygons of the point's cell
// that contain it in x/z; false (y untouched) when none does.
template <class Polygon>
bool FindHighestFloor(const CPolygonCells& cells, const std::vector<Polygon>& polygons, float x, float z, float& y) {
  const int32_t cell = cells.FindPointCell(x, z);
  if (cell < 0)
    return false;
  float best = -FLT_MAX;
  for (const uint32_t index : cells.GetCell(cell)) {
    const Polygon& polygon = polygons[index];
    if (!polygon.ContainsXZ(x, z))
      continue;
    const float height = polygon.HeightAt(x, z);
    if (height > best)
      best = height;
  }
  if (best == -FLT_MAX)
    return false;
  y = best;
  return true;
}

// Where the segment a + d meets the polygon's plane inside the polygon (d
// the segment's direction and length), and the depth of that point under M:
// its z, or z / w, in M's space.  false when it does not meet it (a segment
// in the plane never does).
bool SegmentHitDepth(const SPlanePolygon& polygon, const math3d::S3D& a, const math3d::S3D& d, const math3d::SMatrix& m,
                     float& depth, math3d::S3D& hit);

// Where the segment a-b first meets one of the polygons, "first" meaning the
// smallest depth under M; among equal depths the polygon earliest in the
// set.  `out` is written only by a hit.
bool FindNearestPlaneHit(const std::vector<const SPlanePolygon*>& set, const math3d::S3D& a, const math3d::S3D& b,
                         const math3d::SMatrix& m, math3d::S3D& out);

// The segment pick over a polygon array and its cells: FindNearestPlaneHit
// over the polygons of the cells the segment takes, in polygon order.  The
// cells' polygons are visited unsorted; keeping the smallest depth, and the
// lowest index among equal depths, gives the same answer.
template <class Polygon>
bool PickNearestPolygon(const CPolygonCells& cells, const std::vector<Polygon>& polygons, const math3d::S3D& a,
                        const math3d::S3D& b, const math3d::SMatrix& m, bool parallelSideCrossed,
                        math3d::S3D& out) {
  CPolygonCells::SRange range;
  if (!cells.HasCells() || !cells.GetSegmentRange(a, b, range))
    return false;
  std::vector<uint32_t> items;
  cells.CollectSegment(range, a, b, parallelSideCrossed, items, false);
  const math3d::S3D d{b.x - a.x, b.y - a.y, b.z - a.z};
  float best = FLT_MAX;
  uint32_t bestIndex = UINT32_MAX;
  for (const uint32_t index : items) {
    float depth = 0.0f;
    math3d::S3D hit;
    if (!SegmentHitDepth(polygons[index], a, d, m, depth, hit))
      continue;
    if (depth < best || (depth == best && bestIndex != UINT32_MAX && index < bestIndex)) {
      best = depth;
      bestIndex = index;
      out = hit;
    }
  }
  return bestIndex != UINT32_MAX;
}

}  // namespace sealengine
