#include "parts/surface/fillshapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "parts/surface/geometry.h"
#include "parts/surface/regionwalk.h"
#include "parts/surface/shapetarget.h"

namespace partsengine {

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

#if defined(__SSE2__)
// The square-root hints of two sample rows whose squared offsets are w, as
// Reach takes them: min(sqrt(max(1 - w, 0)) * 8 rx, limit) truncated, with
// the squares of u = n / 8 / rx at the hint and one past it.
struct SHintPair {
  __m128i hint;
  __m128d h;
  __m128d u0Squared;
  __m128d u1Squared;
};
__attribute__((always_inline)) inline SHintPair HintPair(__m128d w, __m128d eightRx, __m128d top, __m128d invRx) {
  const __m128d one = _mm_set1_pd(1.0);
  const __m128d step = _mm_set1_pd(0.125);
  // (0 > d ? 0 : d) and (limit < d ? limit : d), as std::max and std::min
  // take them.
  const __m128d root = _mm_sqrt_pd(_mm_max_pd(_mm_setzero_pd(), _mm_sub_pd(one, w)));
  const __m128i hint = _mm_cvttpd_epi32(_mm_min_pd(top, _mm_mul_pd(root, eightRx)));
  const __m128d h = _mm_cvtepi32_pd(hint);
  const __m128d u0 = _mm_mul_pd(_mm_mul_pd(h, step), invRx);
  const __m128d u1 = _mm_mul_pd(_mm_mul_pd(_mm_add_pd(h, one), step), invRx);
  return {hint, h, _mm_mul_pd(u0, u0), _mm_mul_pd(u1, u1)};
}

// reach[0] and reach[1]: the hint where its lane is settled, the full
// test's reach (reachOf(lane)) where not.
template <class ReachOf>
__attribute__((always_inline)) inline void TakeHintPair(const SHintPair& pair, int settled, int64_t* reach,
                                                        ReachOf&& reachOf) {
  const int32_t h0 = _mm_cvtsi128_si32(pair.hint);
  const int32_t h1 = _mm_cvtsi128_si32(_mm_srli_si128(pair.hint, 4));
  reach[0] = (settled & 1) != 0 ? h0 : reachOf(0);
  reach[1] = (settled & 2) != 0 ? h1 : reachOf(1);
}
#endif

// The reaches of a row's eight sample rows (v2 each), limit at most 2^25:
// the square roots are taken two at a time, and where the root's reach
// passes the test and the next one fails (the common case) that settles
// it; the others take Reach.
inline void SectorReaches(const SAxisSectorTest& test, const double* v2, int64_t limit, int64_t* reach) {
#if defined(__SSE2__)
  const __m128d one = _mm_set1_pd(1.0);
  const __m128d eightRx = _mm_set1_pd(test.eightRx);
  const __m128d top = _mm_set1_pd(static_cast<double>(limit));
  const __m128d invRx = _mm_set1_pd(test.invRx);
  for (int s = 0; s < 8; s += 2) {
    const __m128d w = _mm_loadu_pd(v2 + s);
    const SHintPair pair = HintPair(w, eightRx, top, invRx);
    const __m128d in0 = _mm_cmple_pd(_mm_add_pd(w, pair.u0Squared), one);
    const __m128d in1 = _mm_cmple_pd(_mm_add_pd(w, pair.u1Squared), one);
    const __m128d below = _mm_cmplt_pd(pair.h, top);
    const __m128d inRow = _mm_cmple_pd(w, one);
    const int settled = _mm_movemask_pd(_mm_and_pd(_mm_and_pd(inRow, below), _mm_andnot_pd(in1, in0)));
    TakeHintPair(pair, settled, reach + s, [&](int lane) { return test.Reach(v2[s + lane], limit); });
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

// Points known[s] at the cache's slots (`width` values each, the first -2
// while unknown) of the eight sample rows from sample row nj; whether any of
// them is unknown.  An empty cache knows none and points at nothing.
bool FindMirroredSlots(std::vector<int64_t>& mirrored, size_t width, int64_t nj, int64_t* known[8]) {
  if (mirrored.empty())
    return true;
  bool missing = false;
  for (int s = 0; s < 8; ++s) {
    const int64_t n = nj + s;
    known[s] = &mirrored[width * static_cast<size_t>(n < 0 ? -n : n)];
    missing = missing || known[s][0] == -2;
  }
  return missing;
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
    const bool missing = FindMirroredSlots(mirrored, 1, rowN0 + 8 * (j - rows.first), known);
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

// The reaches of one edge on a row's eight sample rows (offsets sy), limit
// at most 2^25, as SectorReaches takes them: where the products settle the
// root's reach (inside at it and outside one further, both clear of the
// band where the quotients decide, and inside at 0) that is the reach; the
// others take Reach.
inline void RingEdgeReaches(const SAxisRingEdge& edge, const double* sy, int64_t limit, int64_t* reach) {
#if defined(__SSE2__)
  const __m128d surelyIn = _mm_set1_pd(1.0 - SAxisRingEdge::kNearOne);
  const __m128d surelyOut = _mm_set1_pd(1.0 + SAxisRingEdge::kNearOne);
  const __m128d eightRx = _mm_set1_pd(edge.eightRx);
  const __m128d top = _mm_set1_pd(static_cast<double>(limit));
  const __m128d invRx = _mm_set1_pd(edge.invRx);
  const __m128d invRy = _mm_set1_pd(edge.invRy);
  for (int s = 0; s < 8; s += 2) {
    const __m128d vq = _mm_mul_pd(_mm_loadu_pd(sy + s), invRy);
    const __m128d quick = _mm_mul_pd(vq, vq);
    const SHintPair pair = HintPair(quick, eightRx, top, invRx);
    const __m128d in0 = _mm_cmplt_pd(_mm_add_pd(quick, pair.u0Squared), surelyIn);
    const __m128d out1 = _mm_cmpgt_pd(_mm_add_pd(quick, pair.u1Squared), surelyOut);
    const __m128d inRow = _mm_and_pd(_mm_cmplt_pd(quick, surelyIn), _mm_cmplt_pd(pair.h, top));
    const int settled = _mm_movemask_pd(_mm_and_pd(inRow, _mm_and_pd(in0, out1)));
    TakeHintPair(pair, settled, reach + s, [&](int lane) { return edge.Reach(sy[s + lane], limit); });
  }
#else
  for (int s = 0; s < 8; ++s)
    reach[s] = edge.Reach(sy[s], limit);
#endif
}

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
    // The mirror cache holds every reach of a row or none (but for the
    // row that crosses the centre); the row's square roots are taken
    // together where any is missing.
    int64_t* known[8] = {};
    const bool missing = FindMirroredSlots(mirrored, 2, rowN0 + 8 * (j - rows.first), known);
    if (missing) {
      double sy[8];
      for (int s = 0; s < 8; ++s)
        sy[s] = dy + s * 0.125;
      int64_t fresh[8];
      int64_t freshHole[8];
      RingEdgeReaches(outer, sy, kLimit, fresh);
      if (hole != nullptr)
        RingEdgeReaches(*hole, sy, kLimit, freshHole);
      for (int s = 0; s < 8; ++s) {
        if (known[s] != nullptr && known[s][0] != -2) {
          reach[s] = known[s][0];
          inner[s] = known[s][1];
          continue;
        }
        reach[s] = fresh[s];
        // Samples inside the hole are out only where the outer edge lets
        // them in at all.
        inner[s] = hole != nullptr && reach[s] >= 0 ? std::min(freshHole[s], reach[s]) : -1;
        if (known[s] != nullptr) {
          known[s][0] = reach[s];
          known[s][1] = inner[s];
        }
      }
    } else {
      for (int s = 0; s < 8; ++s) {
        reach[s] = known[s][0];
        inner[s] = known[s][1];
      }
    }
    for (int s = 0; s < 8; ++s) {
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

}  // namespace partsengine
