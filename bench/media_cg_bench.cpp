// Composing a 1280 x 720 difference CG against decoding its difference
// picture alone, in the same run: what the block copies from the base add
// to the decode that every DCF load needs anyway.  The base comes ready (as
// from the cache).  "vs_decode" is the decode's time divided by the
// composition's (1.0: the copies cost nothing; the goal is 0.8 or more).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "media/cg/cgcompose.h"
#include "media/cg/cginfo.h"
#include "media/codec/decodecg.h"
#include "media/surface/surface.h"
#include "tests/support/cginfowriter.h"
#include "tests/support/imagewriters.h"

namespace {

using common::CInterfacePtr;

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;

class CReadyBase final : public cgmanager::ICGBaseSource {
public:
  explicit CReadyBase(CInterfacePtr<ISurface> surface) : m_surface(std::move(surface)) {}
  CInterfacePtr<ISurface> LoadBase(const std::string&) override { return m_surface; }
  CInterfacePtr<ICGInfo> GetBaseInfo(const std::string& name) override {
    return common::AdoptInterface<ICGInfo>(new cgmanager::CCGInfo(kWidth, kHeight, name));
  }

private:
  CInterfacePtr<ISurface> m_surface;
};

void BM_ComposeDCF(benchmark::State& state) {
  surfacefactory::CSurfaceFactory factory;
  decodecg::CDecodeCG decoder{CInterfacePtr<ISurfaceFactory>(&factory)};
  const imagewriters::SPicture picture = imagewriters::Pattern(kWidth, kHeight, 3);
  cginfowriter::SDCF dcf;
  dcf.width = kWidth, dcf.height = kHeight, dcf.base = "base";
  // Half of the blocks, in stripes, come from the base.
  dcf.flags = cginfowriter::BlockFlags(kWidth, kHeight, [](int32_t c, int32_t) { return c % 4 < 2; });
  dcf.image = imagewriters::WriteQNT(picture, true, true);
  const cginfowriter::Bytes file = cginfowriter::WriteDCF(dcf);
  CReadyBase base(common::AdoptInterface<ISurface>(surfacefactory::CSurface::Create(kWidth, kHeight, true, true)));

  auto decodeOnly = [&] {
    CInterfacePtr<ICGSurface> s =
        common::AdoptInterface(decoder.Decode(dcf.image.data(), static_cast<int32_t>(dcf.image.size())));
    benchmark::DoNotOptimize(s.Get());
  };
  decodeOnly();
  std::vector<double> times;
  for (int i = 0; i < 15; ++i) {
    const auto start = std::chrono::steady_clock::now();
    decodeOnly();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + 7, times.end());
  const double reference = times[7];

  double elapsed = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    CInterfacePtr<ISurface> composed = cgmanager::LoadDCF(file.data(), file.size(), &decoder, base);
    elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (composed.IsNull()) {
      state.SkipWithError("composition failed");
      return;
    }
  }
  state.counters["vs_decode"] = reference * double(state.iterations()) / elapsed;
}
BENCHMARK(BM_ComposeDCF)->Unit(benchmark::kMillisecond);

}  // namespace
