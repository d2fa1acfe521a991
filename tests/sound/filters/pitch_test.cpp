// Speed, pitch shift, time stretch, and the pitch mixes with their chains.
#include "sound/filters/pitch.h"

#include <gtest/gtest.h>

#include "tests/sound/filters/filtertestkit.h"

namespace {

using filtertest::Format;
using filtertest::One;
using filtertext::Kind;
using filtertext::Nested;
namespace kind = kiwi::filterkind;

std::vector<float> Counting(size_t n) {
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i)
    v[i] = static_cast<float>(i);
  return v;
}

std::vector<std::string> Lines(std::vector<std::string> head, const std::vector<std::string>& nested = {}) {
  head.insert(head.end(), nested.begin(), nested.end());
  return head;
}

TEST(PitchFilterTest, SpeedResamplesByTheNearestEarlierSample) {
  auto format = Format(1);
  auto faster = One({Kind(kind::kSpeed), "ratio = 2.0"}, format.Get());
  ASSERT_TRUE(faster.IsNotNull());
  EXPECT_EQ(faster->GetTailLength(100), 0u);
  std::vector<float> v = Counting(10);
  faster->ProcessMono(v, 50);
  EXPECT_EQ(v, (std::vector<float>{0, 2, 4, 6, 8, 0, 0, 0, 0, 0}));

  auto slower = One({Kind(kind::kSpeed), "ratio = 0.5"}, format.Get());
  EXPECT_EQ(slower->GetTailLength(4), 4u);
  std::vector<float> w = Counting(4);
  slower->ProcessMono(w, 100);
  EXPECT_EQ(w, (std::vector<float>{0, 0, 1, 1, 2, 2, 3, 3}));
  // A full block has no room: what does not fit is not written.
  std::vector<float> full = Counting(4);
  slower->ProcessMono(full, 4);
  EXPECT_EQ(full, (std::vector<float>{0, 0, 1, 1}));

  auto same = One({Kind(kind::kSpeed)}, format.Get());
  std::vector<float> u = Counting(3);
  same->ProcessMono(u, 10);
  EXPECT_EQ(u, Counting(3));
}

TEST(PitchFilterTest, PitchShiftPlacesGrainsEveryHopFromMinusTheFade) {
  auto format = Format(1);
  auto octave = One({Kind(kind::kPitchShift), "stretch = 2.0"}, format.Get());
  ASSERT_TRUE(octave.IsNotNull());
  const std::vector<float> in = Counting(8192);
  std::vector<float> v = in;
  octave->ProcessMono(v, 8192);
  ASSERT_EQ(v.size(), in.size());
  const float half = std::sqrt(0.5f);
  // Frame 0: the grain from -1024 at full weight reads 1024; the grain from 0 starts at weight 0.
  EXPECT_FLOAT_EQ(v[0], 1024.0f);
  // Frame 512: both grains at √½, reading 2048 and 1024.
  EXPECT_NEAR(v[512], half * 2048.0f + half * 1024.0f, 0.01f);
  EXPECT_FLOAT_EQ(v[1024], 2048.0f);
  // Grains reading beyond the input are skipped: near the end both read past it.
  EXPECT_EQ(v[8000], 0.0f);

  // Exactly 1 leaves the block as it is; just above regrains it.
  auto one = One({Kind(kind::kPitchShift), "stretch = 1.0"}, format.Get());
  std::vector<float> same = in;
  one->ProcessMono(same, 8192);
  EXPECT_EQ(same, in);
  auto nearly = One({Kind(kind::kPitchShift), "stretch = 1.0001"}, format.Get());
  std::vector<float> moved = in;
  nearly->ProcessMono(moved, 8192);
  EXPECT_NE(moved, in);
  EXPECT_EQ(moved.size(), in.size());
}

TEST(PitchFilterTest, TimeStretchDoublesAWholeSound) {
  auto format = Format(1);
  auto stretch = One({Kind(kind::kTimeStretch), "ratio = 2.0", "windowWidth = 256", "fadeWidth = 128"}, format.Get());
  ASSERT_TRUE(stretch.IsNotNull());
  EXPECT_EQ(stretch->GetTailLength(1000), 1000u);
  std::vector<float> v(1000, 100.0f);
  stretch->ProcessMono(v, 5000);
  ASSERT_EQ(v.size(), 2000u);
  // Away from the edges overlapping grains of a steady input add up to a
  // steady level: the sum of the two ramps' weights at each place.
  for (size_t i = 256; i < 1744; i += 128)
    EXPECT_NEAR(v[i], 100.0f, 0.01f) << i;
  // The last grain would read past the input.
  EXPECT_EQ(v[1920], 0.0f);
  // A shrink keeps the length.
  auto shrink = One({Kind(kind::kTimeStretch), "ratio = 0.5", "windowWidth = 256", "fadeWidth = 128"}, format.Get());
  EXPECT_EQ(shrink->GetTailLength(1000), 0u);
  std::vector<float> w(1000, 100.0f);
  shrink->ProcessMono(w, 5000);
  EXPECT_EQ(w.size(), 1000u);
}

TEST(PitchFilterTest, PitchRunsItsClipChainOnlyWhenTheClipRatioIsNotOne) {
  auto format = Format(1);
  const auto shift = Nested("pitchShift", {{Kind(kind::kGain), "ratio = 2.0"}});
  struct SCase {
    const char* name;
    std::vector<std::string> lines;
    float out;  // for an input of 30000
  };
  const SCase cases[] = {
      {"no clip tree", Lines({Kind(kind::kPitch), "ratio = 1.0"}, shift), 60000.0f},
      {"clip at exactly 1", Lines(Lines({Kind(kind::kPitch), "ratio = 1.0"}, shift),
                                  Nested("clip", {{Kind(kind::kClip), "ratio = 1.0"}})),
       60000.0f},
      {"clip at 0.9", Lines(Lines({Kind(kind::kPitch), "ratio = 1.0"}, shift),
                            Nested("clip", {{Kind(kind::kClip), "ratio = 0.9"}})),
       32767.0f * 0.9f},
      {"default mix of one half", Lines({Kind(kind::kPitch)}, shift), 45000.0f},
  };
  for (const SCase& c : cases) {
    auto filter = One(c.lines, format.Get());
    ASSERT_TRUE(filter.IsNotNull()) << c.name;
    std::vector<float> v{30000.0f};
    filter->ProcessMono(v, 1);
    EXPECT_FLOAT_EQ(v[0], c.out) << c.name;
  }
}

TEST(PitchFilterTest, PitchDualWeighsTheDrySignalAndTwoChains) {
  auto format = Format(1);
  auto silent = One({Kind(kind::kPitchDual)}, format.Get());
  ASSERT_TRUE(silent.IsNotNull());
  std::vector<float> v{100.0f, -50.0f};
  silent->ProcessMono(v, 2);
  EXPECT_EQ(v, (std::vector<float>{0.0f, 0.0f}));

  auto mixed = One(Lines(Lines({Kind(kind::kPitchDual), "ratio = 1.0", "ratio1 = 0.5", "ratio2 = 0.25"},
                               Nested("pitch1", {{Kind(kind::kGain), "ratio = 2.0"}})),
                         Nested("pitch2", {{Kind(kind::kGain), "ratio = -4.0"}})),
                   format.Get());
  std::vector<float> w{100.0f, -50.0f};
  mixed->ProcessMono(w, 2);
  EXPECT_EQ(w, (std::vector<float>{100.0f, -50.0f}));  // x + x - x
}

TEST(PitchFilterTest, DefinitionsThatWouldDivideByZeroOrNeverEndAreNotMade) {
  auto format = Format(1);
  const std::vector<std::vector<std::string>> rejected = {
      {Kind(kind::kSpeed), "ratio = 0.0"},
      {Kind(kind::kSpeed), "ratio = -2.0"},
      {Kind(kind::kPitchShift), "windowWidth = 1024", "fadeWidth = 1024"},
      {Kind(kind::kTimeStretch), "ratio = 0.0"},
      {Kind(kind::kTimeStretch), "ratio = 2.0", "windowWidth = 2048", "fadeWidth = 2048"},
  };
  for (const auto& lines : rejected)
    EXPECT_TRUE(One(lines, format.Get()).IsNull()) << lines[0] << " " << lines[1];
  EXPECT_TRUE(One({Kind(kind::kPitchShift), "windowWidth = 64", "fadeWidth = 0"}, format.Get()).IsNotNull());
}

// Only a hop of 0 is refused: windows many hops long play, and a block costs
// a bounded amount of work however deep the grains would overlap.
TEST(PitchFilterTest, WindowsManyHopsLongPlayWithinABoundedWorkPerBlock) {
  auto format = Format(1);
  const std::vector<std::vector<std::string>> deep = {
      {Kind(kind::kPitchShift), "stretch = 1.5", "windowWidth = 4096", "fadeWidth = 4000"},
      {Kind(kind::kPitchShift), "stretch = 1.5", "windowWidth = 65536", "fadeWidth = 65535"},
      {Kind(kind::kTimeStretch), "ratio = 2.0", "windowWidth = 2048", "fadeWidth = 2047"},
      {Kind(kind::kTimeStretch), "ratio = 1.5", "windowWidth = 65536", "fadeWidth = 65535"},
      {Kind(kind::kPitchShift), "stretch = 1.5", "windowWidth = 1000", "fadeWidth = 2000"},
  };
  const std::vector<float> tone = [] {
    std::vector<float> v(1 << 18);
    for (size_t i = 0; i < v.size(); ++i)
      v[i] = 1000.0f * std::sin(static_cast<float>(i) * 0.05f);
    return v;
  }();
  for (const auto& lines : deep) {
    auto filter = One(lines, format.Get());
    ASSERT_TRUE(filter.IsNotNull()) << lines[1] << " " << lines[2] << " " << lines[3];
    std::vector<float> v = tone;
    filter->ProcessMono(v, static_cast<uint32_t>(2 * tone.size()));
    EXPECT_GE(v.size(), tone.size());
    if (lines[3] != "fadeWidth = 2000")  // a negative hop places one grain before the block
      EXPECT_TRUE(std::any_of(v.begin(), v.end(), [](float x) { return std::fabs(x) > 100.0f; })) << lines[2];
  }
}

// The level of the full sum of grains (every grain through AddGrain) at
// every depth of overlap: grains taken at a stride past 32 deep stand for
// those between, so the level stays the sum's, within half a decibel.  The
// sine's period is the distance successive grains' readings move apart
// (hop x (1 - stretch) for a pitch shift, hop x (1 / ratio - 1) for a time
// stretch): the grains add in phase, as grains of a held tone do.
TEST(PitchFilterTest, DeepGrainsPlayAtTheLevelOfTheFullSum) {
  auto format = Format(1);
  constexpr int32_t kHop = 64;
  const std::vector<float> tone = [] {
    std::vector<float> v(1 << 15);
    for (size_t i = 0; i < v.size(); ++i)
      v[i] = 1000.0f * std::sin(static_cast<float>(i % 32) * 0.19634954f);  // 2 pi / 32
    return v;
  }();
  auto level = [](const std::vector<float>& v) {
    double sum = 0.0;
    for (float x : v)
      sum += double(x) * double(x);
    return std::sqrt(sum / double(v.size()));
  };
  for (bool stretch : {false, true}) {
    for (int32_t depth : {2, 31, 32, 33, 64, 256}) {
      const int32_t window = kHop * depth;
      const int32_t fade = window - kHop;
      SCOPED_TRACE((stretch ? "time stretch, depth " : "pitch shift, depth ") + std::to_string(depth));
      auto filter = One({Kind(stretch ? kind::kTimeStretch : kind::kPitchShift), stretch ? "ratio = 2.0" : "stretch = 0.5",
                         "windowWidth = " + std::to_string(window), "fadeWidth = " + std::to_string(fade)},
                        format.Get());
      ASSERT_TRUE(filter.IsNotNull());
      std::vector<float> v = tone;
      filter->ProcessMono(v, static_cast<uint32_t>(2 * tone.size()));
      ASSERT_EQ(v.size(), stretch ? 2 * tone.size() : tone.size());

      std::vector<float> sum(v.size(), 0.0f);
      const int64_t grains = static_cast<int64_t>(sum.size()) / kHop + 1;
      for (int64_t k = 0; k < grains; ++k) {
        const int64_t s = k * kHop - fade;
        kiwi::AddGrain(sum, tone, stretch ? s / 2 : s, s, window, fade, stretch ? 1.0f : 0.5f);
      }
      const double full = level(sum);
      ASSERT_GT(full, 100.0);
      EXPECT_NEAR(20.0 * std::log10(level(v) / full), 0.0, 0.5);
    }
  }
}

}  // namespace
