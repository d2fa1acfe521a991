// Loading a 5 MB flat animation against the work no reader can avoid, in the
// same run: inflating its timelines and decoding its images alone.  Each
// iteration times the reference and the load back to back; "vs_reference"
// is the median over the iterations of the load's time divided by the
// reference's (1.0: walking the chunks, finding the mask, reading keys and
// filling the maps cost nothing; the goal is 1.2 or less).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "base/nutria.h"
#include "media/codec/decodecg.h"
#include "media/surface/surface.h"
#include "parts/flat/flatdata.h"
#include "parts/flat/flatformat.h"
#include "tests/support/flatwriter.h"
#include "tests/support/imagewriters.h"

namespace {

using common::CInterfacePtr;
namespace ps = partsengine;

// A baked layer: smooth motion, one key a frame, as an animation tool bakes.
flatwriter::SLayer BakedLayer(int index, int frames) {
  flatwriter::SLayer layer;
  layer.name = "layer_" + std::to_string(index);
  layer.sourceName = "image_" + std::to_string(index % 8);
  layer.type = ps::kFlatLayerGraphic;
  layer.frameCount = frames;
  for (int f = 0; f < frames; ++f) {
    const float t = float(f) / float(frames);
    flatwriter::SGraphicKey key;
    key.x = 320 + 200 * std::sin(6.2831f * t + float(index));
    key.y = 240 + 150 * std::cos(6.2831f * t * 2 + float(index));
    key.scaleX = key.scaleY = 1 + 0.25f * std::sin(6.2831f * t * 3);
    key.rotateZ = 360 * t;
    key.alpha = 128 + int32_t(127 * std::sin(6.2831f * t));
    layer.keys.push_back({key});
  }
  return layer;
}

struct SFlatFile {
  flatwriter::Bytes file;
  std::vector<flatwriter::Bytes> timeLines;  // payloads
  std::vector<flatwriter::Bytes> images;

  SFlatFile() {
    flatwriter::CFlatWriter w(0x5A);
    w.Header({});
    flatwriter::STimeLine root;
    for (int i = 0; i < 48; ++i)
      root.layers.push_back(BakedLayer(i, 600));
    timeLines.push_back(w.TimeLinePayload(root));
    w.Chunk(ps::kFlatTagTimeLine, timeLines.back());

    std::vector<flatwriter::SEntry> entries;
    for (int i = 0; i < 8; ++i) {
      images.push_back(imagewriters::WriteQNT(imagewriters::Pattern(448, 448, uint32_t(i + 1)), true, true));
      entries.push_back(w.Image("image_" + std::to_string(i), images.back(), i % 2));
    }
    for (int i = 0; i < 4; ++i) {
      flatwriter::STimeLine nested;
      for (int j = 0; j < 8; ++j)
        nested.layers.push_back(BakedLayer(j, 300));
      timeLines.push_back(w.TimeLinePayload(nested));
      entries.push_back(w.TimeLineEntry("nested_" + std::to_string(i), nested));
    }
    entries.push_back(w.StopMotion("walk", {"image_0", 2, 1}));
    w.Library(entries);

    images.push_back(imagewriters::WriteQNT(imagewriters::Pattern(832, 832, 99), true, true));
    flatwriter::SAtlas atlas{images.back(), {}, {}};
    for (int i = 0; i < 64; ++i)
      atlas.parts.push_back({"part_" + std::to_string(i), (i % 8) * 64, (i / 8) * 64, 64, 64});
    w.Atlases({atlas});
    file = w.Build();
  }
};

void BM_LoadFlat(benchmark::State& state) {
  static const SFlatFile flat;
  surfacefactory::CSurfaceFactory factory;
  decodecg::CDecodeCG decoder{CInterfacePtr<ISurfaceFactory>(&factory)};
  nutria::CZlibDecompressor inflater;

  auto reference = [&] {
    for (const flatwriter::Bytes& payload : flat.timeLines) {
      const uint32_t size = uint32_t(payload[0]) | uint32_t(payload[1]) << 8 | uint32_t(payload[2]) << 16 |
                            uint32_t(payload[3]) << 24;
      std::vector<uint8_t> body(size);
      bool ok = inflater.Decompress(body.data(), int32_t(size), payload.data() + 4, int32_t(payload.size() - 4));
      benchmark::DoNotOptimize(ok);
    }
    for (const flatwriter::Bytes& image : flat.images) {
      CInterfacePtr<ICGSurface> surface = common::AdoptInterface(decoder.Decode(image.data(), int32_t(image.size())));
      benchmark::DoNotOptimize(surface.Get());
    }
  };
  auto load = [&] {
    ps::CFlatData data;
    if (!data.Load(flat.file.data(), int64_t(flat.file.size()), &decoder))
      return false;
    benchmark::DoNotOptimize(data.RootTimeLine.get());
    return true;
  };

  reference();
  if (!load()) {
    state.SkipWithError("the flat did not load");
    return;
  }
  // Per iteration, the two back to back in alternating order; the median of
  // the ratios keeps other work on the machine out of the figure.
  std::vector<double> ratios;
  bool referenceFirst = true;
  for (auto _ : state) {
    double referenceTime = 0;
    double loadTime = 0;
    for (int turn = 0; turn < 2; ++turn) {
      const auto start = std::chrono::steady_clock::now();
      if ((turn == 0) == referenceFirst)
        reference();
      else
        load();
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      ((turn == 0) == referenceFirst ? referenceTime : loadTime) = seconds;
    }
    referenceFirst = !referenceFirst;
    ratios.push_back(loadTime / referenceTime);
  }
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  state.counters["file_mb"] = double(flat.file.size()) / (1 << 20);
  state.counters["vs_reference"] = ratios[ratios.size() / 2];
}
BENCHMARK(BM_LoadFlat)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
