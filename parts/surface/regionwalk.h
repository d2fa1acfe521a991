// The walk of the ellipse-based rasterisers (circle and ellipse fills and
// outlines, sectors, arc rings) over the positions of their box.
//
// The rasterisers are defined position by position: every position of the
// box is a sample origin whose 8 x 8 samples give its coverage, emitted at
// the position truncated toward zero.  This walk gives the same pixels in the
// same order while doing far less work:
//   - the positions are clipped to those whose pixel lies on the target
//     widened by one pixel (the sample positions stay those of the whole
//     box, so the pixels are the same and the time is bounded by the
//     target);
//   - per row, whole runs of positions are settled as empty or wholly
//     covered through the quadratic forms of ellipseform.h; only the
//     positions they cannot settle are sampled.
//
// How runs are settled soundly.  G(t) = min of f over the sample square at
// offset t of a row is convex in t, flat around the row's minimiser x* and
// monotone on either side of it: beyond a position whose G clears 1 by two
// margins (away from x*) every position is empty.  H(t) = max of f over the
// corners is convex, so all positions between two that stay two margins
// below 1 are wholly covered.  Binary searches find the boundaries; their
// ends are tested, the positions between follow from convexity.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "parts/surface/ellipseform.h"
#include "parts/surface/geometry.h"
#include "parts/surface/ringsampler.h"
#include "parts/surface/shapetarget.h"

namespace partsengine {

// ---- monotone searches ------------------------------------------------------------------------

// First k in [lo, hi] with pred(k) for a predicate false ... true over the
// range (hi + 1 when none); only indices in the range are tested, and a
// returned index was tested true.
template <class P>
int64_t FirstTrue(int64_t lo, int64_t hi, P&& pred) {
  int64_t a = lo - 1;
  int64_t b = hi + 1;
  while (b - a > 1) {
    const int64_t m = a + (b - a) / 2;
    if (pred(m))
      b = m;
    else
      a = m;
  }
  return b;
}

// The same, starting near a hint and widening the bracket step by step.
template <class P>
int64_t FirstTrueNear(int64_t lo, int64_t hi, int64_t hint, P&& pred) {
  if (lo > hi)
    return hi + 1;
  hint = std::clamp(hint, lo, hi);
  int64_t a = 0;
  int64_t b = 0;
  int64_t step = 1;
  if (pred(hint)) {
    b = hint;
    for (;;) {
      const int64_t c = b - step;
      if (c < lo) {
        a = lo - 1;
        break;
      }
      if (!pred(c)) {
        a = c;
        break;
      }
      b = c;
      step *= 2;
    }
  } else {
    a = hint;
    for (;;) {
      const int64_t c = a + step;
      if (c > hi) {
        b = hi + 1;
        break;
      }
      if (pred(c)) {
        b = c;
        break;
      }
      a = c;
      step *= 2;
    }
  }
  return FirstTrue(a + 1, b - 1, pred);
}

// Last k in [lo, hi] with pred(k) for a predicate true ... false (lo - 1
// when none).
template <class P>
int64_t LastTrueNear(int64_t lo, int64_t hi, int64_t hint, P&& pred) {
  return FirstTrueNear(lo, hi, hint, [&pred](int64_t k) { return !pred(k); }) - 1;
}

// ---- walk axes --------------------------------------------------------------------------------

// One axis of a walk: positions start + k while <= end (offset = position -
// centre), or offsets k - half for k below a count (position = centre +
// offset); first..last are the indices kept after clipping.
struct SWalkAxis {
  bool fromStart = false;
  double start = 0.0;
  double centre = 0.0;
  double half = 0.0;
  int64_t first = 0;
  int64_t last = -1;

  double Position(int64_t k) const {
    return fromStart ? start + static_cast<double>(k) : centre + (static_cast<double>(k) - half);
  }
  double Offset(int64_t k) const {
    return fromStart ? (start + static_cast<double>(k)) - centre : static_cast<double>(k) - half;
  }
  int32_t Pixel(int64_t k) const { return TruncToInt(Position(k)); }
  // Whether positions k0..k1 (k0 <= k1) fall on neighbouring pixels, one
  // each, so that they can be written as one run.  They do when both end
  // positions are exact sums and lie on one side of zero: within one sign
  // a position's fraction is the same for every k, so the positions between
  // are exact too, and only truncation across zero (every position in
  // (-1, 1) is pixel 0) could put two on one pixel.  Otherwise rounding can
  // put two positions on one pixel and skip the next, even with the ends
  // the right distance apart.
  bool OnNeighbouringPixels(int64_t k0, int64_t k1) const {
    constexpr double kWhole = 4503599627370496.0;  // 2^52: k and k - half are exact
    if (!(std::fabs(static_cast<double>(k0)) < kWhole && std::fabs(static_cast<double>(k1)) < kWhole))
      return false;
    auto exact = [this](int64_t k) {
      const double step = static_cast<double>(k);
      if (fromStart)
        return SumIsExact(start, step);
      return SumIsExact(step, -half) && SumIsExact(centre, step - half);
    };
    return exact(k0) && exact(k1) && (Position(k0) >= 0.0 || Position(k1) <= 0.0);
  }
  // Whether a + b is a double (the rounding error of the sum is 0).
  static bool SumIsExact(double a, double b) {
    const double sum = a + b;
    const double back = sum - a;
    return (a - (sum - back)) + (b - back) == 0.0;
  }
  // An index whose offset is near the given one (a search hint).
  int64_t IndexNear(double offset) const {
    const double k = fromStart ? offset + centre - start : offset + half;
    if (!(k == k))
      return first;
    return static_cast<int64_t>(std::clamp(k, static_cast<double>(first), static_cast<double>(last)));
  }
  bool Empty() const { return last < first; }
};

// Indices kept: those whose pixel lies in -1..size (position in (-2, size + 1)).
inline void ClipAxis(SWalkAxis& axis, int64_t maxIndex, int32_t size) {
  axis.first = 0;
  axis.last = -1;
  if (maxIndex < 0 || size < 1)
    return;
  const double lo = -2.0;
  const double hi = static_cast<double>(size) + 1.0;
  const int64_t first = FirstTrue(0, maxIndex, [&](int64_t k) { return axis.Position(k) > lo; });
  const int64_t last = FirstTrue(first, maxIndex, [&](int64_t k) { return !(axis.Position(k) < hi); }) - 1;
  axis.first = first;
  axis.last = last;
}

// Positions start, start + 1, ... while <= end.
inline SWalkAxis MakeStepAxis(double start, double end, double centre, int32_t size) {
  SWalkAxis axis;
  axis.fromStart = true;
  axis.start = start;
  axis.centre = centre;
  if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(centre) || !(end >= start))
    return axis;
  const double span = std::min(std::floor(end - start) + 2.0, 4503599627370496.0);
  const int64_t maxIndex =
      FirstTrue(0, static_cast<int64_t>(span), [&](int64_t k) { return !(start + static_cast<double>(k) <= end); }) -
      1;
  ClipAxis(axis, maxIndex, size);
  return axis;
}

// Offsets k - half for k = 0 .. count - 1.
inline SWalkAxis MakeCentredAxis(double centre, double half, int64_t count, int32_t size) {
  SWalkAxis axis;
  axis.centre = centre;
  axis.half = half;
  if (!std::isfinite(centre) || !std::isfinite(half))
    return axis;
  ClipAxis(axis, count - 1, size);
  return axis;
}

// trunc(v) as int64, saturated to +-2^52.
inline int64_t TruncToCount(double v) {
  if (!(v == v))
    return 0;
  return static_cast<int64_t>(std::clamp(std::trunc(v), -4503599627370496.0, 4503599627370496.0));
}

// The reaches of a row's eight sample rows (each within 2^25) as two vectors
// of four, for the walks on the sample grid (disc, sector, ring) that count
// a position's samples from them.
typedef int32_t ReachLanes __attribute__((vector_size(16)));
// The positions whose coverages those walks count in one batch.
constexpr size_t kDiscBatch = 256;

// ---- regions ----------------------------------------------------------------------------------

// An ellipse (f <= 1) with an optional hole (samples with f_inner < 1 are
// outside), in the shape's frame.
struct SRingRegion {
  SEllipseForm outer;
  double outerMargin = 0.0;
  bool hasInner = false;
  SEllipseForm inner;
  double innerMargin = 0.0;
  bool usable = false;  // false: every position is sampled
};

inline SRingRegion MakeRingRegion(double outerRx, double outerRy, double innerRx, double innerRy, double cosine,
                                  double sine, double extent) {
  SRingRegion region;
  if (!(outerRx > 0.0) || !(outerRy > 0.0) || !std::isfinite(extent))
    return region;
  region.outer = SEllipseForm::Make(outerRx, outerRy, cosine, sine);
  region.outerMargin = FormMargin(outerRx, outerRy, extent);
  region.hasInner = innerRx > 0.0 && innerRy > 0.0;
  if (region.hasInner) {
    region.inner = SEllipseForm::Make(innerRx, innerRy, cosine, sine);
    region.innerMargin = FormMargin(innerRx, innerRy, extent);
  }
  region.usable = region.outerMargin < 0.01 && (!region.hasInner || region.innerMargin < 0.01);
  return region;
}

enum class ESpan { kZero, kFull, kSample };

// The first index whose offset is at least value.
inline int64_t FirstOffsetAtLeast(const SWalkAxis& axis, double value) {
  int64_t k = axis.IndexNear(value);
  while (k > axis.first && axis.Offset(k - 1) >= value)
    --k;
  while (k <= axis.last && axis.Offset(k) < value)
    ++k;
  return k;
}

// Where the tested boundaries of one ellipse lie in a row, from the form's
// own chords: only starting points of the searches, which test their ends.
struct SRowGuess {
  int64_t zeroLeft;   // last index wholly left of the ellipse
  int64_t zeroRight;  // first index wholly right of it
  int64_t fullLeft;   // first index wholly inside
  int64_t fullRight;  // last index wholly inside
  bool hasFull;
};

inline SRowGuess GuessRow(const SEllipseForm& form, const SWalkAxis& cols, double y0, double y1) {
  SRowGuess g{cols.first, cols.last, cols.last, cols.first, false};
  double left = 0.0, right = 0.0;
  if (form.ExtremeX(y0, y1, 1.0, left, right)) {
    g.zeroLeft = cols.IndexNear(left - kSampleSpan) - 1;
    g.zeroRight = cols.IndexNear(right) + 1;
  }
  double l0 = 0.0, r0 = 0.0, l1 = 0.0, r1 = 0.0;
  if (form.Roots(y0, 1.0, l0, r0) && form.Roots(y1, 1.0, l1, r1)) {
    const double from = std::max(l0, l1);
    const double to = std::min(r0, r1) - kSampleSpan;
    if (from <= to) {
      g.fullLeft = cols.IndexNear(from) + 1;
      g.fullRight = cols.IndexNear(to);
      g.hasFull = g.fullLeft <= g.fullRight;
    }
  }
  return g;
}

// Splits the row's kept positions into runs of one kind, in order.
template <class Visit>
void ClassifyRow(const SRingRegion& region, const SWalkAxis& cols, double dy, Visit&& visit) {
  const int64_t c0 = cols.first;
  const int64_t c1 = cols.last;
  if (c1 < c0)
    return;
  if (!region.usable) {
    visit(c0, c1, ESpan::kSample);
    return;
  }
  const double y0 = dy;
  const double y1 = dy + kSampleSpan;
  const double zeroAbove = 1.0 + 2.0 * region.outerMargin;
  const double fullBelow = 1.0 - 2.0 * region.outerMargin;
  if (!(region.outer.RowMin(y0, y1) <= zeroAbove)) {
    visit(c0, c1, ESpan::kZero);
    return;
  }
  const SEllipseForm& outer = region.outer;
  auto minOuter = [&](int64_t k) {
    const double d = cols.Offset(k);
    return outer.MinOverBox(d, d + kSampleSpan, y0, y1);
  };
  auto maxOuter = [&](int64_t k) {
    const double d = cols.Offset(k);
    return outer.MaxOverCorners(d, d + kSampleSpan, y0, y1);
  };
  // Right of split the minimum over a position's square grows with the
  // offset, left of it it shrinks toward split.
  const SRowGuess guess = GuessRow(outer, cols, y0, y1);
  const int64_t split = FirstOffsetAtLeast(cols, outer.RowMinimizer(y0, y1) - 0.4375);
  const int64_t zr = FirstTrueNear(split, c1, guess.zeroRight, [&](int64_t k) { return minOuter(k) > zeroAbove; });
  const int64_t zl = LastTrueNear(c0, split - 1, guess.zeroLeft, [&](int64_t k) { return minOuter(k) > zeroAbove; });
  if (zr - zl <= 1) {
    visit(c0, c1, ESpan::kZero);
    return;
  }
  // Wholly covered positions of the outer ellipse: a tested seed, then the
  // ends of the interval around it.
  int64_t fl = 1;
  int64_t fr = 0;
  if (guess.hasFull) {
    auto full = [&](int64_t k) { return maxOuter(k) <= fullBelow; };
    const int64_t m = std::clamp(guess.fullLeft + (guess.fullRight - guess.fullLeft) / 2, zl + 1, zr - 1);
    if (full(m)) {
      fr = LastTrueNear(m, zr - 1, guess.fullRight, full);
      fl = FirstTrueNear(zl + 1, m, guess.fullLeft, full);
    }
  }
  // The hole: positions at or below clearLeft and at or above clearRight
  // have no sample in it; holeLeft..holeRight lie wholly inside it.
  int64_t clearLeft = c1;
  int64_t clearRight = c1 + 1;
  int64_t hl = 1;
  int64_t hr = 0;
  if (region.hasInner) {
    const SEllipseForm& inner = region.inner;
    const double clearAbove = 1.0 + 2.0 * region.innerMargin;
    const double holeBelow = 1.0 - 2.0 * region.innerMargin;
    if (inner.RowMin(y0, y1) <= clearAbove) {
      auto minInner = [&](int64_t k) {
        const double d = cols.Offset(k);
        return inner.MinOverBox(d, d + kSampleSpan, y0, y1);
      };
      auto maxInner = [&](int64_t k) {
        const double d = cols.Offset(k);
        return inner.MaxOverCorners(d, d + kSampleSpan, y0, y1);
      };
      const SRowGuess hole = GuessRow(inner, cols, y0, y1);
      const int64_t splitInner = FirstOffsetAtLeast(cols, inner.RowMinimizer(y0, y1) - 0.4375);
      clearRight = FirstTrueNear(splitInner, c1, hole.zeroRight, [&](int64_t k) { return minInner(k) >= clearAbove; });
      clearLeft =
          LastTrueNear(c0, splitInner - 1, hole.zeroLeft, [&](int64_t k) { return minInner(k) >= clearAbove; });
      if (hole.hasFull) {
        auto inside = [&](int64_t k) { return maxInner(k) <= holeBelow; };
        const int64_t m = std::clamp(hole.fullLeft + (hole.fullRight - hole.fullLeft) / 2, c0, c1);
        if (inside(m)) {
          hr = LastTrueNear(m, c1, hole.fullRight, inside);
          hl = FirstTrueNear(c0, m, hole.fullLeft, inside);
        }
      }
    }
  }

  auto kindAt = [&](int64_t k) {
    if (k <= zl || k >= zr || (hl <= k && k <= hr))
      return ESpan::kZero;
    if (fl <= k && k <= fr && (k <= clearLeft || k >= clearRight))
      return ESpan::kFull;
    return ESpan::kSample;
  };
  int64_t cuts[8] = {zl + 1, zr, fl, fr + 1, hl, hr + 1, clearLeft + 1, clearRight};
  std::sort(std::begin(cuts), std::end(cuts));
  int64_t runStart = c0;
  ESpan runKind = kindAt(c0);
  for (const int64_t cut : cuts) {
    if (cut <= runStart || cut > c1)
      continue;
    const ESpan kind = kindAt(cut);
    if (kind == runKind)
      continue;
    visit(runStart, cut - 1, runKind);
    runStart = cut;
    runKind = kind;
  }
  visit(runStart, c1, runKind);
}

// ---- angle ranges -----------------------------------------------------------------------------

// atan2 within 1e-7 radians (rounding included; a test holds it to that):
// the odd polynomial of Hastings on [0, 1] (error 2e-8) after folding into
// the first octant.
inline double QuickAtan2(double y, double x) {
  const double ax = std::fabs(x);
  const double ay = std::fabs(y);
  const double big = std::max(ax, ay);
  const double z = big > 0.0 ? std::min(ax, ay) / big : 0.0;
  const double z2 = z * z;
  double a = 0.0028662257;
  a = a * z2 - 0.0161657367;
  a = a * z2 + 0.0429096138;
  a = a * z2 - 0.0752896400;
  a = a * z2 + 0.1065626393;
  a = a * z2 - 0.1420889944;
  a = a * z2 + 0.1999355085;
  a = a * z2 - 0.3333314528;
  a = (a * z2 + 1.0) * z;
  if (ay > ax)
    a = 1.5707963267948966 - a;
  if (x < 0.0)
    a = 3.141592653589793 - a;
  return std::signbit(y) ? -a : a;
}

// Direction of (px, py) from a centre in turn units (65536 a turn,
// clockwise from +x), and an inclusive range of them that may wrap through 0.
// The range tests decide with the quick arc tangent where the direction lies
// clearly away from the bounds and from 0, and with atan2 itself elsewhere.
struct SAngleFilter {
  bool active = false;
  double centreX = 0.0;
  double centreY = 0.0;
  int start = -1;
  int end = -1;

  static constexpr double kUnitsPerRadian = 10430.378350470453;
  static constexpr double kQuarterTurn = 1.5707963267948966;
  static constexpr double kQuickError = 0.05;  // turn units, far above the quick error

  static int Units(double dx, double dy) {
    // Straight up or down atan2 gives a quarter turn exactly.
    double t = (dx == 0.0 && (dy > 0.0 || dy < 0.0) ? (dy > 0.0 ? kQuarterTurn : -kQuarterTurn) : std::atan2(dy, dx)) *
               kUnitsPerRadian;
    while (t < 0.0)
      t += 65536.0;
    while (t > 65536.0)
      t -= 65536.0;
    return static_cast<int>(t);
  }
  static double QuickUnits(double dx, double dy) {
    const double t = QuickAtan2(dy, dx) * kUnitsPerRadian;
    return t < 0.0 ? t + 65536.0 : t;
  }
  static bool NearWrap(double q) { return !(q > kQuickError && q < 65536.0 - kQuickError); }
  // Units(dx, dy) >= bound.
  static bool AtLeast(double dx, double dy, int bound) {
    const double q = QuickUnits(dx, dy);
    if (!NearWrap(q)) {
      if (q > bound + kQuickError)
        return true;
      if (q < bound - kQuickError)
        return false;
    }
    return Units(dx, dy) >= bound;
  }
  // Units(dx, dy) <= bound, that is t < bound + 1.
  static bool AtMost(double dx, double dy, int bound) {
    const double q = QuickUnits(dx, dy);
    if (!NearWrap(q)) {
      if (q < bound + 1.0 - kQuickError)
        return true;
      if (q > bound + 1.0 + kQuickError)
        return false;
    }
    return Units(dx, dy) <= bound;
  }
  static bool InRange(int t, int s, int e) {
    if (s < 0 || e < 0)
      return false;
    if (s > e)
      return t >= s || t <= e;
    return s <= t && t <= e;
  }
  static bool Contains(double dx, double dy, int s, int e) {
    if (s < 0 || e < 0)
      return false;
    if (s > e)
      return AtLeast(dx, dy, s) || AtMost(dx, dy, e);
    return AtLeast(dx, dy, s) && AtMost(dx, dy, e);
  }
  bool Passes(double px, double py) const { return Contains(px - centreX, py - centreY, start, end); }
};

// ---- the direction cut of a row ----------------------------------------------------------------

// Along a row the direction turns monotonically, so "at or past the start"
// and "at or before the end" each flip at most once: a row's two flips
// (found once, from where the rays cross the row) decide every position,
// and a run's passing parts lie between them.
class CRowSides {
public:
  CRowSides(const SAngleFilter& angle, const SWalkAxis& cols) : m_angle(angle), m_cols(cols) {
    if (!angle.active)
      return;
    // The slopes of the range's two rays (search hints only).
    for (int b = 0; b < 2; ++b) {
      const double t = ((b == 0 ? angle.start : angle.end) + 0.5) / SAngleFilter::kUnitsPerRadian;
      m_rayTan[b] = std::tan(t);
      m_raySin[b] = std::sin(t);
      // The lines a quarter unit either side of the direction each side
      // test compares with (see Find).
      const int threshold = b == 0 ? angle.start : angle.end + 1;
      const double lo = (threshold - 0.25) / SAngleFilter::kUnitsPerRadian;
      const double hi = (threshold + 0.25) / SAngleFilter::kUnitsPerRadian;
      m_lines[b][0] = std::sin(lo);
      m_lines[b][1] = std::cos(lo);
      m_lines[b][2] = std::sin(hi);
      m_lines[b][3] = std::cos(hi);
    }
  }

  // Starts the row at position py (its flips are found when first needed).
  void SetRow(double py) {
    m_py = py;
    m_found = false;
  }

  bool Passes(int64_t k) {
    if (!m_found)
      Find();
    const bool atStart = k < m_flip[0] ? m_firstSide[0] : !m_firstSide[0];
    const bool atEnd = k < m_flip[1] ? m_firstSide[1] : !m_firstSide[1];
    return m_angle.start > m_angle.end ? atStart || atEnd : atStart && atEnd;
  }

  // visit(k0', k1') for each passing stretch of k0..k1, in order.
  template <class Visit>
  void ForPassingRuns(int64_t k0, int64_t k1, Visit&& visit) {
    if (!m_found)
      Find();
    int64_t cuts[4] = {k0, std::clamp(m_flip[0], k0, k1 + 1), std::clamp(m_flip[1], k0, k1 + 1), k1 + 1};
    if (cuts[1] > cuts[2])
      std::swap(cuts[1], cuts[2]);
    for (int i = 0; i < 3; ++i) {
      if (cuts[i] < cuts[i + 1] && Passes(cuts[i]))
        visit(cuts[i], cuts[i + 1] - 1);
    }
  }

private:
  void Find() {
    m_found = true;
    const SAngleFilter& angle = m_angle;
    const SWalkAxis& cols = m_cols;
    const double ry = m_py - angle.centreY;
    for (int b = 0; b < 2; ++b) {
      const int bound = b == 0 ? angle.start : angle.end;
      // "At or past the start" is Units >= start, "at or before the end" is
      // not Units >= end + 1.  Where the row's half plane holds both lines a
      // quarter unit either side of that direction, r sin(theta - phi) =
      // cos(phi) ry - sin(phi) rx clear of its rounding settles a position
      // (theta past the far line or short of the near one) without an arc
      // tangent; the others take the range test.
      const int threshold = b == 0 ? bound : bound + 1;
      const bool cross = ry > 0.0 ? (threshold >= 2 && threshold <= 32765)
                                  : (ry < 0.0 && threshold >= 32771 && threshold <= 65533);
      const double sinLo = m_lines[b][0];
      const double cosLo = m_lines[b][1];
      const double sinHi = m_lines[b][2];
      const double cosHi = m_lines[b][3];
      auto side = [&](int64_t k) {
        const double rx = cols.Position(k) - angle.centreX;
        if (cross) {
          const double margin = 1e-9 * (std::fabs(rx) + std::fabs(ry));
          if (cosHi * ry - sinHi * rx > margin)
            return b == 0;  // Units >= threshold
          if (cosLo * ry - sinLo * rx < -margin)
            return b != 0;  // Units < threshold
        }
        return b == 0 ? SAngleFilter::AtLeast(rx, ry, bound) : SAngleFilter::AtMost(rx, ry, bound);
      };
      // Below the centre every direction lies in 0 .. 32768, above it in
      // 32767 .. 65536 (rounding can reach either end): a bound outside
      // the row's range gives every position the same side.
      if (ry > 0.0 || ry < 0.0) {
        const int lo = ry > 0.0 ? 0 : 32766;
        const int hi = ry > 0.0 ? 32769 : 65536;
        const bool known = b == 0 ? (bound <= lo || bound > hi) : (bound >= hi || bound < lo);
        if (known) {
          m_firstSide[b] = b == 0 ? bound <= lo : bound >= hi;
          m_flip[b] = cols.last + 1;
          continue;
        }
      }
      // Where the bound's ray meets the row: a starting point only.
      const double x = angle.centreX + ry / m_rayTan[b];
      const int64_t hint = cols.IndexNear(x - cols.centre);
      // With one flip at most, two neighbours that differ place it and
      // give the side of every position before it (tried where the ray,
      // not its extension back through the centre, meets the row).
      // The hint's own side serves both pairs.
      if (ry * m_raySin[b] > 0.0 && hint >= cols.first && hint <= cols.last) {
        const bool atHint = side(hint);
        if (hint + 1 <= cols.last && side(hint + 1) != atHint) {
          m_firstSide[b] = atHint;
          m_flip[b] = hint + 1;
          continue;
        }
        if (hint - 1 >= cols.first) {
          const bool before = side(hint - 1);
          if (before != atHint) {
            m_firstSide[b] = before;
            m_flip[b] = hint;
            continue;
          }
        }
      }
      m_firstSide[b] = side(cols.first);
      m_flip[b] = cols.last + 1;
      if (m_firstSide[b] == side(cols.last))
        continue;
      m_flip[b] = FirstTrueNear(cols.first + 1, cols.last, hint, [&](int64_t k) { return side(k) != m_firstSide[b]; });
    }
  }

  const SAngleFilter& m_angle;
  const SWalkAxis& m_cols;
  double m_rayTan[2] = {0.0, 0.0};
  double m_raySin[2] = {0.0, 0.0};
  double m_lines[2][4] = {};  // sin and cos of the near line, then of the far one
  double m_py = 0.0;
  bool m_found = false;
  bool m_firstSide[2] = {false, false};
  int64_t m_flip[2] = {0, 0};
};

// ---- the walk ---------------------------------------------------------------------------------

// Visits the positions of rows x cols that have coverage, in walk order.
// exact(dx, dy) is the shape's own 8 x 8 coverage; the angle filter, when
// active, decides each position by its direction (from the two places per
// row where the range's edges cross it) before any sample is taken; out
// gets the pixels.  A row sampler of the same shape, when given, settles
// whole rows from its intervals (runs of one coverage and the positions it
// leaves to exact); rows it cannot settle take the runs of ClassifyRow.
template <class Exact>
void WalkRegion(const SWalkAxis& rows, const SWalkAxis& cols, const SRingRegion& region, Exact&& exact,
                const SAngleFilter& angle, CCoverageOutput& out, CRingRowSampler* rowSampler = nullptr) {
  if (angle.active && (angle.start < 0 || angle.end < 0))
    return;
  CRowSides sides(angle, cols);
  for (int64_t j = rows.first; j <= rows.last; ++j) {
    const double dy = rows.Offset(j);
    const double py = rows.Position(j);
    const int32_t y = rows.Pixel(j);
    auto emitRunOf = [&](int64_t k0, int64_t k1, int coverage) {
      if (cols.OnNeighbouringPixels(k0, k1)) {
        out.Run(cols.Pixel(k0), y, static_cast<int32_t>(k1 - k0 + 1), coverage);
        return;
      }
      for (int64_t k = k0; k <= k1; ++k)
        out.Pixel(cols.Pixel(k), y, coverage);
    };
    auto emitRun = [&](int64_t k0, int64_t k1) { emitRunOf(k0, k1, 255); };
    sides.SetRow(py);
    auto passes = [&](int64_t k) { return sides.Passes(k); };
    auto forPassingRuns = [&](int64_t k0, int64_t k1, auto&& visit) { sides.ForPassingRuns(k0, k1, visit); };
    auto sample = [&](int64_t k0, int64_t k1) {
      for (int64_t k = k0; k <= k1; ++k) {
        const int c = exact(cols.Offset(k), dy);
        if (c > 0)
          out.Pixel(cols.Pixel(k), y, c);
      }
    };
    if (rowSampler != nullptr && cols.first <= cols.last) {
      const int64_t c0 = cols.first;
      auto run = [&](int64_t i0, int64_t i1, int coverage) {
        if (i0 == i1) {
          if (!angle.active || passes(c0 + i0))
            out.Pixel(cols.Pixel(c0 + i0), y, coverage);
          return;
        }
        if (!angle.active) {
          emitRunOf(c0 + i0, c0 + i1, coverage);
          return;
        }
        forPassingRuns(c0 + i0, c0 + i1, [&](int64_t k0, int64_t k1) { emitRunOf(k0, k1, coverage); });
      };
      auto one = [&](int64_t i) {
        const int64_t k = c0 + i;
        if (angle.active && !passes(k))
          return;
        const int c = exact(cols.Offset(k), dy);
        if (c > 0)
          out.Pixel(cols.Pixel(k), y, c);
      };
      if (rowSampler->Row(dy, cols.Offset(c0), cols.Offset(cols.last), cols.last - c0 + 1, run, one))
        continue;
    }
    ClassifyRow(region, cols, dy, [&](int64_t k0, int64_t k1, ESpan kind) {
      if (kind == ESpan::kZero)
        return;
      if (kind == ESpan::kSample) {
        if (!angle.active)
          sample(k0, k1);
        else
          forPassingRuns(k0, k1, sample);
        return;
      }
      if (!angle.active) {
        emitRun(k0, k1);
        return;
      }
      forPassingRuns(k0, k1, emitRun);
    });
  }
}

}  // namespace partsengine
