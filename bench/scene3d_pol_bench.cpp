// Reading a large ".pol" model (8 objects of 128 x 128 weighted vertices,
// 258,064 triangles, 16 bones; about 25 MB) from memory.  The reference in
// the same run decodes the same bytes as little-endian 32-bit words into a
// float vector: touching every byte once is the least any reader of the
// file does, so the ratio shows what the records, the checks, the face sort
// and the bone resolution cost on top.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "scene3d/resources/polfile.h"
#include "tests/support/polwriter.h"

namespace {

const polwriter::Bytes& LargeModel() {
  static const polwriter::Bytes* bytes = new polwriter::Bytes(polwriter::Write(polwriter::MakeGridModel(8, 128, 16)));
  return *bytes;
}

void BM_PolRead(benchmark::State& state) {
  const polwriter::Bytes& bytes = LargeModel();
  for (auto _ : state) {
    sealengine::CPolFile pol;
    pol.unitScale = 0.0254f;
    if (!pol.Read(bytes.data(), bytes.size()))
      state.SkipWithError("the model does not read");
    benchmark::DoNotOptimize(pol.largestSquaredRadius);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_PolRead)->Unit(benchmark::kMillisecond);

void BM_Reference_PolWords(benchmark::State& state) {
  const polwriter::Bytes& bytes = LargeModel();
  for (auto _ : state) {
    std::vector<float> words(bytes.size() / 4);
    for (size_t i = 0; i < words.size(); ++i) {
      uint32_t word = static_cast<uint32_t>(bytes[i * 4]) | static_cast<uint32_t>(bytes[i * 4 + 1]) << 8 |
                      static_cast<uint32_t>(bytes[i * 4 + 2]) << 16 | static_cast<uint32_t>(bytes[i * 4 + 3]) << 24;
      std::memcpy(&words[i], &word, 4);
    }
    benchmark::DoNotOptimize(words.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Reference_PolWords)->Unit(benchmark::kMillisecond);

}  // namespace
