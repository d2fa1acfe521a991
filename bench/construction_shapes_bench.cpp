// The anti-aliased shapes of the drawing programs on a 1280 x 720 surface,
// against references drawn in the same run.
//
// Every iteration draws the shape and its reference back to back, in
// alternating order; a counter is the median over the iterations of the
// shape's time divided by the reference's (below 1: the shape is faster);
// shape_us and vs_<name>_us are the medians of the times themselves.
//   vs_cairo: cairo's fill or stroke of the same geometry (8-bit coverage
//             anti-aliasing, ARGB32 image surface);
//   vs_spans: a plain loop writing the same pixel count as solid spans (the
//             floor any rasteriser has to pay for the writes);
//   vs_small: the same shape kind at a small size (time bounded by the
//             surface, not by the shape).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#if TAZRE_BENCH_CAIRO
#include <cairo.h>
#endif

#include "bench/benchturns.h"
#include "media/surface/surface.h"
#include "parts/surface/fillshapes.h"
#include "parts/surface/shapeentry.h"
#include "parts/surface/shapetarget.h"
#include "parts/surface/strokeshapes.h"

namespace {

namespace ps = partsengine;

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;

std::unique_ptr<ps::CSurfaceShapeTarget> Target(int32_t w, int32_t h) {
  return std::make_unique<ps::CSurfaceShapeTarget>(
      common::AdoptInterface<ISurface>(surfacefactory::CSurface::Create(w, h, true, true)));
}

// In the calling thread's CPU time, so that time the thread spends switched
// out on a loaded machine counts for neither side of a ratio.
double Seconds(const std::function<void()>& f) {
  const double start = benchturns::ThreadSeconds();
  f();
  benchmark::ClobberMemory();
  return benchturns::ThreadSeconds() - start;
}

// Times the shape once per iteration and each reference next to it; reports
// the median ratio per reference.
void Compare(benchmark::State& state, const std::function<void()>& shape,
             const std::map<std::string, std::function<void()>>& references) {
  std::map<std::string, std::vector<double>> ratios;
  std::map<std::string, std::vector<double>> times;  // microseconds
  bool flip = false;
  for (auto _ : state) {
    for (const auto& [name, reference] : references) {
      double s = 0.0;
      double r = 0.0;
      if (flip) {
        r = Seconds(reference);
        s = Seconds(shape);
      } else {
        s = Seconds(shape);
        r = Seconds(reference);
      }
      ratios[name].push_back(s / r);
      times["shape_us"].push_back(s * 1e6);
      times[name + "_us"].push_back(r * 1e6);
    }
    flip = !flip;
  }
  for (auto* medians : {&ratios, &times}) {
    for (auto& [name, v] : *medians) {
      std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
      state.counters[name] = v[v.size() / 2];
    }
  }
}

#if TAZRE_BENCH_CAIRO
struct SCairo {
  SCairo() {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1.0, 0.5, 0.25);
  }
  ~SCairo() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  void Flush() { cairo_surface_flush(surface); }
  cairo_surface_t* surface;
  cairo_t* cr;
};
#endif

// Solid spans covering about the pixel count of a disc of radius r.
void SpanDisc(ISurface* s, double cx, double cy, double r) {
  const uint8_t colour[4] = {255, 128, 64, 255};
  for (int y = std::max(0, int(cy - r)); y < std::min(kHeight, int(cy + r) + 1); ++y) {
    const double dy = y + 0.5 - cy;
    const double half = r * r - dy * dy;
    if (half <= 0)
      continue;
    const double w = std::sqrt(half);
    const int x0 = std::max(0, int(cx - w)), x1 = std::min(kWidth - 1, int(cx + w));
    uint8_t* p = s->GetPixelAddress(x0, y);
    for (int x = x0; x <= x1; ++x, p += 4)
      std::memcpy(p, colour, 4);
  }
}

void BM_ConstructionFillCircle(benchmark::State& state) {
  auto target = Target(kWidth, kHeight);
  auto reference = Target(kWidth, kHeight);
  const double cx = 640.5, cy = 360.5, r = 300;
  std::map<std::string, std::function<void()>> refs;
  refs["vs_spans"] = [&] { SpanDisc(reference->GetSurface(), cx, cy, r); };
#if TAZRE_BENCH_CAIRO
  SCairo cairo;
  refs["vs_cairo"] = [&] {
    cairo_arc(cairo.cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cairo.cr);
    cairo.Flush();
  };
#endif
  Compare(
      state,
      [&] {
        ps::CCircleFillShape shape(target.get());
        shape.centreX = cx;
        shape.centreY = cy;
        shape.radius = r;
        ps::CShapeWriter writer(*target, ps::EWriterMode::kPixel, 255, 128, 64, 0);
        shape.Rasterize(writer);
      },
      refs);
}
BENCHMARK(BM_ConstructionFillCircle)->Unit(benchmark::kMicrosecond);

std::vector<std::pair<double, double>> Star(int points, double cx, double cy, double outer, double inner) {
  std::vector<std::pair<double, double>> v;
  for (int k = 0; k < points; ++k) {
    const double a = k * M_PI / (points / 2);
    const double r = k % 2 ? inner : outer;
    v.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  return v;
}

void BM_ConstructionFillStar(benchmark::State& state) {
  auto target = Target(kWidth, kHeight);
  auto reference = Target(kWidth, kHeight);
  const auto star = Star(64, 640.5, 360.5, 350, 160);
  ps::CPolygonPath path;
  for (const auto& [x, y] : star)
    path.AddPointF(x, y, false);
  std::map<std::string, std::function<void()>> refs;
  refs["vs_spans"] = [&] { SpanDisc(reference->GetSurface(), 640.5, 360.5, 255); };  // about the star's area
#if TAZRE_BENCH_CAIRO
  SCairo cairo;
  cairo_set_fill_rule(cairo.cr, CAIRO_FILL_RULE_EVEN_ODD);
  refs["vs_cairo"] = [&] {
    for (const auto& [x, y] : star)
      cairo_line_to(cairo.cr, x, y);
    cairo_close_path(cairo.cr);
    cairo_fill(cairo.cr);
    cairo.Flush();
  };
#endif
  Compare(
      state,
      [&] {
        ps::CPolygonFillShape shape(target.get());
        shape.path = path;
        ps::CShapeWriter writer(*target, ps::EWriterMode::kPixel, 255, 128, 64, 0);
        shape.Rasterize(writer);
      },
      refs);
}
BENCHMARK(BM_ConstructionFillStar)->Unit(benchmark::kMicrosecond);

// A disc of radius 2^30 over a 64 x 64 surface against one of radius 64.
void BM_ConstructionHugeCircle(benchmark::State& state) {
  auto target = Target(64, 64);
  auto draw = [&](double r) {
    ps::CCircleFillShape shape(target.get());
    shape.centreX = 32.5;
    shape.centreY = 32.5 + (r > 100 ? r - 20 : 0);  // the big one's edge crosses row 12
    shape.radius = r;
    ps::CShapeWriter writer(*target, ps::EWriterMode::kPixel, 255, 128, 64, 0);
    shape.Rasterize(writer);
  };
  Compare(state, [&] { draw(1073741824.0); }, {{"vs_small", [&] { draw(64); }}});
}
BENCHMARK(BM_ConstructionHugeCircle)->Unit(benchmark::kMicrosecond);

// A round polygon of 100,000 vertices against one of 1,000.
void BM_ConstructionRoundPolygon(benchmark::State& state) {
  auto target = Target(kWidth, kHeight);
  auto round = [](int n) {
    ps::CPolygonPath path;
    for (int k = 0; k < n; ++k) {
      const double a = k * 2 * M_PI / n;
      path.AddPointF(640.5 + 300 * std::cos(a), 360.5 + 300 * std::sin(a), false);
    }
    return path;
  };
  const ps::CPolygonPath big = round(100000), small = round(1000);
  auto draw = [&](const ps::CPolygonPath& path) {
    ps::CShapeWriter writer(*target, ps::EWriterMode::kPixel, 255, 128, 64, 0);
    ps::FillPolygonPath(path, kWidth, kHeight, writer);
  };
  Compare(state, [&] { draw(big); }, {{"vs_small", [&] { draw(small); }}});
}
BENCHMARK(BM_ConstructionRoundPolygon)->Unit(benchmark::kMillisecond);

// A 200-point polyline of width 6 with round joints (square ends).
void BM_ConstructionPolyline(benchmark::State& state) {
  auto target = Target(kWidth, kHeight);
  std::vector<int32_t> points;
  for (int k = 0; k < 200; ++k) {
    points.push_back(20 + k * 1240 / 199);
    points.push_back(static_cast<int32_t>(360 + 300 * std::sin(k * 0.3)));
  }
  std::map<std::string, std::function<void()>> refs;
#if TAZRE_BENCH_CAIRO
  SCairo cairo;
  cairo_set_line_width(cairo.cr, 6);
  cairo_set_line_join(cairo.cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cairo.cr, CAIRO_LINE_CAP_SQUARE);
  refs["vs_cairo"] = [&] {
    for (size_t i = 0; i < points.size(); i += 2)
      cairo_line_to(cairo.cr, points[i] + 0.5, points[i + 1] + 0.5);
    cairo_stroke(cairo.cr);
    cairo.Flush();
  };
#else
  auto reference = Target(kWidth, kHeight);
  refs["vs_spans"] = [&] { SpanDisc(reference->GetSurface(), 640.5, 360.5, 110); };
#endif
  Compare(
      state,
      [&] {
        ps::CPolylineShape(target.get()).DrawPixel(points, 255, 128, 64, 6, false, true, 0);
      },
      refs);
}
BENCHMARK(BM_ConstructionPolyline)->Unit(benchmark::kMicrosecond);

// An arc of radius 200 and width 8 sweeping 270 degrees.
void BM_ConstructionArc(benchmark::State& state) {
  auto target = Target(kWidth, kHeight);
  std::map<std::string, std::function<void()>> refs;
#if TAZRE_BENCH_CAIRO
  SCairo cairo;
  cairo_set_line_width(cairo.cr, 8);
  refs["vs_cairo"] = [&] {
    cairo_new_path(cairo.cr);
    cairo_arc(cairo.cr, 640.5, 360.5, 200, 0, 1.5 * M_PI);
    cairo_stroke(cairo.cr);
    cairo.Flush();
  };
#else
  auto reference = Target(kWidth, kHeight);
  refs["vs_spans"] = [&] { SpanDisc(reference->GetSurface(), 640.5, 360.5, 62); };
#endif
  Compare(
      state, [&] { ps::DrawArcPixel(*target, 640, 360, 200, 200, 0, 270, 255, 128, 64, 8, false, 0); }, refs);
}
BENCHMARK(BM_ConstructionArc)->Unit(benchmark::kMicrosecond);

// A filled sector of radius 300 from 30 to 270 degrees.
void BM_ConstructionFillSector(benchmark::State& state) {
  auto target = Target(kWidth, kHeight);
  auto reference = Target(kWidth, kHeight);
  std::map<std::string, std::function<void()>> refs;
  refs["vs_spans"] = [&] { SpanDisc(reference->GetSurface(), 640.5, 360.5, 300 * std::sqrt(240.0 / 360.0)); };
#if TAZRE_BENCH_CAIRO
  SCairo cairo;
  refs["vs_cairo"] = [&] {
    cairo_move_to(cairo.cr, 640.5, 360.5);
    cairo_arc(cairo.cr, 640.5, 360.5, 300, M_PI / 6, 1.5 * M_PI);
    cairo_close_path(cairo.cr);
    cairo_fill(cairo.cr);
    cairo.Flush();
  };
#endif
  Compare(
      state, [&] { ps::FillSectorPixel(*target, 640, 360, 300, 300, 30, 240, 255, 128, 64, 0); }, refs);
}
BENCHMARK(BM_ConstructionFillSector)->Unit(benchmark::kMicrosecond);

}  // namespace
