/*
 * Provides the helpers behind the shape rasterisers: polygon edges bucketed by the first
 * eighth-pixel sub-row they cross, degree and turn-unit conversions, a join classifier, and
 * coverage tests that sample a pixel on an 8 x 8 grid against circles, rotated ellipses and rings.
 * The AVX2 bucketing path decides every edge as the scalar one does. Sample counts out of 64
 * become coverage 0 to 255 through CountToCoverage. CCoverageMask holds one ellipse or ring and
 * settles whole pixels by the bounds of its quadratic forms before it samples.
 */
#include "parts/surface/geometry.h"

#include <cmath>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// The wide bucketing is compiled only for x86-64 with GCC or Clang, and whether it runs is still
// decided at run time.
#define TAZRE_BUCKETS_WIDE 1
#endif

#include "parts/surface/ellipseform.h"
#include "parts/surface/shapekernels.h"

namespace partsengine {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kTurnUnitsPerDegree = 182.04444444444445;

// 64 samples map to 255. For example, 32 samples give 8160 / 64, truncated to 127.
int CountToCoverage(int n) { return n * 255 / 64; }

// The bucket value of edge y0 -> y1 (see BucketPolygonEdges); adds its
// span of sub-rows to extent.
inline uint32_t EdgeBucket(double y0, double y1, double firstSubRow, double pastLastSubRow, double& extent) {
  // Below 2^52 in magnitude, the ceiling is found by truncating through int64 and stepping up when
  // that fell short: 2.5 gives 3 and -2.5 gives -2. Larger, infinite and NaN values go to
  // std::ceil.
  auto ceiling = [](double v) {
    if (!(std::fabs(v) < 4503599627370496.0))
      return std::ceil(v);
    const double t = static_cast<double>(static_cast<int64_t>(v));
    return t < v ? t + 1.0 : t;
  };
  // Sub-rows are y times 8. k is the first sub-row at or below the edge's upper end, raised to
  // firstSubRow.
  const double k = std::max(ceiling(std::min(y0, y1) * 8.0), firstSubRow);
  const double high = std::max(y0, y1) * 8.0;
  const bool meets = y0 != y1 && k < pastLastSubRow && k <= high;
  extent += meets ? std::min(high, pastLastSubRow) - k : 0.0;
  // Bucket 0 marks an edge that meets nothing. For example, y0 = 1.1, y1 = 3.0, firstSubRow 8 and
  // pastLastSubRow 40 give k = 9, add 24 - 9 = 15 to extent, and give bucket 2.
  return meets ? static_cast<uint32_t>(k - firstSubRow) + 1 : 0;
}

// Edges from..n-1 one at a time.
void BucketEdgesNarrow(const double* ys, size_t from, size_t n, double firstSubRow, double pastLastSubRow,
                       uint32_t* bucketOf, uint32_t* metEdges, SEdgeBuckets& result) {
  for (size_t i = from; i < n; ++i) {
    const double y0 = ys[i];
    // Edge i runs from vertex i to vertex i + 1, and the last edge closes back to vertex 0.
    const double y1 = ys[i + 1 == n ? 0 : i + 1];
    bucketOf[i] = EdgeBucket(y0, y1, firstSubRow, pastLastSubRow, result.extent);
    // The index is written every time but kept only when the count advances, so metEdges needs
    // room for n entries and ends up holding the met edges in order.
    metEdges[result.met] = static_cast<uint32_t>(i);
    result.met += bucketOf[i] != 0 ? 1 : 0;
    if (y0 == y1 && result.firstFlat == n)
      result.firstFlat = i;
  }
}

#ifdef TAZRE_BUCKETS_WIDE
// Four edges a step with EdgeBucket's arithmetic lane by lane (the minimum
// and maximum pick as std::min and std::max do, the ceiling is exact); the
// last edges, and the one closing the outline, go one at a time.  Bucket
// values must fit an int32.
__attribute__((target("avx2"))) void BucketEdgesWide(const double* ys, size_t n, double firstSubRow,
                                                     double pastLastSubRow, uint32_t* bucketOf, uint32_t* metEdges,
                                                     SEdgeBuckets& result) {
  const __m256d first = _mm256_set1_pd(firstSubRow);
  const __m256d past = _mm256_set1_pd(pastLastSubRow);
  const __m256d eight = _mm256_set1_pd(8.0);
  __m256d extent = _mm256_setzero_pd();
  size_t i = 0;
  // The condition i + 5 <= n keeps the loads of ys[i + 1 .. i + 4] inside the array and leaves the
  // closing edge to the narrow loop. For example, n = 10 handles edges 0 to 7 here and edges 8 and
  // 9 afterwards.
  for (; i + 5 <= n; i += 4) {
    const __m256d y0 = _mm256_loadu_pd(ys + i);
    const __m256d y1 = _mm256_loadu_pd(ys + i + 1);
    // _mm256_min_pd(a, b) is a < b ? a : b, std::min(y0, y1) is y1 < y0 ? y1 : y0.
    const __m256d low = _mm256_mul_pd(_mm256_min_pd(y1, y0), eight);
    const __m256d high = _mm256_mul_pd(_mm256_max_pd(y1, y0), eight);
    const __m256d k = _mm256_max_pd(first, _mm256_round_pd(low, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC));
    // NEQ_UQ is true for NaN, as != is, and the ordered LT and LE are false for NaN, as < and <=
    // are, so each lane decides as EdgeBucket would.
    const __m256d meets = _mm256_and_pd(_mm256_cmp_pd(y0, y1, _CMP_NEQ_UQ),
                                        _mm256_and_pd(_mm256_cmp_pd(k, past, _CMP_LT_OQ),
                                                      _mm256_cmp_pd(k, high, _CMP_LE_OQ)));
    extent = _mm256_add_pd(extent, _mm256_and_pd(meets, _mm256_sub_pd(_mm256_min_pd(past, high), k)));
    const int met = _mm256_movemask_pd(meets);
    // Because this conversion truncates to int32, BucketPolygonEdges requires the sub-row span to
    // fit an int32.
    const __m128i offset = _mm256_cvttpd_epi32(_mm256_sub_pd(k, first));
    const __m128i one = _mm_set1_epi32(1);
    // Takes the low 32 bits of each 64-bit all-ones or all-zero mask, giving one int32 mask per
    // lane, so lanes that meet nothing store 0.
    const __m128i mask = _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(_mm256_castpd_si256(meets), _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
    const __m128i bucket = _mm_and_si128(_mm_add_epi32(offset, one), mask);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bucketOf + i), bucket);
    // Every lane writes its index; only met ones stay.
    for (unsigned l = 0; l < 4; ++l) {
      metEdges[result.met] = static_cast<uint32_t>(i + l);
      result.met += (static_cast<unsigned>(met) >> l) & 1u;
    }
    // Only the first horizontal edge is wanted; the lowest set mask bit is the earliest lane.
    if (result.firstFlat == n) {
      const int flat = _mm256_movemask_pd(_mm256_cmp_pd(y0, y1, _CMP_EQ_OQ));
      if (flat != 0)
        result.firstFlat = i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(flat)));
    }
  }
  double lanes[4];
  _mm256_storeu_pd(lanes, extent);
  // The narrow loop then adds the remaining edges onto this lane total.
  result.extent = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
  BucketEdgesNarrow(ys, i, n, firstSubRow, pastLastSubRow, bucketOf, metEdges, result);
}
#endif

}  // namespace

SEdgeBuckets BucketPolygonEdges(const double* ys, size_t n, double firstSubRow, double pastLastSubRow,
                                uint32_t* bucketOf, uint32_t* metEdges, bool wide) {
  SEdgeBuckets result;
  result.firstFlat = n;
#ifdef TAZRE_BUCKETS_WIDE
  // The wide path runs only when requested, when the processor has AVX2, and when every bucket
  // value fits an int32.
  if (wide && ShapeKernelsUseAvx2() && pastLastSubRow - firstSubRow < 2147483647.0) {
    BucketEdgesWide(ys, n, firstSubRow, pastLastSubRow, bucketOf, metEdges, result);
    return result;
  }
#endif
  (void)wide;
  BucketEdgesNarrow(ys, 0, n, firstSubRow, pastLastSubRow, bucketOf, metEdges, result);
  return result;
}

int32_t ReduceDegrees(int64_t degrees) {
  // % keeps the sign of the dividend, so negative remainders are lifted by 360: -30 gives 330 and
  // 725 gives 5.
  const int64_t d = degrees % 360;
  return static_cast<int32_t>(d < 0 ? d + 360 : d);
}

double DegreesToRadians(int degrees) { return ReduceDegrees(degrees) * kDegreesToRadians; }

// The result is truncated; for example, 1 degree gives 182 units.
int DegreesToTurnUnits(int degrees) { return static_cast<int>(ReduceDegrees(degrees) * kTurnUnitsPerDegree); }

int AngleDegrees(double ax, double ay, double bx, double by) {
  // Gives the direction from b to a in degrees, truncated toward zero and then reduced. With y
  // growing downward, a point a straight below b gives 90.
  const double degrees = std::atan2(ay - by, ax - bx) * kRadiansToDegrees;
  return ReduceDegrees(TruncToInt(degrees));
}

// Returns 1 or 2, except where the outgoing side is vertical after an incoming side that is
// neither horizontal nor vertical; that case gives 3 or 4. Sides along an axis are decided by
// coordinate comparisons alone. The rest compare the whole-degree directions back to the first
// point and on to the third, using 180 as the split of their difference.
int ClassifyJoin(double x0, double y0, double x1, double y1, double x2, double y2) {
  if (y0 == y1) {
    const int t = x2 > x1 ? (y2 <= y1) : (y2 > y1);
    return x1 > x0 ? 1 + t : 2 - t;
  }
  if (x0 == x1)
    return 1 + (y1 > y0);
  if (y1 == y2)
    return 1 + (y1 > y0);
  if (x1 == x2)
    return 3 + (x1 > x0);
  const int back = AngleDegrees(x0, y0, x1, y1);
  const int next = AngleDegrees(x2, y2, x1, y1);
  const bool right = x2 > x1;
  const bool down = y2 > y1;
  if (x1 > x0 && y1 > y0) {
    if (right && down)
      return 1 + (back - next >= 180);
    if (right || down)
      return 2;
    return 1 + (back >= next);
  }
  if (x1 > x0) {  // y1 < y0
    if (right && down)
      return 1;
    if (right)
      return 1 + (next - back < 180);
    if (down)
      return 1 + (back >= next);
    return 1;
  }
  if (y1 > y0) {  // x1 < x0
    if (right && down)
      return 2;
    if (right)
      return 1 + (back < next);
    if (down)
      return 1 + (back - next < 180);
    return 2;
  }
  // x1 < x0, y1 < y0
  if (right && down)
    return 1 + (back < next);
  if (right || down)
    return 1;
  return 1 + (next - back >= 180);
}

void PointAlongDirection(const common::CPoint& p, const common::CPoint& q, double d, double& x, double& y) {
  // A distance of 0 or less gives p itself.
  if (d <= 0.0) {
    x = p.x;
    y = p.y;
    return;
  }
  const double theta = std::atan2(static_cast<double>(q.y) - p.y, static_cast<double>(q.x) - p.x);
  // The half-pixel step goes toward q's side and is -0.5 when the coordinates are equal. For
  // example, p = (0, 0), q = (10, 0) and d = 3 give (3.5, -0.5).
  x = p.x + d * std::cos(theta) + (q.x > p.x ? 0.5 : -0.5);
  y = p.y + d * std::sin(theta) + (q.y > p.y ? 0.5 : -0.5);
}

// ---- sample coverage -------------------------------------------------------------

// The sample tests below run on pairs of samples (two-lane vectors of the
// compiler): each sample still takes the very operations of the scalar
// test, so every decision is the same; a lane comparison gives -1 for true.
namespace {

typedef double SampleLanes __attribute__((vector_size(16)));
typedef int64_t SampleMask __attribute__((vector_size(16)));

// The number of samples whose lanes were counted down from 0 by -1s.
int SampleCount(SampleMask down) { return static_cast<int>(-(down[0] + down[1])); }

// Sample columns dx + i / 8 as four lane pairs.
void SampleColumns(double dx, SampleLanes columns[4]) {
  // Samples start at dx itself, the pixel's corner, and step by 1/8.
  for (int k = 0; k < 4; ++k) {
    columns[k][0] = dx + (2 * k) * 0.125;
    columns[k][1] = dx + (2 * k + 1) * 0.125;
  }
}

// The columns times the rotation's cosine (in `cosines`) and sine.
void RotatedSampleColumns(double dx, double cosine, double sine, SampleLanes cosines[4], SampleLanes sines[4]) {
  SampleColumns(dx, cosines);
  for (int k = 0; k < 4; ++k) {
    // The sine products are taken before the same lanes are overwritten with the cosine products.
    sines[k] = cosines[k] * sine;
    cosines[k] = cosines[k] * cosine;
  }
}

}  // namespace

int CircleRingCoverage(double dx, double dy, double innerSquared, double outerSquared) {
  SampleLanes xs[4];
  SampleColumns(dx, xs);
  for (SampleLanes& x : xs)
    x = x * x;
  SampleMask down = {0, 0};
  for (int j = 0; j < 8; ++j) {
    const double sy = dy + j * 0.125;
    const double y2 = sy * sy;
    for (const SampleLanes& x : xs) {
      const SampleLanes d = x + y2;
      // Both bounds are inclusive, so a sample exactly on either circle counts.
      down += (innerSquared <= d) & (d <= outerSquared);
    }
  }
  return CountToCoverage(SampleCount(down));
}

// A sample whose squared distance equals radiusSquared counts as inside.
int CircleCoverage(double dx, double dy, double radiusSquared) {
  SampleLanes xs[4];
  SampleColumns(dx, xs);
  for (SampleLanes& x : xs)
    x = x * x;
  SampleMask down = {0, 0};
  for (int j = 0; j < 8; ++j) {
    const double sy = dy + j * 0.125;
    const double y2 = sy * sy;
    for (const SampleLanes& x : xs)
      down += radiusSquared >= x + y2;
  }
  return CountToCoverage(SampleCount(down));
}

// The test divides by the radii; multiplying by their reciprocals gives the
// same answer except within a few units in the last place of 1, where the
// division decides.
namespace {

constexpr double kNearOne = 16 * 2.220446049250313e-16;

// Outside the band around 1, the reciprocal products answer. Inside it, true division decides, and
// strict makes a point on the boundary itself count as outside.
bool InsideByDivision(double u, double v, double rx, double ry, double irx, double iry, bool strict) {
  const double vq = v * iry;
  const double uq = u * irx;
  const double quick = vq * vq + uq * uq;
  if (quick < 1.0 - kNearOne)
    return true;
  if (quick > 1.0 + kNearOne)
    return false;
  const double vd = v / ry;
  const double ud = u / rx;
  const double exact = vd * vd + ud * ud;
  return strict ? exact < 1.0 : exact <= 1.0;
}

}  // namespace

namespace {

// The ring test of every sample by the reciprocals alone; false when a
// sample lies so near either edge that the division has to decide.
template <bool kHole>
bool QuickRingCount(double dx, double dy, double iirx, double iiry, double iorx, double iory, double cosine,
                    double sine, int& count) {
  SampleLanes xc[4];
  SampleLanes xsn[4];
  RotatedSampleColumns(dx, cosine, sine, xc, xsn);
  const SampleLanes below = {1.0 - kNearOne, 1.0 - kNearOne};
  const SampleLanes above = {1.0 + kNearOne, 1.0 + kNearOne};
  // A settled sample is either below or above the band around 1 (NaN is
  // neither), so settled tests count one each; inside the ring a settled
  // sample is below the outer band and above the inner one.
  SampleMask down = {0, 0};
  SampleMask settled = {0, 0};
  for (int j = 0; j < 8; ++j) {
    const double sy = dy + j * 0.125;
    const double ys = sy * sine;
    const double yc = sy * cosine;
    const SampleLanes ysLanes = {ys, ys};
    const SampleLanes ycLanes = {yc, yc};
    for (int k = 0; k < 4; ++k) {
      // u and v are the sample turned by the rotation: x cos - y sin and x sin + y cos.
      const SampleLanes u = xc[k] - ysLanes;
      const SampleLanes v = xsn[k] + ycLanes;
      const SampleLanes ovq = v * iory;
      const SampleLanes ouq = u * iorx;
      const SampleLanes outer = ovq * ovq + ouq * ouq;
      // NaN is on neither side, so it never settles and sends the pixel to the division test.
      const SampleMask inside = outer < below;
      settled += inside;
      settled += outer > above;
      if constexpr (kHole) {
        const SampleLanes ivq = v * iiry;
        const SampleLanes iuq = u * iirx;
        const SampleLanes inner = ivq * ivq + iuq * iuq;
        const SampleMask clear = inner > above;
        settled += inner < below;
        settled += clear;
        // A ring sample counts only when it is inside the outer ellipse and clear of the inner
        // one.
        down += inside & clear;
      } else {
        down += inside;
      }
    }
  }
  count = SampleCount(down);
  // Each sample settles one test without a hole and two with one, so a total of 64 or 128 means no
  // sample needs division.
  return SampleCount(settled) == (kHole ? 128 : 64);
}

}  // namespace

namespace {

int EllipseRingCoverageByDivision(double dx, double dy, double innerRx, double innerRy, double outerRx,
                                  double outerRy, double cosine, double sine) {
  double xc[8];
  double xsn[8];
  for (int i = 0; i < 8; ++i) {
    const double sx = dx + i * 0.125;
    xc[i] = sx * cosine;
    xsn[i] = sx * sine;
  }
  // Without a hole, the inner reciprocals may be infinite but are never used.
  const bool hole = innerRx > 0.0 && innerRy > 0.0;
  const double iirx = 1.0 / innerRx;
  const double iiry = 1.0 / innerRy;
  const double iorx = 1.0 / outerRx;
  const double iory = 1.0 / outerRy;
  int n = 0;
  for (int j = 0; j < 8; ++j) {
    const double sy = dy + j * 0.125;
    const double ys = sy * sine;
    const double yc = sy * cosine;
    for (int i = 0; i < 8; ++i) {
      const double u = xc[i] - ys;
      const double v = xsn[i] + yc;
      // Samples strictly inside the inner ellipse are skipped; a sample on its edge can still
      // count.
      if (hole && InsideByDivision(u, v, innerRx, innerRy, iirx, iiry, true))
        continue;
      n += InsideByDivision(u, v, outerRx, outerRy, iorx, iory, false);
    }
  }
  return CountToCoverage(n);
}

}  // namespace

int EllipseRingCoverage(double dx, double dy, double innerRx, double innerRy, double outerRx, double outerRy,
                        double cosine, double sine) {
  const double iorx = 1.0 / outerRx;
  const double iory = 1.0 / outerRy;
  int n = 0;
  const bool settled = innerRx > 0.0 && innerRy > 0.0
                           ? QuickRingCount<true>(dx, dy, 1.0 / innerRx, 1.0 / innerRy, iorx, iory, cosine, sine, n)
                           : QuickRingCount<false>(dx, dy, 0.0, 0.0, iorx, iory, cosine, sine, n);
  // A single unsettled sample sends the whole pixel through the division test.
  if (settled)
    return CountToCoverage(n);
  return EllipseRingCoverageByDivision(dx, dy, innerRx, innerRy, outerRx, outerRy, cosine, sine);
}

int EllipseCoverage(double dx, double dy, double rx, double ry, double cosine, double sine) {
  const double irx = 1.0 / rx;
  const double iry = 1.0 / ry;
  SampleLanes xc[4];
  SampleLanes xsn[4];
  RotatedSampleColumns(dx, cosine, sine, xc, xsn);
  SampleMask down = {0, 0};
  for (int j = 0; j < 8; ++j) {
    const double sy = dy + j * 0.125;
    const double ys = sy * sine;
    const double yc = sy * cosine;
    for (int k = 0; k < 4; ++k) {
      const SampleLanes u = (xc[k] - ys) * irx;
      const SampleLanes v = (xsn[k] + yc) * iry;
      // Decides by the reciprocals alone, and a sample on the edge counts.
      down += v * v + u * u <= 1.0;
    }
  }
  return CountToCoverage(SampleCount(down));
}

// ---- CCoverageMask ----------------------------------------------------------------

CCoverageMask CCoverageMask::MakeFilledEllipse(double centreX, double centreY, double rx, double ry, double cosine,
                                               double sine) {
  CCoverageMask m;
  m.kind = 2;
  m.centreX = centreX;
  m.centreY = centreY;
  m.outerRx = rx;
  m.outerRy = ry;
  m.cosine = cosine;
  m.sine = sine;
  return m;
}

CCoverageMask CCoverageMask::MakeRing(double centreX, double centreY, double innerRx, double innerRy,
                                      double outerRx, double outerRy, double cosine, double sine) {
  // A ring is the filled ellipse of the outer radii, switched to kind 1 with inner radii added.
  CCoverageMask m = MakeFilledEllipse(centreX, centreY, outerRx, outerRy, cosine, sine);
  m.kind = 1;
  m.innerRx = innerRx;
  m.innerRy = innerRy;
  return m;
}

// Whole pixels well inside or outside are settled by the quadratic forms;
// the rest is sampled.
int CCoverageMask::Evaluate(int x, int y) const {
  // Only kinds 1 and 2 cover anything; -1 means no coverage.
  if (kind != 1 && kind != 2)
    return -1;
  const double dx = x - centreX;
  const double dy = y - centreY;
  const double x1 = dx + kSampleSpan;
  const double y1 = dy + kSampleSpan;
  // The pixel spans dx to x1 and dy to y1 from the centre. extent, its largest offset plus 1,
  // sizes the rounding margins, and a non-finite extent skips the quick bounds.
  const double extent = std::max(std::fabs(dx), std::fabs(dy)) + 1.0;
  // -2 marks a pixel the bounds have not settled.
  int c = -2;
  if (outerRx > 0.0 && outerRy > 0.0 && std::isfinite(extent)) {
    const SEllipseForm outer = SEllipseForm::Make(outerRx, outerRy, cosine, sine);
    const double mf = FormMargin(outerRx, outerRy, extent);
    const bool hole = kind == 1 && innerRx > 0.0 && innerRy > 0.0;
    // If the form's minimum over the whole box exceeds 1 plus twice the margin, every sample is
    // outside the outer ellipse.
    if (outer.MinOverBox(dx, x1, dy, y1) > 1.0 + 2.0 * mf) {
      c = 0;
    } else if (!hole) {
      if (outer.MaxOverCorners(dx, x1, dy, y1) <= 1.0 - 2.0 * mf)
        c = 255;
    } else {
      const SEllipseForm inner = SEllipseForm::Make(innerRx, innerRy, cosine, sine);
      const double mi = FormMargin(innerRx, innerRy, extent);
      // All corners inside the inner ellipse put the box in the hole. A full ring pixel needs all
      // corners inside the outer ellipse and the whole box outside the inner one.
      if (inner.MaxOverCorners(dx, x1, dy, y1) <= 1.0 - 2.0 * mi)
        c = 0;
      else if (outer.MaxOverCorners(dx, x1, dy, y1) <= 1.0 - 2.0 * mf &&
               inner.MinOverBox(dx, x1, dy, y1) >= 1.0 + 2.0 * mi)
        c = 255;
    }
  }
  if (c == -2) {
    // Undecided pixels are sampled. A ring with a zero inner radius samples as a filled ellipse
    // inside EllipseRingCoverage.
    c = kind == 1 ? EllipseRingCoverage(dx, dy, innerRx, innerRy, outerRx, outerRy, cosine, sine)
                  : EllipseCoverage(dx, dy, outerRx, outerRy, cosine, sine);
  }
  // Coverage 0 is returned as -1, so callers see either -1 or 1 to 255.
  return c >= 1 ? c : -1;
}

}  // namespace partsengine
