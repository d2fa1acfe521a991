/*
 * Keeps a cache of seeded random generators and finds points along a quadratic Bezier curve by
 * length. Select looks a seed up among the kept generators and rewinds it, or seeds a new one,
 * which may first drop the oldest one made. The map owns the generators and the order vector lists
 * their seeds by creation, so the two must change together. PointOnBezierByLength fills 1024
 * samples through SampleQuadraticBezier, measures the polyline in x and y only, and then walks the
 * same segments to the target length.
 */
#include "parts/core/curves.h"

#include <algorithm>
#include <cmath>

#include "base/rand521.h"

namespace partsengine {

// ===========================================================================
// CRandManager
// ===========================================================================

CRandManager::CRandManager() { m_order.reserve(kCapacity); }

// Defined here rather than in the header, because the header only forward-declares math::CRand521
// and the unique_ptr map needs the complete type to delete it.
CRandManager::~CRandManager() = default;

// A kept seed is rewound but keeps its place in m_order, so eviction follows creation order, not
// use.
void CRandManager::Select(int32_t seed) {
  m_current = nullptr;
  if (auto found = m_generators.find(seed); found != m_generators.end()) {
    m_current = found->second.get();
    m_current->Rewind();
    return;
  }
  // With 10 seeds kept, an 11th seed first drops m_order.front(), the oldest one made, so the map
  // never holds more than kCapacity entries.
  while (static_cast<int32_t>(m_order.size()) >= kCapacity) {
    m_generators.erase(m_order.front());
    m_order.erase(m_order.begin());
  }
  auto generator = std::make_unique<math::CRand521>();
  generator->Seed(seed);
  m_current = generator.get();
  m_generators.emplace(seed, std::move(generator));
  m_order.push_back(seed);
}

// ===========================================================================
// Curves
// ===========================================================================

namespace {

constexpr int32_t kLengthSamples = 1024;
// Exactly 1/1024 (a power of two), so multiplying the length by it and then by 1024 gives the
// length back with no rounding.
constexpr float kOneOverSamples = 0.0009765625f;

bool IsOrigin(const math3d::S3D& p) { return p.x == 0.0f && p.y == 0.0f && p.z == 0.0f; }

// Only x and y count, so a curve that moves only in z has length 0.
float PlanarDistance(const math3d::S3D& a, const math3d::S3D& b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// The weights u², 2tu and t² add up to (u + t)² = 1. For example, with n = 4 the parameter t takes
// 0, 0.25, 0.5 and 0.75, and at t = 0.5 the weights are 0.25, 0.5 and 0.25.
void SampleQuadraticBezier(const math3d::S3D& p0, const math3d::S3D& p1, const math3d::S3D& p2,
                           std::vector<math3d::S3D>& points) {
  const size_t n = points.size();
  if (n == 0)
    return;
  const float step = 1.0f / static_cast<float>(n);
  for (size_t i = 0; i < n; ++i) {
    const float t = step * static_cast<float>(i);
    const float u = 1.0f - t;
    const float a = u * u;
    const float b = 2.0f * t * u;
    const float c = t * t;
    points[i] = math3d::S3D{p0.x * a + p1.x * b + p2.x * c, p0.y * a + p1.y * b + p2.y * c,
                            p0.z * a + p1.z * b + p2.z * c};
  }
}

math3d::S3D PointOnBezierByLength(const math3d::S3D& p0, const math3d::S3D& p1, const math3d::S3D& p2,
                                  int32_t position) {
  // Negative positions are not refused. Their target is below every running total, so the back
  // factor clamps to 1 and the first sample, p0, comes back.
  if (position > kLengthSamples)
    return math3d::S3D{};
  std::vector<math3d::S3D> s(kLengthSamples);
  SampleQuadraticBezier(p0, p1, p2, s);
  float length = 0.0f;
  for (int32_t i = 1; i < kLengthSamples; ++i)
    length += PlanarDistance(s[size_t(i - 1)], s[size_t(i)]);
  // The length covers the 1023 segments from s[0] to s[1023]. Position 1024 gives a target equal
  // to that sum, reached at the last segment, while position 0 backs a whole segment from s[1] to
  // s[0], which is p0.
  const float target = static_cast<float>(position) * (length * kOneOverSamples);

  // Walk the segments in the same order, summing the same lengths, to the
  // one the target falls in.
  float walked = 0.0f;
  for (int32_t i = 1; i < kLengthSamples; ++i) {
    const math3d::S3D& from = s[size_t(i - 1)];
    const math3d::S3D& to = s[size_t(i)];
    const float segment = PlanarDistance(from, to);
    walked += segment;
    if (walked == target)
      return to;
    if (walked < target)
      continue;
    // A zero or negative segment would divide by zero below, so the segment's end is returned as
    // it stands.
    if (IsOrigin(from) || i == kLengthSamples - 1 || segment <= 0.0f)
      return to;
    // Back from the segment's end by the overshoot, within the segment: the
    // point lies on the polyline at the target length.
    const float back = std::min((walked - target) / segment, 1.0f);
    return math3d::S3D{to.x + back * (from.x - to.x), to.y + back * (from.y - to.y), to.z + back * (from.z - to.z)};
  }
  // Returns the origin when the walk ends without reaching the target.
  return math3d::S3D{};
}

}  // namespace partsengine
