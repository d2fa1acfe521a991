// Delay-line filters: ring capacities and the all-pass loop, decay-rule
// tails, the comb's history and filled blocks, multi-combs and multi-taps.
#include "sound/filters/delay.h"

#include <gtest/gtest.h>

#include "sound/filters/biquad.h"
#include "sound/filters/reverb.h"
#include "tests/sound/filters/filtertestkit.h"

namespace {

using filtertest::Format;
using filtertest::One;
using filtertext::Kind;
using filtertext::Nested;
namespace kind = kiwi::filterkind;

// At 1000 Hz a millisecond is a frame.
common::CInterfacePtr<kiwi::CWaveFormat> Millis(int32_t channels = 2) { return Format(channels, 16, 1000); }

// Count must be at least 1, since frame 0 is set without a check.
std::vector<float> Impulse(size_t count) {
  std::vector<float> v(count, 0.0f);
  v[0] = 1.0f;
  return v;
}

TEST(DelayFilterTest, RingsArePowersOfTwoAndTheAllPassLoopsAtTheCapacity) {
  // Each pair is (requested size, capacity). The capacity is the size rounded up to a power of
  // two, with 0 taken as 1. The mask is capacity - 1, so an index wraps with a bitwise AND.
  const std::pair<uint32_t, uint32_t> capacities[] = {{0, 1}, {1, 1}, {2, 2}, {100, 128}, {128, 128}, {441, 512}};
  for (const auto& [size, capacity] : capacities) {
    kiwi::CRingBuffer ring(size);
    EXPECT_EQ(ring.capacity, capacity) << size;
    EXPECT_EQ(ring.mask, capacity - 1) << size;
    EXPECT_EQ(ring.data.size(), capacity) << size;
  }
  // 10 ms at 44100 Hz is 441 frames: the impulse comes back after 512.
  auto format = Format(1);
  // 10 ms is 441 frames, but the ring holds 512. The loop length is the capacity, not the
  // requested delay.
  auto allPass = One({Kind(kind::kAllPass), "delayTime = 10", "a = 0.5"}, format.Get());
  ASSERT_TRUE(allPass.IsNotNull());
  std::vector<float> v = Impulse(1100);
  allPass->ProcessMono(v, 1100);
  EXPECT_FLOAT_EQ(v[0], -0.5f);
  for (size_t i = 1; i < 512; ++i)
    ASSERT_EQ(v[i], 0.0f) << i;
  EXPECT_FLOAT_EQ(v[512], 0.75f);  // 1 - 0 + (-0.5) × 0.5
  // Each further pass scales the echo by a: 0.75 × 0.5 = 0.375.
  EXPECT_FLOAT_EQ(v[1024], 0.375f);
}

TEST(DelayFilterTest, TailsFollowTheDecayRule) {
  struct SCase {
    const char* name;
    std::vector<std::string> lines;
    uint32_t tail;
  };
  // One pass is the delay in frames: 10 ms gives 441 and 50 ms gives 2205. The counts agree with
  // the fewest passes n for which gain^n is at most 0.01: 0.5^7 ≈ 0.0078 and 0.9^44 ≈ 0.0097. Zero
  // and negative all-pass gains get a single pass, and a gain of 1 gets a tail of 0. The
  // multi-comb uses its longest tap. The multi-tap gets one pass of its longest tap, 250 ms or
  // 11025 frames. A reverb's 20 ms pre-delay (882 frames) adds to its chain's tail.
  const SCase cases[] = {
      {"all-pass a 0.5", {Kind(kind::kAllPass), "delayTime = 10", "a = 0.5"}, 7 * 441},
      {"all-pass a 0", {Kind(kind::kAllPass), "delayTime = 10"}, 441},
      {"all-pass a -0.5", {Kind(kind::kAllPass), "delayTime = 10", "a = -0.5"}, 441},
      {"all-pass a 1", {Kind(kind::kAllPass), "delayTime = 10", "a = 1.0"}, 0},
      {"comb feedback 0.5", {Kind(kind::kComb), "delayTime = 50", "feedbackRatio = 0.5"}, 7 * 2205},
      {"comb feedback 0.9", {Kind(kind::kComb), "delayTime = 50", "feedbackRatio = 0.9"}, 44 * 2205},
      {"multi-comb", {Kind(kind::kMultiComb), "tapL = [10, 50]", "tapR = [20]", "feedbackRatio = 0.5"}, 7 * 2205},
      {"multi-tap", {Kind(kind::kMultiTapDelay), "tapL = [100]", "tapR = [250]"}, 11025},
      {"multi-tap without taps", {Kind(kind::kMultiTapDelay)}, 0},
      {"reverb with pre-delay",
       [] {
         std::vector<std::string> lines{Kind(kind::kReverb), "preDelay = 20"};
         for (const auto& l : Nested("reverb", {{Kind(kind::kComb), "delayTime = 50", "feedbackRatio = 0.5"}}))
           lines.push_back(l);
         return lines;
       }(),
       7 * 2205 + 882},
      {"light reverb, empty chain", {Kind(kind::kReverbLight), "preDelay = 20"}, 882},
  };
  auto format = Format(2);
  for (const SCase& c : cases) {
    auto filter = One(c.lines, format.Get());
    ASSERT_TRUE(filter.IsNotNull()) << c.name;
    EXPECT_EQ(filter->GetTailLength(1000), c.tail) << c.name;
  }
  EXPECT_EQ(kiwi::DecayTail(0.001f, 100), 100u);  // -60 dB a pass: one pass
  // A tail that would pass 32 bits is held at the largest uint32_t instead of wrapping.
  EXPECT_EQ(kiwi::DecayTail(0.5f, 0xFFFFFFFFu), 0xFFFFFFFFu);
}

TEST(DelayFilterTest, CombsFillTheBlockAndFeedBackFromEarlierBlocks) {
  auto format = Millis(1);
  // Without feedback the data passes and the block is filled with zeros.
  auto plain = One({Kind(kind::kComb), "delayTime = 5"}, format.Get());
  std::vector<float> v{3.0f, -4.0f};
  // Asking for 6 frames from a 2-sample block lengthens the block to 6. With no feedback, the
  // added frames are zeros.
  plain->ProcessMono(v, 6);
  EXPECT_EQ(v, (std::vector<float>{3.0f, -4.0f, 0.0f, 0.0f, 0.0f, 0.0f}));

  // A delay longer than the block takes its feedback from the history.
  const std::vector<std::string> lines{Kind(kind::kComb), "delayTime = 5", "feedbackRatio = 0.5", "inputRatio = 2.0"};
  auto comb = One(lines, format.Get());
  std::vector<float> a = Impulse(3);
  // Empty blocks with a frame count stand for input that has ended, and the comb fills them from
  // its history.
  comb->ProcessMono(a, 3);
  std::vector<float> b;
  comb->ProcessMono(b, 3);
  std::vector<float> c;
  comb->ProcessMono(c, 5);
  // Traced: frame 0 is 1 × inputRatio 2 = 2. Frame 5 (b[2]) feeds back 2 × 0.5 = 1. Frame 10
  // (c[4]) feeds back 1 × 0.5 = 0.5.
  EXPECT_EQ(a, (std::vector<float>{2.0f, 0.0f, 0.0f}));
  EXPECT_EQ(b, (std::vector<float>{0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(c, (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f, 0.5f}));

  // Any split into blocks gives the output of one block.
  const std::vector<float> in = filtertest::SineFloats(40, 70.0, 1000.0, 1000.0);
  auto whole = One(lines, format.Get());
  std::vector<float> expected = in;
  whole->ProcessMono(expected, 40);
  auto split = One(lines, format.Get());
  std::vector<float> joined;
  for (size_t start = 0; start < 40; start += 7) {
    std::vector<float> block(in.begin() + static_cast<ptrdiff_t>(start),
                             in.begin() + static_cast<ptrdiff_t>(std::min<size_t>(start + 7, 40)));
    const auto frames = static_cast<uint32_t>(block.size());
    split->ProcessMono(block, frames);
    joined.insert(joined.end(), block.begin(), block.end());
  }
  EXPECT_EQ(joined, expected);

  // A comb without delay feeds nothing back.
  auto none = One({Kind(kind::kComb), "delayTime = 0", "feedbackRatio = 0.9"}, format.Get());
  std::vector<float> d{1.0f, 2.0f};
  none->ProcessMono(d, 2);
  EXPECT_EQ(d, (std::vector<float>{1.0f, 2.0f}));
}

TEST(DelayFilterTest, MultiCombSumsItsCombsAndAnEmptyListSilencesTheChannel) {
  auto format = Millis();
  // Only tapL is given, so the right channel has an empty list.
  auto multi = One({Kind(kind::kMultiComb), "tapL = [2, 3]", "feedbackRatio = 0.5"}, format.Get());
  ASSERT_TRUE(multi.IsNotNull());
  EXPECT_TRUE(multi->NeedsStereo());
  auto two = One({Kind(kind::kComb), "delayTime = 2", "feedbackRatio = 0.5"}, format.Get());
  auto three = One({Kind(kind::kComb), "delayTime = 3", "feedbackRatio = 0.5"}, format.Get());
  std::vector<float> left{1.0f, 5.0f, -2.0f};
  std::vector<float> right{7.0f, 7.0f};
  std::vector<float> a = left;
  std::vector<float> b = left;
  two->ProcessMono(a, 10);
  three->ProcessMono(b, 10);
  // The left channel is the sum of one comb per tap, each run on the same input. The right, with
  // no taps, is lengthened to the 10 frames asked for and zeroed.
  multi->ProcessStereo(left, right, 10);
  ASSERT_EQ(left.size(), 10u);
  for (size_t i = 0; i < 10; ++i)
    EXPECT_FLOAT_EQ(left[i], a[i] + b[i]) << i;
  EXPECT_EQ(right, std::vector<float>(10, 0.0f));
  // Mono blocks are left alone.
  std::vector<float> mono{1.0f};
  // The block keeps its one sample even though 4 frames are asked for.
  multi->ProcessMono(mono, 4);
  EXPECT_EQ(mono, std::vector<float>{1.0f});
}

TEST(DelayFilterTest, MultiCombOverAWholeSoundEqualsItsCombsRunWhole) {
  // A whole sound is longer than the blocks the multi-comb sets its input
  // aside in: the sound's end and the tail fall inside blocks, and a second
  // call goes on from the lines the first left.
  auto format = Millis();
  auto multi = One({Kind(kind::kMultiComb), "tapL = [7, 13]", "feedbackRatio = 0.75", "inputRatio = 0.25"},
                   format.Get());
  auto seven = One({Kind(kind::kComb), "delayTime = 7", "feedbackRatio = 0.75", "inputRatio = 0.25"}, format.Get());
  auto thirteen =
      One({Kind(kind::kComb), "delayTime = 13", "feedbackRatio = 0.75", "inputRatio = 0.25"}, format.Get());
  ASSERT_TRUE(multi.IsNotNull() && seven.IsNotNull() && thirteen.IsNotNull());
  // The same filters run both lengths, so the second pass goes on from the state the first left.
  // Both lengths go past the 40000 input samples, and the right channel has only 100.
  for (uint32_t requested : {50000u, 70001u}) {
    std::vector<float> left(40000);
    for (size_t i = 0; i < left.size(); ++i)
      left[i] = float(int(i * 7919 % 2001) - 1000);
    std::vector<float> right(left.begin(), left.begin() + 100);
    std::vector<float> a = left;
    std::vector<float> b = left;
    seven->ProcessMono(a, requested);
    thirteen->ProcessMono(b, requested);
    multi->ProcessStereo(left, right, requested);
    ASSERT_EQ(left.size(), requested);
    size_t differing = 0;
    for (size_t i = 0; i < requested; ++i)
      differing += left[i] == a[i] + b[i] ? 0 : 1;
    EXPECT_EQ(differing, 0u) << requested;
  }
}

TEST(DelayFilterTest, MultiTapDelaysReadTheirTapsBack) {
  auto format = Millis();
  // A tap of 0 reads the current sample: the left doubles, the right has no taps.
  auto doubling =
      One({Kind(kind::kMultiTapDelay), "tapL = [0]", "delaySignalRatio = 1.0", "inputRatio = 1.0"}, format.Get());
  // With a tap of 0 and both ratios 1, each output is input + tapped input. The right channel has
  // no taps and passes unchanged, unlike the multi-comb, which zeroes it.
  std::vector<float> left{1.0f, -3.0f};
  std::vector<float> right{1.0f, -3.0f};
  doubling->ProcessStereo(left, right, 2);
  EXPECT_EQ(left, (std::vector<float>{2.0f, -6.0f}));
  EXPECT_EQ(right, (std::vector<float>{1.0f, -3.0f}));
  // A negative tap counts as 0: the ring still has its one slot.
  auto negative =
      One({Kind(kind::kMultiTapDelay), "tapL = [-5]", "delaySignalRatio = 1.0", "inputRatio = 1.0"}, format.Get());
  EXPECT_EQ(negative->GetTailLength(0), 0u);
  std::vector<float> l0{1.0f, -3.0f};
  std::vector<float> r0{1.0f, -3.0f};
  negative->ProcessStereo(l0, r0, 2);
  EXPECT_EQ(l0, (std::vector<float>{2.0f, -6.0f}));

  // Echoes 2 and 4 frames late, carried across blocks and into the tail.
  auto echo = One({Kind(kind::kMultiTapDelay), "tapL = [2, 4]", "tapR = [1]", "delaySignalRatio = 0.5",
                   "inputRatio = 0.0"},
                  format.Get());
  // The tail is the longest tap, 4 frames at 1000 Hz.
  EXPECT_EQ(echo->GetTailLength(0), 4u);
  std::vector<float> l1{8.0f, 0.0f, 0.0f};
  std::vector<float> r1{8.0f, 0.0f, 0.0f};
  echo->ProcessStereo(l1, r1, 3);
  std::vector<float> l2;
  std::vector<float> r2;
  echo->ProcessStereo(l2, r2, 10);  // the source has ended: the tail pads 4 frames
  // inputRatio 0 drops the dry signal, so only echoes of 8 × 0.5 = 4 remain. Left echoes land at
  // frames 2 and 4, and frame 4 falls in the second call at index 1. The right tap of 1 lands at
  // frame 1.
  EXPECT_EQ(l1, (std::vector<float>{0.0f, 0.0f, 4.0f}));
  EXPECT_EQ(r1, (std::vector<float>{0.0f, 4.0f, 0.0f}));
  EXPECT_EQ(l2, (std::vector<float>{0.0f, 4.0f, 0.0f, 0.0f}));
  // The right channel is padded to the same 4 frames, although its own tap ended sooner.
  EXPECT_EQ(r2, (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
}

TEST(DelayFilterTest, TheEchoChainOfAHighPassAndAMultiTapTurnsMonoIntoStereo) {
  auto definitions = filtertext::Read(filtertext::Write(
      {{"echo1",
        {{Kind(kind::kHighPass), "freq = 200.0", "qFactor = 0.7"},
         {Kind(kind::kMultiTapDelay), "tapL = [100, 200]", "tapR = [150]", "inputRatio = 1.0",
          "delaySignalRatio = 0.4"}}}}));
  auto format = kiwi::NewWaveFormat();
  // 4410 frames of mono 16-bit audio, 0.1 s at 44100 Hz.
  auto source = filtertest::Source(1, 16, wavwriter::Pcm16(std::vector<int16_t>(4410, 1000)), format.Get());
  auto data = kiwi::CreateFilteredSoundData(source.Get(), format.Get(), "echo1", definitions.Get());
  auto* filtered = dynamic_cast<kiwi::CSoundDataFiltered*>(data.Get());
  ASSERT_NE(filtered, nullptr);
  ASSERT_EQ(filtered->Filters().size(), 2u);
  EXPECT_NE(dynamic_cast<kiwi::CHighPassFilterProcess*>(filtered->Filters()[0].Get()), nullptr);
  EXPECT_NE(dynamic_cast<kiwi::CMultiTapDelayProcess*>(filtered->Filters()[1].Get()), nullptr);
  // The multi-tap needs stereo, so the mono source is widened and the shared format is rewritten
  // to 2 channels.
  EXPECT_TRUE(filtered->IsMonoToStereo());
  EXPECT_EQ(format->channels, 2);
  // The 200 ms tail is 8820 frames. A stereo 16-bit frame is 4 bytes.
  EXPECT_EQ(data->GetSize(), (4410u + 8820u) * 4u);
}

TEST(DelayFilterTest, DelayLinesPastTheBuildBudgetAreNotMade) {
  // 10 s at 384000 Hz: four rings of 2^22 samples pass the budget.
  auto fast = Format(2, 16, 384000);
  // 10000 ms at 384000 Hz is 3,840,000 frames, which rounds up to 2^22. The 1000 ms line needs
  // only 2^19 and is built.
  EXPECT_TRUE(One({Kind(kind::kAllPass), "delayTime = 10000", "a = 0.5"}, fast.Get()).IsNull());
  EXPECT_TRUE(One({Kind(kind::kAllPass), "delayTime = 1000", "a = 0.5"}, fast.Get()).IsNotNull());
  // Durations past the bound are held to it.
  auto format = Format(2);
  auto comb = One({Kind(kind::kComb), "delayTime = 99999999", "feedbackRatio = -0.5"}, format.Get());
  ASSERT_TRUE(comb.IsNotNull());
  // The duration is held to kFilterMaxMilliseconds and converted at 44100/1000 = 441/10 frames a
  // millisecond. The negative feedback gives a single pass.
  EXPECT_EQ(comb->GetTailLength(0), static_cast<uint32_t>(kiwi::kFilterMaxMilliseconds) * 441u / 10u);
}

}  // namespace
