// Seeded random generators by seed, and points on quadratic Bezier curves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "parts/core/curves.h"
#include "base/rand521.h"

namespace {

using namespace partsengine;
using math3d::S3D;

std::vector<uint32_t> Draw(math::CRand521* generator, int count) {
  std::vector<uint32_t> words;
  for (int i = 0; i < count; ++i)
    words.push_back(generator->NextWord());
  return words;
}

TEST(RandManager, SelectingASeedRestartsItsSequence) {
  CRandManager manager;
  EXPECT_EQ(manager.GetCurrent(), nullptr);
  manager.Select(7);
  math::CRand521* first = manager.GetCurrent();
  // More than one refill's worth, so the rewind has refills to undo.
  const std::vector<uint32_t> sequence = Draw(first, 1200);
  manager.Select(7);
  EXPECT_EQ(manager.GetCurrent(), first);
  EXPECT_EQ(Draw(manager.GetCurrent(), 1200), sequence);

  math::CRand521 fresh;
  fresh.Seed(7);
  EXPECT_EQ(Draw(&fresh, 1200), sequence);
}

TEST(RandManager, KeepsTenGeneratorsDroppingTheOldest) {
  CRandManager manager;
  manager.Select(100);
  const std::vector<uint32_t> first = Draw(manager.GetCurrent(), 600);
  for (int32_t seed = 101; seed <= 110; ++seed)
    manager.Select(seed);
  EXPECT_EQ(manager.GetCount(), 10);
  EXPECT_EQ(manager.GetOrder().front(), 101);
  EXPECT_EQ(manager.GetOrder().back(), 110);

  // Seed 100 was dropped: made again, it draws its first sequence again, and
  // 101 goes in its place.
  manager.Select(100);
  EXPECT_EQ(manager.GetCount(), 10);
  EXPECT_EQ(manager.GetOrder().front(), 102);
  EXPECT_EQ(Draw(manager.GetCurrent(), 600), first);

  // Selecting a kept seed changes no order.
  manager.Select(105);
  EXPECT_EQ(manager.GetOrder().back(), 100);
}

TEST(Bezier, SamplesStopBeforeTheEnd) {
  std::vector<S3D> points(4);
  SampleQuadraticBezier({0, 0, 0}, {2, 4, 8}, {4, 0, 16}, points);
  const float ts[4] = {0.0f, 0.25f, 0.5f, 0.75f};
  for (int i = 0; i < 4; ++i) {
    const float t = ts[i];
    EXPECT_FLOAT_EQ(points[size_t(i)].x, 4.0f * t);
    EXPECT_FLOAT_EQ(points[size_t(i)].y, 8.0f * t * (1.0f - t));
    EXPECT_FLOAT_EQ(points[size_t(i)].z, 16.0f * t);
  }
}

TEST(Bezier, PointsByLength) {
  const S3D p0{10, 20, 1}, p1{60, 120, 2}, p2{110, 20, 3};
  std::vector<S3D> samples(1024);
  SampleQuadraticBezier(p0, p1, p2, samples);

  const S3D past = PointOnBezierByLength(p0, p1, p2, 1025);
  EXPECT_EQ(past.x, 0.0f);
  EXPECT_EQ(past.y, 0.0f);
  EXPECT_EQ(past.z, 0.0f);
  const S3D last = PointOnBezierByLength(p0, p1, p2, 1024);
  EXPECT_EQ(last.x, samples[1023].x);  // the last sample, not p2
  EXPECT_EQ(last.y, samples[1023].y);
  const S3D start = PointOnBezierByLength(p0, p1, p2, 0);
  EXPECT_NEAR(start.x, p0.x, 1e-3f);
  EXPECT_NEAR(start.y, p0.y, 1e-3f);

  // A curve starting at the origin takes its first sample's successor.
  std::vector<S3D> fromOrigin(1024);
  SampleQuadraticBezier({0, 0, 0}, p1, p2, fromOrigin);
  EXPECT_EQ(PointOnBezierByLength({0, 0, 0}, p1, p2, 0).x, fromOrigin[1].x);
}

TEST(Bezier, AStraightCurveAdvancesByA1024thOfItsLength) {
  const S3D p0{5, 5, 0}, p1{305, 405, 0}, p2{605, 805, 0};  // p1 halfway: a straight line
  float length = 0.0f;  // of the 1024 samples
  {
    std::vector<S3D> s(1024);
    SampleQuadraticBezier(p0, p1, p2, s);
    length = std::hypot(s[1023].x - s[0].x, s[1023].y - s[0].y);
  }
  const float step = length / 1024.0f;
  for (int32_t position : {1, 2, 3, 100, 511, 512, 513, 1000, 1022}) {
    const S3D p = PointOnBezierByLength(p0, p1, p2, position);
    const float along = std::hypot(p.x - p0.x, p.y - p0.y);
    EXPECT_NEAR(along, step * float(position), 0.01f) << position;
    EXPECT_NEAR(p.y - p0.y, (p.x - p0.x) * 4.0f / 3.0f, 0.01f) << position;  // on the line
  }
  // A target in the last segment ends on the last sample.
  std::vector<S3D> s(1024);
  SampleQuadraticBezier(p0, p1, p2, s);
  EXPECT_EQ(PointOnBezierByLength(p0, p1, p2, 1023).x, s[1023].x);
}

}  // namespace
