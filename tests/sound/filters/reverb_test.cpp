// Reverbs: dry and wet weights, the pre-delay inside each block, the light
// form, and wet copies that their chain shortened.
#include "sound/filters/reverb.h"

#include <gtest/gtest.h>

#include "tests/sound/filters/filtertestkit.h"

namespace {

using filtertest::Format;
using filtertest::One;
using filtertext::Kind;
using filtertext::Nested;
namespace kind = kiwi::filterkind;

// Appends the nested filter lines after the head lines and returns the result, so a chain block
// follows the filter line that owns it. The head is taken by value, so the caller's vector is left
// unchanged.
std::vector<std::string> ReverbLines(std::vector<std::string> head, const std::vector<std::string>& nested = {}) {
  head.insert(head.end(), nested.begin(), nested.end());
  return head;
}

// 1, 2, 3, ... n.
std::vector<float> ReverbCounting(size_t n) {
  // Counting values make every frame distinct, so a wet copy shifted by the pre-delay can be told
  // apart from the dry signal frame by frame.
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i)
    v[i] = static_cast<float>(i + 1);
  return v;
}

// At this rate a millisecond is one frame, so "preDelay = 3" puts the wet copy three frames behind
// the dry signal.
TEST(ReverbFilterTest, DryAndDelayedWetSignalsMixByTheRatio) {
  // 1000 Hz: 3 ms of pre-delay are 3 frames.
  auto format = Format(2, 16, 1000);
  // Two nested chains: the "reverb" chain scales by 2 and the "earlyReflection" chain scales by 3.
  // The wet weights below are the reverb ratio times the sum of the chain gains that apply.
  const auto gain2 = Nested("reverb", {{Kind(kind::kGain), "ratio = 2.0"}});
  const auto gain3 = Nested("earlyReflection", {{Kind(kind::kGain), "ratio = 3.0"}});
  struct SCase {
    const char* name;
    std::vector<std::string> lines;
    // out[i] = dry × x[i] + wet × x[i - 3] from frame 3 on
    float dry;
    float wet;
  };
  // Worked weights: ratio 0 gives dry 1 and wet 0. Ratio 1 with both chains gives wet 1 × (2 + 3)
  // = 5. The light form with an empty chain gives 0.5 × 1. The light form with both chains gives
  // 0.5 × 2, because only the reverb chain counts. Two empty chains pass the signal twice, giving
  // 0.5 × (1 + 1) = 1.
  const SCase cases[] = {
      {"ratio 0 keeps the dry signal", ReverbLines({Kind(kind::kReverb), "preDelay = 3"}, gain2), 1.0f, 0.0f},
      {"ratio 1 keeps only the wet signal",
       ReverbLines(ReverbLines({Kind(kind::kReverb), "preDelay = 3", "reverbSignalRatio = 1.0"}, gain2), gain3), 0.0f, 5.0f},
      {"light, empty chain", {Kind(kind::kReverbLight), "preDelay = 3", "reverbSignalRatio = 0.5"}, 0.5f, 0.5f},
      {"light ignores early reflections",
       ReverbLines(ReverbLines({Kind(kind::kReverbLight), "preDelay = 3", "reverbSignalRatio = 0.5"}, gain2), gain3), 0.5f, 1.0f},
      {"both chains empty", {Kind(kind::kReverb), "preDelay = 3", "reverbSignalRatio = 0.5"}, 0.5f, 1.0f},
  };
  // Each case builds its own filter, so no delay state carries from one case into the next.
  for (const SCase& c : cases) {
    auto filter = One(c.lines, format.Get());
    ASSERT_TRUE(filter.IsNotNull()) << c.name;
    EXPECT_TRUE(filter->NeedsStereo()) << c.name;
    const std::vector<float> x = ReverbCounting(8);
    // The right channel is the negated left, so a filter that mixed or swapped the channels would
    // fail the sign check on the right.
    std::vector<float> left = x;
    std::vector<float> right = x;
    for (float& s : right)
      s = -s;
    filter->ProcessStereo(left, right, 8);
    ASSERT_EQ(left.size(), 8u) << c.name;
    for (size_t i = 0; i < 8; ++i) {
      // Example for the ratio 1 case at frame 5: 0 × x[5] + 5 × x[2] = 5 × 3 = 15. Frames 0 to 2
      // have no wet part yet.
      const float expected = c.dry * x[i] + (i >= 3 ? c.wet * x[i - 3] : 0.0f);
      EXPECT_FLOAT_EQ(left[i], expected) << c.name << " frame " << i;
      EXPECT_FLOAT_EQ(right[i], -expected) << c.name << " frame " << i;
    }
    // Mono blocks are left alone.
    std::vector<float> mono{1.0f};
    // A one-sample mono block must come back unchanged, since a reverb only acts on stereo.
    filter->ProcessMono(mono, 1);
    EXPECT_EQ(mono, std::vector<float>{1.0f}) << c.name;
  }
}

// Ratio 1 leaves no dry part, so the output is only the wet copy delayed by two frames.
TEST(ReverbFilterTest, WetFramesPastABlockAreNotCarriedAndTheTailRingsOut) {
  auto format = Format(2, 16, 1000);
  auto filter = One({Kind(kind::kReverbLight), "preDelay = 2", "reverbSignalRatio = 1.0"}, format.Get());
  std::vector<float> left{5.0f, 6.0f, 7.0f};
  std::vector<float> right = left;
  // Only 5 fits before the block's end. The 6 and 7 that the delay pushes past the end are
  // dropped.
  filter->ProcessStereo(left, right, 3);  // full block: no room for the tail
  EXPECT_EQ(left, (std::vector<float>{0.0f, 0.0f, 5.0f}));
  std::vector<float> l2{1.0f};
  std::vector<float> r2{1.0f};
  // The vector holds one sample but the call passes 10. The expected output grows to two frames of
  // pre-delay followed by the 1, and the 6 and 7 from the previous block never appear.
  filter->ProcessStereo(l2, r2, 10);  // the last block pads the pre-delay
  EXPECT_EQ(l2, (std::vector<float>{0.0f, 0.0f, 1.0f}));
}

// Keeps only the first `keep` samples of what it is given.
class CShorten final : public kiwi::CFilterProcess {
public:
  explicit CShorten(size_t keep) : m_keep(keep) {}
  // std::min means the filter can only shorten a vector and never pads one.
  void ProcessMono(std::vector<float>& v, uint32_t) override { v.resize(std::min(v.size(), m_keep)); }

private:
  size_t m_keep;
};

TEST(ReverbFilterTest, AWetCopyThatItsChainShortenedReadsAsSilencePastItsEnd) {
  // The only filter in the wet chain cuts its copy down to two samples.
  kiwi::FilterChain chain{common::AdoptInterface<kiwi::IFilterProcess>(new CShorten(2))};
  // The expected values work out as a weight of 0.5 for both dry and wet and a one-frame delay.
  // Tracing left {2, 4, 6, 8}: the dry parts are {1, 2, 3, 4}. The shortened wet copy {2, 4} adds
  // 1 at frame 1 and 2 at frame 2. Frame 3 would read wet index 2, which lies past the copy's end,
  // so it adds nothing, leaving 4.
  kiwi::CReverbNoERProcess reverb(std::move(chain), 0.5f, 1);
  std::vector<float> left{2.0f, 4.0f, 6.0f, 8.0f};
  std::vector<float> right{2.0f, 4.0f, 6.0f, 8.0f};
  reverb.ProcessStereo(left, right, 4);
  EXPECT_EQ(left, (std::vector<float>{1.0f, 3.0f, 5.0f, 4.0f}));
  EXPECT_EQ(right, left);
}

}  // namespace
