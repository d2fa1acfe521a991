// A drawing program on a 1280 x 720 surface run by the construction
// executor against the same pixel work written as plain loops over a byte
// buffer, in alternating pairs of one run.  The program: an opaque surface,
// a fill of the whole, a vertical colour gradient over the whole, a blend
// fill of a quarter, a horizontal and a vertical box blur of radius 8.
// Counter "of_loops": executor time / loop time, the median of the pairs
// (target at most 1.25).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/interfaceptr.h"
#include "bench/benchturns.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/construction/constructionprocess.h"
#include "parts/construction/constructionworker.h"

namespace {

// The surface size both sides draw at; Step and Loops both read these, so changing one changes the
// program and the loops together.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Blur radius for both sides; each output channel is the mean of 2 * 8 + 1 = 17 samples.
constexpr int kRadius = 8;

// Built once as a function-local static in the benchmark, before any worker runs; the constructor
// creates both components and then passes the already default-constructed graph member to
// graph::AssignGlobalGraph.
struct SComponents {
  SComponents() {
    graph::CreateComponent();
    surfacefactory::CreateComponent();
    graph::AssignGlobalGraph(graph);
  }
  common::CInterfacePtr<IGraph> graph;
};

// Builds one step: DestRect entries 4 and 5 get the full 1280 x 720, and the other entries keep
// their defaults. The values of c1 and c2 are copied into the front of Color1 and Color2, so each
// list must be no longer than the array it goes into.
partsengine::CConstructionProcess Step(int kind, std::initializer_list<int32_t> c1 = {},
                                       std::initializer_list<int32_t> c2 = {}) {
  partsengine::CConstructionProcess s;
  s.Command = kind;
  s.DestRect[4] = kWidth;
  s.DestRect[5] = kHeight;
  std::copy(c1.begin(), c1.end(), s.Color1);
  std::copy(c2.begin(), c2.end(), s.Color2);
  return s;
}

partsengine::CConstructionProcessList Program() {
  partsengine::CConstructionProcessList list;
  list.Append(Step(0));
  list.Append(Step(3, {90, 90, 90}));
  list.Append(Step(9, {20, 40, 60}, {220, 180, 140}));
  // Sets DestRect entries 0, 1, 4 and 5 to 320, 180, 640 and 360, the same start and size Loops
  // uses for its blend region.
  partsengine::CConstructionProcess blend = Step(4, {255, 0, 0, 100});
  blend.DestRect[0] = kWidth / 4;
  blend.DestRect[1] = kHeight / 4;
  blend.DestRect[4] = kWidth / 2;
  blend.DestRect[5] = kHeight / 2;
  list.Append(blend);
  // Both blur steps carry radius 8; the second is the same step value with only Command changed
  // before it is appended again.
  partsengine::CConstructionProcess blur = Step(27);
  blur.Blur = kRadius;
  list.Append(blur);
  blur.Command = 28;
  list.Append(blur);
  return list;
}

// ---- the same pixel work as plain loops -------------------------------------------------

void BoxBlur(std::vector<uint8_t>& pixels, bool vertical) {
  // Reads come from this copy taken before the pass, so values written into one line never feed a
  // later line.
  const std::vector<uint8_t> snapshot = pixels;
  const int length = vertical ? kHeight : kWidth;
  const int lines = vertical ? kWidth : kHeight;
  // Strides in bytes: horizontally a pixel step is 4 and a line step 5120; vertically they swap,
  // so one loop serves both directions.
  const size_t along = vertical ? size_t(kWidth) * 4 : 4;
  const size_t across = vertical ? 4 : size_t(kWidth) * 4;
  const int window = 2 * kRadius + 1;
  for (int l = 0; l < lines; ++l) {
    const uint8_t* in = snapshot.data() + size_t(l) * across;
    uint8_t* out = pixels.data() + size_t(l) * across;
    // Positions outside the line clamp to its ends, so the edge pixel repeats: at p = 0 the first
    // window holds pixel 0 nine times plus pixels 1 to 8.
    auto at = [&](int p, int k) { return in[size_t(std::clamp(p, 0, length - 1)) * along + size_t(k)]; };
    int sum[3] = {};
    for (int k = 0; k < 3; ++k)
      for (int p = -kRadius; p <= kRadius; ++p)
        sum[k] += at(p, k);
    // Sliding window: after writing p, the sum drops sample p - 8 and adds p + 9, so each output
    // costs one add and one subtract per channel. Only channels 0 to 2 change and alpha stays as
    // it is; the sum tops out at 17 * 255 = 4335, and the division truncates.
    for (int p = 0; p < length; ++p) {
      for (int k = 0; k < 3; ++k) {
        out[size_t(p) * along + size_t(k)] = static_cast<uint8_t>(sum[k] / window);
        sum[k] += at(p + kRadius + 1, k) - at(p - kRadius, k);
      }
    }
  }
}

void Loops() {
  std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
  // Each pixel is four bytes with alpha last, set to 255 here and not written again.
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = pixels[i + 1] = pixels[i + 2] = 0;
    pixels[i + 3] = 255;
  }
  for (size_t i = 0; i < pixels.size(); i += 4)
    pixels[i] = pixels[i + 1] = pixels[i + 2] = 90;
  const int from[3] = {20, 40, 60}, to[3] = {220, 180, 140};
  // Each row gets one colour interpolated with integer division: row 360 gives channel 0 the value
  // 20 + 360 * 200 / 720 = 120, and the last row, 719, reaches 219, not 220.
  for (int y = 0; y < kHeight; ++y) {
    uint8_t c[3];
    for (int k = 0; k < 3; ++k)
      c[k] = static_cast<uint8_t>(from[k] + y * (to[k] - from[k]) / kHeight);
    uint8_t* row = pixels.data() + size_t(y) * kWidth * 4;
    for (int x = 0; x < kWidth; ++x)
      std::copy(c, c + 3, row + size_t(x) * 4);
  }
  const int rate = 100, colour[3] = {255, 0, 0};
  // Blends the centre 640 x 360 region at rate 100 of 255: a channel at 120 under red becomes 100
  // * 255 / 255 + 155 * 120 / 255 = 100 + 72 = 172, and the two terms together never exceed 255.
  for (int y = kHeight / 4; y < kHeight / 4 + kHeight / 2; ++y) {
    uint8_t* p = pixels.data() + (size_t(y) * kWidth + kWidth / 4) * 4;
    for (int x = 0; x < kWidth / 2; ++x, p += 4)
      for (int k = 0; k < 3; ++k)
        p[k] = static_cast<uint8_t>(rate * colour[k] / 255 + (255 - rate) * p[k] / 255);
  }
  BoxBlur(pixels, false);
  BoxBlur(pixels, true);
  // Keeps the compiler from dropping the loop work, whose result is otherwise never read.
  benchmark::DoNotOptimize(pixels.data());
}

void BM_ConstructionProgram(benchmark::State& state) {
  // Created on the first call only and kept for the rest of the process.
  static SComponents components;
  const partsengine::CConstructionProcessList program = Program();
  std::vector<double> ratios, runs, loops;
  bool loopsFirst = true;
  for (auto _ : state) {
    // A fresh worker each time: nothing is served from a cache.
    auto run = [&program] {
      partsengine::CConstructionWorker worker;
      bool failed = false;
      common::CInterfacePtr<ISurface> surface = worker.Run(program, failed);
      benchmark::DoNotOptimize(surface.Get());
    };
    double r = 0, l = 0;
    auto time = [](const std::function<void()>& f) {
      const double start = benchturns::Seconds();
      f();
      return benchturns::Seconds() - start;
    };
    // The order alternates every iteration, so the side that runs second, after the other has
    // warmed the caches, changes each time; with 21 iterations the loops lead 11 times.
    if (loopsFirst) {
      l = time(Loops);
      r = time(run);
    } else {
      r = time(run);
      l = time(Loops);
    }
    loopsFirst = !loopsFirst;
    // With UseManualTime the reported time per iteration is the executor run alone; the loop time
    // enters only the ratio and loops_ms.
    state.SetIterationTime(r);
    runs.push_back(r);
    loops.push_back(l);
    // The ratio is taken per pair, so both of its sides share the same moment's machine load, and
    // the medians below leave outlying pairs out.
    ratios.push_back(r / l);
  }
  state.counters["of_loops"] = benchturns::Median(ratios);
  state.counters["run_ms"] = benchturns::Median(runs) * 1000.0;
  state.counters["loops_ms"] = benchturns::Median(loops) * 1000.0;
}
BENCHMARK(BM_ConstructionProgram)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);

}  // namespace
