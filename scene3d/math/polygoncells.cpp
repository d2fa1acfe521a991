/*
 * Lays plane polygons over an x/z grid of cells and gathers the polygons near a point, box or
 * segment. Fill turns each item's extent into a cell range, counts entries per cell, prefix-sums
 * the counts into m_offsets and writes item indices into m_items, so each cell is one slice.
 * Gatherings clamp a range, walk its cells and mark items in a per-thread bitset so each item is
 * reported once, clearing what they set before returning. SegmentHitDepth and FindNearestPlaneHit
 * then pick the polygon hit of smallest depth under a matrix.
 */
#include "scene3d/math/polygoncells.h"

#include <algorithm>
#include <cmath>

namespace sealengine {

namespace {

// The cell of a range quotient, limited to 0 .. count - 1 (a value of 0 or
// less, or no number, is 0).
int32_t ClampedRangeCell(float quotient, int32_t count) {
  // The negated test also sends NaN to 0. With 128 cells, 5.7 gives 5, 127.9 gives 127 and -3.2
  // gives 0.
  if (!(quotient >= 1.0f))
    return 0;
  if (quotient >= static_cast<float>(count - 1))
    return count - 1;
  return static_cast<int32_t>(quotient);
}

// Whether the segment a + s d (0 <= s <= 1) crosses the side p + u e
// (0 <= u <= 1), both in x/z, ends included.
bool SegmentCrossesCellSide(const math3d::S3D& a, float dx, float dz, float px, float pz, float ex, float ez,
                            bool parallelCrossed) {
  // den is the x/z cross product of the two directions. Zero means they are parallel or
  // degenerate, and then the flag decides.
  const float den = dx * ez - dz * ex;
  if (den == 0.0f)
    return parallelCrossed;
  // By Cramer's rule, ns / den is the segment parameter s and nu / den is the side parameter u.
  const float ns = (px - a.x) * ez - (pz - a.z) * ex;
  const float nu = (px - a.x) * dz - (pz - a.z) * dx;
  // Checks 0 <= n / den <= 1 without dividing, for either sign of den; the ends count as crossing.
  const auto within = [den](float n) { return den > 0.0f ? (0.0f <= n && n <= den) : (den <= n && n <= 0.0f); };
  return within(ns) && within(nu);
}

// A bit per item, all clear between two gatherings of one thread.
std::vector<uint64_t>& GatheredItemBits(size_t itemCount) {
  // The bits are per thread, so concurrent queries never share them. The vector only grows, with
  // new words zero. Each gathering clears the words of the items it marked; clearing a whole word
  // is enough because every bit set in it came from that gathering.
  thread_local std::vector<uint64_t> bits;
  const size_t words = (itemCount + 63) / 64;
  if (bits.size() < words)
    bits.resize(words, 0);
  return bits;
}

}  // namespace

// ---- polygons -------------------------------------------------------------------------

void SPlanePolygon::SetPlane() {
  // The plane is n · p + planeDistance = 0, fixed through corner 0.
  normal = math3d::TriangleNormal(corners[0], corners[1], corners[2]);
  planeDistance = -(normal.x * corners[0].x + normal.y * corners[0].y + normal.z * corners[0].z);
}

bool SPlanePolygon::ContainsXZ(float x, float z) const {
  // Takes each edge's x/z cross product with the point. A positive result on any edge puts the
  // point outside, so a point on an edge counts as inside.
  static constexpr int kEdges[3][2] = {{2, 0}, {0, 1}, {1, 2}};
  for (const auto& edge : kEdges) {
    const math3d::S3D& a = corners[edge[0]];
    const math3d::S3D& b = corners[edge[1]];
    if ((b.x - a.x) * (z - b.z) - (b.z - a.z) * (x - b.x) > 0.0f)
      return false;
  }
  return true;
}

bool SPlanePolygon::ContainsPoint(const math3d::S3D& point) const {
  // Corners are taken relative to the point. sideOf is the triple product (u x v) · normal, which
  // is non-negative for all three pairs when the point lies within the triangle seen along the
  // normal, edges included.
  const math3d::S3D a{corners[0].x - point.x, corners[0].y - point.y, corners[0].z - point.z};
  const math3d::S3D b{corners[1].x - point.x, corners[1].y - point.y, corners[1].z - point.z};
  const math3d::S3D c{corners[2].x - point.x, corners[2].y - point.y, corners[2].z - point.z};
  const auto sideOf = [this](const math3d::S3D& u, const math3d::S3D& v) {
    return (u.y * v.z - u.z * v.y) * normal.x + (u.z * v.x - u.x * v.z) * normal.y + (u.x * v.y - u.y * v.x) * normal.z;
  };
  return sideOf(a, b) >= 0.0f && sideOf(b, c) >= 0.0f && sideOf(c, a) >= 0.0f;
}

float SPlanePolygon::HeightAt(float x, float z) const {
  // Solves the plane equation for y, so normal.y must not be zero. Normal (0, 1, 0) with
  // planeDistance -5 gives 5 everywhere.
  return (-(normal.x * x) - normal.z * z - planeDistance) / normal.y;
}

SPolygonExtent SPolygonExtent::Of(const SPlanePolygon& polygon) {
  const math3d::S3D* c = polygon.corners;
  return {std::min({c[0].x, c[1].x, c[2].x}), std::max({c[0].x, c[1].x, c[2].x}), std::min({c[0].z, c[1].z, c[2].z}),
          std::max({c[0].z, c[1].z, c[2].z})};
}

// ---- cells ----------------------------------------------------------------------------

void CPolygonCells::Clear() {
  m_offsets.clear();
  m_items.clear();
  m_itemCount = 0;
  minX = maxX = minZ = maxZ = 0.0f;
}

void CPolygonCells::SetBounds(float lowX, float highX, float lowZ, float highZ) {
  minX = lowX;
  maxX = highX;
  minZ = lowZ;
  maxZ = highZ;
}

float CPolygonCells::RangeQuotientX(float x) const {
  // Gives the position in cells: bounds 0 to 100 over 128 cells put x 50 at 64. Equal bounds give
  // infinite or NaN quotients, which ClampedRangeCell turns into 0 or the last cell.
  return (x - minX) * static_cast<float>(cellsX) * (1.0f / (maxX - minX));
}

float CPolygonCells::RangeQuotientZ(float z) const {
  return (z - minZ) * static_cast<float>(cellsZ) * (1.0f / (maxZ - minZ));
}

// When ranges is given, each item's cell range is left there for the caller.
void CPolygonCells::Fill(const std::vector<SExtent>& extents, bool widen, std::vector<SRange>* ranges) {
  const size_t cellCount = static_cast<size_t>(cellsX) * static_cast<size_t>(cellsZ);
  std::vector<SRange> own;
  std::vector<SRange>& used = ranges ? *ranges : own;
  used.resize(extents.size());
  for (size_t i = 0; i < extents.size(); ++i) {
    const SExtent& e = extents[i];
    SRange r{ClampedRangeCell(RangeQuotientX(e.minX), cellsX), ClampedRangeCell(RangeQuotientX(e.maxX), cellsX),
             ClampedRangeCell(RangeQuotientZ(e.minZ), cellsZ), ClampedRangeCell(RangeQuotientZ(e.maxZ), cellsZ)};
    // Widening adds one cell on each side, stopping at the grid's edges.
    if (widen) {
      if (r.x0 > 0)
        --r.x0;
      if (r.x1 < cellsX - 1)
        ++r.x1;
      if (r.z0 > 0)
        --r.z0;
      if (r.z1 < cellsZ - 1)
        ++r.z1;
    }
    used[i] = r;
  }

  // Two passes: count, then place; each cell keeps item order.  A set whose
  // lists would pass kMaxCellEntries gets no cells at all (every query then
  // finds nothing) instead of an allocation it cannot have.
  uint64_t total = 0;
  // Summing in 64 bits keeps large ranges from wrapping before the limit check.
  for (const SRange& r : used)
    total += static_cast<uint64_t>(r.x1 - r.x0 + 1) * static_cast<uint64_t>(r.z1 - r.z0 + 1);
  // Item indices must also fit in the uint32 lists.
  if (total > kMaxCellEntries || extents.size() > UINT32_MAX) {
    m_offsets.clear();
    m_items.clear();
    m_itemCount = 0;
    return;
  }
  // counts[c + 1] counts cell c. The running sum then makes counts[c] the start of cell c and
  // counts[cellCount] the total. Cells with 2, 0 and 3 entries give 0, 2, 2, 5.
  std::vector<uint32_t> counts(cellCount + 1, 0);
  for (const SRange& r : used)
    for (int32_t cz = r.z0; cz <= r.z1; ++cz)
      for (int32_t cx = r.x0; cx <= r.x1; ++cx)
        ++counts[static_cast<size_t>(cx + cz * cellsX) + 1];
  for (size_t i = 1; i <= cellCount; ++i)
    counts[i] += counts[i - 1];
  m_offsets = std::move(counts);
  m_items.assign(m_offsets[cellCount], 0);
  // Each cell has one write cursor starting at its offset. Items go in by ascending index, so
  // every cell lists them in ascending order.
  std::vector<uint32_t> next(m_offsets.begin(), m_offsets.end() - 1);
  for (size_t i = 0; i < used.size(); ++i) {
    const SRange& r = used[i];
    for (int32_t cz = r.z0; cz <= r.z1; ++cz)
      for (int32_t cx = r.x0; cx <= r.x1; ++cx)
        m_items[next[static_cast<size_t>(cx + cz * cellsX)]++] = static_cast<uint32_t>(i);
  }
  m_itemCount = extents.size();
}

std::span<const uint32_t> CPolygonCells::GetCell(int32_t index) const {
  if (index < 0 || index >= GetCellCount())
    return {};
  const size_t i = static_cast<size_t>(index);
  // The cell's slice runs from its offset to the next cell's offset.
  return {m_items.data() + m_offsets[i], m_offsets[i + 1] - m_offsets[i]};
}

int32_t CPolygonCells::FindPointCell(float x, float z) const {
  if (!HasCells())
    return -1;
  const float qx = (x - minX) * static_cast<float>(cellsX) / (maxX - minX);
  const float qz = (z - minZ) * static_cast<float>(cellsZ) / (maxZ - minZ);
  // Truncation toward zero: a quotient above -1 gives cell 0 or more.
  if (!(qx > -1.0f && qx < static_cast<float>(cellsX) && qz > -1.0f && qz < static_cast<float>(cellsZ)))
    return -1;
  // With 128 cells across, qx 3.7 and qz 2.2 give cell 3 + 2 x 128 = 259. A point on the max edge
  // (qx equal to cellsX) is outside.
  const int32_t cell = static_cast<int32_t>(qx) + static_cast<int32_t>(qz) * cellsX;
  return cell < GetCellCount() ? cell : -1;
}

bool CPolygonCells::GetRangeOf(float lowX, float highX, float lowZ, float highZ, SRange& range) const {
  // Quotients are tested before clamping, so a box wholly outside answers false instead of
  // snapping to an edge cell; NaN quotients fail these tests too.
  const float qx0 = RangeQuotientX(lowX);
  const float qx1 = RangeQuotientX(highX);
  const float qz0 = RangeQuotientZ(lowZ);
  const float qz1 = RangeQuotientZ(highZ);
  // x0 >= cellsX, x1 < 0 (and likewise for z), decided on the quotients.
  if (!(qx0 < static_cast<float>(cellsX) && qx1 > -1.0f && qz0 < static_cast<float>(cellsZ) && qz1 > -1.0f))
    return false;
  range = {ClampedRangeCell(qx0, cellsX), ClampedRangeCell(qx1, cellsX), ClampedRangeCell(qz0, cellsZ),
           ClampedRangeCell(qz1, cellsZ)};
  return true;
}

bool CPolygonCells::ClampRange(SRange& range) const {
  // A range wholly off the grid is refused; otherwise it is trimmed to the grid.
  if (range.x0 >= cellsX || range.x1 < 0 || range.z0 >= cellsZ || range.z1 < 0)
    return false;
  range.x0 = std::max(range.x0, 0);
  range.x1 = std::min(range.x1, cellsX - 1);
  range.z0 = std::max(range.z0, 0);
  range.z1 = std::min(range.z1, cellsZ - 1);
  return true;
}

bool CPolygonCells::GetSegmentRange(const math3d::S3D& a, const math3d::S3D& b, SRange& range) const {
  return GetRangeOf(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.z, b.z), std::max(a.z, b.z), range);
}

bool CPolygonCells::SegmentTakesCell(int32_t cx, int32_t cz, const math3d::S3D& a, const math3d::S3D& b,
                                     bool parallelSideCrossed) const {
  const float x0 = static_cast<float>(cx) * (maxX - minX) * (1.0f / static_cast<float>(cellsX)) + minX;
  const float x1 = static_cast<float>(cx + 1) * (maxX - minX) * (1.0f / static_cast<float>(cellsX)) + minX;
  const float z0 = static_cast<float>(cz) * (maxZ - minZ) * (1.0f / static_cast<float>(cellsZ)) + minZ;
  const float z1 = static_cast<float>(cz + 1) * (maxZ - minZ) * (1.0f / static_cast<float>(cellsZ)) + minZ;
  const float dx = b.x - a.x;
  const float dz = b.z - a.z;
  const float sideX = x1 - x0;
  const float sideZ = z1 - z0;
  // The segment takes the cell when it crosses a side, or else when both ends lie inside. A
  // segment with one end inside and the other outside always crosses a side.
  if (SegmentCrossesCellSide(a, dx, dz, x0, z0, 0.0f, sideZ, parallelSideCrossed) ||  // left
      SegmentCrossesCellSide(a, dx, dz, x0, z0, sideX, 0.0f, parallelSideCrossed) ||  // bottom
      SegmentCrossesCellSide(a, dx, dz, x0, z1, sideX, 0.0f, parallelSideCrossed) ||  // top
      SegmentCrossesCellSide(a, dx, dz, x1, z0, 0.0f, sideZ, parallelSideCrossed))    // right
    return true;
  // The test is half-open: the lower sides belong to the cell and the upper sides to its
  // neighbour.
  const auto inside = [&](const math3d::S3D& p) { return x0 <= p.x && p.x < x1 && z0 <= p.z && p.z < z1; };
  return inside(a) && inside(b);
}

void CPolygonCells::CollectRange(const SRange& range, std::vector<uint32_t>& items) const {
  // The output is emptied first, so having no cells or a range off the grid leaves it empty.
  items.clear();
  if (!HasCells())
    return;
  SRange r = range;
  if (!ClampRange(r))
    return;
  std::vector<uint64_t>& bits = GatheredItemBits(m_itemCount);
  for (int32_t cz = r.z0; cz <= r.z1; ++cz)
    for (int32_t cx = r.x0; cx <= r.x1; ++cx)
      for (const uint32_t item : GetCell(cx + cz * cellsX)) {
        uint64_t& word = bits[item >> 6];
        const uint64_t bit = uint64_t{1} << (item & 63);
        if (!(word & bit)) {
          word |= bit;
          items.push_back(item);
        }
      }
  for (const uint32_t item : items)
    bits[item >> 6] = 0;
  // The result is sorted ascending, whatever order the cells gave.
  std::sort(items.begin(), items.end());
}

bool CPolygonCells::LimitRowToSegment(int32_t cz, const math3d::S3D& a, const math3d::S3D& b, float reach,
                                      int32_t& x0, int32_t& x1) const {
  const float dx = b.x - a.x;
  const float dz = b.z - a.z;
  // Segments that are axis-parallel or not finite are not narrowed, and the row keeps its full
  // range.
  if (dx == 0.0f || dz == 0.0f || !std::isfinite(dx) || !std::isfinite(dz) || !std::isfinite(reach))
    return true;
  const float rowDepth = (maxZ - minZ) * (1.0f / static_cast<float>(cellsZ));
  const float z0 = static_cast<float>(cz) * (maxZ - minZ) * (1.0f / static_cast<float>(cellsZ)) + minZ;
  // The row's z band is widened by reach plus two rows. The segment's parameters at the band's
  // edges are clipped to 0 .. 1, and an empty interval skips the row. For a row from z 10 to 11
  // with margin 2, a.z 0 and dz 20, t runs from 0.4 to 0.65.
  const float margin = reach + 2.0f * rowDepth;
  float t0 = (z0 - margin - a.z) / dz;
  float t1 = (z0 + rowDepth + margin - a.z) / dz;
  if (t0 > t1)
    std::swap(t0, t1);
  t0 = std::max(t0, 0.0f);
  t1 = std::min(t1, 1.0f);
  if (t0 > t1)
    return false;
  // Takes the x span of that part of the segment, widened by reach and by two cells each way. It
  // only narrows x0 and x1 and never widens them.
  const float xa = a.x + dx * t0;
  const float xb = a.x + dx * t1;
  const float low = RangeQuotientX(std::min(xa, xb) - reach);
  const float high = RangeQuotientX(std::max(xa, xb) + reach);
  // Non-finite quotients leave the row as it was.
  if (std::isfinite(low) && std::isfinite(high)) {
    x0 = std::max(x0, ClampedRangeCell(low, cellsX) - 2);
    x1 = std::min(x1, ClampedRangeCell(high, cellsX) + 2);
  }
  return true;
}

bool CPolygonCells::AnyNearSegment(const SRange& range, const math3d::S3D& a, const math3d::S3D& b, float reach,
                                   const std::function<bool(uint32_t)>& test) const {
  if (!HasCells())
    return false;
  SRange r = range;
  if (!ClampRange(r))
    return false;
  std::vector<uint64_t>& bits = GatheredItemBits(m_itemCount);
  // seen records every marked item so its bit can be cleared afterwards, since nothing else keeps
  // these items.
  std::vector<uint32_t> seen;
  bool found = false;
  // The row and cell loops stop at the first item the test accepts, and each item is tested at
  // most once.
  for (int32_t cz = r.z0; cz <= r.z1 && !found; ++cz) {
    int32_t x0 = r.x0;
    int32_t x1 = r.x1;
    if (!LimitRowToSegment(cz, a, b, reach, x0, x1))
      continue;
    for (int32_t cx = x0; cx <= x1 && !found; ++cx)
      for (const uint32_t item : GetCell(cx + cz * cellsX)) {
        uint64_t& word = bits[item >> 6];
        const uint64_t bit = uint64_t{1} << (item & 63);
        if (word & bit)
          continue;
        word |= bit;
        seen.push_back(item);
        if (test(item)) {
          found = true;
          break;
        }
      }
  }
  for (const uint32_t item : seen)
    bits[item >> 6] = 0;
  return found;
}

void CPolygonCells::CollectSegment(const SRange& range, const math3d::S3D& a, const math3d::S3D& b,
                                   bool parallelSideCrossed, std::vector<uint32_t>& items, bool sorted) const {
  items.clear();
  if (!HasCells())
    return;
  SRange r = range;
  if (!ClampRange(r))
    return;
  // Only cells the segment passes can be taken: in each row, test the cells
  // under the part of the segment within two rows of it, and two more on
  // each side (a margin far above the rounding of these bounds).
  std::vector<uint64_t>& bits = GatheredItemBits(m_itemCount);
  for (int32_t cz = r.z0; cz <= r.z1; ++cz) {
    int32_t x0 = r.x0;
    int32_t x1 = r.x1;
    // With reach 0, only the cells under the segment's own x span, plus the margins, are tested
    // one by one.
    if (!LimitRowToSegment(cz, a, b, 0.0f, x0, x1))
      continue;
    for (int32_t cx = x0; cx <= x1; ++cx) {
      if (!SegmentTakesCell(cx, cz, a, b, parallelSideCrossed))
        continue;
      for (const uint32_t item : GetCell(cx + cz * cellsX)) {
        uint64_t& word = bits[item >> 6];
        const uint64_t bit = uint64_t{1} << (item & 63);
        if (!(word & bit)) {
          word |= bit;
          items.push_back(item);
        }
      }
    }
  }
  for (const uint32_t item : items)
    bits[item >> 6] = 0;
  // Left unsorted, items keep the order they were first met: row by row, then cell by cell.
  if (sorted)
    std::sort(items.begin(), items.end());
}

// ---- nearest hit ----------------------------------------------------------------------

bool SegmentHitDepth(const SPlanePolygon& polygon, const math3d::S3D& a, const math3d::S3D& d, const math3d::SMatrix& m,
                     float& depth, math3d::S3D& hit) {
  const math3d::S3D& n = polygon.normal;
  // den is zero when the segment runs parallel to the plane or has no length.
  const float den = n.x * d.x + n.y * d.y + n.z * d.z;
  if (den == 0.0f)
    return false;
  // t solves n · (a + t d) + planeDistance = 0. A t outside 0 .. 1, or NaN, is a miss.
  const float t = (-polygon.planeDistance - (n.x * a.x + n.y * a.y + n.z * a.z)) / den;
  if (!(t >= 0.0f && t <= 1.0f))
    return false;
  hit = {a.x + d.x * t, a.y + d.y * t, a.z + d.z * t};
  if (!polygon.ContainsPoint(hit))
    return false;
  // Depth is the hit's transformed z (column 2, with row vectors), divided by w from column 3
  // unless w is 1 or 0; a w of 2 halves it.
  depth = hit.x * m.m[0][2] + hit.y * m.m[1][2] + hit.z * m.m[2][2] + m.m[3][2];
  const float w = hit.x * m.m[0][3] + hit.y * m.m[1][3] + hit.z * m.m[2][3] + m.m[3][3];
  if (w != 1.0f && w != 0.0f)
    depth = depth * (1.0f / w);
  return true;
}

bool FindNearestPlaneHit(const std::vector<const SPlanePolygon*>& set, const math3d::S3D& a, const math3d::S3D& b,
                         const math3d::SMatrix& m, math3d::S3D& out) {
  // FLT_MAX marks that there is no hit yet; out is written only when a depth beats the best so
  // far.
  float best = FLT_MAX;
  const math3d::S3D d{b.x - a.x, b.y - a.y, b.z - a.z};
  for (const SPlanePolygon* polygon : set) {
    float depth = 0.0f;
    math3d::S3D hit;
    // Only a strictly smaller depth wins, so on equal depth the earlier polygon in the set is
    // kept.
    if (SegmentHitDepth(*polygon, a, d, m, depth, hit) && depth < best) {
      best = depth;
      out = hit;
    }
  }
  return best != FLT_MAX;
}

}  // namespace sealengine
