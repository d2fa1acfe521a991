// Hand-made and random collision floors for the collision tests and
// benchmarks, and the plain loops the grids are checked against: every
// polygon for heights and picks, every pair of every cell for links.
#pragma once

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "base/math3d.h"
#include "scene3d/scene/detectgrid.h"
#include "scene3d/scene/detectmap.h"

namespace collisionfloors {

using Triangles = std::vector<sealengine::SCollisionTriangle>;

inline math3d::S3D P(float x, float y, float z) { return {x, y, z}; }

// The triangle with its corners in the order whose normal points up (the
// given order, or a and c swapped).
inline sealengine::SCollisionTriangle Up(const math3d::S3D& a, const math3d::S3D& b, const math3d::S3D& c) {
  const float ny = (b.z - a.z) * (c.x - b.x) - (b.x - a.x) * (c.z - b.z);
  if (ny > 0.0f)
    return {{a, b, c}};
  return {{c, b, a}};
}

// The same triangle facing down.
inline sealengine::SCollisionTriangle Down(const math3d::S3D& a, const math3d::S3D& b, const math3d::S3D& c) {
  const sealengine::SCollisionTriangle up = Up(a, b, c);
  return {{up.points[2], up.points[1], up.points[0]}};
}

// The square [x0, x0 + size] x [z0, z0 + size] as two upward triangles split
// along the diagonal from (x0, z0), with the heights of its four corners
// (x0 z0, x1 z0, x0 z1, x1 z1).
inline void AddSquare(Triangles& out, float x0, float z0, float size, float y00, float y10, float y01, float y11) {
  const math3d::S3D a{x0, y00, z0}, b{x0 + size, y10, z0}, c{x0, y01, z0 + size}, d{x0 + size, y11, z0 + size};
  out.push_back(Up(a, b, d));
  out.push_back(Up(a, d, c));
}

inline Triangles FlatSquare(float x0, float z0, float size, float y) {
  Triangles out;
  AddSquare(out, x0, z0, size, y, y, y, y);
  return out;
}

// A floor of n x m squares of the given size from (0, 0), height h(x, z),
// skipping the squares for which hole(i, j) is true.
template <class Height, class Hole>
Triangles GridFloor(int n, int m, float size, Height h, Hole hole) {
  Triangles out;
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i) {
      if (hole(i, j))
        continue;
      const float x0 = static_cast<float>(i) * size;
      const float z0 = static_cast<float>(j) * size;
      AddSquare(out, x0, z0, size, h(x0, z0), h(x0 + size, z0), h(x0, z0 + size), h(x0 + size, z0 + size));
    }
  return out;
}

// A random floor of up to about `triangles` triangles: a bumpy grid with
// holes, a second smaller floor overlapping it higher up, copies of some
// triangles (edges shared by four), some corners moved by about the link
// tolerance, and a few walls and ceilings.
inline Triangles RandomMap(uint32_t seed, int triangles) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  Triangles out;
  const int side = std::max(2, static_cast<int>(std::sqrt(static_cast<float>(triangles) * 0.35f)));
  const float size = 0.5f + unit(random) * 2.0f;
  const float bump = unit(random) * 2.0f;
  const float holes = unit(random) * 0.25f;
  std::vector<char> hole(static_cast<size_t>(side * side));
  for (char& h : hole)
    h = unit(random) < holes;
  const auto height = [bump](float x, float z) { return bump * std::sin(x * 0.7f) * std::cos(z * 0.3f); };
  Triangles floor = GridFloor(side, side, size, height, [&](int i, int j) { return hole[static_cast<size_t>(i + j * side)] != 0; });
  out.insert(out.end(), floor.begin(), floor.end());
  // An overlapping upper floor, shifted by a fraction of a square.
  const int upper = side / 2;
  const float shift = unit(random) * size;
  Triangles top = GridFloor(upper, upper, size, [](float, float) { return 3.0f; }, [](int, int) { return false; });
  for (auto& t : top)
    for (auto& p : t.points) {
      p.x += shift;
      p.z += shift * 0.5f;
    }
  out.insert(out.end(), top.begin(), top.end());
  // Copies (non-manifold edges), jittered corners, walls and ceilings.
  const size_t base = out.size();
  for (size_t i = 0; i < base / 20; ++i)
    out.push_back(out[random() % base]);
  for (size_t i = 0; i < base / 10; ++i) {
    auto& t = out[random() % base];
    const float jitter = (unit(random) < 0.5f ? 0.02f : 0.04f) * (unit(random) < 0.5f ? -1.0f : 1.0f);
    t.points[random() % 3].x += jitter;
  }
  for (int i = 0; i < 10; ++i) {
    const float x = unit(random) * side * size, z = unit(random) * side * size;
    out.push_back({{P(x, 0, z), P(x + 1, 0, z), P(x, 2, z)}});
    out.push_back(Down(P(x, 1, z), P(x + 1, 1, z), P(x, 1, z + 1)));
  }
  return out;
}

// A grid over one list of triangles at an offset.
inline std::unique_ptr<sealengine::CDetectPolygonGrid> MakeGrid(const Triangles& triangles,
                                                                 const math3d::S3D& offset = {}) {
  const sealengine::DetectPolygonListPtr list = std::make_shared<const sealengine::CDetectPolygonList>(triangles, offset);
  return std::make_unique<sealengine::CDetectPolygonGrid>(std::span<const sealengine::DetectPolygonListPtr>(&list, 1));
}

// ---- plain references ---------------------------------------------------------------

// The highest polygon under (x, z) over every polygon.
template <class Polygon>
bool BruteHeight(const std::vector<Polygon>& polygons, float x, float z, float& y) {
  float best = -FLT_MAX;
  for (const Polygon& polygon : polygons)
    if (polygon.ContainsXZ(x, z))
      best = std::max(best, polygon.HeightAt(x, z));
  if (best == -FLT_MAX)
    return false;
  y = best;
  return true;
}

// Every polygon, in polygon order, for the nearest-hit loop.
template <class Polygon>
std::vector<const sealengine::SPlanePolygon*> AllPolygons(const std::vector<Polygon>& polygons) {
  std::vector<const sealengine::SPlanePolygon*> all;
  for (const Polygon& polygon : polygons)
    all.push_back(&polygon);
  return all;
}

// The links of a grid as polygon indices (-1 for a wall).
inline std::vector<std::array<int, 3>> LinkIndices(const std::vector<sealengine::SDetectPolygon>& polygons) {
  std::vector<std::array<int, 3>> out(polygons.size());
  for (size_t i = 0; i < polygons.size(); ++i)
    for (int e = 0; e < 3; ++e)
      out[i][static_cast<size_t>(e)] =
          polygons[i].links[e] ? static_cast<int>(polygons[i].links[e] - polygons.data()) : -1;
  return out;
}

// The links that walking every cell and linking every pair of its list
// gives, on a copy of the grid's polygons.
inline std::vector<std::array<int, 3>> PairWalkLinks(const sealengine::CDetectPolygonGrid& grid) {
  std::vector<sealengine::SDetectPolygon> copy = grid.GetPolygons();
  for (auto& polygon : copy)
    polygon.links[0] = polygon.links[1] = polygon.links[2] = nullptr;
  const sealengine::CPolygonCells& cells = grid.GetCells();
  for (int32_t c = 0; c < cells.GetCellCount(); ++c) {
    const std::span<const uint32_t> list = cells.GetCell(c);
    for (size_t i = 0; i < list.size(); ++i)
      for (size_t j = i + 1; j < list.size(); ++j)
        sealengine::SDetectPolygon::LinkIfAdjacent(copy[list[i]], copy[list[j]]);
  }
  return LinkIndices(copy);
}

// The smallest x/z distance between the segment p-q and any wall of the
// grid.
inline float DistanceToWalls(const sealengine::CDetectPolygonGrid& grid, const math3d::S3D& p, const math3d::S3D& q) {
  float best = FLT_MAX;
  for (const auto& polygon : grid.GetPolygons())
    for (int e = 0; e < 3; ++e) {
      if (!polygon.IsWall(e))
        continue;
      const math3d::S3D& a = polygon.corners[e];
      const math3d::S3D& b = polygon.corners[(e + 1) % 3];
      float s = 0.0f, t = 0.0f;
      math3d::S3D c1, c2;
      const float d = math3d::ClosestPointsSegmentSegment(P(p.x, 0, p.z), P(q.x, 0, q.z), P(a.x, 0, a.z),
                                                          P(b.x, 0, b.z), s, t, c1, c2);
      best = std::min(best, d);
    }
  return std::sqrt(best);
}

// A stand-in instance for the map manager: triangles and a position.
class CTriangleSource : public sealengine::IDetectMapSource {
public:
  CTriangleSource() = default;
  CTriangleSource(Triangles triangles, math3d::S3D position)
      : triangles(std::move(triangles)), position(position), kind(ETriangles::kCollected) {}

  ETriangles GetCollisionTriangles(Triangles& out) const override {
    if (kind == ETriangles::kCollected)
      out.insert(out.end(), triangles.begin(), triangles.end());
    return kind;
  }
  math3d::S3D GetPosition() const override { return position; }

  Triangles triangles;
  math3d::S3D position;
  ETriangles kind = ETriangles::kNoModel;
};

}  // namespace collisionfloors
