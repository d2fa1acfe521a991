#include "parts/surface/fillshapes.h"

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

#include "parts/surface/coverage.h"
#include "parts/surface/geometry.h"
#include "parts/surface/shapekernels.h"
#include "parts/surface/shapetarget.h"

namespace partsengine {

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
