// Seeds for fuzz_soundfilter: a format byte, then filter definitions
// written by the test writer.
#include "fuzz/seeds/registry.h"
#include "tests/support/filtertext.h"

namespace {

using filtertext::Kind;
using filtertext::Nested;
namespace kind = kiwi::filterkind;

// Puts the format byte in front of the text the writer makes from the chains, so a seed is one
// byte followed by plain definition text.
fuzzseeds::Bytes Seed(uint8_t format, const std::vector<filtertext::SChain>& chains) {
  const std::string text = filtertext::Write(chains);
  fuzzseeds::Bytes out{format};
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

}  // namespace

TAZRE_FUZZ_SEEDS(soundfilter) {
  // One chain of four filters of different kinds, each given its parameters as assignment lines
  // after the Kind line.
  Add("biquads_mono16", Seed(0x0A, {{"eq",
                                     {{Kind(kind::kLowPass), "freq = 1000.0", "qFactor = 0.7071"},
                                      {Kind(kind::kHighPass), "freq = 100.0", "qFactor = 0.5"},
                                      {Kind(kind::kBandPass), "freq = 2000.0", "bandwidth = 1.0"},
                                      {Kind(kind::kEqualizer), "freq = 500.0", "qFactor = 1.0", "ratio = 2.0"}}}}));
  // The "bad" chain holds a filter with only a kind line, and a filter whose only line is a
  // parameter, with no kind line at all.
  Add("amplitude_stereo8", Seed(0x25, {{"loud",
                                        {{Kind(kind::kGain), "ratio = 3.0"},
                                         {Kind(kind::kLimit), "ratio = 0.9", "returnTime = 20"},
                                         {Kind(kind::kClip), "ratio = 0.5"}}},
                                       {"bad", {{Kind(kind::kLowPass)}, {"ratio = 1.0"}}}}));
  // The reverb filter is built as a list of lines: its own parameters, then the lines Nested
  // returns for each named sub-block. Appending them in this order puts the earlyReflection block
  // ahead of the reverb block inside one definition.
  std::vector<std::string> reverb{Kind(kind::kReverb), "preDelay = 5", "reverbSignalRatio = 0.3"};
  for (const auto& line : Nested("earlyReflection", {{Kind(kind::kMultiTapDelay), "tapL = [3, 7]", "tapR = [5]",
                                                      "delaySignalRatio = 0.4"}}))
    reverb.push_back(line);
  for (const auto& line :
       Nested("reverb", {{Kind(kind::kMultiComb), "tapL = [11, 13]", "tapR = [12, 17]", "feedbackRatio = 0.7"},
                         {Kind(kind::kAllPass), "delayTime = 5", "a = 0.7"},
                         {Kind(kind::kComb), "delayTime = 3", "feedbackRatio = -0.5"}}))
    reverb.push_back(line);
  Add("reverb_mono8000", Seed(0x02, {{"hall", {reverb}},
                                     {"light", {{Kind(kind::kReverbLight), "preDelay = 2"}}}}));
  // pitch gets a nested pitchShift block and then a nested clip block, while dual gets a nested
  // pitch1 block.
  std::vector<std::string> pitch{Kind(kind::kPitch), "ratio = 0.7"};
  for (const auto& line : Nested("pitchShift", {{Kind(kind::kPitchShift), "stretch = 1.5", "windowWidth = 64",
                                                 "fadeWidth = 32"}}))
    pitch.push_back(line);
  for (const auto& line : Nested("clip", {{Kind(kind::kClip), "ratio = 0.9"}}))
    pitch.push_back(line);
  std::vector<std::string> dual{Kind(kind::kPitchDual), "ratio = 1.0", "ratio1 = 0.5"};
  for (const auto& line : Nested("pitch1", {{Kind(kind::kTimeStretch), "ratio = 1.5", "windowWidth = 64",
                                             "fadeWidth = 16"}}))
    dual.push_back(line);
  // The pitch chain holds both built filters, pitch first and dual second.
  Add("pitch_stereo16", Seed(0x1B, {{"pitch", {pitch, dual}},
                                    {"speed", {{Kind(kind::kSpeed), "ratio = 0.5"}}},
                                    {"stretch", {{Kind(kind::kTimeStretch), "ratio = 3.0", "windowWidth = 128",
                                                  "fadeWidth = 64"}}}}));
}
