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
//
// Row() settles a whole row from the same intervals: every interval end is
// filed under the edge it stands for (outer left, hole left, hole right,
// outer right), and the pixels between the edges' hulls hold no end, so each
// stretch between two hulls has one coverage, counted once and given as a
// run; only the pixels of the hulls are counted one by one.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "parts/surface/ellipseform.h"
#include "parts/surface/geometry.h"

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
    m_mirrorChords = outer.b == 0.0 && (!m_hasInner || inner.b == 0.0);
  }

  // Declares the shape's sample test to be that of an unrotated filled
  // ellipse: a sample (sx, sy) is inside when (sy / ry)^2 + (sx / rx)^2 <= 1,
  // each quotient taken as a product with 1 / r.  Rows whose samples lie on
  // the eighths then take, on each sample row, the exact reach of that test
  // (on a sample row it holds for |sx| up to some bound, the sum growing
  // with |sx|) and sample nothing.
  void UseAxisEllipseTest(double rx, double ry) {
    if (m_hasInner || !(rx > 0.0) || !(ry > 0.0) || !(rx < kReachRadius) || !(ry < kReachRadius))
      return;
    m_reachMode = true;
    m_invRx = 1.0 / rx;
    m_invRy = 1.0 / ry;
    m_eightRx = 8.0 * rx;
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
      SetRow(dy, dx, dx);
    }
    // The position's pixel index from the row's first position.
    const double step = dx - m_rowDx;
    if (!(std::fabs(step) < kIndexLimit))
      return exact(dx, dy);
    // Apart by whole pixels up to rounding, which moves a sample far less
    // than the bands are wide.
    const double whole = std::nearbyint(step);
    if (!WholeStep(step, whole, m_rowDx, dx))
      return exact(dx, dy);
    if (m_reachRow && !(step == whole))
      return exact(dx, dy);
    const int64_t k = static_cast<int64_t>(whole);
    if (Unsure(k))
      return exact(dx, dy);
    return CountToCoverage(Count(k));
  }

  // The positions 0 .. count - 1 of the row dy, at offsets dx0 + i (the last
  // at dxLast), in order: run(i0, i1, coverage) for a stretch of one counted
  // coverage above 0, sample(i) for a position the intervals leave to the
  // samples.  False (nothing visited) when the row cannot be settled this
  // way; the caller then takes each position on its own.
  template <class Run, class Sample>
  bool Row(double dy, double dx0, double dxLast, int64_t count, Run&& run, Sample&& sample) {
    if (!m_usable || count <= 0 || !(static_cast<double>(count) < kIndexLimit) || !std::isfinite(dy) ||
        !std::isfinite(dx0) || !std::isfinite(dxLast))
      return false;
    const double span = dxLast - dx0;
    if (!WholeStep(span, static_cast<double>(count - 1), dx0, dxLast))
      return false;
    SetRow(dy, dx0, span == static_cast<double>(count - 1) ? dxLast : dx0);
    // The hulls of the four edges, in pixels, clipped to the row.
    SRange hulls[4];
    int n = 0;
    for (const SRange& h : m_hulls) {
      const SRange c{std::max<int64_t>(h.first, 0), std::min<int64_t>(h.last, count - 1)};
      if (Empty(c))
        continue;
      int at = n++;
      for (; at > 0 && hulls[at - 1].first > c.first; --at)
        hulls[at] = hulls[at - 1];
      hulls[at] = c;
    }
    auto one = [&](int64_t i) {
      if (Unsure(i)) {
        sample(i);
        return;
      }
      const int c = CountToCoverage(Count(i));
      if (c > 0)
        run(i, i, c);
    };
    // A stretch holding no interval end: the count of its first pixel is
    // that of every pixel.
    auto stretch = [&](int64_t i0, int64_t i1) {
      if (Unsure(i0)) {
        for (int64_t i = i0; i <= i1; ++i)
          one(i);
        return;
      }
      const int c = CountToCoverage(Count(i0));
      if (c > 0)
        run(i0, i1, c);
    };
    int64_t next = 0;
    for (int h = 0; h < n; ++h) {
      // Hulls overlapping the ones before are taken from where those end.
      const int64_t first = std::max(hulls[h].first, next);
      if (next < first)
        stretch(next, first - 1);
      for (int64_t i = first; i <= hulls[h].last; ++i)
        one(i);
      next = std::max(next, hulls[h].last + 1);
    }
    if (next <= count - 1)
      stretch(next, count - 1);
    return true;
  }

private:
  // Offsets beyond this are left to the samples (whole sample indices stay
  // far inside int64).
  static constexpr double kIndexLimit = 1099511627776.0;  // 2^40
  static constexpr int kSampleRows = 8;
  // The edges an interval end stands for.
  enum EEdge { kOuterLeft, kHoleLeft, kHoleRight, kOuterRight };

  struct SInterval {
    double lo = 1.0;  // empty while lo > hi
    double hi = -1.0;
  };
  // Inclusive sample indices (counted) or pixel indices (unsure).
  struct SRange {
    int64_t first;
    int64_t last;
  };

  static int CountToCoverage(int64_t count) { return static_cast<int>(count * 255 / 64); }

  // step = to - from lies within rounding of the whole number whole.
  static bool WholeStep(double step, double whole, double from, double to) {
    return std::fabs(step - whole) <= 1.4210854715202004e-14 * (std::fabs(to) + std::fabs(from) + 1.0);
  }

  typedef double ChordLanes __attribute__((vector_size(16)));
  typedef int64_t ChordMask __attribute__((vector_size(16)));
  static ChordLanes Sqrt(ChordLanes v) {
#if defined(__SSE2__)
    return _mm_sqrt_pd(v);
#else
    return ChordLanes{std::sqrt(v[0]), std::sqrt(v[1])};
#endif
  }

  // One ellipse's precomputed terms: f(x, y) - 1 = a (x - L)(x - R) on a
  // line y, with a disc(y) = (a (R - L))^2 / ... as in SEllipseForm::Roots.
  struct SChordForm {
    SEllipseForm form;
    double band = 0.0;       // m
    double halfOverA = 0.0;  // 1 / (2 a)
    double fourAM = 0.0;     // 4 a m
    double graze = 0.0;      // 2 sqrt(m / a)
    double wideDisc = 0.0;   // above this disc, w is at most narrowW
    double narrowW = 0.0;
  };

  static SChordForm MakeChordForm(const SEllipseForm& form, double band) {
    SChordForm c;
    c.form = form;
    c.band = band;
    c.halfOverA = 0.5 / form.a;
    c.fourAM = 4.0 * form.a * band;
    c.graze = 2.0 * std::sqrt(band / form.a);
    c.wideDisc = c.fourAM * 1048576.0;
    c.narrowW = 2.0 * band / std::sqrt(c.wideDisc) * (1.0 + 1e-9);
    return c;
  }

  // The x where f <= 1 - m (inside) and beyond which f > 1 + m (outside
  // maybe), from the chord L..R of f = 1: with D = disc, R - L = sqrt(D) / a,
  // and w = 2 m / sqrt(D), f - 1 is at least 2m at R + w (and L - w) and at
  // most -m at R - w (and L + w) while D >= 4 a m.  Below that the line
  // grazes the ellipse: nothing is surely inside, and f stays above 1 + m
  // beyond 2 sqrt(m / a) of the chord's centre.  Any w' >= w does as well
  // (the inside shrinks, the outside moves out): away from the ellipse's ends
  // one w' bounds every chord's w and saves a division.  RowChords gives the
  // two intervals of the eight sample rows of the row dy as sample indices,
  // without a branch per sample row so that the rows overlap.
  void RowChords(const SChordForm& c, double dy, SRange* in, SRange* maybe) const {
    const SEllipseForm& f = c.form;
    alignas(16) double inLo[kSampleRows];
    alignas(16) double inHi[kSampleRows];
    alignas(16) double maybeLo[kSampleRows];
    alignas(16) double maybeHi[kSampleRows];
    // Two sample rows at a time on the compiler's vectors: every lane takes
    // the operations of one row in the same order (no fused multiply-add is
    // formed), so the ends are those of the row on its own.
    const double fourA = 4.0 * f.a;
    const double twoBand = 2.0 * c.band;
    for (int j = 0; j < kSampleRows; j += 2) {
      const ChordLanes y = {dy + j * 0.125, dy + (j + 1) * 0.125};
      const ChordLanes bb = f.b * y;
      const ChordLanes disc = bb * bb - fourA * (f.c * y * y - 1.0);
      const ChordLanes centre = -bb * c.halfOverA;
      const ChordMask cuts = disc >= c.fourAM;
      const ChordMask grazes = disc > -c.fourAM;
      const ChordLanes one = {1.0, 1.0};
      const ChordLanes root = Sqrt(cuts ? disc : one);
      const ChordLanes half = root * c.halfOverA;
      const ChordLanes narrow = {c.narrowW, c.narrowW};
      const ChordLanes w = disc >= c.wideDisc ? narrow : twoBand / root;
      const ChordLanes lo = centre - half;
      const ChordLanes hi = centre + half;
      const ChordLanes empty = {1.0, 1.0};
      const ChordLanes emptyHi = {-1.0, -1.0};
      const ChordLanes grazeLo = grazes ? centre - c.graze : empty;
      const ChordLanes grazeHi = grazes ? centre + c.graze : emptyHi;
      const ChordLanes il = cuts ? lo + w : empty;
      const ChordLanes ih = cuts ? hi - w : emptyHi;
      const ChordLanes ml = cuts ? lo - w : grazeLo;
      const ChordLanes mh = cuts ? hi + w : grazeHi;
      for (int l = 0; l < 2; ++l) {
        inLo[j + l] = il[l];
        inHi[j + l] = ih[l];
        maybeLo[j + l] = ml[l];
        maybeHi[j + l] = mh[l];
      }
    }
    for (int j = 0; j < kSampleRows; ++j) {
      in[j] = Indices(SInterval{inLo[j], inHi[j]});
      maybe[j] = Indices(SInterval{maybeLo[j], maybeHi[j]});
    }
  }

  // floor and ceil of a value within +-2^44 (exact through int64).
  static int64_t Floor(double v) {
    if (!(v == v))
      return 0;
    const int64_t t = static_cast<int64_t>(v);
    return static_cast<double>(t) > v ? t - 1 : t;
  }
  static int64_t Ceil(double v) {
    if (!(v == v))
      return 1;
    const int64_t t = static_cast<int64_t>(v);
    return static_cast<double>(t) < v ? t + 1 : t;
  }

  // The sample indices (dx of the row's first position + i / 8) inside an
  // interval.  A sample within rounding of an end may fall either way: the
  // ends lie a band away from the edge they stand for.
  SRange Indices(const SInterval& s) const {
    if (!(s.lo <= s.hi))
      return SRange{1, 0};
    const double a = std::clamp((s.lo - m_rowDx) * 8.0, -8.0 * kIndexLimit, 8.0 * kIndexLimit);
    const double b = std::clamp((s.hi - m_rowDx) * 8.0, -8.0 * kIndexLimit, 8.0 * kIndexLimit);
    return SRange{Ceil(a), Floor(b)};
  }

  static bool Empty(const SRange& r) { return r.last < r.first; }
  static int64_t PixelOf(int64_t i) { return i >= 0 ? i / 8 : -((-i + 7) / 8); }

  void Extend(int edge, int64_t pixel) {
    SRange& h = m_hulls[edge];
    h.first = std::min(h.first, pixel);
    h.last = std::max(h.last, pixel);
  }
  void AddCounted(int64_t first, int64_t last, int firstEdge, int lastEdge) {
    if (first > last)
      return;
    m_counted[m_countedCount++] = SRange{first, last};
    Extend(firstEdge, PixelOf(first));
    Extend(lastEdge, PixelOf(last));
  }
  // Positions holding a sample of first..last.
  void AddUnsure(int64_t first, int64_t last, int firstEdge, int lastEdge) {
    if (first > last)
      return;
    const SRange r{PixelOf(first), PixelOf(last)};
    m_unsure[m_unsureCount++] = r;
    Extend(firstEdge, r.first);
    Extend(lastEdge, r.last);
  }
  // The indices of outer that inner does not hold; the pieces' ends stand
  // for the edges given (left and right of outer, left and right of inner).
  template <class Add>
  static void AddDifference(const SRange& outer, const SRange& inner, int outerLeft, int innerLeft, int innerRight,
                            int outerRight, Add&& add) {
    if (Empty(outer))
      return;
    if (Empty(inner)) {
      add(outer.first, outer.last, outerLeft, outerRight);
      return;
    }
    const int64_t leftEnd = std::min(outer.last, inner.first - 1);
    add(outer.first, leftEnd, outerLeft, leftEnd == outer.last ? outerRight : innerLeft);
    const int64_t rightStart = std::max(outer.first, inner.last + 1);
    add(rightStart, outer.last, rightStart == outer.first ? outerLeft : innerRight, outerRight);
  }

  bool Unsure(int64_t k) const {
    for (int u = 0; u < m_unsureCount; ++u) {
      if (m_unsure[u].first <= k && k <= m_unsure[u].last)
        return true;
    }
    return false;
  }
  // The counted samples of position k.
  int64_t Count(int64_t k) const {
    const int64_t first = 8 * k;
    const int64_t last = first + 7;
    int64_t count = 0;
    for (int c = 0; c < m_countedCount; ++c) {
      const int64_t a = m_counted[c].first > first ? m_counted[c].first : first;
      const int64_t b = m_counted[c].last < last ? m_counted[c].last : last;
      count += b >= a ? b - a + 1 : 0;
    }
    return count;
  }

  // Offsets this small keep every sample n / 8 and its square exact; with
  // both radii below kReachRadius, no sample beyond them is inside.
  static constexpr double kReachOffset = 4194304.0;  // 2^22
  static constexpr double kReachRadius = 1048576.0;  // 2^20
  static constexpr int64_t kReachLimit = 8 * 4194304;

  static bool OnEighths(double v) { return std::fabs(v) <= kReachOffset && std::floor(v * 8.0) == v * 8.0; }

  // The sample test of UseAxisEllipseTest for the sample column n / 8 on a
  // sample row whose (sy / ry)^2 is v2.
  bool ReachInside(int64_t n, double v2) const {
    const double u = static_cast<double>(n) * 0.125 * m_invRx;
    return v2 + u * u <= 1.0;
  }

  // The largest n >= 0 whose sample is inside on the row of v2 (-1 for
  // none): from the root's estimate, stepped and halved by the test itself.
  int64_t Reach(double v2) const {
    if (!ReachInside(0, v2))
      return -1;
    const double root = std::sqrt(std::max(1.0 - v2, 0.0)) * m_eightRx;
    int64_t lo = static_cast<int64_t>(std::min(root, static_cast<double>(kReachLimit)));
    int64_t hi = 0;
    if (ReachInside(lo, v2)) {
      // Inside at lo: find an outside sample above it.
      for (int64_t step = 1;; step *= 2) {
        if (lo + step > kReachLimit) {
          hi = kReachLimit + 1;
          break;
        }
        if (!ReachInside(lo + step, v2)) {
          hi = lo + step;
          break;
        }
        lo += step;
      }
    } else {
      // Outside at lo: find an inside sample below it (0 is one).
      hi = lo;
      for (int64_t step = 1;; step *= 2) {
        if (hi - step <= 0) {
          lo = 0;
          break;
        }
        if (ReachInside(hi - step, v2)) {
          lo = hi - step;
          break;
        }
        hi -= step;
      }
    }
    while (hi - lo > 1) {
      const int64_t m = lo + (hi - lo) / 2;
      if (ReachInside(m, v2))
        lo = m;
      else
        hi = m;
    }
    return lo;
  }

  // A row of an unrotated filled ellipse on the eighths: each sample row
  // counts the samples -reach..reach (n = 8 dx + index), found once for a
  // sample row and its mirror, which square to the same value.
  void SetReachRow(double dy, double dx) {
    const int64_t n0 = static_cast<int64_t>(dx * 8.0);
    const int64_t most = static_cast<int64_t>(std::max(std::fabs(dy), std::fabs(dy + 0.875)) * 8.0);
    const bool mirrored = most < kMirrorRows;
    if (mirrored && static_cast<size_t>(most) >= m_mirror.size())
      m_mirror.resize(static_cast<size_t>(most) + 1, -2);
    int64_t reach[kSampleRows];
    int64_t keys[kSampleRows];
    double v2[kSampleRows];
    for (int j = 0; j < kSampleRows; ++j) {
      const double sy = dy + j * 0.125;
      keys[j] = static_cast<int64_t>(std::fabs(sy) * 8.0);
      reach[j] = mirrored ? m_mirror[static_cast<size_t>(keys[j])] : -2;
      const double v = sy * m_invRy;
      v2[j] = v * v;
    }
    for (int j = 0; j < kSampleRows; ++j) {
      if (reach[j] != -2)
        continue;
      reach[j] = Reach(v2[j]);
      if (mirrored)
        m_mirror[static_cast<size_t>(keys[j])] = reach[j];
    }
    for (int j = 0; j < kSampleRows; ++j) {
      if (reach[j] >= 0)
        AddCounted(-reach[j] - n0, reach[j] - n0, kOuterLeft, kOuterRight);
    }
  }

  // Both ellipses' intervals of the eight sample rows of the row dy.
  void Chords(double dy, SRange* outerIn, SRange* outerMaybe, SRange* holeIn, SRange* holeMaybe) const {
    RowChords(m_outer, dy, outerIn, outerMaybe);
    if (m_hasInner) {
      RowChords(m_inner, dy, holeIn, holeMaybe);
    } else {
      for (int j = 0; j < kSampleRows; ++j)
        holeIn[j] = holeMaybe[j] = SRange{1, 0};
    }
  }

  // The same, shared between mirrored sample rows: without a cross term
  // (b = 0) the sample rows y and -y give the very same intervals, so rows
  // on the eighths keep theirs by 8 |y| while the row's first offset stays.
  void MirroredChords(double dy, SRange* outerIn, SRange* outerMaybe, SRange* holeIn, SRange* holeMaybe) {
    if (!m_mirrorChords || !OnEighths(dy) || !(std::fabs(dy) < kMirrorRows / 8 - 1)) {
      Chords(dy, outerIn, outerMaybe, holeIn, holeMaybe);
      return;
    }
    if (!(m_chordsDx == m_rowDx)) {
      m_chordsDx = m_rowDx;
      m_chordsKnown.assign(m_chordsKnown.size(), 0);
    }
    const int64_t top = static_cast<int64_t>(dy * 8.0);
    int64_t keys[kSampleRows];
    bool known = true;
    size_t most = 0;
    for (int j = 0; j < kSampleRows; ++j) {
      keys[j] = top + j < 0 ? -(top + j) : top + j;
      most = std::max(most, static_cast<size_t>(keys[j]));
    }
    if (most >= m_chordsKnown.size()) {
      m_chordsKnown.resize(most + 1, 0);
      m_chords.resize(most + 1);
    }
    for (int j = 0; j < kSampleRows; ++j)
      known = known && m_chordsKnown[static_cast<size_t>(keys[j])] != 0;
    if (known) {
      for (int j = 0; j < kSampleRows; ++j) {
        const SMirrorChords& m = m_chords[static_cast<size_t>(keys[j])];
        outerIn[j] = m.outerIn;
        outerMaybe[j] = m.outerMaybe;
        holeIn[j] = m.holeIn;
        holeMaybe[j] = m.holeMaybe;
      }
      return;
    }
    Chords(dy, outerIn, outerMaybe, holeIn, holeMaybe);
    for (int j = 0; j < kSampleRows; ++j) {
      m_chords[static_cast<size_t>(keys[j])] = SMirrorChords{outerIn[j], outerMaybe[j], holeIn[j], holeMaybe[j]};
      m_chordsKnown[static_cast<size_t>(keys[j])] = 1;
    }
  }

  // dxLast: the last position of the row when all of them lie exactly at
  // dx + whole numbers (dx otherwise).
  void SetRow(double dy, double dx, double dxLast) {
    m_rowDy = dy;
    m_rowDx = dx;
    m_countedCount = 0;
    m_unsureCount = 0;
    for (SRange& h : m_hulls)
      h = SRange{INT64_MAX, INT64_MIN};
    m_reachRow = m_reachMode && OnEighths(dy) && OnEighths(dx) && OnEighths(dxLast);
    if (m_reachRow) {
      SetReachRow(dy, dx);
      return;
    }
    // The intervals of every sample row first (independent of each other),
    // then the pieces they make.
    SRange outerIn[kSampleRows];
    SRange outerMaybe[kSampleRows];
    SRange holeIn[kSampleRows];
    SRange holeMaybe[kSampleRows];
    MirroredChords(dy, outerIn, outerMaybe, holeIn, holeMaybe);
    auto counted = [this](int64_t a, int64_t b, int e0, int e1) { AddCounted(a, b, e0, e1); };
    auto unsure = [this](int64_t a, int64_t b, int e0, int e1) { AddUnsure(a, b, e0, e1); };
    for (int j = 0; j < kSampleRows; ++j) {
      // Counted: inside the outer edge, clear of the hole.  Unsure: between
      // the two intervals of either edge (a sample there takes the test).
      AddDifference(outerIn[j], holeMaybe[j], kOuterLeft, kHoleLeft, kHoleRight, kOuterRight, counted);
      AddDifference(outerMaybe[j], outerIn[j], kOuterLeft, kOuterLeft, kOuterRight, kOuterRight, unsure);
      if (!Empty(outerMaybe[j]))
        AddDifference(holeMaybe[j], holeIn[j], kHoleLeft, kHoleLeft, kHoleRight, kHoleRight, unsure);
    }
  }

  SChordForm m_outer;
  SChordForm m_inner;
  bool m_hasInner = false;
  bool m_usable = false;
  double m_rowDy = std::nan("");
  double m_rowDx = 0.0;
  // At most two pieces per sample row counted, four unsure.
  SRange m_counted[2 * kSampleRows];
  int m_countedCount = 0;
  SRange m_unsure[4 * kSampleRows];
  int m_unsureCount = 0;
  SRange m_hulls[4];
  // The exact reaches of UseAxisEllipseTest, by 8 |sy|.
  static constexpr int64_t kMirrorRows = 1 << 16;
  bool m_reachMode = false;
  bool m_reachRow = false;
  double m_invRx = 0.0;
  double m_invRy = 0.0;
  double m_eightRx = 0.0;
  std::vector<int64_t> m_mirror;
  // The intervals of sample rows already found, by 8 |sy|, for rows whose
  // first offset is m_chordsDx.
  struct SMirrorChords {
    SRange outerIn;
    SRange outerMaybe;
    SRange holeIn;
    SRange holeMaybe;
  };
  bool m_mirrorChords = false;
  double m_chordsDx = std::nan("");
  std::vector<SMirrorChords> m_chords;
  std::vector<uint8_t> m_chordsKnown;
};

}  // namespace partsengine
