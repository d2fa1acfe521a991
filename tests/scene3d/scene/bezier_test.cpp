#include "scene3d/math/bezier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using sealengine::EvaluateCubicBezier;
using sealengine::SCubicBezier;

// The curve's y at x, found in double precision by plain bisection.
double ReferenceY(const SCubicBezier& c, double x) {
  double low = 0, high = 1;
  for (int i = 0; i < 100; ++i) {
    const double t = (low + high) / 2;
    const double cx = 3 * t * (1 - t) * (1 - t) * c.x1 + 3 * t * t * (1 - t) * c.x2 + t * t * t;
    (cx < x ? low : high) = t;
  }
  const double t = (low + high) / 2;
  return 3 * t * (1 - t) * (1 - t) * c.y1 + 3 * t * t * (1 - t) * c.y2 + t * t * t;
}

TEST(CubicBezier, AllZeroParametersPassTheInputThrough) {
  for (float x : {-3.0f, 0.0f, 0.25f, 1.0f, 2.5f})
    EXPECT_EQ(EvaluateCubicBezier({}, x), x);
}

TEST(CubicBezier, EndsMapToThemselvesForAnyControlPoints) {
  const SCubicBezier curves[] = {{0.42f, 0, 0.58f, 1}, {0.1f, 0.9f, 0.2f, 0.1f}, {1, 1, 0, 0}, {0.3f, -0.5f, 0.7f, 1.5f}};
  for (const SCubicBezier& c : curves) {
    EXPECT_EQ(EvaluateCubicBezier(c, 0), 0);
    EXPECT_EQ(EvaluateCubicBezier(c, 1), 1);
  }
}

// y(t) = x(t) on this curve: the answer is off only by the x error left
// after at most 16 halvings.
TEST(CubicBezier, DiagonalCurveFollowsItsInput) {
  for (float x = 0; x <= 1; x += 0.0625f)
    EXPECT_NEAR(EvaluateCubicBezier({0, 0, 1, 1}, x), x, 5e-5) << x;
}

TEST(CubicBezier, EasingCurvesMatchTheirCurveWithinTheSearchTolerance) {
  const SCubicBezier curves[] = {{0.42f, 0, 0.58f, 1}, {0.25f, 0.1f, 0.25f, 1}, {0.68f, -0.55f, 0.27f, 1.55f}};
  for (const SCubicBezier& c : curves)
    for (float x : {0.1f, 0.3f, 0.5f, 0.77f, 0.95f})
      EXPECT_NEAR(EvaluateCubicBezier(c, x), ReferenceY(c, x), 2e-4) << c.x1 << " " << x;
  // The symmetric ease answers 0.5 in the middle.
  EXPECT_NEAR(EvaluateCubicBezier({0.42f, 0, 0.58f, 1}, 0.5f), 0.5f, 1e-5);
}

TEST(CubicBezier, NaNParameterCountsAsNotZeroAndEnds) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // With y1 NaN the curve is not the linear one: the search runs and y is NaN.
  EXPECT_TRUE(std::isnan(EvaluateCubicBezier({0, nan, 0, 0}, 0.5f)));
}

}  // namespace
