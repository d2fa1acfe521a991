#include "parts/construction/fillshapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "parts/construction/geometry.h"
#include "parts/construction/regionwalk.h"
#include "parts/construction/shapetarget.h"
#include "parts/construction/shapekernels.h"

namespace partsengine {

// ---- circle ---------------------------------------------------------------------------------

bool CCircleFillShape::Rasterize(CoverageSink sink) {
  CSinkOutput out(sink);
  return Rasterize(out);
}

namespace {

// The edge positions of a disc row are counted with the very operations of
// CircleCoverage: sample rows dy + j / 8 squared once a row, sample columns
// dx + i / 8 squared per position, a sample inside when r^2 >= x^2 + y^2.
// The counting runs on lanes of the compiler's vectors (no fused
// multiply-add is ever formed: the wide variant enables no such
// instructions), so every sample decides as in the scalar test.
typedef double DiscLanes2 __attribute__((vector_size(16)));
typedef int64_t DiscMask2 __attribute__((vector_size(16)));
typedef double DiscLanes4 __attribute__((vector_size(32)));
typedef int64_t DiscMask4 __attribute__((vector_size(32)));

struct SDiscRow {
  double y2[8];
  double r2;
};

SDiscRow MakeDiscRow(double dy, double r2) {
  SDiscRow row;
  for (int j = 0; j < 8; ++j) {
    const double sy = dy + j * 0.125;
    row.y2[j] = sy * sy;
  }
  row.r2 = r2;
  return row;
}

// Coverages of positions k0..k1 into coverages[0..].
void CountDiscNarrow(const SWalkAxis& cols, int64_t k0, int64_t k1, const SDiscRow& row, int32_t* coverages) {
  for (int64_t k = k0; k <= k1; ++k) {
    const double dx = cols.Offset(k);
    DiscLanes2 xs[4];
    for (int m = 0; m < 4; ++m) {
      xs[m][0] = dx + (2 * m) * 0.125;
      xs[m][1] = dx + (2 * m + 1) * 0.125;
      xs[m] = xs[m] * xs[m];
    }
    DiscMask2 down = {0, 0};
    for (int j = 0; j < 8; ++j) {
      const double y2 = row.y2[j];
      for (const DiscLanes2& x : xs)
        down += row.r2 >= x + y2;
    }
    coverages[k - k0] = static_cast<int32_t>(-(down[0] + down[1])) * 255 / 64;
  }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TAZRE_DISC_WIDE 1
__attribute__((target("avx2"))) void CountDiscWide(const SWalkAxis& cols, int64_t k0, int64_t k1,
                                                   const SDiscRow& row, int32_t* coverages) {
  for (int64_t k = k0; k <= k1; ++k) {
    const double dx = cols.Offset(k);
    DiscLanes4 xs[2];
    for (int m = 0; m < 2; ++m) {
      for (int i = 0; i < 4; ++i)
        xs[m][i] = dx + (4 * m + i) * 0.125;
      xs[m] = xs[m] * xs[m];
    }
    DiscMask4 down = {0, 0, 0, 0};
    for (int j = 0; j < 8; ++j) {
      const double y2 = row.y2[j];
      down += row.r2 >= xs[0] + y2;
      down += row.r2 >= xs[1] + y2;
    }
    coverages[k - k0] = static_cast<int32_t>(-(down[0] + down[1] + down[2] + down[3])) * 255 / 64;
  }
}
#endif

using DiscCounter = void (*)(const SWalkAxis&, int64_t, int64_t, const SDiscRow&, int32_t*);

DiscCounter PickDiscCounter() {
#ifdef TAZRE_DISC_WIDE
  if (ShapeKernelsUseAvx2())
    return CountDiscWide;
#endif
  return CountDiscNarrow;
}

// The walk of a filled circle, row by row: the sample square of a position
// spans [d, d + 7/8] on either axis, so a row's bounds on y and a position's
// bounds on x settle it as wholly inside or wholly outside whenever the
// bounds clear r^2 by kDiscSlack (far more than the rounding of the sample
// test and of the bounds themselves); the positions between are sampled.
// Along a row "empty" flips once on either side of the centre and "full"
// holds on one interval, so short searches from the chord's estimate find
// the boundaries.  Positions and emission order are those of WalkRegion.
constexpr double kDiscSlack = 64.0 * 2.220446049250313e-16;
constexpr size_t kDiscBatch = 256;

// Columns on the sample grid: when the box's start and the centre are
// multiples of 1/8 and every offset is small, each sample column
// dx + i / 8 is exactly n / 8 for a whole n, its square is exact, and the
// sample test r^2 >= x^2 + y^2 holds exactly for |n| up to some N on each
// sample row (the sum grows with |n|).  A row then takes its eight N from a
// square root and a few exact tests, and a position's coverage is counted
// from them: the same samples decide, with far less work.
typedef int32_t ReachLanes __attribute__((vector_size(16)));

struct SDiscGrid {
  bool on = false;
  int64_t n0 = 0;  // 8 x the offset of cols.first; position k is n0 + 8 (k - first)
  int64_t limit = 0;
};

SDiscGrid MakeDiscGrid(const SWalkAxis& cols) {
  SDiscGrid grid;
  constexpr double kSmall = 1099511627776.0;  // 2^40
  constexpr double kSmallOffset = 4194304.0;  // 2^22: (8 offset)^2 stays below 2^53
  auto onGrid = [](double v) { return std::fabs(v) <= kSmall && std::floor(v * 8.0) == v * 8.0; };
  if (!cols.fromStart || cols.Empty() || !onGrid(cols.start) || !onGrid(cols.centre) ||
      !(std::fabs(static_cast<double>(cols.last)) <= kSmall))
    return grid;
  const double first = cols.Offset(cols.first);
  const double last = cols.Offset(cols.last);
  if (!(std::fabs(first) <= kSmallOffset) || !(std::fabs(last) + 1.0 <= kSmallOffset))
    return grid;
  grid.on = true;
  grid.n0 = static_cast<int64_t>(first * 8.0);
  grid.limit = static_cast<int64_t>(kSmallOffset) * 8;
  return grid;
}

// The largest n >= 0 whose sample on the row of y2 lies inside (-1 for
// none), found from a hint: the root of r^2 - y^2 is the reach without the
// rounding of the sum, so the hint is mostly right or one short.
int64_t DiscRowReach(double y2, double r2, int64_t hint, int64_t limit) {
  auto inside = [&](int64_t n) {
    const double sx = static_cast<double>(n) * 0.125;
    const double x2 = sx * sx;
    return r2 >= x2 + y2;
  };
  if (!inside(0))
    return -1;
  if (hint < limit && inside(hint)) {
    if (!inside(hint + 1))
      return hint;
    if (hint + 1 == limit || !inside(hint + 2))
      return hint + 1;
  }
  return LastTrueNear(0, limit, hint, inside);
}

// The hint for a row of y2: the root scaled to eighths (0 off the disc).
double DiscRowRoot(double y2, double r2, int64_t limit) {
  return std::min(std::sqrt(std::max(r2 - y2, 0.0)) * 8.0, static_cast<double>(limit));
}

void WalkDisc(const SWalkAxis& rows, const SWalkAxis& cols, double r2, CCoverageOutput& out) {
  const double fullBound = r2 * (1.0 - kDiscSlack);
  const double emptyBound = r2 * (1.0 + kDiscSlack);
  const int64_t c0 = cols.first;
  const int64_t c1 = cols.last;
  if (c1 < c0)
    return;
  // Left of split every square lies left of the centre; left of middle the
  // far side of a square is its left side.
  const int64_t split = FirstTrueNear(c0, c1, cols.IndexNear(-kSampleSpan),
                                      [&](int64_t k) { return cols.Offset(k) + kSampleSpan >= 0.0; });
  const DiscCounter count = PickDiscCounter();
  int32_t coverages[kDiscBatch];
  const int64_t middleOfRow = FirstTrueNear(c0, c1, cols.IndexNear(-kSampleSpan / 2),
                                            [&](int64_t k) { return cols.Offset(k) + kSampleSpan / 2 >= 0.0; });
  const SDiscGrid grid = MakeDiscGrid(cols);
  // With the rows on the grid too, sample row n / 8 and its mirror -n / 8
  // square to the same y^2 and share their reach: each is found once.
  const SDiscGrid rowGrid = grid.on ? MakeDiscGrid(rows) : SDiscGrid();
  constexpr int64_t kMirrorCache = 1 << 16;
  std::vector<int64_t> mirrored;
  if (rowGrid.on) {
    const int64_t nFirst = rowGrid.n0;
    const int64_t nLast = rowGrid.n0 + 8 * (rows.last - rows.first) + 7;
    const int64_t widest = std::max(nFirst < 0 ? -nFirst : nFirst, nLast < 0 ? -nLast : nLast);
    if (widest < kMirrorCache)
      mirrored.assign(static_cast<size_t>(widest) + 1, -2);
  }
  // Positions k0..k1 with their coverages at coverages[0..], handed out as
  // spans of neighbouring pixels (a position whose pixel does not follow the
  // last starts a new span).
  auto emit = [&](int64_t k0, int64_t k1, int32_t y) {
    int64_t from = k0;
    int32_t x = cols.Pixel(k0);
    for (int64_t k = k0 + 1; k <= k1 + 1; ++k) {
      const int32_t next = k <= k1 ? cols.Pixel(k) : 0;
      if (k <= k1 && int64_t{next} == int64_t{x} + (k - from))
        continue;
      out.Span(x, y, static_cast<int32_t>(k - from), coverages + (from - k0));
      from = k;
      x = next;
    }
  };
  // Wholly covered positions f0..f1 as runs of neighbouring pixels; where
  // positions share or skip a pixel, the runs break there.
  auto fullRun = [&](int64_t f0, int64_t f1, int32_t y) {
    if (cols.OnNeighbouringPixels(f0, f1)) {
      out.Run(cols.Pixel(f0), y, static_cast<int32_t>(f1 - f0 + 1), 255);
      return;
    }
    int64_t from = f0;
    int32_t x = cols.Pixel(f0);
    for (int64_t k = f0 + 1; k <= f1 + 1; ++k) {
      const int32_t next = k <= f1 ? cols.Pixel(k) : 0;
      if (k <= f1 && int64_t{next} == int64_t{x} + (k - from))
        continue;
      out.Run(x, y, static_cast<int32_t>(k - from), 255);
      from = k;
      x = next;
    }
  };
  for (int64_t j = rows.first; j <= rows.last; ++j) {
    const double dy = rows.Offset(j);
    if (grid.on) {
      int64_t reach[8];
      int64_t most = -1;
      int64_t least = grid.limit;
      double y2[8];
      double roots[8] = {};
      int64_t* known[8] = {};
      for (int s = 0; s < 8; ++s) {
        const double sy = dy + s * 0.125;
        y2[s] = sy * sy;
        if (!mirrored.empty()) {
          const int64_t n = rowGrid.n0 + 8 * (j - rows.first) + s;
          known[s] = &mirrored[static_cast<size_t>(n < 0 ? -n : n)];
          if (*known[s] != -2)
            continue;
        }
        roots[s] = DiscRowRoot(y2[s], r2, grid.limit);
      }
      for (int s = 0; s < 8; ++s) {
        if (known[s] != nullptr && *known[s] != -2) {
          reach[s] = *known[s];
        } else {
          reach[s] = DiscRowReach(y2[s], r2, static_cast<int64_t>(roots[s]), grid.limit);
          if (known[s] != nullptr)
            *known[s] = reach[s];
        }
        most = std::max(most, reach[s]);
        least = std::min(least, reach[s]);
      }
      if (most < 0)
        continue;
      ReachLanes reachLanes[2];  // within 2^25
      for (int s = 0; s < 8; ++s)
        reachLanes[s / 4][s % 4] = static_cast<int32_t>(reach[s]);
      // Position k holds the samples n0 + 8 (k - c0) + 0..7; floor and
      // ceiling divisions by 8 by shifts.
      auto firstFrom = [&](int64_t n) { return c0 - ((grid.n0 - n) >> 3); };  // first k with its n >= n
      auto lastUpTo = [&](int64_t n) { return c0 + ((n - grid.n0) >> 3); };   // last k with its n <= n
      const int64_t a = std::max(c0, firstFrom(-most - 7));
      const int64_t b = std::min(c1, lastUpTo(most));
      if (b < a)
        continue;
      const int32_t y = rows.Pixel(j);
      auto counted = [&](int64_t k0, int64_t k1) {
        for (int64_t k = k0; k <= k1;) {
          const int64_t k2 = std::min(k1, k + static_cast<int64_t>(kDiscBatch) - 1);
          for (int64_t q = k; q <= k2; ++q) {
            const int64_t n = grid.n0 + 8 * (q - c0);
            int32_t samples = 0;
            if (n + 7 < 0 || n >= 0) {
              // Left of the centre the samples from -reach on, right of it
              // those up to reach: reach + shift, clamped to 0..8, a row.
              const int32_t shift = static_cast<int32_t>(n < 0 ? n + 8 : 1 - n);
              const ReachLanes shifts = {shift, shift, shift, shift};
              const ReachLanes zero = {0, 0, 0, 0};
              const ReachLanes eight = {8, 8, 8, 8};
              ReachLanes sum = zero;
              for (const ReachLanes& r : reachLanes) {
                ReachLanes t = r + shifts;
                t = t > zero ? t : zero;
                t = t < eight ? t : eight;
                sum += t;
              }
              samples = sum[0] + sum[1] + sum[2] + sum[3];
            } else {
              for (int s = 0; s < 8; ++s) {
                samples += static_cast<int32_t>(
                    std::max<int64_t>(0, std::min(n + 7, reach[s]) - std::max(n, -reach[s]) + 1));
              }
            }
            coverages[q - k] = samples * 255 / 64;
          }
          emit(k, k2, y);
          k = k2 + 1;
        }
      };
      int64_t f0 = b + 1;
      int64_t f1 = b;
      if (least >= 3) {
        f0 = std::max(a, firstFrom(-least));
        f1 = std::min(b, lastUpTo(least - 7));
      }
      if (f1 < f0) {
        counted(a, b);
        continue;
      }
      counted(a, f0 - 1);
      fullRun(f0, f1, y);
      counted(f1 + 1, b);
      continue;
    }
    const double dyEnd = dy + kSampleSpan;
    const double nearY = (dy <= 0.0 && 0.0 <= dyEnd) ? 0.0 : std::min(std::fabs(dy), std::fabs(dyEnd));
    const double farY = std::max(std::fabs(dy), std::fabs(dyEnd));
    const double nearY2 = nearY * nearY;
    const double farY2 = farY * farY;
    if (!(nearY2 <= emptyBound))
      continue;
    const int32_t y = rows.Pixel(j);
    auto empty = [&](int64_t k) {
      const double dx = cols.Offset(k);
      const double dxEnd = dx + kSampleSpan;
      const double nearX = (dx <= 0.0 && 0.0 <= dxEnd) ? 0.0 : std::min(std::fabs(dx), std::fabs(dxEnd));
      return nearX * nearX + nearY2 > emptyBound;
    };
    auto full = [&](int64_t k) {
      const double dx = cols.Offset(k);
      const double farX = std::max(std::fabs(dx), std::fabs(dx + kSampleSpan));
      return farX * farX + farY2 <= fullBound;
    };
    const double halfEmpty = std::sqrt(std::max(emptyBound - nearY2, 0.0));
    const int64_t a = FirstTrueNear(c0, split - 1, cols.IndexNear(-halfEmpty - kSampleSpan),
                                    [&](int64_t k) { return !empty(k); });
    const int64_t b = FirstTrueNear(split, c1, cols.IndexNear(halfEmpty), empty) - 1;
    if (b < a)
      continue;
    int64_t f0 = 1;
    int64_t f1 = 0;
    if (farY2 < fullBound) {
      const double halfFull = std::sqrt(fullBound - farY2);
      const int64_t middle = std::clamp(middleOfRow, a, b + 1);
      const int64_t left = FirstTrueNear(a, middle - 1, cols.IndexNear(-halfFull), full);
      const bool rightFull = middle <= b && full(middle);
      if (left <= middle - 1 || rightFull) {
        f0 = left;
        f1 = rightFull ? LastTrueNear(middle, b, cols.IndexNear(halfFull - kSampleSpan), full) : middle - 1;
      }
    }
    const SDiscRow discRow = MakeDiscRow(dy, r2);
    auto sample = [&](int64_t k0, int64_t k1) {
      while (k0 <= k1) {
        const int64_t k2 = std::min(k1, k0 + static_cast<int64_t>(kDiscBatch) - 1);
        count(cols, k0, k2, discRow, coverages);
        emit(k0, k2, y);
        k0 = k2 + 1;
      }
    };
    if (f1 < f0) {
      sample(a, b);
      continue;
    }
    sample(a, f0 - 1);
    fullRun(f0, f1, y);
    sample(f1 + 1, b);
  }
}

}  // namespace

bool CCircleFillShape::Rasterize(CCoverageOutput& out) {
  if (!HoldsSurface(target) || !(radius > 0.0))
    return false;
  const SWalkAxis rows = MakeStepAxis(centreY - radius, centreY + radius, centreY, target->GetHeight());
  const SWalkAxis cols = MakeStepAxis(centreX - radius, centreX + radius, centreX, target->GetWidth());
  const double r2 = radius * radius;
  auto walk = [&](CCoverageOutput& to) {
    // Radii below 1 and near the end of the double range take the general walk.
    if (r2 >= 1.0 && r2 < 1e300) {
      WalkDisc(rows, cols, r2, to);
      return;
    }
    const SRingRegion region = MakeRingRegion(radius, radius, 0.0, 0.0, 1.0, 0.0, radius + 1.0);
    auto exact = [r2](double dx, double dy) { return CircleCoverage(dx, dy, r2); };
    WalkRegion(rows, cols, region, exact, SAngleFilter(), to);
  };
  if (mask != nullptr) {
    CMaskedOutput masked(*mask, out);
    walk(masked);
  } else {
    walk(out);
  }
  return true;
}

// ---- ellipse --------------------------------------------------------------------------------

bool CEllipseFillShape::Rasterize(CoverageSink sink) {
  CSinkOutput out(sink);
  return Rasterize(out);
}

bool CEllipseFillShape::Rasterize(CCoverageOutput& out) {
  if (!HoldsSurface(target) || !(radiusX > 0.0) || !(radiusY > 0.0))
    return false;
  const double theta = AxisAngle(rotation);
  const double cosine = std::cos(theta);
  const double sine = std::sin(theta);
  const double half = radiusY > radiusX ? radiusY : radiusX;
  const int64_t n = TruncToCount(2.0 * half);
  if (n <= 0)
    return true;
  const SWalkAxis rows = MakeCentredAxis(centreY, half, n, target->GetHeight());
  const SWalkAxis cols = MakeCentredAxis(centreX, half, n, target->GetWidth());
  const SRingRegion region = MakeRingRegion(radiusX, radiusY, 0.0, 0.0, cosine, sine, half + 1.0);
  const double rx = radiusX;
  const double ry = radiusY;
  auto exact = [=](double dx, double dy) { return EllipseCoverage(dx, dy, rx, ry, cosine, sine); };
  WalkRegion(rows, cols, region, exact, SAngleFilter(), out);
  return true;
}

// ---- sector ---------------------------------------------------------------------------------

namespace {

// The walk of an unrotated sector whose rows and columns lie on the sample
// grid (the box's half size a multiple of 1/8): a sample (sx, sy) is inside
// when (sy / ry)^2 + (sx / rx)^2 <= 1, each quotient a product with 1 / r,
// as EllipseCoverage takes it unrotated.  On a sample row that holds for
// |n| up to a reach N (sx = n / 8, exact, the sum growing with |n|), so a
// row takes its eight reaches from a square root confirmed by the test, cuts
// its positions to those the direction range passes, and writes whole runs
// of full coverage, counting only the edge positions from the reaches.
struct SAxisSectorTest {
  double invRx;
  double invRy;
  double eightRx;
  bool Inside(int64_t n, double v2) const {
    const double u = static_cast<double>(n) * 0.125 * invRx;
    return v2 + u * u <= 1.0;
  }
  // The largest n >= 0 inside on the sample row of v2 (-1 for none): the
  // root is the reach without the rounding of the test, so it is mostly
  // right or one short; a search from it settles the rest.
  int64_t Reach(double v2, int64_t limit) const {
    if (!(v2 <= 1.0))  // the test at n = 0
      return -1;
    const int64_t hint =
        static_cast<int64_t>(std::min(std::sqrt(std::max(1.0 - v2, 0.0)) * eightRx, static_cast<double>(limit)));
    if (hint < limit && Inside(hint, v2)) {
      if (!Inside(hint + 1, v2))
        return hint;
      if (hint + 1 == limit || !Inside(hint + 2, v2))
        return hint + 1;
    }
    return LastTrueNear(0, limit, hint, [&](int64_t n) { return Inside(n, v2); });
  }
};

// The reaches of a row's eight sample rows (v2 each), limit at most 2^25:
// the square roots are taken two at a time, and where the root's reach
// passes the test and the next one fails (the common case) that settles
// it; the others take Reach.
inline void SectorReaches(const SAxisSectorTest& test, const double* v2, int64_t limit, int64_t* reach) {
#if defined(__SSE2__)
  const __m128d one = _mm_set1_pd(1.0);
  const __m128d zero = _mm_setzero_pd();
  const __m128d eightRx = _mm_set1_pd(test.eightRx);
  const __m128d top = _mm_set1_pd(static_cast<double>(limit));
  const __m128d step = _mm_set1_pd(0.125);
  const __m128d invRx = _mm_set1_pd(test.invRx);
  for (int s = 0; s < 8; s += 2) {
    const __m128d w = _mm_loadu_pd(v2 + s);
    // (0 > d ? 0 : d), as std::max(d, 0.0) takes it.
    const __m128d root = _mm_sqrt_pd(_mm_max_pd(zero, _mm_sub_pd(one, w)));
    // min(root * eightRx, limit) as std::min takes it, truncated.
    const __m128d scaled = _mm_mul_pd(root, eightRx);
    const __m128i hint = _mm_cvttpd_epi32(_mm_min_pd(top, scaled));
    const __m128d h = _mm_cvtepi32_pd(hint);
    const __m128d u0 = _mm_mul_pd(_mm_mul_pd(h, step), invRx);
    const __m128d u1 = _mm_mul_pd(_mm_mul_pd(_mm_add_pd(h, one), step), invRx);
    const __m128d in0 = _mm_cmple_pd(_mm_add_pd(w, _mm_mul_pd(u0, u0)), one);
    const __m128d in1 = _mm_cmple_pd(_mm_add_pd(w, _mm_mul_pd(u1, u1)), one);
    const __m128d below = _mm_cmplt_pd(h, top);
    const __m128d inRow = _mm_cmple_pd(w, one);
    const int settled = _mm_movemask_pd(_mm_and_pd(_mm_and_pd(inRow, below), _mm_andnot_pd(in1, in0)));
    const int32_t h0 = _mm_cvtsi128_si32(hint);
    const int32_t h1 = _mm_cvtsi128_si32(_mm_srli_si128(hint, 4));
    reach[s] = (settled & 1) != 0 ? h0 : test.Reach(v2[s], limit);
    reach[s + 1] = (settled & 2) != 0 ? h1 : test.Reach(v2[s + 1], limit);
  }
#else
  for (int s = 0; s < 8; ++s)
    reach[s] = test.Reach(v2[s], limit);
#endif
}

// Samples first..first + 7 of a position on rows whose reaches are given.
int32_t CountFromReaches(int64_t n, const int64_t* reach, const ReachLanes* reachLanes) {
  int32_t samples = 0;
  if (n + 7 < 0 || n >= 0) {
    // Left of the centre the samples from -reach on, right of it those up
    // to reach: reach + shift, clamped to 0..8, a row.
    const int32_t shift = static_cast<int32_t>(n < 0 ? n + 8 : 1 - n);
    const ReachLanes shifts = {shift, shift, shift, shift};
    const ReachLanes zero = {0, 0, 0, 0};
    const ReachLanes eight = {8, 8, 8, 8};
    ReachLanes sum = zero;
    for (int l = 0; l < 2; ++l) {
      ReachLanes t = reachLanes[l] + shifts;
      t = t > zero ? t : zero;
      t = t < eight ? t : eight;
      sum += t;
    }
    return sum[0] + sum[1] + sum[2] + sum[3];
  }
  for (int s = 0; s < 8; ++s)
    samples += static_cast<int32_t>(std::max<int64_t>(0, std::min(n + 7, reach[s]) - std::max(n, -reach[s]) + 1));
  return samples;
}

// Whether the offsets of a centred axis (k - half) lie on the eighths with
// every sample index small.
bool CentredOnEighths(const SWalkAxis& axis, double limit) {
  return !axis.fromStart && std::fabs(axis.half) <= limit && std::floor(axis.half * 8.0) == axis.half * 8.0;
}

// Sample rows n / 8 and -n / 8 share their reaches: the number of |n| a
// cache of them holds for the rows (first sample row rowN0), 0 for none.
size_t MirrorCacheRows(const SWalkAxis& rows, int64_t rowN0) {
  constexpr int64_t kMirrorCache = 1 << 16;
  const int64_t nLast = rowN0 + 8 * (rows.last - rows.first) + 7;
  const int64_t widest = std::max(rowN0 < 0 ? -rowN0 : rowN0, nLast < 0 ? -nLast : nLast);
  return widest < kMirrorCache ? static_cast<size_t>(widest) + 1 : 0;
}

// A row's eight reaches (within 2^25) as lanes, built from the values.
void ToReachLanes(const int64_t* reach, ReachLanes* lanes) {
  lanes[0] = ReachLanes{static_cast<int32_t>(reach[0]), static_cast<int32_t>(reach[1]),
                        static_cast<int32_t>(reach[2]), static_cast<int32_t>(reach[3])};
  lanes[1] = ReachLanes{static_cast<int32_t>(reach[4]), static_cast<int32_t>(reach[5]),
                        static_cast<int32_t>(reach[6]), static_cast<int32_t>(reach[7])};
}

// The writes of one row of an axis walk: whole runs of full coverage, and
// counted positions as spans of neighbouring pixels (a span leaves
// coverages at 0 or below alone).
class CAxisRowWriter {
public:
  CAxisRowWriter(const SWalkAxis& cols, CCoverageOutput& out, bool neighbours, int32_t y)
      : m_cols(cols), m_out(out), m_neighbours(neighbours), m_y(y) {}

  void FullRun(int64_t k0, int64_t k1) {
    if (m_neighbours || m_cols.OnNeighbouringPixels(k0, k1)) {
      m_out.Run(m_cols.Pixel(k0), m_y, static_cast<int32_t>(k1 - k0 + 1), 255);
      return;
    }
    for (int64_t k = k0; k <= k1; ++k)
      m_out.Pixel(m_cols.Pixel(k), m_y, 255);
  }
  // Positions k0..k1, each of count(k) samples.
  template <class Count>
  void Counted(int64_t k0, int64_t k1, Count&& count) {
    for (int64_t k = k0; k <= k1;) {
      const int64_t k2 = std::min(k1, k + static_cast<int64_t>(kDiscBatch) - 1);
      for (int64_t q = k; q <= k2; ++q)
        m_coverages[q - k] = count(q) * 255 / 64;
      Write(k, k2 - k + 1);
      k = k2 + 1;
    }
  }

private:
  void Write(int64_t k, int64_t count) {
    if (m_neighbours) {
      m_out.Span(m_cols.Pixel(k), m_y, static_cast<int32_t>(count), m_coverages);
      return;
    }
    int64_t from = -1;
    int32_t x = 0;
    for (int64_t q = 0; q <= count; ++q) {
      const bool on = q < count && m_coverages[q] > 0;
      if (on && from >= 0 && (m_neighbours || int64_t{m_cols.Pixel(k + q)} == int64_t{x} + (q - from)))
        continue;
      if (from >= 0)
        m_out.Span(x, m_y, static_cast<int32_t>(q - from), m_coverages + from);
      from = on ? q : -1;
      if (on)
        x = m_cols.Pixel(k + q);
    }
  }

  const SWalkAxis& m_cols;
  CCoverageOutput& m_out;
  const bool m_neighbours;
  const int32_t m_y;
  int32_t m_coverages[kDiscBatch];
};

void WalkAxisSector(const SWalkAxis& rows, const SWalkAxis& cols, const SAxisSectorTest& test,
                    const SAngleFilter& angle, CCoverageOutput& out) {
  const int64_t c0 = cols.first;
  const int64_t c1 = cols.last;
  if (c1 < c0 || rows.Empty())
    return;
  constexpr int64_t kLimit = 8 * 4194304;  // sample indices of offsets up to 2^22
  // Position k holds the samples n0 + 8 (k - c0) + 0..7.
  const int64_t n0 = static_cast<int64_t>(cols.Offset(c0) * 8.0);
  const int64_t rowN0 = static_cast<int64_t>(rows.Offset(rows.first) * 8.0);
  // Sample row n / 8 and its mirror -n / 8 share their reach.
  std::vector<int64_t> mirrored(MirrorCacheRows(rows, rowN0), -2);
  CRowSides sides(angle, cols);
  // When the whole clipped row falls on neighbouring pixels, so does every
  // stretch of it.
  const bool neighbours = cols.OnNeighbouringPixels(c0, c1);
  auto firstFrom = [&](int64_t n) { return c0 - ((n0 - n) >> 3); };  // first k with its n >= n
  auto lastUpTo = [&](int64_t n) { return c0 + ((n - n0) >> 3); };   // last k with its n <= n
  for (int64_t j = rows.first; j <= rows.last; ++j) {
    const double dy = rows.Offset(j);
    int64_t reach[8];
    int64_t most = -1;
    int64_t least = kLimit;
    // The mirror cache holds every reach of a row or none (but for the
    // row that crosses the centre); the row's square roots are taken
    // together where any is missing.
    int64_t* known[8] = {};
    bool missing = mirrored.empty();
    if (!missing) {
      const int64_t nj = rowN0 + 8 * (j - rows.first);
      for (int s = 0; s < 8; ++s) {
        const int64_t n = nj + s;
        known[s] = &mirrored[static_cast<size_t>(n < 0 ? -n : n)];
        missing = missing || *known[s] == -2;
      }
    }
    if (missing) {
      double v2[8];
      for (int s = 0; s < 8; ++s) {
        const double v = (dy + s * 0.125) * test.invRy;
        v2[s] = v * v;
      }
      int64_t fresh[8];
      SectorReaches(test, v2, kLimit, fresh);
      for (int s = 0; s < 8; ++s) {
        if (known[s] != nullptr && *known[s] != -2) {
          reach[s] = *known[s];
          continue;
        }
        reach[s] = fresh[s];
        if (known[s] != nullptr)
          *known[s] = reach[s];
      }
    } else {
      for (int s = 0; s < 8; ++s)
        reach[s] = *known[s];
    }
    for (int s = 0; s < 8; ++s) {
      most = std::max(most, reach[s]);
      least = std::min(least, reach[s]);
    }
    if (most < 0)
      continue;
    const int64_t a = std::max(c0, firstFrom(-most - 7));
    const int64_t b = std::min(c1, lastUpTo(most));
    if (b < a)
      continue;
    ReachLanes reachLanes[2];
    ToReachLanes(reach, reachLanes);
    int64_t f0 = b + 1;
    int64_t f1 = b;
    if (least >= 3) {
      f0 = std::max(a, firstFrom(-least));
      f1 = std::min(b, lastUpTo(least - 7));
    }
    CAxisRowWriter row(cols, out, neighbours, rows.Pixel(j));
    auto counted = [&](int64_t k0, int64_t k1) {
      row.Counted(k0, k1, [&](int64_t q) { return CountFromReaches(n0 + 8 * (q - c0), reach, reachLanes); });
    };
    auto stretch = [&](int64_t k0, int64_t k1) {
      const int64_t g0 = std::max(k0, f0);
      const int64_t g1 = std::min(k1, f1);
      if (g1 < g0) {
        counted(k0, k1);
        return;
      }
      counted(k0, g0 - 1);
      row.FullRun(g0, g1);
      counted(g1 + 1, k1);
    };
    sides.SetRow(rows.Position(j));
    sides.ForPassingRuns(a, b, stretch);
  }
}

// One edge of an unrotated ring as its sample test takes it: (v / ry)^2 +
// (u / rx)^2 against 1 (strictly below for the hole's edge), settled by the
// products with 1 / r except within a few units in the last place of 1,
// where the quotients decide.  Every step of the sum is monotone in |u|, and
// so is the choice between the two forms, so on a sample row the test holds
// for |n| up to a reach N (u = n / 8).
struct SAxisRingEdge {
  double rx;
  double ry;
  double invRx;
  double invRy;
  double eightRx;
  bool strict;

  static constexpr double kNearOne = 16 * 2.220446049250313e-16;

  struct SRow {
    double quick;  // (v * invRy)^2
    double exact;  // (v / ry)^2
  };
  SRow Row(double v) const {
    const double vq = v * invRy;
    const double vd = v / ry;
    return SRow{vq * vq, vd * vd};
  }
  bool Inside(int64_t n, const SRow& row) const {
    const double u = static_cast<double>(n) * 0.125;
    const double uq = u * invRx;
    const double quick = row.quick + uq * uq;
    if (quick < 1.0 - kNearOne)
      return true;
    if (quick > 1.0 + kNearOne)
      return false;
    const double ud = u / rx;
    const double exact = row.exact + ud * ud;
    return strict ? exact < 1.0 : exact <= 1.0;
  }
  // The largest n >= 0 inside on the row (-1 for none), from the square
  // root, settled by the test.
  int64_t Reach(double v, int64_t limit) const {
    const SRow row = Row(v);
    if (!Inside(0, row))
      return -1;
    const int64_t hint = static_cast<int64_t>(
        std::min(std::sqrt(std::max(1.0 - row.quick, 0.0)) * eightRx, static_cast<double>(limit)));
    if (hint < limit && Inside(hint, row)) {
      if (!Inside(hint + 1, row))
        return hint;
      if (hint + 1 == limit || !Inside(hint + 2, row))
        return hint + 1;
    }
    return LastTrueNear(0, limit, hint, [&](int64_t n) { return Inside(n, row); });
  }
};

// Samples of a position within the outer reaches and beyond the hole's
// (each hole reach at most its outer one), as CountFromReaches takes them.
// The lanes' case is CountFromReaches of both clamped in one loop: two
// calls cost a ring's walk about 3%.
inline int32_t CountBetweenReaches(int64_t n, const int64_t* reach, const ReachLanes* reachLanes,
                                   const int64_t* inner, const ReachLanes* innerLanes) {
  if (n + 7 < 0 || n >= 0) {
    const int32_t shift = static_cast<int32_t>(n < 0 ? n + 8 : 1 - n);
    const ReachLanes shifts = {shift, shift, shift, shift};
    const ReachLanes zero = {0, 0, 0, 0};
    const ReachLanes eight = {8, 8, 8, 8};
    ReachLanes sum = zero;
    for (int l = 0; l < 2; ++l) {
      ReachLanes t = reachLanes[l] + shifts;
      t = t > zero ? t : zero;
      t = t < eight ? t : eight;
      ReachLanes u = innerLanes[l] + shifts;
      u = u > zero ? u : zero;
      u = u < eight ? u : eight;
      sum += t - u;
    }
    return sum[0] + sum[1] + sum[2] + sum[3];
  }
  return CountFromReaches(n, reach, reachLanes) - CountFromReaches(n, inner, innerLanes);
}

// The walk of an unrotated ring on the sample grid: per sample row an outer
// reach and a hole reach; a position counts the samples within the first and
// beyond the second.  Whole runs go out as runs, the hole is skipped, and
// only the positions on either edge are counted.
void WalkAxisRingRows(const SWalkAxis& rows, const SWalkAxis& cols, const SAxisRingEdge& outer,
                      const SAxisRingEdge* hole, const SAngleFilter& angle, CCoverageOutput& out) {
  const int64_t c0 = cols.first;
  const int64_t c1 = cols.last;
  if (c1 < c0 || rows.Empty())
    return;
  constexpr int64_t kLimit = 8 * 4194304;
  const int64_t n0 = static_cast<int64_t>(cols.Offset(c0) * 8.0);
  const int64_t rowN0 = static_cast<int64_t>(rows.Offset(rows.first) * 8.0);
  // Sample row n / 8 and its mirror -n / 8 share their reaches.
  std::vector<int64_t> mirrored(2 * MirrorCacheRows(rows, rowN0), -2);
  CRowSides sides(angle, cols);
  const bool neighbours = cols.OnNeighbouringPixels(c0, c1);
  auto firstFrom = [&](int64_t n) { return c0 - ((n0 - n) >> 3); };  // first k with its n >= n
  auto lastUpTo = [&](int64_t n) { return c0 + ((n - n0) >> 3); };   // last k with its n <= n
  for (int64_t j = rows.first; j <= rows.last; ++j) {
    const double dy = rows.Offset(j);
    int64_t reach[8];
    int64_t inner[8];
    int64_t most = -1;
    int64_t least = kLimit;
    int64_t innerMost = -1;
    int64_t innerLeast = kLimit;
    for (int s = 0; s < 8; ++s) {
      const double sy = dy + s * 0.125;
      int64_t* known = nullptr;
      if (!mirrored.empty()) {
        const int64_t n = rowN0 + 8 * (j - rows.first) + s;
        known = &mirrored[2 * static_cast<size_t>(n < 0 ? -n : n)];
      }
      if (known != nullptr && known[0] != -2) {
        reach[s] = known[0];
        inner[s] = known[1];
      } else {
        reach[s] = outer.Reach(sy, kLimit);
        // Samples inside the hole are out only where the outer edge lets
        // them in at all.
        inner[s] = hole != nullptr && reach[s] >= 0 ? std::min(hole->Reach(sy, kLimit), reach[s]) : -1;
        if (known != nullptr) {
          known[0] = reach[s];
          known[1] = inner[s];
        }
      }
      most = std::max(most, reach[s]);
      least = std::min(least, reach[s]);
      innerMost = std::max(innerMost, inner[s]);
      innerLeast = std::min(innerLeast, inner[s]);
    }
    if (most < 0)
      continue;
    const int64_t a = std::max(c0, firstFrom(-most - 7));
    const int64_t b = std::min(c1, lastUpTo(most));
    if (b < a)
      continue;
    ReachLanes reachLanes[2];
    ReachLanes innerLanes[2];
    ToReachLanes(reach, reachLanes);
    ToReachLanes(inner, innerLanes);
    // Ordered stretches: full on the left, the hole, full on the right (each
    // possibly empty).  Full: every sample beyond every hole reach and within
    // every outer reach; hole: every sample within every hole reach.
    int64_t spans[3][2];
    spans[0][0] = std::max(a, firstFrom(-least));
    spans[0][1] = std::min(b, lastUpTo(-innerMost - 1 - 7));
    spans[1][0] = b + 1;
    spans[1][1] = b;
    if (innerLeast >= 0) {
      spans[1][0] = std::max(a, firstFrom(-innerLeast));
      spans[1][1] = std::min(b, lastUpTo(innerLeast - 7));
    }
    spans[2][0] = std::max(a, firstFrom(innerMost + 1));
    spans[2][1] = std::min(b, lastUpTo(least - 7));
    CAxisRowWriter row(cols, out, neighbours, rows.Pixel(j));
    auto counted = [&](int64_t k0, int64_t k1) {
      row.Counted(k0, k1, [&](int64_t q) {
        return CountBetweenReaches(n0 + 8 * (q - c0), reach, reachLanes, inner, innerLanes);
      });
    };
    auto stretch = [&](int64_t k0, int64_t k1) {
      int64_t at = k0;
      for (int i = 0; i < 3; ++i) {
        const int64_t g0 = std::max(at, spans[i][0]);
        const int64_t g1 = std::min(k1, spans[i][1]);
        if (g1 < g0)
          continue;
        counted(at, g0 - 1);
        if (i != 1)
          row.FullRun(g0, g1);
        at = g1 + 1;
      }
      counted(at, k1);
    };
    sides.SetRow(rows.Position(j));
    sides.ForPassingRuns(a, b, stretch);
  }
}

}  // namespace

bool WalkAxisRing(const SWalkAxis& rows, const SWalkAxis& cols, double innerRx, double innerRy, double outerRx,
                  double outerRy, const SAngleFilter& angle, CCoverageOutput& out) {
  if (!(outerRx > 0.0 && outerRy > 0.0 && outerRx < 1048576.0 && outerRy < 1048576.0) ||
      !CentredOnEighths(rows, 4194304.0) || !CentredOnEighths(cols, 4194304.0))
    return false;
  if (angle.active && (angle.start < 0 || angle.end < 0))
    return true;
  const SAxisRingEdge outer{outerRx, outerRy, 1.0 / outerRx, 1.0 / outerRy, 8.0 * outerRx, false};
  const SAxisRingEdge hole{innerRx, innerRy, 1.0 / innerRx, 1.0 / innerRy, 8.0 * innerRx, true};
  const bool hasHole = innerRx > 0.0 && innerRy > 0.0;
  WalkAxisRingRows(rows, cols, outer, hasHole ? &hole : nullptr, angle, out);
  return true;
}

bool CSectorFillShape::Prepare() {
  if (!HoldsSurface(target) || !(radiusX > 0.0) || !(radiusY > 0.0))
    return false;
  points.ResizeQuadrants();
  points.SetKind(CEllipsePointSet::kSector);
  points.SetAngles(startAngle, sweepAngle);
  // The traced points only give the box the rotation turns about.
  const double turn = DegreesToRadians(rotation);
  if (!(turn == 0.0 ? points.Place(centreX, centreY, radiusX, radiusY)
                    : points.Generate(centreX, centreY, radiusX, radiusY)))
    return false;
  points.Rotate(turn);
  centreX = points.GetCentreX();
  centreY = points.GetCentreY();
  points.SetAngles(SaturateToInt(int64_t{rotation} + startAngle), sweepAngle);
  return true;
}

bool CSectorFillShape::Rasterize(CoverageSink sink) {
  CSinkOutput out(sink);
  return Rasterize(out);
}

bool CSectorFillShape::Rasterize(CCoverageOutput& out) {
  if (!Prepare())
    return false;
  const double theta = AxisAngle(rotation);
  const double cosine = std::cos(theta);
  const double sine = std::sin(theta);
  const double half = radiusY > radiusX ? radiusY : radiusX;
  const int64_t n = TruncToCount(2.0 * half);
  if (n <= 0)
    return true;
  const SWalkAxis rows = MakeCentredAxis(centreY, half, n, target->GetHeight());
  const SWalkAxis cols = MakeCentredAxis(centreX, half, n, target->GetWidth());
  const SRingRegion region = MakeRingRegion(radiusX, radiusY, 0.0, 0.0, cosine, sine, half + 1.0);
  SAngleFilter angle;
  angle.active = true;
  angle.centreX = points.GetCentreX();
  angle.centreY = points.GetCentreY();
  angle.start = points.GetRangeStart();
  angle.end = points.GetRangeEnd();
  const double rx = radiusX;
  const double ry = radiusY;
  auto exact = [=](double dx, double dy) { return EllipseCoverage(dx, dy, rx, ry, cosine, sine); };
  if (cosine == 1.0 && sine == 0.0 && rx < 1048576.0 && ry < 1048576.0 && CentredOnEighths(rows, 4194304.0) &&
      CentredOnEighths(cols, 4194304.0)) {
    if (angle.start >= 0 && angle.end >= 0)
      WalkAxisSector(rows, cols, SAxisSectorTest{1.0 / rx, 1.0 / ry, 8.0 * rx}, angle, out);
    return true;
  }
  CRingRowSampler rowSampler(rx, ry, 0.0, 0.0, cosine, sine, half + 1.0);
  if (cosine == 1.0 && sine == 0.0)
    rowSampler.UseAxisEllipseTest(rx, ry);  // the test above, unrotated
  WalkRegion(rows, cols, region, exact, angle, out, &rowSampler);
  return true;
}

// ---- polygon --------------------------------------------------------------------------------

namespace {

// Insertion sort of keys ascending (stable), carrying each key's edge
// along (the lists are short).
void SortCarrying(double* keys, uint32_t* order, size_t count) {
  for (size_t i = 1; i < count; ++i) {
    const double key = keys[i];
    if (!(keys[i - 1] > key))
      continue;
    const uint32_t e = order[i];
    size_t j = i;
    for (; j > 0 && keys[j - 1] > key; --j) {
      keys[j] = keys[j - 1];
      order[j] = order[j - 1];
    }
    keys[j] = key;
    order[j] = e;
  }
}

// Coordinates up to this size keep every difference and crossing finite
// or infinite, never NaN.
constexpr double kTameCoordinate = 1e300;
// The mean sub-rows an edge spans from which the eight sub-rows of a row
// are crossed together.
constexpr double kLongEdge = 24.0;

// The crossing a horizontal run adds on its own row.
struct SRunCrossing {
  double y;
  double x;
};

class CPolygonScan {
public:
  // Edges bucketed by the first sub-row of the box they meet (sub-rows are
  // the values k / 8); an edge that meets none is left out.  An edge is the
  // index of its first vertex and is read from the path.
  CPolygonScan(const CPolygonPath& path, int32_t start, int32_t end, int32_t top, int32_t rows)
      : m_x(path.Xs()), m_y(path.Ys()), m_n(path.Count()), m_start(start), m_end(end),
        m_bucketStart(static_cast<size_t>(rows) * 8 + 2, 0) {
    const size_t n = m_n;
    const std::vector<double>& x = m_x;
    const std::vector<double>& y = m_y;
    const double firstSubRow = static_cast<double>(top) * 8.0;
    const double pastLastSubRow = (static_cast<double>(top) + rows) * 8.0;
    // Bucket + 1 of each edge, 0 for none (every entry is written by the
    // bucketing), and the edges that meet a sub-row, in order.
    const std::unique_ptr<uint32_t[]> bucketOf(new uint32_t[n]);
    const std::unique_ptr<uint32_t[]> metEdges(new uint32_t[n]);
    const SEdgeBuckets buckets = BucketPolygonEdges(y.data(), n, firstSubRow, pastLastSubRow, bucketOf.get(),
                                                    metEdges.get());
    m_extent = buckets.extent;
    const size_t firstFlat = buckets.firstFlat;  // the first horizontal edge
    for (size_t k = 0; k < buckets.met; ++k)
      ++m_bucketStart[bucketOf[metEdges[k]]];
    // m_bucketStart[b + 1] counts sub-row b; turn the counts into starts.
    size_t sum = 0;
    for (size_t r = 1; r < m_bucketStart.size(); ++r) {
      const size_t count = m_bucketStart[r];
      m_bucketStart[r] = sum;
      sum += count;
    }
    m_bucketed.resize(sum);
    m_edges.reserve(sum);
    {
      std::vector<size_t> fill(m_bucketStart.begin() + 1, m_bucketStart.end());
      for (size_t k = 0; k < buckets.met; ++k) {
        const uint32_t i = metEdges[k];
        m_bucketed[fill[bucketOf[i] - 1]++] = i;
      }
    }
    const double firstRow = top;
    const double pastLastRow = static_cast<double>(top) + rows;
    // Runs of horizontal edges, walked as the filler meets them: a run starts
    // at a horizontal edge, takes in the horizontal edges after it on the
    // same line, and adds one crossing at the end toward the next vertex's
    // side (none when the walk reaches the last edge).
    for (size_t i = firstFlat; i < n; ++i) {
      const size_t i1 = i + 1 == n ? 0 : i + 1;
      if (y[i] != y[i1])
        continue;
      const double line = y[i];
      double lo = std::min(x[i], x[i1]);
      double hi = std::max(x[i], x[i1]);
      size_t j = i;
      bool crossing = false;
      double cx = 0.0;
      while (j < n) {
        const size_t k = (j + 2) % n;
        if (y[k] == line) {
          ++j;
          lo = std::min(lo, x[k]);
          hi = std::max(hi, x[k]);
        } else {
          cx = x[k] > hi ? hi : lo;
          crossing = true;
          break;
        }
      }
      if (crossing && line >= firstRow && line < pastLastRow)
        m_runs.push_back(SRunCrossing{line, cx});
      i = j;
    }
    std::sort(m_runs.begin(), m_runs.end(), [](const SRunCrossing& a, const SRunCrossing& b) { return a.y < b.y; });

  }

  // Crossings of the sub-row ys (ys never decreases between calls), sorted,
  // coincident ones merged; valid until the next call.  The active edges
  // are kept in the order of their last crossings, so each sub-row sorts an
  // almost sorted list.
  struct SCrossings {
    const double* x;
    size_t count;
  };
  SCrossings Crossings(size_t subRow, double ys) {
    const size_t b = subRow + 1;
    const size_t last = b + 1 < m_bucketStart.size() ? m_bucketStart[b + 1] : m_bucketed.size();
    // An edge joins with its crossing terms; the active list holds their slots.
    for (size_t i = m_bucketStart[b]; i < last; ++i) {
      m_active.push_back(static_cast<uint32_t>(m_edges.size()));
      m_edges.push_back(MakeEdge(m_bucketed[i]));
    }
    // Room for a crossing of every active edge and of every run left.
    const size_t edges = m_active.size();
    if (m_order.size() < edges) {
      m_order.resize(std::max(edges, 2 * m_order.size()));
      m_waiting.resize(m_order.size());
    }
    const size_t room = edges + (m_runs.size() - m_nextRun);
    if (m_crossings.size() < room)
      m_crossings.resize(std::max(room, 2 * m_crossings.size()));
    double* const c = m_crossings.data();
    uint32_t* const order = m_order.data();
    uint32_t* const waiting = m_waiting.data();
    size_t count = 0;
    size_t waits = 0;
    const double lo = m_start;
    const double hi = m_end;
    const SEdge* const table = m_edges.data();
    for (const uint32_t index : m_active) {
      const SEdge& e = table[index];
      if (e.yh < ys)
        continue;
      if (e.yl > ys || ys == e.handOver) {
        waiting[waits++] = index;
        continue;
      }
      const double x = e.dx * (ys - e.yl) / e.dy + e.xl;
      c[count] = std::clamp(x, lo, hi);
      order[count++] = index;
    }
    SortCarrying(c, order, count);
    m_active.assign(order, order + count);
    m_active.insert(m_active.end(), waiting, waiting + waits);
    count = AddRunCrossings(ys, c, count, lo, hi);
    return SCrossings{c, count};
  }

  // The crossings of the eight sub-rows y + s / 8 of pixel row `row` (rows
  // follow one another, from the box's top), each as Crossings would give
  // them: the same values, sorted, runs added, coincident ones merged.  For
  // paths whose coordinates stay within kTameCoordinate no crossing is NaN,
  // so a sub-row's sorted list depends only on its values; the eight
  // sub-rows' crossings of every active edge are then made together.
  // Sub-row s is rows[s] / counts[s], valid until the next call.
  void RowCrossings(size_t row, int32_t y, const double* rows[8], size_t counts[8]);
  // Whether the edges span enough sub-rows on average for RowCrossings to
  // pay (an edge costs it eight crossings on every row it touches).
  bool LongEdges() const { return m_extent >= kLongEdge * static_cast<double>(m_bucketed.size()); }

private:
  // Puts the crossings the horizontal runs of sub-row ys add among the
  // count sorted ones at c (room is kept for them), then merges coincident
  // ones; the new count.  A caller that knows no two neighbours at c are
  // equal passes maybeEqual false: with no run added there is then nothing
  // to merge.
  size_t AddRunCrossings(double ys, double* c, size_t count, double lo, double hi, bool maybeEqual = true) {
    while (m_nextRun < m_runs.size() && m_runs[m_nextRun].y < ys)
      ++m_nextRun;
    for (size_t r = m_nextRun; r < m_runs.size() && m_runs[r].y == ys; ++r) {
      const double x = std::clamp(m_runs[r].x, lo, hi);
      double* at = std::upper_bound(c, c + count, x);
      std::copy_backward(at, c + count, c + count + 1);
      *at = x;
      ++count;
      maybeEqual = true;
    }
    if (count > 1 && maybeEqual)
      count = MergeCoincidentCrossings(c, count);
    return count;
  }

  using SEdge = SPolygonEdge;

  // The terms of edge i.
  SEdge MakeEdge(size_t i) const { return MakePolygonEdge(m_x.data(), m_y.data(), m_n, i); }


  const std::vector<double>& m_x;
  const std::vector<double>& m_y;
  size_t m_n;
  std::vector<SEdge> m_edges;  // the joined edges' terms, by slot
  int32_t m_start;
  int32_t m_end;
  std::vector<size_t> m_bucketStart;
  std::vector<uint32_t> m_bucketed;
  std::vector<uint32_t> m_active;
  std::vector<uint32_t> m_order;
  std::vector<uint32_t> m_waiting;
  std::vector<SRunCrossing> m_runs;
  size_t m_nextRun = 0;
  std::vector<double> m_crossings;
  // RowCrossings: the active edges' eight values each, which sub-rows they
  // cross, and each sub-row's list.
  std::vector<double> m_lanes;
  std::vector<uint8_t> m_crossed;
  std::vector<double> m_keys;
  std::vector<double> m_subRows[8];
  double m_extent = 0.0;  // the sub-rows the edges span on the box
};

// The eight crossings of each of n edges of table at sub-rows y + s / 8,
// into lanes[8 i + s], clamped to lo..hi as std::clamp does; bit s of
// crossed[i] tells whether the edge meets sub-row s (not after its high
// end, not before its low end, not at a hand-over).  The arithmetic is the
// scalar crossing's, lane by lane.
typedef double RowLanes __attribute__((vector_size(32)));
typedef int64_t RowMask __attribute__((vector_size(32)));

template <class Edge>
__attribute__((always_inline)) inline void CrossRowEdges(const Edge* table, const uint32_t* active, size_t n,
                                                         double y, double lo, double hi, double* lanes,
                                                         uint8_t* crossed) {
  const RowLanes ys[2] = {{y + 0 * 0.125, y + 1 * 0.125, y + 2 * 0.125, y + 3 * 0.125},
                          {y + 4 * 0.125, y + 5 * 0.125, y + 6 * 0.125, y + 7 * 0.125}};
  const RowLanes los = {lo, lo, lo, lo};
  const RowLanes his = {hi, hi, hi, hi};
  for (size_t i = 0; i < n; ++i) {
    const Edge& e = table[active[i]];
    unsigned bits = 0;
    for (int h = 0; h < 2; ++h) {
      const RowMask meets = ~(e.yh < ys[h]) & ~(e.yl > ys[h]) & ~(ys[h] == e.handOver);
      const RowLanes x = e.dx * (ys[h] - e.yl) / e.dy + e.xl;
      const RowLanes c = x < los ? los : (his < x ? his : x);
      std::memcpy(lanes + 8 * i + 4 * h, &c, sizeof c);
      for (int s = 0; s < 4; ++s)
        bits |= static_cast<unsigned>(meets[s] & 1) << (4 * h + s);
    }
    crossed[i] = static_cast<uint8_t>(bits);
  }
}

template <class Edge>
void CrossRowEdgesNarrow(const Edge* table, const uint32_t* active, size_t n, double y, double lo, double hi,
                         double* lanes, uint8_t* crossed) {
  CrossRowEdges(table, active, n, y, lo, hi, lanes, crossed);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TAZRE_ROW_WIDE 1
template <class Edge>
__attribute__((target("avx2"))) void CrossRowEdgesWide(const Edge* table, const uint32_t* active, size_t n,
                                                         double y, double lo, double hi, double* lanes,
                                                         uint8_t* crossed) {
  CrossRowEdges(table, active, n, y, lo, hi, lanes, crossed);
}
#endif

#ifdef TAZRE_ROW_WIDE
// The leading edges of lanes that cross all eight sub-rows, four at a time:
// their values go to lists[s][i] as the edge-by-edge hand-out puts them
// (each four-by-four block of lanes turned over in the vectors).  Returns
// how many edges were handed out; every list then holds that many.
__attribute__((target("avx2"))) size_t HandOutFullEdgesWide(const double* lanes, const uint8_t* crossed,
                                                            size_t n, double* const lists[8]) {
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    uint32_t all = 0;
    std::memcpy(&all, crossed + i, sizeof all);
    if (all != 0xFFFFFFFFu)
      break;
    for (size_t h = 0; h < 2; ++h) {
      const double* const at = lanes + 8 * i + 4 * h;
      const __m256d r0 = _mm256_loadu_pd(at);
      const __m256d r1 = _mm256_loadu_pd(at + 8);
      const __m256d r2 = _mm256_loadu_pd(at + 16);
      const __m256d r3 = _mm256_loadu_pd(at + 24);
      const __m256d t0 = _mm256_unpacklo_pd(r0, r1);
      const __m256d t1 = _mm256_unpackhi_pd(r0, r1);
      const __m256d t2 = _mm256_unpacklo_pd(r2, r3);
      const __m256d t3 = _mm256_unpackhi_pd(r2, r3);
      _mm256_storeu_pd(lists[4 * h + 0] + i, _mm256_permute2f128_pd(t0, t2, 0x20));
      _mm256_storeu_pd(lists[4 * h + 1] + i, _mm256_permute2f128_pd(t1, t3, 0x20));
      _mm256_storeu_pd(lists[4 * h + 2] + i, _mm256_permute2f128_pd(t0, t2, 0x31));
      _mm256_storeu_pd(lists[4 * h + 3] + i, _mm256_permute2f128_pd(t1, t3, 0x31));
    }
  }
  return i;
}
#endif

void CPolygonScan::RowCrossings(size_t row, int32_t y, const double* rows[8], size_t counts[8]) {
  // Every edge joining on this row's sub-rows joins now: before its first
  // sub-row its low end lies below the sub-row, which leaves it out.
  const size_t b0 = row * 8 + 1;
  const size_t bEnd = std::min(b0 + 8, m_bucketStart.size());
  const size_t last = bEnd < m_bucketStart.size() ? m_bucketStart[bEnd] : m_bucketed.size();
  for (size_t i = m_bucketStart[b0]; i < last; ++i) {
    m_active.push_back(static_cast<uint32_t>(m_edges.size()));
    m_edges.push_back(MakeEdge(m_bucketed[i]));
  }
  const size_t n = m_active.size();
  if (m_lanes.size() < 8 * n) {
    m_lanes.resize(std::max(8 * n, 2 * m_lanes.size()));
    m_crossed.resize(m_lanes.size() / 8);
    m_keys.resize(m_lanes.size() / 8);
  }
  const double lo = m_start;
  const double hi = m_end;
  const double fy = y;
  const auto cross = [] {
#ifdef TAZRE_ROW_WIDE
    if (ShapeKernelsUseAvx2())
      return &CrossRowEdgesWide<SEdge>;
#endif
    return &CrossRowEdgesNarrow<SEdge>;
  }();
  cross(m_edges.data(), m_active.data(), n, fy, lo, hi, m_lanes.data(), m_crossed.data());
  // Each sub-row's values in the active order (sorted by the last row's
  // crossings, so nearly sorted), then sorted.
  const size_t runsLeft = m_runs.size() - m_nextRun;
  double* lists[8];
  size_t sizes[8] = {};
  for (int s = 0; s < 8; ++s) {
    std::vector<double>& list = m_subRows[s];
    if (list.size() < n + runsLeft + 1)
      list.resize(std::max(n + runsLeft + 1, 2 * list.size()));
    lists[s] = list.data();
  }
  {
    // One pass hands every edge's crossings to their sub-rows (each value
    // is written, and kept only where the edge crosses).
    const double* const lanes = m_lanes.data();
    const uint8_t* const crossed = m_crossed.data();
    size_t i = 0;
#ifdef TAZRE_ROW_WIDE
    if (ShapeKernelsUseAvx2()) {
      i = HandOutFullEdgesWide(lanes, crossed, n, lists);
      for (int s = 0; s < 8; ++s)
        sizes[s] = i;
    }
#endif
    for (; i < n; ++i) {
      const unsigned bits = crossed[i];
      for (int s = 0; s < 8; ++s) {
        lists[s][sizes[s]] = lanes[8 * i + static_cast<size_t>(s)];
        sizes[s] += (bits >> s) & 1;
      }
    }
  }
  for (int s = 0; s < 8; ++s) {
    double* const c = lists[s];
    size_t count = sizes[s];
    // Whether two neighbours may be equal once sorted: surely not when the
    // list was in order already and no neighbours in it were equal.
    bool moved = false;
    bool equal = false;
    for (size_t i = 1; i < count; ++i) {
      const double x = c[i];
      equal |= c[i - 1] == x;
      if (!(c[i - 1] > x))
        continue;
      moved = true;
      size_t j = i;
      for (; j > 0 && c[j - 1] > x; --j)
        c[j] = c[j - 1];
      c[j] = x;
    }
    const double ys = fy + s * 0.125;
    count = AddRunCrossings(ys, c, count, lo, hi, moved || equal);
    rows[s] = c;
    counts[s] = count;
  }
  // The edges still to meet a later sub-row stay, ordered by their last
  // crossing on this row (edges that crossed none keep their place
  // after those that did).
  const double ysLast = fy + 7 * 0.125;
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t index = m_active[i];
    if (m_edges[index].yh <= ysLast)
      continue;
    const unsigned bits = m_crossed[i];
    m_keys[kept] = bits == 0 ? std::numeric_limits<double>::infinity()
                             : m_lanes[8 * i + static_cast<size_t>(31 - __builtin_clz(bits))];
    m_active[kept++] = index;
  }
  m_active.resize(kept);
  double* const keys = m_keys.data();
  uint32_t* const order = m_active.data();
  SortCarrying(keys, order, kept);
}

// Column sums of one pixel row: point values, plus runs of 255 kept as steps
// of a running level; only the columns where something starts or stops are
// visited.
class CRowAccumulator {
public:
  CRowAccumulator(int32_t start, int32_t end)
      : m_start(start), m_end(end), m_point(static_cast<size_t>(end - start) + 2, 0),
        m_step(static_cast<size_t>(end - start) + 2, 0),
        m_marked((static_cast<size_t>(end - start) + 2 + 63) / 64, 0),
        m_span(static_cast<size_t>(end - start) + 2, 0) {}

  // The spans' columns grow along a sub-row, so their marks gather in one
  // word at a time, written when the next mark lies in another.
  void AddSpans(const double* c, size_t count) {
    SMarks marks{m_marked.data()};
    int64_t* const point = m_point.data();
    int64_t* const step = m_step.data();
    const int32_t start = m_start;
    const int32_t end = m_end;
    for (size_t k = 0; k + 1 < count; k += 2) {
      const double a = c[k];
      const double b = c[k + 1];
      const int32_t ja = static_cast<int32_t>(a);
      const int32_t jb = static_cast<int32_t>(b);
      if (ja == jb) {
        AddPoint(ja, static_cast<int64_t>((b - a) * 255.0), marks);
        continue;
      }
      const int64_t head = static_cast<int64_t>(255.0 - (a - ja) * 255.0);
      const int64_t tail = static_cast<int64_t>((b - jb) * 255.0);
      if (ja >= start && jb < end) {
        // The run of 255 from ja + 1 through jb starts one column early, at
        // ja, whose point takes the 255 back: the same sums, one column
        // fewer to visit.  Its end and the tail share column jb + 1.
        const size_t first = static_cast<size_t>(ja - start);
        const size_t past = static_cast<size_t>(jb - start) + 1;
        point[first] += head - 255;
        step[first] += 255;
        step[past] -= 255;
        marks.Touch(static_cast<int32_t>(first));
        marks.Touch(static_cast<int32_t>(past));
        if (jb + 1 < end)
          point[past] += tail;
        continue;
      }
      AddPoint(ja, head, marks);
      AddRange(ja + 1, jb, marks);
      AddPoint(jb + 1, tail, marks);
    }
    marks.Flush();
  }

  // Hands out coverage = sum / 8 per column, then clears the row.  A writer
  // call costs far more than a pixel, so the pixels of a stretch go out
  // together as one span (their coverages at m_span; a pixel at 0 or below
  // is left out by the span as it is by the runs); only where the level
  // stays the same for kLongRun columns or more does a run go out on its own
  // (or nothing, for a level at 0 or below).
  void Emit(int32_t y, CCoverageOutput& out) {
    const int32_t columns = m_end - m_start;
    int64_t level = 0;
    int32_t* const span = m_span.data();
    int64_t* const point = m_point.data();
    int64_t* const step = m_step.data();
    const int32_t start = m_start;
    int32_t spanStart = 0;
    int32_t spanLength = 0;
    int32_t spanUsed = 0;  // the span up to its last pixel above 0
    auto flushSpan = [&] {
      if (spanUsed > 0)
        out.Span(start + spanStart, y, spanUsed, span);
      spanLength = 0;
      spanUsed = 0;
    };
    // A touched column's own pixel, then the level it leaves up to the next
    // touched column.  The span stays one stretch of neighbours: it starts
    // at a pixel above 0 and takes every pixel after it until flushed.
    auto visit = [&](int32_t j, int32_t next) {
      level += step[static_cast<size_t>(j)];
      if (j < columns) {
        const int32_t c = Coverage(level + point[static_cast<size_t>(j)]);
        if (spanLength > 0 || c > 0) {
          if (spanLength == 0)
            spanStart = j;
          span[spanLength++] = c;
          if (c > 0)
            spanUsed = spanLength;
        }
        const int32_t gap = std::min(next, columns) - j - 1;
        if (gap > 0) {
          const int32_t between = Coverage(level);
          if (gap >= kLongRun) {
            flushSpan();
            if (between > 0)
              out.Run(start + j + 1, y, gap, between);
          } else if (spanLength > 0 || between > 0) {
            if (spanLength == 0)
              spanStart = j + 1;
            std::fill_n(span + spanLength, gap, between);
            spanLength += gap;
            if (between > 0)
              spanUsed = spanLength;
          }
        }
      }
      step[static_cast<size_t>(j)] = 0;
      point[static_cast<size_t>(j)] = 0;
    };
    // The touched columns in order, straight from their marks (cleared on
    // the way); each is visited once the one after it is known.
    int32_t pending = -1;
    uint64_t* const marked = m_marked.data();
    for (size_t w = 0; w < m_marked.size(); ++w) {
      uint64_t bits = marked[w];
      if (bits == 0)
        continue;
      marked[w] = 0;
      do {
        const int32_t j = static_cast<int32_t>(w * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
        if (pending >= 0)
          visit(pending, j);
        pending = j;
        bits &= bits - 1;
      } while (bits != 0);
    }
    if (pending >= 0)
      visit(pending, columns);
    flushSpan();
  }

private:
  // The shortest run of one coverage that goes out as a run.
  static constexpr int32_t kLongRun = 16;
  static int32_t Coverage(int64_t sum) { return static_cast<int32_t>(std::min<int64_t>(sum / 8, INT32_MAX)); }
  // Marks of touched columns, one word held back.
  struct SMarks {
    uint64_t* words;
    size_t word = SIZE_MAX;
    uint64_t bits = 0;
    void Touch(int32_t j) {
      const size_t w = static_cast<size_t>(j) / 64;
      if (w != word) {
        Flush();
        word = w;
      }
      bits |= uint64_t{1} << (static_cast<unsigned>(j) % 64);
    }
    void Flush() {
      if (bits != 0)
        words[word] |= bits;
      bits = 0;
    }
  };
  void AddPoint(int32_t column, int64_t value, SMarks& marks) {
    if (column < m_start || column >= m_end)
      return;
    const int32_t j = column - m_start;
    m_point[static_cast<size_t>(j)] += value;
    marks.Touch(j);
  }
  void AddRange(int32_t first, int32_t last, SMarks& marks) {
    first = std::max(first, m_start);
    last = std::min(last, m_end - 1);
    if (last < first)
      return;
    m_step[static_cast<size_t>(first - m_start)] += 255;
    m_step[static_cast<size_t>(last - m_start) + 1] -= 255;
    marks.Touch(first - m_start);
    marks.Touch(last - m_start + 1);
  }

  int32_t m_start;
  int32_t m_end;
  std::vector<int64_t> m_point;
  std::vector<int64_t> m_step;
  std::vector<uint64_t> m_marked;  // one bit per column touched this row
  std::vector<int32_t> m_span;
};

// The extremes of a path's n >= 1 coordinates; nonFinite is 0 unless one
// of them is NaN or infinite (v - v is 0 for all others, so a sum of v - v
// stays 0 only without one).  Which of two equal extremes of opposite sign
// is kept may vary; truncation and the size checks treat them alike.
struct SPathBox {
  double minX;
  double minY;
  double maxX;
  double maxY;
  double nonFinite;
};

// Two groups of Lanes a step, each group its own extremes so that the
// steps do not wait on one another.
template <class Lanes>
__attribute__((always_inline)) inline SPathBox PathBoxLanes(const double* xs, const double* ys, size_t n) {
  constexpr size_t kLanes = sizeof(Lanes) / sizeof(double);
  const Lanes zero = {};
  Lanes lowX[2] = {zero + xs[0], zero + xs[0]};
  Lanes lowY[2] = {zero + ys[0], zero + ys[0]};
  Lanes highX[2] = {lowX[0], lowX[0]};
  Lanes highY[2] = {lowY[0], lowY[0]};
  Lanes nonFinite[2] = {zero, zero};
  size_t i = 0;
  for (; i + 2 * kLanes <= n; i += 2 * kLanes) {
    for (size_t h = 0; h < 2; ++h) {
      Lanes x;
      Lanes y;
      std::memcpy(&x, xs + i + h * kLanes, sizeof x);
      std::memcpy(&y, ys + i + h * kLanes, sizeof y);
      lowX[h] = x < lowX[h] ? x : lowX[h];
      highX[h] = highX[h] < x ? x : highX[h];
      lowY[h] = y < lowY[h] ? y : lowY[h];
      highY[h] = highY[h] < y ? y : highY[h];
      nonFinite[h] += (x - x) + (y - y);
    }
  }
  SPathBox box{xs[0], ys[0], xs[0], ys[0], 0.0};
  for (size_t h = 0; h < 2; ++h) {
    for (size_t l = 0; l < kLanes; ++l) {
      box.minX = std::min(box.minX, lowX[h][l]);
      box.maxX = std::max(box.maxX, highX[h][l]);
      box.minY = std::min(box.minY, lowY[h][l]);
      box.maxY = std::max(box.maxY, highY[h][l]);
      box.nonFinite += nonFinite[h][l];
    }
  }
  for (; i < n; ++i) {
    box.minX = std::min(box.minX, xs[i]);
    box.maxX = std::max(box.maxX, xs[i]);
    box.minY = std::min(box.minY, ys[i]);
    box.maxY = std::max(box.maxY, ys[i]);
    box.nonFinite += (xs[i] - xs[i]) + (ys[i] - ys[i]);
  }
  return box;
}

typedef double BoxLanesNarrow __attribute__((vector_size(16)));
SPathBox PathBoxNarrow(const double* xs, const double* ys, size_t n) {
  return PathBoxLanes<BoxLanesNarrow>(xs, ys, n);
}

#ifdef TAZRE_ROW_WIDE
typedef double BoxLanesWide __attribute__((vector_size(32)));
__attribute__((target("avx2"))) SPathBox PathBoxWide(const double* xs, const double* ys, size_t n) {
  return PathBoxLanes<BoxLanesWide>(xs, ys, n);
}
#endif

}  // namespace

bool FillPolygonPath(const CPolygonPath& path, int32_t width, int32_t height, CCoverageOutput& out) {
  const size_t n = path.Count();
  if (n < 3)
    return false;
  // The box in one pass: truncation is monotone, so the truncated extremes
  // are the extremes truncated.
  const auto boxOf = [] {
#ifdef TAZRE_ROW_WIDE
    if (ShapeKernelsUseAvx2())
      return &PathBoxWide;
#endif
    return &PathBoxNarrow;
  }();
  const SPathBox pathBox = boxOf(path.Xs().data(), path.Ys().data(), n);
  const double minX = pathBox.minX, maxX = pathBox.maxX;
  const double minY = pathBox.minY, maxY = pathBox.maxY;
  const double nonFiniteSum = pathBox.nonFinite;
  const bool refused = !(nonFiniteSum == 0.0);
  if (refused || width <= 0 || height <= 0)
    return false;
  SPolygonColumns columns;
  if (!PolygonColumnsOnSurface(minX, minY, maxX, maxY, width, height, columns))
    return false;
  const common::CRect& box = columns.box;
  const int32_t start = columns.start;
  const int32_t end = columns.end;
  CPolygonScan scan(path, start, end, box.position.y, box.size.height);
  CRowAccumulator row(start, end);
  // Within kTameCoordinate no crossing term overflows into a NaN.
  const bool tame = std::max(std::max(-minX, maxX), std::max(-minY, maxY)) <= kTameCoordinate;
  if (tame && scan.LongEdges()) {
    size_t index = 0;
    for (int32_t y = box.position.y; y < box.position.y + box.size.height; ++y, ++index) {
      const double* rows[8];
      size_t counts[8];
      scan.RowCrossings(index, y, rows, counts);
      for (int s = 0; s < 8; ++s)
        row.AddSpans(rows[s], counts[s]);
      row.Emit(y, out);
    }
    return true;
  }
  size_t subRow = 0;
  for (int32_t y = box.position.y; y < box.position.y + box.size.height; ++y) {
    for (int s = 0; s < 8; ++s) {
      const auto crossings = scan.Crossings(subRow++, y + s * 0.125);
      row.AddSpans(crossings.x, crossings.count);
    }
    row.Emit(y, out);
  }
  return true;
}

bool CPolygonFillShape::Rasterize(CoverageSink sink) {
  CSinkOutput out(sink);
  return Rasterize(out);
}

bool CPolygonFillShape::Rasterize(CCoverageOutput& out) {
  if (!HoldsSurface(target))
    return false;
  if (mask != nullptr) {
    CMaskedOutput masked(*mask, out);
    return FillPolygonPath(path, target->GetWidth(), target->GetHeight(), masked);
  }
  return FillPolygonPath(path, target->GetWidth(), target->GetHeight(), out);
}

}  // namespace partsengine
