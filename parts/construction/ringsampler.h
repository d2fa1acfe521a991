// Edge pixels of elliptic rings and fills without testing every sample.
//
// The walk of regionwalk.h settles the wholly covered and the empty positions
// of a row; the positions it leaves to the 8 x 8 samples lie on an edge.  A
// row's positions share their eight sample rows, and on each sample row an
// ellipse holds one interval of x.  CRingRowSampler finds, once per row, two
// intervals per sample row and ellipse: one where f stays below 1 - m (every
// way of evaluating the sample test says inside) and one outside of which f
// stays above 1 + m (every way says outside), m far above the evaluation
// error (FormMargin).  A position whose samples all fall clear of the bands
// between the two is counted from the intervals alone, as whole sample
// indices; any other position goes to the shape's own sample test, so every
// coverage is the one the samples give.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "parts/construction/ellipseform.h"
#include "parts/construction/geometry.h"

namespace partsengine {

class CRingRowSampler {
public:
  // The outer ellipse (samples with f <= 1 inside) and, when both inner
  // radii are above 0, a hole; extent bounds the offsets of every sample.
  // Without usable margins every position is sampled.
  CRingRowSampler(double outerRx, double outerRy, double innerRx, double innerRy, double cosine, double sine,
                  double extent) {
    if (!(outerRx > 0.0) || !(outerRy > 0.0) || !std::isfinite(extent))
      return;
    const SEllipseForm outer = SEllipseForm::Make(outerRx, outerRy, cosine, sine);
    const double outerBand = 256.0 * FormMargin(outerRx, outerRy, extent);
    m_hasInner = innerRx > 0.0 && innerRy > 0.0;
    SEllipseForm inner;
    double innerBand = 0.0;
    if (m_hasInner) {
      inner = SEllipseForm::Make(innerRx, innerRy, cosine, sine);
      innerBand = 256.0 * FormMargin(innerRx, innerRy, extent);
    }
    auto fits = [](const SEllipseForm& f, double band) {
      return band < 1e-4 && std::isfinite(f.a) && std::isfinite(f.b) && std::isfinite(f.c) && f.a > 0.0;
    };
    m_usable = fits(outer, outerBand) && (!m_hasInner || fits(inner, innerBand));
    if (!m_usable)
      return;
    m_outer = MakeChordForm(outer, outerBand);
    if (m_hasInner)
      m_inner = MakeChordForm(inner, innerBand);
  }

  // The coverage of the position with sample origin (dx, dy); exact(dx, dy)
  // is the shape's own sample test, called where the intervals cannot
  // settle every sample.  The positions of one row lie whole pixels apart.
  template <class Exact>
  int Coverage(double dx, double dy, Exact&& exact) {
    if (!m_usable)
      return exact(dx, dy);
    if (!(dy == m_rowDy)) {
      if (!std::isfinite(dy) || !std::isfinite(dx))
        return exact(dx, dy);
      SetRow(dy, dx);
    }
    // The position's pixel index from the row's first position.
    const double step = dx - m_rowDx;
    if (!(std::fabs(step) < kIndexLimit))
      return exact(dx, dy);
    // Apart by whole pixels up to rounding, which moves a sample far less
    // than the bands are wide.
    const double whole = std::nearbyint(step);
    if (!(std::fabs(step - whole) <= 1.4210854715202004e-14 * (std::fabs(dx) + std::fabs(m_rowDx) + 1.0)))
      return exact(dx, dy);
    const int64_t k = static_cast<int64_t>(whole);
    for (const SRange& u : m_unsure) {
      if (u.first <= k && k <= u.last)
        return exact(dx, dy);
    }
    const int64_t first = 8 * k;
    const int64_t last = first + 7;
    int64_t count = 0;
    for (const SRange& c : m_counted) {
      const int64_t a = c.first > first ? c.first : first;
      const int64_t b = c.last < last ? c.last : last;
      count += b >= a ? b - a + 1 : 0;
    }
    return static_cast<int>(count * 255 / 64);
  }

private:
  // Offsets beyond this are left to the samples (whole sample indices stay
  // far inside int64).
  static constexpr double kIndexLimit = 1099511627776.0;  // 2^40

  struct SInterval {
    double lo = 1.0;  // empty while lo > hi
    double hi = -1.0;
  };
  // Inclusive sample indices (counted) or pixel indices (unsure).
  struct SRange {
    int64_t first;
    int64_t last;
  };

  // One ellipse's precomputed terms: f(x, y) - 1 = a (x - L)(x - R) on a
  // line y, with a disc(y) = (a (R - L))^2 / ... as in SEllipseForm::Roots.
  struct SChordForm {
    SEllipseForm form;
    double band = 0.0;       // m
    double halfOverA = 0.0;  // 1 / (2 a)
    double fourAM = 0.0;     // 4 a m
    double graze = 0.0;      // 2 sqrt(m / a)
  };

  static SChordForm MakeChordForm(const SEllipseForm& form, double band) {
    SChordForm c;
    c.form = form;
    c.band = band;
    c.halfOverA = 0.5 / form.a;
    c.fourAM = 4.0 * form.a * band;
    c.graze = 2.0 * std::sqrt(band / form.a);
    return c;
  }

  // The x where f <= 1 - m (inside) and beyond which f > 1 + m (outside
  // maybe), from the chord L..R of f = 1: with D = disc, R - L = sqrt(D) / a,
  // and w = 2 m / sqrt(D), f - 1 is at least 2m at R + w (and L - w) and at
  // most -m at R - w (and L + w) while D >= 4 a m.  Below that the line
  // grazes the ellipse: nothing is surely inside, and f stays above 1 + m
  // beyond 2 sqrt(m / a) of the chord's centre.
  static void Chords(const SChordForm& c, double y, SInterval& in, SInterval& maybe) {
    const SEllipseForm& f = c.form;
    const double bb = f.b * y;
    const double disc = bb * bb - 4.0 * f.a * (f.c * y * y - 1.0);
    const double centre = -bb * c.halfOverA;
    in = SInterval();
    maybe = SInterval();
    if (!(disc > -c.fourAM))
      return;
    if (!(disc >= c.fourAM)) {
      maybe.lo = centre - c.graze;
      maybe.hi = centre + c.graze;
      return;
    }
    const double root = std::sqrt(disc);
    const double half = root * c.halfOverA;
    const double w = 2.0 * c.band / root;
    in.lo = centre - half + w;
    in.hi = centre + half - w;
    maybe.lo = centre - half - w;
    maybe.hi = centre + half + w;
  }

  // The sample indices (dx of the row's first position + i / 8) inside an
  // interval.  A sample within rounding of an end may fall either way: the
  // ends lie a band away from the edge they stand for.
  SRange Indices(const SInterval& s) const {
    if (!(s.lo <= s.hi))
      return SRange{1, 0};
    const double a = std::clamp((s.lo - m_rowDx) * 8.0, -8.0 * kIndexLimit, 8.0 * kIndexLimit);
    const double b = std::clamp((s.hi - m_rowDx) * 8.0, -8.0 * kIndexLimit, 8.0 * kIndexLimit);
    return SRange{static_cast<int64_t>(std::ceil(a)), static_cast<int64_t>(std::floor(b))};
  }

  static bool Empty(const SRange& r) { return r.last < r.first; }

  void AddCounted(int64_t first, int64_t last) {
    if (first <= last)
      m_counted.push_back(SRange{first, last});
  }
  // Positions holding a sample of first..last.
  void AddUnsure(int64_t first, int64_t last) {
    if (first > last)
      return;
    auto pixel = [](int64_t i) { return i >= 0 ? i / 8 : -((-i + 7) / 8); };
    m_unsure.push_back(SRange{pixel(first), pixel(last)});
  }
  // The indices of outer that inner does not hold.
  void AddDifference(const SRange& outer, const SRange& inner, bool unsure) {
    if (Empty(outer))
      return;
    auto add = [&](int64_t a, int64_t b) { unsure ? AddUnsure(a, b) : AddCounted(a, b); };
    if (Empty(inner)) {
      add(outer.first, outer.last);
      return;
    }
    add(outer.first, std::min(outer.last, inner.first - 1));
    add(std::max(outer.first, inner.last + 1), outer.last);
  }

  void SetRow(double dy, double dx) {
    m_rowDy = dy;
    m_rowDx = dx;
    m_counted.clear();
    m_unsure.clear();
    for (int j = 0; j < 8; ++j) {
      const double sy = dy + j * 0.125;
      SInterval in;
      SInterval maybe;
      Chords(m_outer, sy, in, maybe);
      const SRange outerIn = Indices(in);
      const SRange outerMaybe = Indices(maybe);
      // Counted: inside the outer edge, clear of the hole.  Unsure: between
      // the two intervals of either edge (a sample there takes the test).
      SRange holeIn{1, 0};
      SRange holeMaybe{1, 0};
      if (m_hasInner) {
        Chords(m_inner, sy, in, maybe);
        holeIn = Indices(in);
        holeMaybe = Indices(maybe);
      }
      AddDifference(outerIn, holeMaybe, false);
      AddDifference(outerMaybe, outerIn, true);
      if (!Empty(outerMaybe))
        AddDifference(holeMaybe, holeIn, true);
    }
  }

  SChordForm m_outer;
  SChordForm m_inner;
  bool m_hasInner = false;
  bool m_usable = false;
  double m_rowDy = std::nan("");
  double m_rowDx = 0.0;
  std::vector<SRange> m_counted;
  std::vector<SRange> m_unsure;
};

}  // namespace partsengine
