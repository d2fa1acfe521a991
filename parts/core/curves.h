// Services of the flat animation player: sampling a quadratic Bezier curve
// and finding the point at a fraction of its length, and a small cache of
// seeded random generators that gives every particle emitter a reproducible
// sequence for its seed.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/math3d.h"

namespace math {
struct CRand521;
}

namespace partsengine {

// Up to 10 generators by seed.  Selecting a seed always restarts its
// sequence: a kept generator is rewound, a new one seeded, so the cache
// changes speed and memory, never the numbers drawn.
class CRandManager {
public:
  static constexpr int32_t kCapacity = 10;

  CRandManager();
  CRandManager(const CRandManager&) = delete;
  CRandManager& operator=(const CRandManager&) = delete;
  virtual ~CRandManager();

  // Makes the seed's generator current; past the capacity the oldest made
  // generator is dropped first.
  void Select(int32_t seed);
  // The generator selected last; null before the first Select.
  math::CRand521* GetCurrent() const { return m_current; }
  int32_t GetCount() const { return static_cast<int32_t>(m_generators.size()); }
  // Seeds of the kept generators, oldest first.
  const std::vector<int32_t>& GetOrder() const { return m_order; }

private:
  math::CRand521* m_current = nullptr;
  std::unordered_map<int32_t, std::unique_ptr<math::CRand521>> m_generators;
  std::vector<int32_t> m_order;
};

// Fills the n points with t = i / n for i = 0 .. n - 1: the last sample lies
// before p2.
void SampleQuadraticBezier(const math3d::S3D& p0, const math3d::S3D& p1, const math3d::S3D& p2,
                           std::vector<math3d::S3D>& points);

// The point at position / 1024 of the curve's length, measured along 1024
// samples in x and y; (0, 0, 0) for a position above 1024.  Position 1024
// is the last sample, not p2.
math3d::S3D PointOnBezierByLength(const math3d::S3D& p0, const math3d::S3D& p1, const math3d::S3D& p2,
                                  int32_t position);

}  // namespace partsengine
