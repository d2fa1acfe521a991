// Gain, clip and limit on float blocks, in both sample widths.
#include "sound/filters/amplitude.h"

#include <gtest/gtest.h>

#include "tests/sound/filters/filtertestkit.h"

namespace {

using filtertest::Format;
using filtertest::One;
using filtertext::Kind;
namespace kind = kiwi::filterkind;

// Each case runs the same filter object twice, first mono and then stereo with the right channel
// reversed. Every sample is scaled or cut on its own, so a reversed input must give the reversed
// output. Amplitude filters add no frames after the input (a tail of 0) and can run on a mono
// format.
TEST(AmplitudeFilterTest, GainAndClipScaleAndCutAtTheWidthsFullScale) {
  struct SCase {
    const char* name;
    std::vector<std::string> lines;
    int32_t bits;
    std::vector<float> in;
    std::vector<float> out;
  };
  // Clip cuts at ratio × full scale, and the cut is the same on both sides. 16 bits at 0.5 gives
  // 32767 × 0.5 = 16383.5, and 8 bits at the default gives ±127, so -300 becomes -127, not -128.
  const SCase cases[] = {
      {"gain 2", {Kind(kind::kGain), "ratio = 2.0"}, 16, {30000, -3, 0.5f}, {60000, -6, 1}},
      {"gain 0 silences", {Kind(kind::kGain), "ratio = 0.0"}, 16, {123, -32768}, {0, -0.0f}},
      {"gain -1 inverts", {Kind(kind::kGain), "ratio = -1.0"}, 8, {-128, 127}, {128, -127}},
      {"gain default 1", {Kind(kind::kGain)}, 16, {7, -7}, {7, -7}},
      {"clip 0.5 at 16 bits", {Kind(kind::kClip), "ratio = 0.5"}, 16, {20000, -20000, 100}, {16383.5f, -16383.5f, 100}},
      {"clip default at 8 bits", {Kind(kind::kClip)}, 8, {300, -300, -127}, {127, -127, -127}},
      {"clip 0.5 at 8 bits", {Kind(kind::kClip), "ratio = 0.5"}, 8, {127, -128}, {63.5f, -63.5f}},
  };
  for (const SCase& c : cases) {
    auto format = Format(1, c.bits);
    auto filter = One(c.lines, format.Get());
    ASSERT_TRUE(filter.IsNotNull()) << c.name;
    EXPECT_EQ(filter->GetTailLength(1000), 0u) << c.name;
    EXPECT_FALSE(filter->NeedsStereo()) << c.name;
    std::vector<float> mono = c.in;
    // The requested 100 frames are more than the input has, yet the output keeps the input's
    // length: these filters do not pad the block.
    filter->ProcessMono(mono, 100);
    EXPECT_EQ(mono, c.out) << c.name;
    std::vector<float> left = c.in;
    std::vector<float> right(c.in.rbegin(), c.in.rend());
    filter->ProcessStereo(left, right, 100);
    EXPECT_EQ(left, c.out) << c.name << " left";
    EXPECT_EQ(right, std::vector<float>(c.out.rbegin(), c.out.rend())) << c.name << " right";
  }
}

// A limit at full scale over 10 ms (441 frames at 44100 Hz).
kiwi::CLimitProcess Limit441() { return kiwi::CLimitProcess(kiwi::FullScaleThreshold(16, 1.0f), 441); }

TEST(AmplitudeFilterTest, LimitDropsAtOnceAndRecoversGeometricallyOverReturnTime) {
  auto format = Format(1);
  auto filter = One({Kind(kind::kLimit), "ratio = 1.0", "returnTime = 10"}, format.Get());
  ASSERT_TRUE(filter.IsNotNull());
  // 65534 is twice the 16-bit full scale of 32767, so the first frame sets the gain to 0.5 at
  // once.
  std::vector<float> v(1000, 1000.0f);
  v[0] = 65534.0f;
  filter->ProcessMono(v, 1000);
  EXPECT_FLOAT_EQ(v[0], 32767.0f);
  // Gain 0.5 climbs by 2^(1/441) a frame: half way it is 1/sqrt(2).
  EXPECT_NEAR(v[1], 500.0f * std::pow(2.0f, 1.0f / 441.0f), 0.01f);
  // Frame 220 is about half of the 441-frame return time, so the gain there is 0.5^(1 - 220/441),
  // close to 0.707.
  EXPECT_NEAR(v[220], 1000.0f * std::pow(0.5f, 1.0f - 220.0f / 441.0f), 0.5f);
  EXPECT_NEAR(v[441], 1000.0f, 0.5f);
  // From frame 442 on, the gain is held at exactly 1 and never climbs past it.
  for (size_t i = 442; i < v.size(); ++i)
    ASSERT_EQ(v[i], 1000.0f) << i;
  // The gain does not carry into the next block.
  std::vector<float> next(3, 1000.0f);
  filter->ProcessMono(next, 3);
  EXPECT_EQ(next, std::vector<float>(3, 1000.0f));

  // A negative overshoot, and a second one while recovering.
  kiwi::CLimitProcess limit = Limit441();
  // The gain after -40000 is 32767/40000 ≈ 0.82, and it is still climbing when 50000 arrives. That
  // sample needs the lower 32767/50000 ≈ 0.66, so it also comes out exactly at full scale.
  std::vector<float> w{-40000.0f, 100.0f, 50000.0f, 100.0f};
  limit.ProcessMono(w, 4);
  EXPECT_FLOAT_EQ(w[0], -32767.0f);
  EXPECT_FLOAT_EQ(w[2], 32767.0f);
  // The 1.01 margin allows one frame of recovery from the 0.66 gain.
  EXPECT_LT(w[3], 100.0f * 32767.0f / 50000.0f * 1.01f);
}

TEST(AmplitudeFilterTest, LimitWithoutReturnTimeIsBackAtFullGainOnTheNextSample) {
  // With no return time, only the overshooting sample is scaled. Here 127 meets the 8-bit
  // threshold of 127 × 0.5 = 63.5 and gets gain 0.5, while ±10 passes unchanged.
  kiwi::CLimitProcess limit(kiwi::FullScaleThreshold(8, 0.5f), 0);
  std::vector<float> v{127.0f, 10.0f, -127.0f, -10.0f};
  limit.ProcessMono(v, 4);
  EXPECT_EQ(v, (std::vector<float>{63.5f, 10.0f, -63.5f, -10.0f}));
}

TEST(AmplitudeFilterTest, StereoLimitIsLinkedAndTheLouderChannelDecides) {
  kiwi::CLimitProcess limit = Limit441();
  struct SCase {
    float l, r, outL, outR;
  };
  // One gain, set by the louder channel's peak, scales both channels. For 40000 it is 32767/40000
  // ≈ 0.819.
  const float g = 32767.0f / 40000.0f;
  // The limit object is shared by all cases, but each call starts at full gain, so the last quiet
  // pair passes unchanged after the earlier overshoots.
  const SCase cases[] = {
      {40000.0f, 1000.0f, 40000.0f * g, 1000.0f * g},
      {1000.0f, -40000.0f, 1000.0f * g, -32767.0f},
      {-40000.0f, 40000.0f, -32767.0f, 32767.0f},  // equal: the right decides
      {100.0f, -100.0f, 100.0f, -100.0f},
  };
  for (const SCase& c : cases) {
    std::vector<float> left{c.l};
    std::vector<float> right{c.r};
    limit.ProcessStereo(left, right, 1);
    EXPECT_FLOAT_EQ(left[0], c.outL) << c.l << "," << c.r;
    EXPECT_FLOAT_EQ(right[0], c.outR) << c.l << "," << c.r;
  }
  // Both channels recover together.
  std::vector<float> left{40000.0f, 1000.0f};
  std::vector<float> right{0.0f, 1000.0f};
  // Frame 1 is equal in both channels. The shared gain makes the two outputs equal, and that gain
  // is still about g after one frame of recovery.
  limit.ProcessStereo(left, right, 2);
  EXPECT_FLOAT_EQ(left[1], right[1]);
  EXPECT_LT(right[1], 1000.0f * g * 1.01f);
}

}  // namespace
