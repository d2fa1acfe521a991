// Biquad sections: frequency response, identity, state across blocks,
// independent stereo channels, and definitions that are not made.
#include "sound/filters/biquad.h"

#include <gtest/gtest.h>

#include "tests/sound/filters/filtertestkit.h"

namespace {

using filtertest::Format;
using filtertest::One;
using filtertest::Rms;
using filtertest::SineFloats;
using filtertext::Kind;
namespace kind = kiwi::filterkind;

// The argument is an amplitude ratio. For example, 2 gives about 6.02 dB and 0.25 gives about
// -12.04 dB.
double Decibels(double ratio) { return 20.0 * std::log10(ratio); }

// Gain in dB of the filter on a sine, measured after the first 4410 frames.
double SineGain(kiwi::IFilterProcess& filter, double hertz) {
  // One second of a sine at amplitude 10000. Measuring from frame 4410 (0.1 s) on, both before and
  // after filtering, leaves the filter's start-up transient out of the ratio.
  std::vector<float> v = SineFloats(44100, hertz, 10000.0);
  const double before = Rms(v, 4410);
  filter.ProcessMono(v, 44100);
  // For a steady sine, the RMS ratio equals the amplitude ratio at that frequency.
  return Decibels(Rms(v, 4410) / before);
}

TEST(BiquadFilterTest, LowPassAt1kHzPasses100HzAndCuts10kHz) {
  auto format = Format(1);
  for (const double hertz : {100.0, 10000.0}) {
    // A new filter is built for each frequency, so state left by the first run never reaches the
    // second.
    auto filter = One({Kind(kind::kLowPass), "freq = 1000.0", "qFactor = 0.7071"}, format.Get());
    ASSERT_TRUE(filter.IsNotNull());
    const double gain = SineGain(*filter.Get(), hertz);
    // At Q 0.7071, the second-order response is flat well below the corner. Ten times above it, it
    // falls by about 40 dB, so -30 dB leaves a margin.
    if (hertz == 100.0)
      EXPECT_NEAR(gain, 0.0, 0.1);
    else
      EXPECT_LE(gain, -30.0);
  }
}

TEST(BiquadFilterTest, EachKindShapesItsBand) {
  struct SCase {
    const char* name;
    std::vector<std::string> lines;
    double hertz;
    double low, high;  // the expected gain in dB lies in low..high
  };
  // An equalizer ratio of 4 boosts its centre by 20·log10(4) ≈ 12.04 dB, and 0.25 cuts it by the
  // same amount. Far from the centre the gain returns near 0 dB.
  const SCase cases[] = {
      {"high-pass stop band", {Kind(kind::kHighPass), "freq = 1000.0", "qFactor = 0.7071"}, 100.0, -100.0, -35.0},
      {"high-pass pass band", {Kind(kind::kHighPass), "freq = 1000.0", "qFactor = 0.7071"}, 10000.0, -0.1, 0.1},
      {"band-pass centre", {Kind(kind::kBandPass), "freq = 2000.0", "bandwidth = 1.0"}, 2000.0, -0.1, 0.1},
      {"band-pass far", {Kind(kind::kBandPass), "freq = 2000.0", "bandwidth = 1.0"}, 200.0, -100.0, -15.0},
      {"equalizer boost", {Kind(kind::kEqualizer), "freq = 1000.0", "qFactor = 1.0", "ratio = 4.0"}, 1000.0, 11.9, 12.1},
      {"equalizer cut", {Kind(kind::kEqualizer), "freq = 1000.0", "qFactor = 1.0", "ratio = 0.25"}, 1000.0, -12.1, -11.9},
      {"equalizer far", {Kind(kind::kEqualizer), "freq = 1000.0", "qFactor = 1.0", "ratio = 4.0"}, 15000.0, -0.5, 0.5},
  };
  auto format = Format(1);
  for (const SCase& c : cases) {
    auto filter = One(c.lines, format.Get());
    ASSERT_TRUE(filter.IsNotNull()) << c.name;
    const double gain = SineGain(*filter.Get(), c.hertz);
    EXPECT_GE(gain, c.low) << c.name;
    EXPECT_LE(gain, c.high) << c.name;
  }
}

TEST(BiquadFilterTest, EqualizerAtRatioOneIsTheIdentity) {
  auto format = Format(1);
  auto filter = One({Kind(kind::kEqualizer), "freq = 3000.0", "qFactor = 2.0", "ratio = 1.0"}, format.Get());
  ASSERT_TRUE(filter.IsNotNull());
  // The sine is read from frame 0 with a tolerance of 0.05 on an amplitude of 20000. A ratio of 1
  // must therefore give no transient, even just below the 3000 Hz centre.
  const std::vector<float> in = SineFloats(2000, 2900.0, 20000.0);
  std::vector<float> v = in;
  filter->ProcessMono(v, 2000);
  for (size_t i = 0; i < v.size(); ++i)
    ASSERT_NEAR(v[i], in[i], 0.05f) << i;
}

TEST(BiquadFilterTest, StateCarriesAcrossBlocksAndStereoChannelsStayApart) {
  auto format = Format(2);
  const std::vector<std::string> lines{Kind(kind::kLowPass), "freq = 500.0", "qFactor = 2.0"};
  const std::vector<float> in = SineFloats(1000, 700.0, 8000.0);

  auto whole = One(lines, format.Get());
  std::vector<float> expected = in;
  whole->ProcessMono(expected, 1000);

  // Two blocks give the one block's output.
  auto split = One(lines, format.Get());
  std::vector<float> first(in.begin(), in.begin() + 300);
  std::vector<float> second(in.begin() + 300, in.end());
  split->ProcessMono(first, 300);
  split->ProcessMono(second, 700);
  first.insert(first.end(), second.begin(), second.end());
  // Exact equality: splitting the input at frame 300 must not change a single rounding, so the
  // filter's history carries over whole between calls.
  EXPECT_EQ(first, expected);

  // Left carries the signal in two blocks, right stays silent, and each
  // matches a channel of its own; the lengths may differ.
  auto stereo = One(lines, format.Get());
  std::vector<float> left(in.begin(), in.begin() + 300);
  // The right block is shorter than the 300 frames asked for. It keeps its 250 samples and stays
  // silent, while the left channel's history goes on into the second call.
  std::vector<float> right(250, 0.0f);
  stereo->ProcessStereo(left, right, 300);
  std::vector<float> left2(in.begin() + 300, in.end());
  std::vector<float> right2(700, 0.0f);
  stereo->ProcessStereo(left2, right2, 700);
  left.insert(left.end(), left2.begin(), left2.end());
  // The stereo left equals the mono run, so processing the right channel leaves the left state
  // untouched.
  EXPECT_EQ(left, expected);
  EXPECT_EQ(right, std::vector<float>(250, 0.0f));
  EXPECT_EQ(right2, std::vector<float>(700, 0.0f));
}

TEST(BiquadFilterTest, DefinitionsWithoutFiniteOrStableCoefficientsAreNotMade) {
  auto format = Format(1);
  // The Q factor is missing in the first entry. A band-pass at 0 Hz is refused here, although a
  // low-pass at 0 Hz is accepted below. 30000 Hz is above the 22050 Hz half rate of 44100.
  const std::vector<std::vector<std::string>> rejected = {
      {Kind(kind::kLowPass), "freq = 1000.0"},  // qFactor 0
      {Kind(kind::kHighPass), "freq = 1000.0", "qFactor = -0.7"},
      {Kind(kind::kEqualizer), "freq = 1000.0", "qFactor = 1.0", "ratio = 0.0"},
      {Kind(kind::kEqualizer), "freq = 1000.0", "qFactor = 1.0", "ratio = -2.0"},
      {Kind(kind::kLowPass), "freq = 30000.0", "qFactor = 0.7"},  // above half the rate
      {Kind(kind::kBandPass), "freq = 0.0", "bandwidth = 1.0"},
  };
  for (const auto& lines : rejected)
    EXPECT_TRUE(One(lines, format.Get()).IsNull()) << lines[0] << " " << lines[1];

  // Closed bands are made and silent: a low-pass at 0 Hz, a band of no width.
  const std::vector<std::vector<std::string>> silent = {
      {Kind(kind::kLowPass), "freq = 0.0", "qFactor = 0.7"},
      {Kind(kind::kBandPass), "freq = 1000.0"},
  };
  for (const auto& lines : silent) {
    auto filter = One(lines, format.Get());
    ASSERT_TRUE(filter.IsNotNull()) << lines[0];
    // A constant 1000 must give exactly 0 from the first frame onward, with no transient.
    std::vector<float> v(100, 1000.0f);
    filter->ProcessMono(v, 100);
    EXPECT_EQ(v, std::vector<float>(100, 0.0f)) << lines[0];
  }
}

}  // namespace
