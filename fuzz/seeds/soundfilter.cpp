// Seeds for fuzz_soundfilter: a format byte, then filter definitions
// written by the test writer.
#include "fuzz/seeds/registry.h"
#include "tests/support/filtertext.h"

namespace {

using filtertext::Kind;
namespace kind = kiwi::filterkind;

fuzzseeds::Bytes Seed(uint8_t format, const std::vector<filtertext::SChain>& chains) {
  const std::string text = filtertext::Write(chains);
  fuzzseeds::Bytes out{format};
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

}  // namespace

TAZRE_FUZZ_SEEDS(soundfilter) {
  Add("biquads_mono16", Seed(0x0A, {{"eq",
                                     {{Kind(kind::kLowPass), "freq = 1000.0", "qFactor = 0.7071"},
                                      {Kind(kind::kHighPass), "freq = 100.0", "qFactor = 0.5"},
                                      {Kind(kind::kBandPass), "freq = 2000.0", "bandwidth = 1.0"},
                                      {Kind(kind::kEqualizer), "freq = 500.0", "qFactor = 1.0", "ratio = 2.0"}}}}));
  Add("amplitude_stereo8", Seed(0x25, {{"loud",
                                        {{Kind(kind::kGain), "ratio = 3.0"},
                                         {Kind(kind::kLimit), "ratio = 0.9", "returnTime = 20"},
                                         {Kind(kind::kClip), "ratio = 0.5"}}},
                                       {"bad", {{Kind(kind::kLowPass)}, {"ratio = 1.0"}}}}));
}
