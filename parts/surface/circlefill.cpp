#include "parts/surface/fillshapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "parts/surface/geometry.h"
#include "parts/surface/regionwalk.h"
#include "parts/surface/shapekernels.h"
#include "parts/surface/shapetarget.h"

namespace partsengine {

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

// Columns on the sample grid: when the box's start and the centre are
// multiples of 1/8 and every offset is small, each sample column
// dx + i / 8 is exactly n / 8 for a whole n, its square is exact, and the
// sample test r^2 >= x^2 + y^2 holds exactly for |n| up to some N on each
// sample row (the sum grows with |n|).  A row then takes its eight N from a
// square root and a few exact tests, and a position's coverage is counted
// from them: the same samples decide, with far less work.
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

}  // namespace partsengine
