#include "parts/surface/smallpolygonfill.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "parts/surface/coverage.h"
#include "parts/surface/geometry.h"
#include "parts/surface/polygonpath.h"

namespace partsengine {

namespace {

constexpr size_t kMaxCrossings = 2 * kSmallPolygonVertices;
// Rows up to this many columns keep their sums on the stack.
constexpr int32_t kStackColumns = 256;
// A row's spans: at most half the crossings of each of its eight sub-rows.
constexpr size_t kRowSpans = 8 * kMaxCrossings / 2;

using SEdge = SPolygonEdge;

// The crossing a run of horizontal edges adds on its own line.
struct SSmallRunCrossing {
  double y;
  double x;
};

// Column sums of one pixel row over columns start..end - 1: point values
// and steps of 255 whose running level covers whole columns.  Spans go to
// two sets of sums by turns, which halves the chains of additions to one
// cell when the spans of a row start in the same column; the emit adds the
// sets.  Only the index range touched since the last emit is walked and
// cleared.
class CRowSums {
public:
  CRowSums(int32_t start, int32_t end) : m_start(start), m_end(end), m_columns(end - start) {
    const size_t cells = static_cast<size_t>(m_columns) + 2;
    int32_t* base = m_stack;
    if (m_columns > kStackColumns) {
      m_heap.resize(kArrays * cells);
      base = m_heap.data();
    }
    std::fill(base, base + kArrays * cells, 0);
    for (size_t set = 0; set < 2; ++set) {
      m_point[set] = base + (2 * set) * cells;
      m_step[set] = base + (2 * set + 1) * cells;
    }
    m_coverage = base + 4 * cells;
  }
  CRowSums(const CRowSums&) = delete;
  CRowSums& operator=(const CRowSums&) = delete;

  // Adds the spans (a[k], b[k]) of one row's sub-rows, start <= a[k] <=
  // b[k] <= end.  A span whose columns differ adds its partial ends as
  // points on its first column and the column after its last, and 255 to
  // the columns between through the steps; one within a column adds its
  // width there.  Parts that fall outside the columns go to the spare cell
  // past the end, so a span costs no branches.
  void AddSpans(const double* a, const double* b, size_t count) {
    // The columns and parts of all spans side by side first (the loops
    // run on vector lanes), then the additions.
    int32_t ja[kRowSpans];
    int32_t jb[kRowSpans];
    int32_t head[kRowSpans];
    int32_t tail[kRowSpans];
    for (size_t k = 0; k < count; ++k) {
      ja[k] = static_cast<int32_t>(a[k]);
      jb[k] = static_cast<int32_t>(b[k]);
    }
    for (size_t k = 0; k < count; ++k) {
      // Within one column the width is below 255; elsewhere it is not used.
      const int32_t width = static_cast<int32_t>(std::min((b[k] - a[k]) * 255.0, 255.0));
      const int32_t rest = static_cast<int32_t>(255.0 - (a[k] - ja[k]) * 255.0);
      const int32_t within = -static_cast<int32_t>(ja[k] == jb[k]);
      head[k] = (width & within) | (rest & ~within);
      tail[k] = static_cast<int32_t>((b[k] - jb[k]) * 255.0);
    }
    // Locals, not members: the sums are stores through int pointers the
    // compiler would otherwise have to assume alias them.
    int32_t low = m_low;
    int32_t high = m_high;
    const int32_t start = m_start;
    const int32_t end = m_end;
    const int32_t spare = m_columns + 1;
    for (size_t k = 0; k < count; ++k) {
      int32_t* const sums = m_point[k & 1];
      int32_t* const steps = m_step[k & 1];
      const bool within = ja[k] == jb[k];
      sums[ja[k] < end ? ja[k] - start : spare] += head[k];
      sums[!within && jb[k] + 1 < end ? jb[k] + 1 - start : spare] += tail[k];
      const int32_t last = std::min(jb[k], end - 1);
      const int32_t run = !within && ja[k] + 1 <= last ? 255 : 0;
      steps[ja[k] + 1 - start] += run;
      steps[last + 1 - start] -= run;
      low = std::min(low, ja[k] - start);
      high = std::max(high, std::min(jb[k] + 1 - start, m_columns));
    }
    m_low = low;
    m_high = high;
  }

  // A row of eight spans, one a sub-row, none empty, where every span
  // starts in a column left of every span's last column and all of them end
  // before the last column: its sums come straight from the spans (the
  // columns between the starts and the ends are wholly covered), without
  // the additions.  False, with nothing done, for any other row.
  bool EmitApart(const double* a, const double* b, int32_t y, CCoverageBuffer& buffer) {
    int32_t ja[8];
    int32_t jb[8];
    int32_t head[8];
    int32_t tail[8];
    for (int s = 0; s < 8; ++s) {
      ja[s] = static_cast<int32_t>(a[s]);
      jb[s] = static_cast<int32_t>(b[s]);
    }
    int32_t minA = ja[0], maxA = ja[0], minB = jb[0], maxB = jb[0];
    bool empty = false;
    for (int s = 0; s < 8; ++s) {
      head[s] = static_cast<int32_t>(255.0 - (a[s] - ja[s]) * 255.0);
      tail[s] = static_cast<int32_t>((b[s] - jb[s]) * 255.0);
      minA = std::min(minA, ja[s]);
      maxA = std::max(maxA, ja[s]);
      minB = std::min(minB, jb[s]);
      maxB = std::max(maxB, jb[s]);
      empty |= a[s] == b[s];
    }
    if (empty || maxA + 1 > minB || maxB + 1 >= m_end)
      return false;
    int32_t* const coverage = m_coverage;
    int32_t n = 0;
#if defined(__SSE2__)
    // The eight sub-rows side by side in two vectors of four: a column's sum
    // is a few compares and a horizontal add.
    const __m128i full = _mm_set1_epi32(255);
    const __m128i one = _mm_set1_epi32(1);
    const __m128i starts[2] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(ja)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(ja + 4))};
    const __m128i heads[2] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(head)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(head + 4))};
    const __m128i lasts[2] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(jb)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(jb + 4))};
    const __m128i tails[2] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(tail)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(tail + 4))};
    const __m128i afters[2] = {_mm_add_epi32(lasts[0], one), _mm_add_epi32(lasts[1], one)};
    const auto total = [](__m128i v) {
      v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0x4E));
      v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0xB1));
      return _mm_cvtsi128_si32(v);
    };
    // Starts: a span's first column takes its part, the columns after it 255.
    for (int32_t j = minA; j <= maxA + 1; ++j) {
      const __m128i column = _mm_set1_epi32(j);
      __m128i sum = _mm_setzero_si128();
      for (int h = 0; h < 2; ++h) {
        sum = _mm_add_epi32(sum, _mm_and_si128(_mm_cmpeq_epi32(starts[h], column), heads[h]));
        sum = _mm_add_epi32(sum, _mm_and_si128(_mm_cmpgt_epi32(column, starts[h]), full));
      }
      coverage[n++] = total(sum) / 8;
    }
    for (int32_t j = maxA + 2; j <= minB; ++j)
      coverage[n++] = 255;
    // Ends: 255 up to a span's last column, its part on the column after.
    for (int32_t j = minB + 1; j <= maxB + 1; ++j) {
      const __m128i column = _mm_set1_epi32(j);
      __m128i sum = _mm_setzero_si128();
      for (int h = 0; h < 2; ++h) {
        sum = _mm_add_epi32(sum, _mm_andnot_si128(_mm_cmpgt_epi32(column, lasts[h]), full));
        sum = _mm_add_epi32(sum, _mm_and_si128(_mm_cmpeq_epi32(afters[h], column), tails[h]));
      }
      coverage[n++] = total(sum) / 8;
    }
#else
    // Starts: a span's first column takes its part, the columns after it 255.
    for (int32_t j = minA; j <= maxA + 1; ++j) {
      int32_t sum = 0;
      for (int s = 0; s < 8; ++s)
        sum += (ja[s] == j ? head[s] : 0) + (ja[s] < j ? 255 : 0);
      coverage[n++] = sum / 8;
    }
    for (int32_t j = maxA + 2; j <= minB; ++j)
      coverage[n++] = 255;
    // Ends: 255 up to a span's last column, its part on the column after.
    for (int32_t j = minB + 1; j <= maxB + 1; ++j) {
      int32_t sum = 0;
      for (int s = 0; s < 8; ++s)
        sum += (j <= jb[s] ? 255 : 0) + (jb[s] + 1 == j ? tail[s] : 0);
      coverage[n++] = sum / 8;
    }
#endif
    buffer.AddSpan(minA, y, n, coverage);
    return true;
  }

  // Coverage = sum / 8 per column into the buffer's row y, then a clear row.
  void Emit(int32_t y, CCoverageBuffer& buffer) {
    const int32_t low = m_low;
    const int32_t high = m_high;
    if (high < low)
      return;
    int32_t* const point0 = m_point[0];
    int32_t* const point1 = m_point[1];
    int32_t* const step0 = m_step[0];
    int32_t* const step1 = m_step[1];
    int32_t* const coverage = m_coverage;
    int32_t level = 0;
    for (int32_t j = low; j <= high; ++j) {
      level += step0[j] + step1[j];
      coverage[j - low] = (level + point0[j] + point1[j]) / 8;
      step0[j] = 0;
      step1[j] = 0;
      point0[j] = 0;
      point1[j] = 0;
    }
    const size_t spare = static_cast<size_t>(m_columns) + 1;
    point0[spare] = point1[spare] = step0[spare] = step1[spare] = 0;
    const int32_t last = std::min(high, m_columns - 1);
    if (last >= low)
      buffer.AddSpan(m_start + low, y, last - low + 1, coverage);
    m_low = INT32_MAX;
    m_high = -1;
  }

private:
  static constexpr size_t kArrays = 5;  // two sets of points and steps, the coverages

  int32_t m_start;
  int32_t m_end;
  int32_t m_columns;
  int32_t m_low = INT32_MAX;
  int32_t m_high = -1;
  int32_t* m_point[2];
  int32_t* m_step[2];
  int32_t* m_coverage;
  int32_t m_stack[kArrays * (kStackColumns + 2)];
  std::vector<int32_t> m_heap;
};

// The edges and horizontal runs of an outline, read as the general filler
// reads them.
class CSmallOutline {
public:
  explicit CSmallOutline(const CPolygonPath& path) : m_x(path.Xs().data()), m_y(path.Ys().data()), m_n(path.Count()) {
    for (size_t i = 0; i < m_n; ++i) {
      if (m_y[i] != m_y[Next(i)])
        m_edges[m_edgeCount++] = MakePolygonEdge(m_x, m_y, m_n, i);
    }
    // A run starts at a horizontal edge, takes in the horizontal edges after
    // it on the same line, and adds one crossing at the end toward the next
    // vertex's side (none when the walk reaches the last edge).
    for (size_t i = 0; i < m_n; ++i) {
      if (m_y[i] != m_y[Next(i)])
        continue;
      const double line = m_y[i];
      double lo = std::min(m_x[i], m_x[Next(i)]);
      double hi = std::max(m_x[i], m_x[Next(i)]);
      size_t j = i;
      while (j < m_n) {
        const size_t k = (j + 2) % m_n;
        if (m_y[k] == line) {
          ++j;
          lo = std::min(lo, m_x[k]);
          hi = std::max(hi, m_x[k]);
          continue;
        }
        m_runs[m_runCount++] = SSmallRunCrossing{line, m_x[k] > hi ? hi : lo};
        break;
      }
      i = j;
    }
  }

  // Whether every sub-row of pixel row y meets the same two edges and no
  // run; their indices then.
  bool SteadyPair(int32_t y, size_t& first, size_t& second) const {
    const double top = y;
    const double bottom = top + 0.875;
    size_t found = 0;
    for (size_t i = 0; i < m_edgeCount; ++i) {
      const SEdge& e = m_edges[i];
      if (e.yh < top || e.yl > bottom)
        continue;
      if (!(e.yl <= top && bottom <= e.yh) || (e.handOver >= top && e.handOver <= bottom) || found == 2)
        return false;
      (found == 0 ? first : second) = i;
      ++found;
    }
    if (found != 2)
      return false;
    for (size_t r = 0; r < m_runCount; ++r) {
      if (m_runs[r].y >= top && m_runs[r].y <= bottom)
        return false;
    }
    return true;
  }

  // The sub-row's crossings clamped to lo..hi, sorted, coincident ones
  // merged, as the general filler lists them.
  size_t Crossings(double ys, double lo, double hi, double* c) const {
    size_t count = 0;
    for (size_t i = 0; i < m_edgeCount; ++i) {
      const SEdge& e = m_edges[i];
      if (e.Crosses(ys))
        c[count++] = std::clamp(e.At(ys), lo, hi);
    }
    for (size_t i = 1; i < count; ++i) {
      const double x = c[i];
      size_t j = i;
      for (; j > 0 && c[j - 1] > x; --j)
        c[j] = c[j - 1];
      c[j] = x;
    }
    for (size_t r = 0; r < m_runCount; ++r) {
      if (m_runs[r].y != ys)
        continue;
      const double x = std::clamp(m_runs[r].x, lo, hi);
      double* at = std::upper_bound(c, c + count, x);
      std::copy_backward(at, c + count, c + count + 1);
      *at = x;
      ++count;
    }
    return count > 1 ? MergeCoincidentCrossings(c, count) : count;
  }

  const SEdge& Edge(size_t i) const { return m_edges[i]; }

private:
  size_t Next(size_t i) const { return i + 1 == m_n ? 0 : i + 1; }

  const double* m_x;
  const double* m_y;
  size_t m_n;
  SEdge m_edges[kSmallPolygonVertices];
  size_t m_edgeCount = 0;
  SSmallRunCrossing m_runs[kSmallPolygonVertices];
  size_t m_runCount = 0;
};

}  // namespace

bool FitsSmallPolygonFill(const CPolygonPath& path) {
  const size_t n = path.Count();
  if (n > kSmallPolygonVertices)
    return false;
  for (size_t i = 0; i < n; ++i) {
    if (!(std::fabs(path.X(i)) <= kSmallPolygonReach) || !(std::fabs(path.Y(i)) <= kSmallPolygonReach))
      return false;
  }
  return true;
}

bool AccumulateSmallPolygon(const CPolygonPath& path, int32_t width, int32_t height, CCoverageBuffer& buffer) {
  const size_t n = path.Count();
  if (n < 3 || !FitsSmallPolygonFill(path) || width <= 0 || height <= 0)
    return false;
  double minX = path.X(0), maxX = minX, minY = path.Y(0), maxY = minY;
  for (size_t i = 1; i < n; ++i) {
    minX = std::min(minX, path.X(i));
    maxX = std::max(maxX, path.X(i));
    minY = std::min(minY, path.Y(i));
    maxY = std::max(maxY, path.Y(i));
  }
  SPolygonColumns columns;
  if (!PolygonColumnsOnSurface(minX, minY, maxX, maxY, width, height, columns))
    return false;
  const common::CRect& box = columns.box;
  const int32_t start = columns.start;
  const int32_t end = columns.end;
  const double lo = start;
  const double hi = end;
  const CSmallOutline outline(path);
  CRowSums sums(start, end);
  double c[kMaxCrossings];
  double spanStart[kRowSpans];
  double spanEnd[kRowSpans];
  for (int32_t y = box.position.y; y < box.position.y + box.size.height; ++y) {
    size_t spans = 0;
    size_t left = 0;
    size_t right = 0;
    if (outline.SteadyPair(y, left, right)) {
      const SEdge& a = outline.Edge(left);
      const SEdge& b = outline.Edge(right);
      for (int s = 0; s < 8; ++s) {
        const double ys = y + s * 0.125;
        const double xa = std::clamp(a.At(ys), lo, hi);
        const double xb = std::clamp(b.At(ys), lo, hi);
        spanStart[s] = std::min(xa, xb);
        spanEnd[s] = std::max(xa, xb);
      }
      if (sums.EmitApart(spanStart, spanEnd, y, buffer))
        continue;
      // Equal crossings merge into one, which opens no span.
      for (int s = 0; s < 8; ++s) {
        spanStart[spans] = spanStart[s];
        spanEnd[spans] = spanEnd[s];
        spans += spanStart[s] != spanEnd[s] ? 1 : 0;
      }
    } else {
      for (int s = 0; s < 8; ++s) {
        const size_t count = outline.Crossings(y + s * 0.125, lo, hi, c);
        for (size_t k = 0; k + 1 < count; k += 2) {
          spanStart[spans] = c[k];
          spanEnd[spans++] = c[k + 1];
        }
      }
    }
    sums.AddSpans(spanStart, spanEnd, spans);
    sums.Emit(y, buffer);
  }
  return true;
}

}  // namespace partsengine
