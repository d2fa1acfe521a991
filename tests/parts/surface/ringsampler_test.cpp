// The row sampler of ring and ellipse edges gives the 8 x 8 sample coverage
// at every position, including sample rows that graze an ellipse's top and
// positions whose samples sit on an edge.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>
#include <vector>

#include "parts/surface/geometry.h"
#include "parts/surface/ringsampler.h"

namespace {

namespace ps = partsengine;

struct SRingCase {
  double orx, ory, irx, iry;
  int rotation;
};

// Every position of the box about the centre, row by row as the walk goes,
// with the offsets of the walk (whole, halves, and arbitrary fractions).
void ExpectSameAsSamples(const SRingCase& c, double fraction) {
  const double theta = ps::AxisAngle(c.rotation);
  const double cosine = std::cos(theta);
  const double sine = std::sin(theta);
  const double half = std::max(c.orx, c.ory);
  ps::CRingRowSampler ring(c.orx, c.ory, c.irx, c.iry, cosine, sine, half + 1.0);
  ps::CRingRowSampler disc(c.orx, c.ory, 0.0, 0.0, cosine, sine, half + 1.0);
  int sampled = 0;
  auto ringSamples = [&](double dx, double dy) {
    ++sampled;
    return ps::EllipseRingCoverage(dx, dy, c.irx, c.iry, c.orx, c.ory, cosine, sine);
  };
  auto discSamples = [&](double dx, double dy) {
    ++sampled;
    return ps::EllipseCoverage(dx, dy, c.orx, c.ory, cosine, sine);
  };
  const int n = static_cast<int>(2.0 * half) + 2;
  int mismatches = 0;
  int positions = 0;
  for (int j = -1; j < n; ++j) {
    const double dy = j - half + fraction;
    for (int i = -1; i < n; ++i) {
      const double dx = i - half + fraction;
      const int ringWant = ps::EllipseRingCoverage(dx, dy, c.irx, c.iry, c.orx, c.ory, cosine, sine);
      const int discWant = ps::EllipseCoverage(dx, dy, c.orx, c.ory, cosine, sine);
      mismatches += ring.Coverage(dx, dy, ringSamples) != ringWant;
      mismatches += disc.Coverage(dx, dy, discSamples) != discWant;
      positions += 2;
    }
  }
  EXPECT_EQ(mismatches, 0) << c.orx << "x" << c.ory << " hole " << c.irx << "x" << c.iry << " rot " << c.rotation
                           << " +" << fraction;
  // The intervals settle nearly every position on their own.
  EXPECT_LT(sampled, positions / 20 + 8) << c.orx << "x" << c.ory << " rot " << c.rotation;
}

// Discs and rings, round and flat, turned and not, thin and wide.
const SRingCase kRingCases[] = {
    {4, 4, 0, 0, 0},       {10, 10, 6, 6, 0},    {20.5, 20.5, 12.5, 12.5, 0}, {13, 7, 9, 3, 0},
    {13, 7, 9, 3, 30},     {13, 7, 9, 3, 90},    {40, 3, 36, 0, 45},          {1, 1, 0, 0, 0},
    {0.5, 2.5, 0, 0, 300}, {25, 25, 24, 24, 0},  {60, 30, 45, 15, 17},
};

TEST(RingRowSampler, GivesTheSampleCoverageEverywhere) {
  for (const SRingCase& c : kRingCases) {
    for (const double fraction : {0.0, 0.5, 0.3125, 0.0703125})
      ExpectSameAsSamples(c, fraction);
  }
}

// Whole rows at once: the runs and the positions left to the samples give
// every position's sample coverage, over the whole row and over windows cut
// from it (the walk clips rows to the surface).
void ExpectRowsSameAsSamples(const SRingCase& c, double fraction, bool axisTest = false) {
  const double theta = ps::AxisAngle(c.rotation);
  const double cosine = std::cos(theta);
  const double sine = std::sin(theta);
  const double half = std::max(c.orx, c.ory);
  const bool hole = c.irx > 0.0 && c.iry > 0.0;
  auto want = [&](double dx, double dy) {
    return hole ? ps::EllipseRingCoverage(dx, dy, c.irx, c.iry, c.orx, c.ory, cosine, sine)
                : ps::EllipseCoverage(dx, dy, c.orx, c.ory, cosine, sine);
  };
  ps::CRingRowSampler sampler(c.orx, c.ory, c.irx, c.iry, cosine, sine, half + 1.0);
  if (axisTest)
    sampler.UseAxisEllipseTest(c.orx, c.ory);
  const int n = static_cast<int>(2.0 * half) + 2;
  const int windows[][2] = {{-1, n - 1}, {n / 3, n - 1}, {-1, n / 2}, {n / 2, n / 2}};
  int mismatches = 0;
  int sampled = 0;
  int positions = 0;
  for (const auto& w : windows) {
    const int count = w[1] - w[0] + 1;
    for (int j = -1; j < n; ++j) {
      const double dy = j - half + fraction;
      auto at = [&](int64_t i) { return static_cast<double>(w[0] + i) - half + fraction; };
      std::vector<int> got(static_cast<size_t>(count), 0);
      std::vector<int> visits(static_cast<size_t>(count), 0);
      int64_t last = -1;
      auto run = [&](int64_t i0, int64_t i1, int coverage) {
        mismatches += i0 <= last || coverage <= 0;
        for (int64_t i = i0; i <= i1; ++i) {
          got[static_cast<size_t>(i)] = coverage;
          ++visits[static_cast<size_t>(i)];
        }
        last = i1;
      };
      auto sample = [&](int64_t i) {
        mismatches += i <= last;
        ++sampled;
        got[static_cast<size_t>(i)] = want(at(i), dy);
        ++visits[static_cast<size_t>(i)];
        last = i;
      };
      ASSERT_TRUE(sampler.Row(dy, at(0), at(count - 1), count, run, sample));
      for (int i = 0; i < count; ++i) {
        mismatches += got[static_cast<size_t>(i)] != want(at(i), dy) || visits[static_cast<size_t>(i)] > 1;
        ++positions;
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << c.orx << "x" << c.ory << " hole " << c.irx << "x" << c.iry << " rot " << c.rotation
                           << " +" << fraction;
  EXPECT_LT(sampled, positions / 20 + 32) << c.orx << "x" << c.ory << " rot " << c.rotation;
  // Unrotated fills on the eighths count every sample from the rows' reaches.
  if (axisTest && std::floor(fraction * 8.0) == fraction * 8.0 && std::floor(half * 8.0) == half * 8.0)
    EXPECT_EQ(sampled, 0) << c.orx << "x" << c.ory << " +" << fraction;
}

TEST(RingRowSampler, RowsGiveTheSampleCoverage) {
  // A wide ring of a large radius, a disc on whole pixels and a turned flat
  // disc besides the shared cases.
  std::vector<SRingCase> cases(std::begin(kRingCases), std::end(kRingCases));
  cases.insert(cases.end(), {{204, 204, 196, 196, 0}, {8, 8, 0, 0, 0}, {30, 12, 0, 0, 200}});
  for (const SRingCase& c : cases) {
    for (const double fraction : {0.0, 0.5, 0.3125, 0.0703125})
      ExpectRowsSameAsSamples(c, fraction);
  }
}

// Unrotated filled ellipses told their sample test: on the eighths the rows
// count every sample exactly (the reach of each sample row), elsewhere they
// take the intervals as before.
TEST(RingRowSampler, AxisEllipseRowsCountEverySample) {
  const SRingCase cases[] = {{4, 4, 0, 0, 0},     {8, 8, 0, 0, 0},     {13, 7, 0, 0, 0},
                             {0.5, 2.5, 0, 0, 0}, {1, 1, 0, 0, 0},     {7.25, 3.125, 0, 0, 0},
                             {60, 60, 0, 0, 0},   {2.3, 5.7, 0, 0, 0}, {0.125, 0.25, 0, 0, 0}};
  for (const SRingCase& c : cases) {
    for (const double fraction : {0.0, 0.5, 0.375, 0.3125, 0.0703125})
      ExpectRowsSameAsSamples(c, fraction, true);
  }
}

// Rows whose positions are not whole pixels apart, and unusable forms, are
// handed back to the caller untouched.
TEST(RingRowSampler, RowsItCannotSettleAreRefused) {
  int visits = 0;
  auto run = [&](int64_t, int64_t, int) { ++visits; };
  auto sample = [&](int64_t) { ++visits; };
  ps::CRingRowSampler disc(8.0, 8.0, 0.0, 0.0, 1.0, 0.0, 9.0);
  EXPECT_FALSE(disc.Row(0.5, -8.0, 8.5, 17, run, sample));
  EXPECT_FALSE(disc.Row(std::nan(""), -8.0, 8.0, 17, run, sample));
  EXPECT_FALSE(disc.Row(0.5, -8.0, 8.0, 0, run, sample));
  ps::CRingRowSampler wide(1e9, 1e-3, 0.0, 0.0, 1.0, 0.0, 1e9);
  EXPECT_FALSE(wide.Row(0.5, -8.0, 8.0, 17, run, sample));
  EXPECT_EQ(visits, 0);
  EXPECT_TRUE(disc.Row(0.5, -8.0, 8.0, 17, run, sample));
  EXPECT_GT(visits, 0);
}

// Sample rows exactly through an ellipse's top and sample columns exactly on
// its sides: the intervals leave those positions to the samples.
TEST(RingRowSampler, EdgesThroughSamplesAreSampled) {
  const double r = 8.0;
  ps::CRingRowSampler disc(r, r, 0.0, 0.0, 1.0, 0.0, r + 1.0);
  int sampled = 0;
  auto samples = [&](double dx, double dy) {
    ++sampled;
    return ps::EllipseCoverage(dx, dy, r, r, 1.0, 0.0);
  };
  // Row -8 holds the sample (0, -8) on the circle; column 8 the sample (8, 0).
  EXPECT_EQ(disc.Coverage(-0.5, -8.0, samples), ps::EllipseCoverage(-0.5, -8.0, r, r, 1.0, 0.0));
  EXPECT_EQ(disc.Coverage(8.0, -0.5, samples), ps::EllipseCoverage(8.0, -0.5, r, r, 1.0, 0.0));
  EXPECT_EQ(sampled, 2);
}

TEST(RingRowSampler, UnusableFormsFallBackToTheSamples) {
  int sampled = 0;
  auto samples = [&](double, double) {
    ++sampled;
    return 7;
  };
  ps::CRingRowSampler none(0.0, 5.0, 0.0, 0.0, 1.0, 0.0, 6.0);
  EXPECT_EQ(none.Coverage(1.0, 1.0, samples), 7);
  ps::CRingRowSampler wide(1e9, 1e-3, 0.0, 0.0, 1.0, 0.0, 1e9);
  EXPECT_EQ(wide.Coverage(1.0, 1.0, samples), 7);
  ps::CRingRowSampler nan(5.0, 5.0, 0.0, 0.0, 1.0, 0.0, std::nan(""));
  EXPECT_EQ(nan.Coverage(1.0, 1.0, samples), 7);
  EXPECT_EQ(sampled, 3);
}

}  // namespace
