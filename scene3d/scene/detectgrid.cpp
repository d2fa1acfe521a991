#include "scene3d/scene/detectgrid.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace sealengine {

namespace {

struct SDetectLinkPair {
  uint32_t cell;
  uint32_t a;
  uint32_t b;
};

// Working arrays of the build, kept by each thread that builds grids (about
// 80 bytes a polygon) so a rebuild, at every position change of a collision
// instance, reuses them.
struct SLinkScratch {
  std::vector<uint32_t> vertexOf;      // corner (polygon x 3 + i) -> vertex
  std::vector<uint32_t> vertexSlots;   // open addressing: vertex + 1, 0 free
  std::vector<math3d::S3D> vertices;   // distinct corner positions (bit for bit)
  std::vector<uint64_t> vertexCubes;   // each vertex's cube key
  std::vector<uint32_t> cubeOffsets;   // vertices filed by cube key
  std::vector<uint32_t> cubeVertices;
  std::vector<uint32_t> nearOffsets;   // vertex -> the vertices it meets
  std::vector<uint32_t> nearVertices;
  std::vector<uint32_t> edgeOffsets;   // lower vertex -> the edges from it
  std::vector<uint64_t> edgeEntries;   // higher vertex << 32 | edge (polygon x 3 + i)
  std::vector<SDetectLinkPair> pairs;
  std::vector<uint64_t> pairKeys;
};

SLinkScratch& LinkScratch() {
  thread_local SLinkScratch scratch;
  return scratch;
}

// Finds the pairs of polygons that may share an edge within the link
// tolerance.  Corners at the same position (bit for bit) become one vertex;
// each vertex lists the vertices it meets (CornersMeet, itself included
// unless a coordinate is not a number), found through cubes: a vertex within
// kReach of a cube's side is also looked up in the neighbouring cube.  kReach
// is above the tolerance distance (0.0316) by more than the rounding of a
// squared distance, so no meeting pair is missed.  An edge then matches the
// edges whose two vertices meet its two vertices, found in the list of edges
// filed under their lower vertex: a walk over vertex numbers, which follow
// the polygons' order, instead of over polygons spread across memory.
class CLinkEdgeIndex {
public:
  CLinkEdgeIndex(const std::vector<SDetectPolygon>& polygons, SLinkScratch& scratch)
      : m_polygons(polygons), m_scratch(scratch) {
    MakeVertices();
    MakeNearLists();
    FileEdges();
  }

  // Calls f(a, b) with a < b for pairs of polygons with matching edges (a
  // pair may come more than once), walking the polygons in order.
  template <class F>
  void ForEachMatch(F&& f) const {
    const std::vector<uint32_t>& vertexOf = m_scratch.vertexOf;
    const std::vector<uint32_t>& nearOffsets = m_scratch.nearOffsets;
    const std::vector<uint32_t>& nearVertices = m_scratch.nearVertices;
    const std::vector<uint32_t>& edgeOffsets = m_scratch.edgeOffsets;
    const std::vector<uint64_t>& edgeEntries = m_scratch.edgeEntries;
    const auto count = static_cast<uint32_t>(m_polygons.size());
    for (uint32_t a = 0; a < count; ++a)
      for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t p = vertexOf[a * 3 + i];
        const uint32_t q = vertexOf[a * 3 + (i + 1) % 3];
        for (uint32_t m = nearOffsets[p]; m < nearOffsets[p + 1]; ++m)
          for (uint32_t n = nearOffsets[q]; n < nearOffsets[q + 1]; ++n) {
            const uint32_t w0 = nearVertices[m], w1 = nearVertices[n];
            const uint32_t low = std::min(w0, w1), high = std::max(w0, w1);
            for (uint32_t k = edgeOffsets[low]; k < edgeOffsets[low + 1]; ++k) {
              const uint64_t entry = edgeEntries[k];
              const auto other = static_cast<uint32_t>(entry) / 3;
              if (static_cast<uint32_t>(entry >> 32) == high && other > a)
                f(a, other);
            }
          }
      }
  }

private:
  static constexpr double kReach = 0.032;
  static constexpr double kMinCubeSize = 0.08;  // above twice the reach: one neighbour per side at most
  static constexpr double kCubeLimit = 1152921504606846976.0;  // 2^60

  static double Square(double v) { return v * v; }

  static uint32_t BitsOf(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
  }

  static uint64_t HashPosition(const math3d::S3D& p) {
    uint64_t h = BitsOf(p.x) * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 29)) + BitsOf(p.y) * 0xC2B2AE3D27D4EB4Full;
    h = (h ^ (h >> 32)) + BitsOf(p.z) * 0x165667B19E3779F9ull;
    return h ^ (h >> 31);
  }

  static bool SameBits(const math3d::S3D& a, const math3d::S3D& b) {
    return BitsOf(a.x) == BitsOf(b.x) && BitsOf(a.y) == BitsOf(b.y) && BitsOf(a.z) == BitsOf(b.z);
  }

  // Numbers the distinct corner positions in the order they first appear.
  void MakeVertices() {
    const size_t corners = m_polygons.size() * 3;
    size_t capacity = 16;
    while (capacity < corners * 2)
      capacity *= 2;
    const size_t mask = capacity - 1;
    std::vector<uint32_t>& slots = m_scratch.vertexSlots;
    slots.assign(capacity, 0);
    std::vector<math3d::S3D>& vertices = m_scratch.vertices;
    vertices.clear();
    std::vector<uint32_t>& vertexOf = m_scratch.vertexOf;
    vertexOf.resize(corners);
    for (size_t c = 0; c < corners; ++c) {
      const math3d::S3D& p = m_polygons[c / 3].corners[c % 3];
      for (size_t slot = HashPosition(p) & mask;; slot = (slot + 1) & mask) {
        const uint32_t entry = slots[slot];
        if (entry == 0) {
          vertices.push_back(p);
          slots[slot] = static_cast<uint32_t>(vertices.size());
          vertexOf[c] = static_cast<uint32_t>(vertices.size() - 1);
          break;
        }
        if (SameBits(vertices[entry - 1], p)) {
          vertexOf[c] = entry - 1;
          break;
        }
      }
    }
  }

  // Lists for each vertex the vertices it meets, in vertex order.
  void MakeNearLists() {
    const std::vector<math3d::S3D>& vertices = m_scratch.vertices;
    const size_t count = vertices.size();
    // Cubes of half the mean edge length: most vertices then lie in one cube
    // only and share it with few others.
    double total = 0.0;
    for (const SDetectPolygon& polygon : m_polygons)
      for (int i = 0; i < 3; ++i) {
        const math3d::S3D& a = polygon.corners[i];
        const math3d::S3D& b = polygon.corners[(i + 1) % 3];
        total += std::sqrt(Square(double{b.x} - a.x) + Square(double{b.y} - a.y) + Square(double{b.z} - a.z));
      }
    const size_t edges = m_polygons.size() * 3;
    const double mean = edges ? total / static_cast<double>(edges) : 1.0;
    m_cubeSize = std::isfinite(mean) ? std::clamp(mean * 0.5, kMinCubeSize, 1e30) : 1e30;
    size_t capacity = 16;
    while (capacity < count)
      capacity *= 2;
    m_cubeMask = capacity - 1;

    std::vector<uint64_t>& cubes = m_scratch.vertexCubes;
    std::vector<uint32_t>& offsets = m_scratch.cubeOffsets;
    std::vector<uint32_t>& filed = m_scratch.cubeVertices;
    cubes.resize(count);
    offsets.assign(capacity + 1, 0);
    for (size_t v = 0; v < count; ++v) {
      cubes[v] = PointKey(vertices[v]);
      ++offsets[(cubes[v] & m_cubeMask) + 1];
    }
    for (size_t i = 1; i <= capacity; ++i)
      offsets[i] += offsets[i - 1];
    filed.resize(count);
    for (size_t v = 0; v < count; ++v)
      filed[offsets[cubes[v] & m_cubeMask]++] = static_cast<uint32_t>(v);
    for (size_t i = capacity; i > 0; --i)
      offsets[i] = offsets[i - 1];
    offsets[0] = 0;

    std::vector<uint32_t>& nearOffsets = m_scratch.nearOffsets;
    std::vector<uint32_t>& nearVertices = m_scratch.nearVertices;
    nearOffsets.resize(count + 1);
    nearVertices.clear();
    for (size_t v = 0; v < count; ++v) {
      nearOffsets[v] = static_cast<uint32_t>(nearVertices.size());
      uint64_t keys[8];
      const int keyCount = NearKeys(vertices[v], keys);
      size_t buckets[8];
      int bucketCount = 0;
      for (int k = 0; k < keyCount; ++k) {
        const size_t bucket = keys[k] & m_cubeMask;
        if (std::find(buckets, buckets + bucketCount, bucket) == buckets + bucketCount)
          buckets[bucketCount++] = bucket;
      }
      const size_t first = nearVertices.size();
      for (int b = 0; b < bucketCount; ++b)
        for (uint32_t k = offsets[buckets[b]]; k < offsets[buckets[b] + 1]; ++k)
          if (SDetectPolygon::CornersMeet(vertices[v], vertices[filed[k]]))
            nearVertices.push_back(filed[k]);
      if (nearVertices.size() - first > 1)
        std::sort(nearVertices.begin() + static_cast<std::ptrdiff_t>(first), nearVertices.end());
    }
    nearOffsets[count] = static_cast<uint32_t>(nearVertices.size());
  }

  // Files every edge under its lower vertex, with its higher vertex.
  void FileEdges() {
    const size_t count = m_scratch.vertices.size();
    const std::vector<uint32_t>& vertexOf = m_scratch.vertexOf;
    std::vector<uint32_t>& offsets = m_scratch.edgeOffsets;
    std::vector<uint64_t>& entries = m_scratch.edgeEntries;
    const size_t edges = m_polygons.size() * 3;
    offsets.assign(count + 1, 0);
    for (size_t e = 0; e < edges; ++e) {
      const uint32_t p = vertexOf[e], q = vertexOf[e - e % 3 + (e % 3 + 1) % 3];
      ++offsets[std::min(p, q) + 1];
    }
    for (size_t i = 1; i <= count; ++i)
      offsets[i] += offsets[i - 1];
    entries.resize(edges);
    for (size_t e = 0; e < edges; ++e) {
      const uint32_t p = vertexOf[e], q = vertexOf[e - e % 3 + (e % 3 + 1) % 3];
      entries[offsets[std::min(p, q)]++] = uint64_t{std::max(p, q)} << 32 | e;
    }
    for (size_t i = count; i > 0; --i)
      offsets[i] = offsets[i - 1];
    offsets[0] = 0;
  }

  int64_t CubeOf(double v) const {
    return static_cast<int64_t>(std::clamp(std::floor(v / m_cubeSize), -kCubeLimit, kCubeLimit));
  }

  // The cubes along one axis that lie within the reach of v (1 or 2).
  int NearCubes(float value, int64_t out[2]) const {
    const double v = value;
    const int64_t cube = CubeOf(v);
    out[0] = cube;
    const double low = static_cast<double>(cube) * m_cubeSize;
    if (v - low < kReach) {
      out[1] = cube - 1;
      return 2;
    }
    if (low + m_cubeSize - v < kReach) {
      out[1] = cube + 1;
      return 2;
    }
    return 1;
  }

  static uint64_t MixCube(int64_t x, int64_t y, int64_t z) {
    uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 29)) + static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full;
    h = (h ^ (h >> 32)) + static_cast<uint64_t>(z) * 0x165667B19E3779F9ull;
    return h ^ (h >> 31);
  }

  uint64_t PointKey(const math3d::S3D& p) const { return MixCube(CubeOf(p.x), CubeOf(p.y), CubeOf(p.z)); }

  int NearKeys(const math3d::S3D& p, uint64_t out[8]) const {
    int64_t xs[2], ys[2], zs[2];
    const int nx = NearCubes(p.x, xs), ny = NearCubes(p.y, ys), nz = NearCubes(p.z, zs);
    int n = 0;
    for (int i = 0; i < nx; ++i)
      for (int j = 0; j < ny; ++j)
        for (int k = 0; k < nz; ++k)
          out[n++] = MixCube(xs[i], ys[j], zs[k]);
    return n;
  }

  const std::vector<SDetectPolygon>& m_polygons;
  SLinkScratch& m_scratch;
  double m_cubeSize = 1.0;
  size_t m_cubeMask = 0;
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

  SLinkScratch& scratch = LinkScratch();
  const CLinkEdgeIndex index(m_polygons, scratch);
  std::vector<SDetectLinkPair>& pairs = scratch.pairs;
  pairs.clear();
  index.ForEachMatch([&](uint32_t a, uint32_t b) {
    const CPolygonCells::SRange& ra = ranges[a];
    const CPolygonCells::SRange& rb = ranges[b];
    const int32_t cx = std::max(ra.x0, rb.x0);
    const int32_t cz = std::max(ra.z0, rb.z0);
    if (cx > std::min(ra.x1, rb.x1) || cz > std::min(ra.z1, rb.z1))
      return;
    pairs.push_back({static_cast<uint32_t>(cx + cz * m_cells.cellsX), a, b});
  });
  // In the walk's order: by first shared cell, then a, then b; each pair
  // once.  Packed into one key when the indices fit in 24 bits.
  if (m_polygons.size() < (size_t{1} << 24)) {
    std::vector<uint64_t>& keys = scratch.pairKeys;
    keys.clear();
    for (const SDetectLinkPair& pair : pairs)
      keys.push_back(uint64_t{pair.cell} << 48 | uint64_t{pair.a} << 24 | pair.b);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (const uint64_t key : keys)
      SDetectPolygon::LinkIfAdjacent(m_polygons[(key >> 24) & 0xFFFFFF], m_polygons[key & 0xFFFFFF]);
    return;
  }
  std::sort(pairs.begin(), pairs.end(), [](const SDetectLinkPair& l, const SDetectLinkPair& r) {
    if (l.cell != r.cell)
      return l.cell < r.cell;
    if (l.a != r.a)
      return l.a < r.a;
    return l.b < r.b;
  });
  pairs.erase(std::unique(pairs.begin(), pairs.end(),
                          [](const SDetectLinkPair& l, const SDetectLinkPair& r) { return l.a == r.a && l.b == r.b; }),
              pairs.end());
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
