#include "scene3d/scene/detectgrid.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace sealengine {

namespace {

// Finds, for a corner, the corners of other polygons that may lie within
// the link tolerance of it.  Corners are hashed by cubes of kCubeSize; a
// query looks in its own cube and in each neighbouring cube that lies
// within kReach of it.  kReach is above the tolerance distance (0.0316) by
// more than the rounding of the squared distance, so every corner that the
// edge test accepts is offered (and more: the caller tests exactly).
class CLinkCornerTable {
public:
  explicit CLinkCornerTable(const std::vector<SDetectPolygon>& polygons) {
    const size_t count = polygons.size() * 3;
    size_t capacity = 16;
    while (capacity < count * 2)
      capacity *= 2;
    m_mask = capacity - 1;
    m_slots.assign(capacity, SSlot{});
    m_next.assign(count, -1);
    m_polygonOf.resize(count);
    for (size_t p = 0; p < polygons.size(); ++p)
      for (int c = 0; c < 3; ++c) {
        const size_t entry = p * 3 + static_cast<size_t>(c);
        m_polygonOf[entry] = static_cast<uint32_t>(p);
        const math3d::S3D& corner = polygons[p].corners[c];
        SSlot& slot = Find(SKey{CubeOf(corner.x), CubeOf(corner.y), CubeOf(corner.z)});
        m_next[entry] = slot.head;
        slot.head = static_cast<int32_t>(entry);
      }
  }

  // Calls f(polygon index) for every corner in the cubes near the point
  // (a polygon may come several times).
  template <class F>
  void ForEachNear(const math3d::S3D& point, F&& f) const {
    int64_t xs[3], ys[3], zs[3];
    const int nx = NearCubes(point.x, xs);
    const int ny = NearCubes(point.y, ys);
    const int nz = NearCubes(point.z, zs);
    for (int i = 0; i < nx; ++i)
      for (int j = 0; j < ny; ++j)
        for (int k = 0; k < nz; ++k) {
          const SSlot* slot = Lookup(SKey{xs[i], ys[j], zs[k]});
          if (!slot)
            continue;
          for (int32_t entry = slot->head; entry >= 0; entry = m_next[static_cast<size_t>(entry)])
            f(m_polygonOf[static_cast<size_t>(entry)]);
        }
  }

private:
  static constexpr double kCubeSize = 0.125;
  static constexpr double kReach = 0.032;
  static constexpr double kCubeLimit = 1152921504606846976.0;  // 2^60

  struct SKey {
    int64_t x = 0, y = 0, z = 0;
    bool operator==(const SKey&) const = default;
  };
  struct SSlot {
    SKey key;
    int32_t head = -1;
  };

  static int64_t CubeOf(double v) { return static_cast<int64_t>(std::clamp(std::floor(v / kCubeSize), -kCubeLimit, kCubeLimit)); }

  static int NearCubes(float value, int64_t out[3]) {
    const double v = value;
    const int64_t cube = CubeOf(v);
    int n = 0;
    out[n++] = cube;
    const double low = static_cast<double>(cube) * kCubeSize;
    if (v - low < kReach)
      out[n++] = cube - 1;
    if (low + kCubeSize - v < kReach)
      out[n++] = cube + 1;
    return n;
  }

  size_t HashOf(const SKey& key) const {
    uint64_t h = static_cast<uint64_t>(key.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(key.y) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
    h ^= static_cast<uint64_t>(key.z) * 0x165667B19E3779F9ull + (h >> 32);
    h ^= h >> 31;
    return static_cast<size_t>(h) & m_mask;
  }

  SSlot& Find(const SKey& key) {
    for (size_t i = HashOf(key);; i = (i + 1) & m_mask) {
      SSlot& slot = m_slots[i];
      if (slot.head < 0) {
        slot.key = key;
        return slot;
      }
      if (slot.key == key)
        return slot;
    }
  }

  const SSlot* Lookup(const SKey& key) const {
    for (size_t i = HashOf(key);; i = (i + 1) & m_mask) {
      const SSlot& slot = m_slots[i];
      if (slot.head < 0)
        return nullptr;
      if (slot.key == key)
        return &slot;
    }
  }

  size_t m_mask = 0;
  std::vector<SSlot> m_slots;
  std::vector<int32_t> m_next;
  std::vector<uint32_t> m_polygonOf;
};

struct SDetectLinkPair {
  uint32_t cell;
  uint32_t a;
  uint32_t b;
};

}  // namespace

CDetectPolygonGrid::CDetectPolygonGrid(std::span<const DetectPolygonListPtr> lists) {
  if (lists.empty())
    return;
  size_t total = 0;
  for (const DetectPolygonListPtr& list : lists)
    total += list ? list->GetPolygons().size() : 0;
  m_polygons.reserve(total);
  float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
  for (const DetectPolygonListPtr& list : lists) {
    if (!list)
      continue;
    m_polygons.insert(m_polygons.end(), list->GetPolygons().begin(), list->GetPolygons().end());
    list->GetBounds(minX, maxX, minZ, maxZ);
  }
  m_cells.SetBounds(minX, maxX, minZ, maxZ);

  std::vector<CPolygonCells::SExtent> extents(m_polygons.size());
  for (size_t i = 0; i < m_polygons.size(); ++i) {
    extents[i] = SPolygonExtent::Of(m_polygons[i]);
  }
  std::vector<CPolygonCells::SRange> ranges;
  m_cells.Fill(extents, kRules.widenByOneCell, &ranges);
  if (m_cells.HasCells())
    LinkNeighbours(ranges);
}

// The links are those of walking every cell and trying every pair (a, b) of
// its list with a before b: only pairs that share an edge change anything,
// and a pair's calls after its first change nothing (an edge of a still
// open then matched no edge of b before).  So it is enough to find the
// pairs that share an edge and a cell, and to link them in the order of the
// walk: by the first cell they share, then a, then b.
void CDetectPolygonGrid::LinkNeighbours(const std::vector<CPolygonCells::SRange>& ranges) {
  for (SDetectPolygon& polygon : m_polygons)
    polygon.links[0] = polygon.links[1] = polygon.links[2] = nullptr;

  const CLinkCornerTable table(m_polygons);
  std::vector<SDetectLinkPair> pairs;
  std::vector<uint32_t> candidates;
  for (uint32_t a = 0; a < m_polygons.size(); ++a) {
    candidates.clear();
    for (const math3d::S3D& corner : m_polygons[a].corners)
      table.ForEachNear(corner, [&](uint32_t b) {
        if (b > a)
          candidates.push_back(b);
      });
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    const CPolygonCells::SRange& ra = ranges[a];
    for (const uint32_t b : candidates) {
      const CPolygonCells::SRange& rb = ranges[b];
      const int32_t cx = std::max(ra.x0, rb.x0);
      const int32_t cz = std::max(ra.z0, rb.z0);
      if (cx > std::min(ra.x1, rb.x1) || cz > std::min(ra.z1, rb.z1))
        continue;
      if (!SDetectPolygon::ShareAnEdge(m_polygons[a], m_polygons[b]))
        continue;
      pairs.push_back({static_cast<uint32_t>(cx + cz * m_cells.cellsX), a, b});
    }
  }
  std::sort(pairs.begin(), pairs.end(), [](const SDetectLinkPair& l, const SDetectLinkPair& r) {
    if (l.cell != r.cell)
      return l.cell < r.cell;
    if (l.a != r.a)
      return l.a < r.a;
    return l.b < r.b;
  });
  for (const SDetectLinkPair& pair : pairs)
    SDetectPolygon::LinkIfAdjacent(m_polygons[pair.a], m_polygons[pair.b]);
}

// ---- point queries --------------------------------------------------------------------

bool CDetectPolygonGrid::GetHeight(float x, float z, float& y) const {
  return FindHighestFloor(m_cells, m_polygons, x, z, y);
}

const SDetectPolygon* CDetectPolygonGrid::FindPolygonAt(float x, float z) const {
  const int32_t cell = m_cells.FindPointCell(x, z);
  if (cell < 0)
    return nullptr;
  for (const uint32_t index : m_cells.GetCell(cell))
    if (m_polygons[index].ContainsXZ(x, z))
      return &m_polygons[index];
  return nullptr;
}

SDetectPolygon* CDetectPolygonGrid::FindPolygonAt(float x, float z) {
  return const_cast<SDetectPolygon*>(static_cast<const CDetectPolygonGrid*>(this)->FindPolygonAt(x, z));
}

std::vector<const SDetectPolygon*> CDetectPolygonGrid::PolygonsOf(const std::vector<uint32_t>& items) const {
  std::vector<const SDetectPolygon*> set;
  set.reserve(items.size());
  for (const uint32_t index : items)
    set.push_back(&m_polygons[index]);
  return set;
}

std::vector<const SDetectPolygon*> CDetectPolygonGrid::CollectPolygons(int32_t x0, int32_t x1, int32_t z0,
                                                                       int32_t z1) const {
  std::vector<uint32_t> items;
  m_cells.CollectRange({x0, x1, z0, z1}, items);
  return PolygonsOf(items);
}

bool CDetectPolygonGrid::GetDebugLines(std::vector<SDetectLine>& lines) const {
  for (const SDetectPolygon& polygon : m_polygons)
    for (int i = 0; i < 3; ++i) {
      const uint32_t color = polygon.IsWall(i) ? kWallEdgeColor : kLinkedEdgeColor;
      lines.push_back({{polygon.corners[i], color}, {polygon.corners[(i + 1) % 3], color}});
    }
  return true;
}

// ---- movement -------------------------------------------------------------------------

bool CDetectPolygonGrid::MoveWithCollision(const math3d::S3D& start, const math3d::S3D& target, float r,
                                           math3d::S3D& out) const {
  out = target;
  CPolygonCells::SRange range;
  std::vector<uint32_t> items;
  if (m_cells.HasCells() &&
      m_cells.GetRangeOf(std::min(start.x, target.x) - r, std::max(start.x, target.x) + r,
                         std::min(start.z, target.z) - r, std::max(start.z, target.z) + r, range))
    m_cells.CollectRange(range, items);
  ClipAtWalls(PolygonsOf(items), start, target, r, out);
  PushOut(out, r);
  float y = 0.0f;
  if (!GetHeight(out.x, out.z, y))
    return false;
  out.y = y;
  return true;
}

void CDetectPolygonGrid::ClipAtWalls(const std::vector<const SDetectPolygon*>& set, const math3d::S3D& start,
                                     const math3d::S3D& target, float r, math3d::S3D& out) const {
  float best = FLT_MAX;
  const float dx = target.x - start.x;
  const float dz = target.z - start.z;
  for (const SDetectPolygon* polygon : set)
    for (int i = 0; i < 3; ++i) {
      if (!polygon->IsWall(i))
        continue;
      const math3d::S3D& a = polygon->corners[i];
      const math3d::S3D& b = polygon->corners[(i + 1) % 3];
      const float ex = b.x - a.x;
      const float ez = b.z - a.z;
      const float den = dx * ez - dz * ex;
      if (den == 0.0f)
        continue;
      const float s = ((start.z - a.z) * ex - (start.x - a.x) * ez) / den;
      const float u = ((start.z - a.z) * dx - (start.x - a.x) * dz) / den;
      if (!(s >= 0.0f && s <= 1.0f && u >= 0.0f && u <= 1.0f))
        continue;
      const float hx = start.x + dx * s;
      const float hz = start.z + dz * s;
      const float distance = (hx - start.x) * (hx - start.x) + (hz - start.z) * (hz - start.z);
      if (!(distance < best))
        continue;
      best = distance;
      const float length = std::sqrt(ex * ex + ez * ez);
      out.x = hx + r * ez / length;
      out.y = 0.0f;
      out.z = hz - r * ex / length;
    }
}

void CDetectPolygonGrid::PushOut(math3d::S3D& p, float r) const {
  CPolygonCells::SRange range;
  if (!m_cells.HasCells() || !m_cells.GetRangeOf(p.x - r, p.x + r, p.z - r, p.z + r, range))
    return;
  std::vector<uint32_t> items;
  m_cells.CollectRange(range, items);
  const float rSquared = r * r;
  for (const uint32_t index : items)
    m_polygons[index].PushOutOfWalls(r, rSquared, p);
}

// ---- picking --------------------------------------------------------------------------

bool CDetectPolygonGrid::PickSegment(const math3d::S3D& a, const math3d::S3D& b, const math3d::SMatrix& m,
                                     math3d::S3D& out) const {
  return PickNearestPolygon(m_cells, m_polygons, a, b, m, kRules.parallelSideCrossed, out);
}

}  // namespace sealengine
