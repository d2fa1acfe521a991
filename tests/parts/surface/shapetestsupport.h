// Helpers of the shape tests: plain surfaces as drawing targets, pixel
// read-back, a recording coverage output, and slow reference rasterisers that
// visit every position of a shape's box exactly as the shapes are defined
// (the real rasterisers settle whole runs and clip to the surface; these
// compare against them).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "media/surface/surface.h"
#include "parts/surface/geometry.h"
#include "parts/surface/polygonpath.h"
#include "parts/surface/shapekernels.h"
#include "parts/surface/shapetarget.h"

namespace shapetest {

namespace ps = partsengine;

using Pixel = std::array<int, 4>;

// Any value other than kPlain and kAvx2 is labelled "AVX-512"; the label only feeds the failure
// trace below.
inline const char* ShapeKernelsName(ps::EShapeKernels kernels) {
  return kernels == ps::EShapeKernels::kPlain ? "plain" : kernels == ps::EShapeKernels::kAvx2 ? "AVX2" : "AVX-512";
}

// Runs the body once on each shape kernel path the machine has (the plain
// loops on every machine), then goes back to the machine's best path.
inline void ForEachShapeKernels(const std::function<void()>& body) {
  // SCOPED_TRACE names the kernel path on every failure raised inside body; a path that cannot be
  // forced is reported and skipped, and the remaining paths still run.
  for (ps::EShapeKernels kernels : ps::AvailableShapeKernels()) {
    SCOPED_TRACE(testing::Message() << ShapeKernelsName(kernels) << " kernels");
    if (!ps::ForceShapeKernels(kernels)) {
      ADD_FAILURE() << "the machine lists a path it cannot run";
      continue;
    }
    // An ASSERT_ failing inside body returns only from body, so the loop goes on and the reset
    // below still runs.
    body();
  }
  // Later tests would otherwise keep whichever path ran last.
  ps::ResetShapeKernels();
}

// The surface is created width x height with the given alpha flag and handed to the target, so
// each test gets its own drawing target.
inline std::unique_ptr<ps::CSurfaceShapeTarget> MakeTarget(int width, int height, bool alpha = true) {
  return std::make_unique<ps::CSurfaceShapeTarget>(
      common::AdoptInterface<ISurface>(surfacefactory::CSurface::Create(width, height, true, alpha)));
}

// Writes the four bytes of every pixel directly, bypassing the shape code; each value keeps only
// its low byte through the cast (256 becomes 0).
inline void FillTarget(ps::CSurfaceShapeTarget& t, int r, int g, int b, int a) {
  ISurface* s = t.GetSurface();
  for (int y = 0; y < s->GetHeight(); ++y) {
    for (int x = 0; x < s->GetWidth(); ++x) {
      uint8_t* p = s->GetPixelAddress(x, y);
      p[0] = static_cast<uint8_t>(r);
      p[1] = static_cast<uint8_t>(g);
      p[2] = static_cast<uint8_t>(b);
      p[3] = static_cast<uint8_t>(a);
    }
  }
}

inline Pixel At(const ps::CSurfaceShapeTarget& t, int x, int y) {
  // Reads back the same four bytes in the order FillTarget writes them, so a Pixel compares equal
  // to the FillTarget arguments.
  const uint8_t* p = t.GetSurface()->GetPixelAddress(x, y);
  return Pixel{p[0], p[1], p[2], p[3]};
}

// Pixels differing from a uniform background (r, g, b, a).
inline std::map<std::pair<int, int>, Pixel> Changed(const ps::CSurfaceShapeTarget& t, Pixel background) {
  // Keyed by (x, y), so std::map orders by column first, then row; an empty result means nothing
  // was drawn.
  std::map<std::pair<int, int>, Pixel> out;
  ISurface* s = t.GetSurface();
  for (int y = 0; y < s->GetHeight(); ++y) {
    for (int x = 0; x < s->GetWidth(); ++x) {
      const Pixel p = At(t, x, y);
      if (p != background)
        out[{x, y}] = p;
    }
  }
  return out;
}

// Every reported pixel in order.
struct SRecord {
  int x;
  int y;
  int coverage;
  // Equality over all three fields lets whole vectors of records be compared with EXPECT_EQ, which
  // makes the order of reports matter too.
  bool operator==(const SRecord& o) const { return x == o.x && y == o.y && coverage == o.coverage; }
};

class CRecorder final : public ps::CCoverageOutput {
public:
  // Every report is appended, duplicates included, so both order and repeats stay visible to the
  // tests.
  void Pixel(int32_t x, int32_t y, int32_t coverage) override { records.push_back({x, y, coverage}); }
  // The last coverage reported for each pixel.
  std::map<std::pair<int, int>, int> Last() const {
    // Later records overwrite earlier ones, so a pixel reported twice keeps its final coverage.
    std::map<std::pair<int, int>, int> m;
    for (const SRecord& r : records)
      m[{r.x, r.y}] = r.coverage;
    return m;
  }
  // Only the pixels on a width x height surface, in order.
  std::vector<SRecord> On(int width, int height) const {
    // Drops positions outside the surface and keeps the order, so a reference that walks the whole
    // shape box can be set against a clipped rasteriser.
    std::vector<SRecord> v;
    for (const SRecord& r : records) {
      if (r.x >= 0 && r.x < width && r.y >= 0 && r.y < height)
        v.push_back(r);
    }
    return v;
  }
  std::vector<SRecord> records;
};

inline ps::CoverageSink SinkInto(std::vector<SRecord>& v) {
  // The lambda captures v by reference, so the vector must outlive the returned sink.
  return [&v](int x, int y, int c) { v.push_back({x, y, c}); };
}

// ---- references ------------------------------------------------------------------------------

inline void ReferenceCircle(double cx, double cy, double r, std::vector<SRecord>& out) {
  // Steps by whole units from cx - r to cx + r inclusive, so positions keep the fraction of the
  // centre; with cx 5.5 and r 2, x takes 3.5, 4.5 ... 7.5 and reports columns 3 to 7.
  for (double y = cy - r; y <= cy + r; y += 1.0) {
    for (double x = cx - r; x <= cx + r; x += 1.0) {
      const int c = ps::CircleCoverage(x - cx, y - cy, r * r);
      if (c > 0)
        out.push_back({ps::TruncToInt(x), ps::TruncToInt(y), c});
    }
  }
}

inline void ReferenceCircleRing(double cx, double cy, double radius, int width, std::vector<SRecord>& out) {
  // Half the stroke width lies on each side of the radius.
  const double h = width * 0.5;
  // Clamping at zero stops a negative radius - h from squaring into a positive inner radius:
  // radius 2 and width 6 give an inner radius of 0, not 1.
  const double inner = std::max(radius - h, 0.0);
  for (double y = cy - radius - h; y <= cy + radius + h; y += 1.0) {
    for (double x = cx - radius - h; x <= cx + radius + h; x += 1.0) {
      const int c = ps::CircleRingCoverage(x - cx, y - cy, inner * inner, (radius + h) * (radius + h));
      if (c > 0)
        out.push_back({ps::TruncToInt(x), ps::TruncToInt(y), c});
    }
  }
}

// Ring (inner radii 0: filled) over offsets i - half, optionally limited by a
// direction range from (acx, acy).
struct SEllipseWalk {
  // Centre of the shape; coverage is taken from offsets around it.
  double cx = 0, cy = 0;
  // Inner and outer radii per axis; only the outer pair is used when filled is set.
  double irx = 0, iry = 0, orx = 1, ory = 1;
  // Rotation in degrees, reduced and negated in ReferenceEllipse.
  int rotation = 0;
  bool filled = false;  // EllipseCoverage instead of the ring test
  // When set, every position whose direction from (acx, acy) falls outside [start, end] is
  // skipped.
  bool angle = false;
  double acx = 0, acy = 0;
  // Direction bounds in the units of ReferenceUnits; the -1 defaults make ReferenceInRange fail,
  // so angle with no range set skips everything.
  int start = -1, end = -1;
};

inline int ReferenceUnits(double dx, double dy) {
  // The loops below bring the result into [0, 65536], so a full turn is 65536 units: (0, 1) gives
  // 16384 and (0, -1) gives -16384 + 65536 = 49152.
  double t = std::atan2(dy, dx) * 10430.378350470453;
  while (t < 0.0)
    t += 65536.0;
  while (t > 65536.0)
    t -= 65536.0;
  return static_cast<int>(t);
}

inline bool ReferenceInRange(int t, int s, int e) {
  // A negative bound means no range, so nothing is in it.
  if (s < 0 || e < 0)
    return false;
  // Bounds are inclusive, and start > end wraps through zero: start 60000 and end 1000 take in
  // 65000 and 500 but not 30000.
  return s > e ? (t >= s || t <= e) : (s <= t && t <= e);
}

inline void ReferenceEllipse(const SEllipseWalk& w, std::vector<SRecord>& out) {
  // The rotation is applied reversed, reduced to a degree range, then turned into radians for cos
  // and sin.
  const double theta = ps::ReduceDegrees(360 - int64_t{w.rotation}) * 0.017453292519943295;
  const double cs = std::cos(theta), sn = std::sin(theta);
  // The walk covers a square sized by the larger outer radius.
  const double half = std::max(w.orx, w.ory);
  // Offsets run i - half for i in [0, n): with outer radii 3.5 and 2, half is 3.5 and n is 7, so
  // dx runs -3.5 to 2.5.
  const int64_t n = static_cast<int64_t>(2.0 * half);
  for (int64_t j = 0; j < n; ++j) {
    const double dy = static_cast<double>(j) - half;
    for (int64_t i = 0; i < n; ++i) {
      const double dx = static_cast<double>(i) - half;
      const double px = w.cx + dx, py = w.cy + dy;
      // The direction is measured from (acx, acy) at the absolute position, not from the ellipse
      // centre, and is checked before any coverage is computed.
      if (w.angle && !ReferenceInRange(ReferenceUnits(px - w.acx, py - w.acy), w.start, w.end))
        continue;
      const int c = w.filled ? ps::EllipseCoverage(dx, dy, w.orx, w.ory, cs, sn)
                             : ps::EllipseRingCoverage(dx, dy, w.irx, w.iry, w.orx, w.ory, cs, sn);
      if (c > 0)
        out.push_back({ps::TruncToInt(px), ps::TruncToInt(py), c});
    }
  }
}

// The polygon filler as defined: every edge of every sub-row, horizontal
// runs walked in the edge loop, per-column accumulators.
inline bool ReferencePolygon(ps::CPolygonPath path, int width, int height, std::vector<SRecord>& out) {
  // Returns false with out untouched when there are fewer than three points, the clipped box has
  // no rows, or the column span is empty.
  const size_t n = path.Count();
  if (n < 3)
    return false;
  const common::CRect box = path.GetClippedBounds(width, height);
  if (box.size.height <= 0)
    return false;
  // Accumulated columns reach one past each side of the box, clamped to the surface, because a
  // span's last partial lands one column to the right of its end.
  const int first = box.position.x - 1, last = box.position.x + box.size.width + 1;
  const int start = first > 0 ? first : 0;
  const int end = std::min(last, width);
  if (end <= start)
    return false;
  std::vector<int64_t> acc(static_cast<size_t>(end - start), 0);
  // Indices wrap, so the edge from the last point closes the outline and the lookahead at i + 2
  // stays valid.
  auto X = [&](size_t i) { return path.X(i % n); };
  auto Y = [&](size_t i) { return path.Y(i % n); };
  // Crossings are clamped to [start, end], so parts of spans outside the surface pile into the
  // border columns.
  auto clampX = [&](double x) { return std::min(std::max(x, double(start)), double(end)); };
  // Columns outside the accumulator are dropped, which includes a crossing clamped to end.
  auto add = [&](int col, int64_t v) {
    if (col >= start && col < end)
      acc[static_cast<size_t>(col - start)] += v;
  };
  for (int y = box.position.y; y < box.position.y + box.size.height; ++y) {
    // The accumulator is cleared per row and sums eight sub-rows spaced 0.125 apart.
    std::fill(acc.begin(), acc.end(), 0);
    for (int s = 0; s < 8; ++s) {
      const double ys = y + s * 0.125;
      std::vector<double> c;
      for (size_t i = 0; i < n; ++i) {
        const double x0 = X(i), y0 = Y(i), x1 = X(i + 1), y1 = Y(i + 1), y2 = Y(i + 2);
        // A horizontal edge counts only when it lies exactly on the sub-row. Following horizontal
        // edges at the same y are merged, and i advances past them. One crossing is placed at hi
        // if the vertex that leaves the row lies right of hi, otherwise at lo.
        if (y0 == y1) {
          if (y0 != ys)
            continue;
          double lo = std::min(x0, x1), hi = std::max(x0, x1);
          while (i < n) {
            const size_t k = (i + 2) % n;
            if (Y(k) == y0) {
              ++i;
              lo = std::min(lo, X(k));
              hi = std::max(hi, X(k));
            } else {
              c.push_back(clampX(X(k) > hi ? hi : lo));
              break;
            }
          }
          continue;
        }
        // A vertex on the sub-row where the outline keeps going the same way in y is skipped here,
        // so the next edge's start counts it once. At a peak or valley both edges count it.
        if (ys == y1 && ((y1 - y0 < 0 && y2 - y1 < 0) || (y1 - y0 > 0 && y2 - y1 > 0)))
          continue;
        // The edge is oriented low to high, skipped if the sub-row is outside its y range, and
        // intersected by linear interpolation.
        const double xl = y0 < y1 ? x0 : x1, yl = std::min(y0, y1);
        const double xh = y0 < y1 ? x1 : x0, yh = std::max(y0, y1);
        if (yl > ys || ys > yh)
          continue;
        c.push_back(clampX((xh - xl) * (ys - yl) / (yh - yl) + xl));
      }
      std::sort(c.begin(), c.end());
      // Adjacent equal crossings lose one copy. The bounds L and P shrink by one when the pair
      // sits at index 0 or P and by two otherwise, and the walk stops when j reaches L.
      int64_t L = int64_t(c.size()) - 1, P = int64_t(c.size()) - 2, j = 0;
      while (j < L) {
        if (c[size_t(j)] != c[size_t(j + 1)]) {
          ++j;
        } else {
          c.erase(c.begin() + j);
          const int64_t by = (j == 0 || j == P) ? 1 : 2;
          L -= by;
          P -= by;
        }
      }
      // Sorted crossings pair up even-odd into spans worth 255 per sub-row: a = 2.25 and b = 4.5
      // give column 2 191, columns 3 and 4 255, and column 5 (b - jb) * 255 = 127.
      for (size_t k = 0; k + 1 < c.size(); k += 2) {
        const double a = c[k], b = c[k + 1];
        const int ja = int(a), jb = int(b);
        if (ja == jb) {
          add(ja, int64_t((b - a) * 255));
        } else {
          add(ja, int64_t(255 - (a - ja) * 255));
          for (int col = ja + 1; col <= jb; ++col)
            add(col, 255);
          add(jb + 1, int64_t((b - jb) * 255));
        }
      }
    }
    for (int j = 0; j < end - start; ++j) {
      // Integer division averages the eight sub-rows: a single full sub-row gives 255 / 8 = 31,
      // and columns that end at 0 are not reported.
      const int64_t cov = acc[size_t(j)] / 8;
      if (cov > 0)
        out.push_back({start + j, y, int(cov)});
    }
  }
  return true;
}

}  // namespace shapetest

namespace shapetest {

// Rows of the first channel as text: '.' for 0, '#' for 255, digits 1..9
// for the tenths in between (for failure messages).
inline std::string Picture(const ps::CSurfaceShapeTarget& t, int channel = 0) {
  std::string out;
  ISurface* s = t.GetSurface();
  for (int y = 0; y < s->GetHeight(); ++y) {
    for (int x = 0; x < s->GetWidth(); ++x) {
      const int v = At(t, x, y)[static_cast<size_t>(channel)];
      // Tenths truncate: 128 gives 1280 / 255 = 5 and 254 gives '9', so only exact 0 and 255 get
      // '.' and '#'.
      out += v == 0 ? '.' : (v == 255 ? '#' : static_cast<char>('0' + std::min(9, v * 10 / 255)));
    }
    out += '\n';
  }
  return out;
}

}  // namespace shapetest
