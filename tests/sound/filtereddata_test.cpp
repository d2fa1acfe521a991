// Filtered sound data: samples through chains in both widths and channel
// counts, wrapping, tails, mono sounds turned stereo, and channels that
// play filtered sounds through the null device.
#include "sound/filtereddata.h"
#include "sound/streambuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/sound/filters/filtertestkit.h"
#include "tests/sound/soundfixture.h"

namespace {

using filtertest::Format;
using filtertext::Kind;
namespace kind = kiwi::filterkind;

// Pads its tail with 7s; needs stereo when asked to.
class CTailFilter final : public kiwi::CFilterProcess {
public:
  // The tail is counted in frames. For 16-bit mono, a tail of 50 adds 100 bytes to the size.
  CTailFilter(uint32_t tail, bool stereo) : m_tail(tail), m_stereo(stereo) {}
  void ProcessMono(std::vector<float>& v, uint32_t requested) override {
    // When the filter needs stereo, mono input is left untouched. The filtered data is expected to
    // widen mono to stereo before calling this filter.
    if (!m_stereo)
      Pad(v, requested);
  }
  void ProcessStereo(std::vector<float>& left, std::vector<float>& right, uint32_t requested) override {
    Pad(left, requested);
    Pad(right, requested);
  }
  uint32_t GetTailLength(uint32_t) override { return m_tail; }
  bool NeedsStereo() override { return m_stereo; }

private:
  void Pad(std::vector<float>& v, uint32_t requested) {
    // The size is recorded before padding, so only the samples PadForTail adds are overwritten
    // with 7. This lets tests tell the tail apart from the source's 3s.
    const size_t n = v.size();
    kiwi::PadForTail(v, requested, m_tail);
    std::fill(v.begin() + static_cast<ptrdiff_t>(n), v.end(), 7.0f);
  }
  uint32_t m_tail;
  bool m_stereo;
};

kiwi::FilterChain Chain(uint32_t tail, bool stereo) {
  // The chain adopts the newly allocated filter.
  return {common::AdoptInterface<kiwi::IFilterProcess>(new CTailFilter(tail, stereo))};
}

wavwriter::Bytes Pcm16(const std::vector<int16_t>& samples) { return wavwriter::Pcm16(samples); }

const std::string& Definitions() {
  // The text is built once and reused by every test. "room" combines a light reverb with a nested
  // comb filter.
  static const std::string text = filtertext::Write({
      {"half", {{Kind(kind::kGain), "ratio = 0.5"}}},
      {"double", {{Kind(kind::kGain), "ratio = 2.0"}}},
      {"clip", {{Kind(kind::kClip), "ratio = 0.5"}}},
      {"limit", {{Kind(kind::kGain), "ratio = 2.0"}, {Kind(kind::kLimit), "ratio = 1.0", "returnTime = 10"}}},
      {"room", {[] {
         // The reverb's own lines come first; the nested comb's lines are appended after them.
         std::vector<std::string> lines{Kind(kind::kReverbLight), "preDelay = 5", "reverbSignalRatio = 0.5"};
         for (const auto& line :
              filtertext::Nested("reverb", {{Kind(kind::kComb), "delayTime = 10", "feedbackRatio = 0.5"}}))
           lines.push_back(line);
         return lines;
       }()}},
  });
  return text;
}

// Everything the filtered source delivers for the whole source, read at once.
std::vector<uint8_t> ReadAll(kiwi::ISoundData& data, uint32_t requested) {
  // The buffer is sized to the request and then shrunk to what Read delivered. This lets the
  // comparisons see short reads.
  std::vector<uint8_t> out(requested);
  uint32_t delivered = 0;
  EXPECT_TRUE(data.Read(out.data(), requested, &delivered));
  out.resize(delivered);
  return out;
}

TEST(FilteredDataTest, SamplesPassTheChainInBothWidthsAndChannelCounts) {
  auto definitions = filtertext::Read(Definitions());
  ASSERT_TRUE(definitions.IsNotNull());
  struct SCase {
    const char* chain;
    uint16_t channels;
    uint16_t bits;
    wavwriter::Bytes in;
    wavwriter::Bytes out;
  };
  // 8-bit samples are measured from 0x80. For example, half of 0xC0 (+64) is +32, giving 0xA0.
  // Half of 0xFF (+127) is 63.5, truncated to 63, giving 0xBF. Doubling 30000 gives 60000, which
  // wraps to -5536 in 16 bits.
  const SCase cases[] = {
      // 8-bit samples are unsigned: silence (0x80) stays silence through a gain.
      {"none", 1, 8, {0x80, 0x00, 0xFF, 0x01}, {0x80, 0x00, 0xFF, 0x01}},
      {"half", 1, 8, {0x80, 0xC0, 0x00, 0xFF}, {0x80, 0xA0, 0x40, 0xBF}},
      {"double", 2, 8, {0x80, 0xC0, 0x90, 0x70}, {0x80, 0x00, 0xA0, 0x60}},  // 64 × 2 wraps
      {"clip", 2, 8, {0xFF, 0x00}, {0xBF, 0x41}},                            // ±63.5 truncated
      {"none", 2, 16, Pcm16({1, -2, 32767, -32768}), Pcm16({1, -2, 32767, -32768})},
      {"double", 1, 16, Pcm16({30000, -100, -30000}), Pcm16({-5536, -200, 5536})},
      {"clip", 2, 16, Pcm16({20000, -20000, 5, -5}), Pcm16({16383, -16383, 5, -5})},
      {"limit", 1, 16, Pcm16({32767, 100}), Pcm16({32767, 100})},
      {"limit", 2, 16, Pcm16({32767, 1000, 100, 0}), Pcm16({32767, 1000, 100, 0})},
  };
  for (const SCase& c : cases) {
    const std::string label = std::string(c.chain) + " " + std::to_string(c.channels) + "ch " + std::to_string(c.bits);
    auto format = kiwi::NewWaveFormat();
    auto source = filtertest::Source(c.channels, c.bits, c.in, format.Get());
    ASSERT_TRUE(source.IsNotNull()) << label;
    auto data = kiwi::CreateFilteredSoundData(source.Get(), format.Get(), c.chain, definitions.Get());
    // Even the name "none" gives a separate filtered object rather than the source itself.
    ASSERT_NE(data.Get(), source.Get()) << label;
    // None of these chains has a tail, so the size matches the input.
    EXPECT_EQ(data->GetSize(), c.in.size()) << label;
    EXPECT_EQ(ReadAll(*data.Get(), data->GetSize()), c.out) << label;
    // Nothing more: an empty chain has no tail.
    uint8_t rest[8];
    // delivered starts at 1 to show that Read sets it to 0 once the data is exhausted.
    uint32_t delivered = 1;
    EXPECT_FALSE(data->Read(rest, sizeof rest, &delivered)) << label;
    EXPECT_EQ(delivered, 0u) << label;
  }
}

TEST(FilteredDataTest, FloatsBecomeIntegersForEveryValue) {
  struct SCase {
    float value;
    int64_t integer;
  };
  // Conversion truncates toward zero, turns NaN into 0, and saturates at the int64 limits.
  const SCase cases[] = {
      {1.9f, 1},
      {-1.9f, -1},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {3.0e9f, 3000000000},
      {1.0e30f, std::numeric_limits<int64_t>::max()},
      {-std::numeric_limits<float>::infinity(), std::numeric_limits<int64_t>::min()},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(kiwi::FilteredSampleToInteger(c.value), c.integer) << c.value;
  // A gain far past the sample range wraps to the low 16 bits and never traps.
  auto definitions = filtertext::Read(filtertext::Write({{"loud", {{Kind(kind::kGain), "ratio = 10000.0"}}}}));
  auto format = kiwi::NewWaveFormat();
  auto source = filtertest::Source(1, 16, Pcm16({30000, -30000}), format.Get());
  auto data = kiwi::CreateFilteredSoundData(source.Get(), format.Get(), "loud", definitions.Get());
  const auto out = filtertest::Samples16(ReadAll(*data.Get(), 4), 4);
  // 30000 × 10000 = 300000000, and only its low 16 bits reach the output.
  EXPECT_EQ(out, (std::vector<int16_t>{static_cast<int16_t>(300000000 & 0xFFFF),
                                       static_cast<int16_t>(-300000000 & 0xFFFF)}));
}

TEST(FilteredDataTest, EmptyNamesGiveTheSourceAndUndefinedNamesPassSamples) {
  auto definitions = filtertext::Read(Definitions());
  auto format = kiwi::NewWaveFormat();
  auto source = filtertest::Source(1, 16, Pcm16({5, 6}), format.Get());
  // An empty name hands back the source itself. A null source gives a null result.
  EXPECT_EQ(kiwi::CreateFilteredSoundData(source.Get(), format.Get(), "", definitions.Get()).Get(), source.Get());
  EXPECT_TRUE(kiwi::CreateFilteredSoundData(nullptr, format.Get(), "half", definitions.Get()).IsNull());
  // Names are used unchanged: "HALF" is not "half".
  for (const char* name : {"HALF", "missing"}) {
    // The same source is reused, so it is rewound each time before a new filtered object reads it.
    source->Seek(0);
    auto data = kiwi::CreateFilteredSoundData(source.Get(), format.Get(), name, definitions.Get());
    ASSERT_NE(data.Get(), source.Get());
    EXPECT_EQ(ReadAll(*data.Get(), 4), Pcm16({5, 6})) << name;
  }
  // Without any EX data either.
  source->Seek(0);
  // Without definitions, "half" is unknown, so the samples pass unchanged.
  auto bare = kiwi::CreateFilteredSoundData(source.Get(), format.Get(), "half", nullptr);
  EXPECT_EQ(ReadAll(*bare.Get(), 4), Pcm16({5, 6}));
}

TEST(FilteredDataTest, TailsArePaddedAfterTheSourcesEndAndCountedOnce) {
  auto format = kiwi::NewWaveFormat();
  auto source = filtertest::Source(1, 16, Pcm16(std::vector<int16_t>(100, 3)), format.Get());
  kiwi::CSoundDataFiltered data(source.Get(), format.Get(), Chain(50, false));
  // 100 frames × 2 bytes gives 200 bytes, plus a 50-frame tail × 2 bytes gives 100 bytes, for 300
  // in total.
  EXPECT_EQ(data.GetSize(), 300u);

  // A whole-sound read gets the sound and its tail.
  const auto whole = filtertest::Samples16(ReadAll(data, data.GetSize()), 300);
  ASSERT_EQ(whole.size(), 150u);
  EXPECT_EQ(whole[99], 3);
  EXPECT_EQ(whole[100], 7);
  EXPECT_EQ(whole[149], 7);
  EXPECT_EQ(data.GetPosition(), 300);

  // Block reads: full blocks have no room for the tail; the last partly
  // filled one and the reads after the end carry it.
  ASSERT_TRUE(data.Seek(0));
  EXPECT_EQ(data.GetPosition(), 0);
  std::vector<uint32_t> sizes;
  // Each read asks for 80 bytes, which is 40 samples. Blocks 0 and 1 are pure source. Block 2
  // holds the last 20 source samples followed by tail samples. Block 3 is tail only.
  for (int block = 0; block < 4; ++block) {
    std::vector<uint8_t> out(80);
    uint32_t delivered = 0;
    ASSERT_TRUE(data.Read(out.data(), 80, &delivered)) << block;
    sizes.push_back(delivered);
    const auto samples = filtertest::Samples16(out, delivered);
    EXPECT_EQ(samples.back(), block < 2 ? 3 : 7) << block;
  }
  EXPECT_EQ(sizes, (std::vector<uint32_t>{80, 80, 80, 80}));
  // Four full reads leave the position at 320 bytes.
  EXPECT_EQ(data.GetPosition(), 320);
}

TEST(FilteredDataTest, MonoSoundsTurnStereoForAFilterThatNeedsTwoChannels) {
  for (const uint16_t bits : {uint16_t{16}, uint16_t{8}}) {
    auto format = kiwi::NewWaveFormat();
    wavwriter::Bytes pcm;
    // Sample i stores i's low byte in both widths. The 16-bit case also stores the high byte.
    for (int i = 0; i < 1000; ++i) {
      if (bits == 16) {
        pcm.push_back(static_cast<uint8_t>(i));
        pcm.push_back(static_cast<uint8_t>(i >> 8));
      } else {
        pcm.push_back(static_cast<uint8_t>(i));
      }
    }
    auto source = filtertest::Source(1, bits, pcm, format.Get());
    // monoAlign is the byte size of one mono frame, so a stereo frame takes twice as many bytes.
    const int32_t monoAlign = bits / 8;
    kiwi::CSoundDataFiltered data(source.Get(), format.Get(), Chain(0, true));
    ASSERT_TRUE(data.IsMonoToStereo());
    auto seen = kiwi::NewWaveFormat();
    ASSERT_TRUE(data.GetFormat(seen.Get()));
    EXPECT_EQ(seen->channels, 2);
    EXPECT_EQ(seen->blockAlign, 2 * monoAlign);
    EXPECT_EQ(seen->avgBytesPerSec, 44100 * 2 * monoAlign);
    EXPECT_EQ(format->channels, 2);  // the caller's format, changed in place
    EXPECT_EQ(data.GetSize(), 2000u * static_cast<uint32_t>(monoAlign));

    // A seek of 400 × monoAlign stereo bytes lands on source frame 200. That is why the read
    // values start at 200.
    ASSERT_TRUE(data.Seek(static_cast<uint32_t>(400 * monoAlign)));
    EXPECT_EQ(source->GetPosition(), 200 * monoAlign);
    EXPECT_EQ(data.GetPosition(), 400 * monoAlign);
    const uint32_t frames = 10;
    std::vector<uint8_t> out(frames * 2 * static_cast<uint32_t>(monoAlign));
    uint32_t delivered = 0;
    ASSERT_TRUE(data.Read(out.data(), static_cast<uint32_t>(out.size()), &delivered));
    ASSERT_EQ(delivered, out.size());
    for (uint32_t k = 0; k < frames; ++k) {
      const size_t frame = k * 2u * static_cast<uint32_t>(monoAlign);
      if (bits == 16) {
        const auto left = static_cast<int16_t>(out[frame] | (out[frame + 1] << 8));
        const auto right = static_cast<int16_t>(out[frame + 2] | (out[frame + 3] << 8));
        EXPECT_EQ(left, static_cast<int16_t>(200 + k));
        EXPECT_EQ(right, left);
      } else {
        EXPECT_EQ(out[frame], static_cast<uint8_t>(200 + k));
        EXPECT_EQ(out[frame + 1], out[frame]);
      }
    }
    EXPECT_EQ(data.GetPosition(), static_cast<int32_t>((400 + 2 * frames) * static_cast<uint32_t>(monoAlign)));
  }
}

TEST(FilteredDataTest, FormatsOutsideOneOrTwoChannelsOf8Or16BitsAreNotRead) {
  auto format = kiwi::NewWaveFormat();
  auto source = filtertest::Source(2, 16, Pcm16({1, 2, 3, 4}), format.Get());
  kiwi::CSoundDataFiltered data(source.Get(), format.Get(), kiwi::FilterChain{});
  // Changing the shared format after construction makes the next read refuse the 6-channel layout.
  format->channels = 6;
  std::vector<uint8_t> out(8);
  // delivered starts at 5 so the test can see Read reset it to 0.
  uint32_t delivered = 5;
  EXPECT_FALSE(data.Read(out.data(), 8, &delivered));
  EXPECT_EQ(delivered, 0u);
  ASSERT_TRUE(data.Close());
  EXPECT_FALSE(data.IsOpen());
  EXPECT_EQ(data.GetSize(), 0u);
  // After Close, the object reports size 0, position -1, and refuses to seek.
  EXPECT_EQ(data.GetPosition(), -1);
  EXPECT_FALSE(data.Seek(0));
}

// 1000 mono frames through "room": a reverb needs two channels and rings
// on for 7 passes of 441 frames plus 220 of pre-delay.
constexpr uint32_t kRoomFrames = 1000;
// At 44100 frames per second, the comb's 10 ms delay is 441 frames. The 5 ms pre-delay is 220
// frames after truncation. 7 × 441 + 220 gives 3307 frames.
constexpr uint32_t kRoomTail = 7 * 441 + 220;

std::vector<int16_t> RoomInput() {
  std::vector<int16_t> pcm(kRoomFrames);
  for (uint32_t i = 0; i < kRoomFrames; ++i)
    pcm[i] = static_cast<int16_t>((i % 50) * 200 - 5000);
  return pcm;
}

// What "room" makes of RoomInput, read whole.
std::vector<int16_t> RoomOutput(IEXReader* definitions) {
  // Each call builds its own source, so the read always starts from the first frame.
  auto format = kiwi::NewWaveFormat();
  auto source = filtertest::Source(1, 16, Pcm16(RoomInput()), format.Get());
  auto data = kiwi::CreateFilteredSoundData(source.Get(), format.Get(), "room", definitions);
  return filtertest::Samples16(ReadAll(*data.Get(), data->GetSize()), data->GetSize());
}

TEST(FilteredDataTest, AMonoSoundWithAReverbIsDeliveredAsStereoWithItsTail) {
  auto definitions = filtertext::Read(Definitions());
  auto format = kiwi::NewWaveFormat();
  auto source = filtertest::Source(1, 16, Pcm16(RoomInput()), format.Get());
  auto data = kiwi::CreateFilteredSoundData(source.Get(), format.Get(), "room", definitions.Get());
  EXPECT_EQ(format->channels, 2);
  EXPECT_EQ(format->blockAlign, 4);
  EXPECT_EQ(format->avgBytesPerSec, 44100 * 4);
  // (1000 + 3307) frames × 4 bytes gives 17228 bytes.
  EXPECT_EQ(data->GetSize(), (kRoomFrames + kRoomTail) * 4);
  // 2000 stereo bytes is frame 500, which is byte 1000 of the 16-bit mono source.
  ASSERT_TRUE(data->Seek(2000));
  EXPECT_EQ(source->GetPosition(), 1000);
  EXPECT_EQ(data->GetPosition(), 2000);
  ASSERT_TRUE(data->Seek(0));

  const std::vector<int16_t> out = RoomOutput(definitions.Get());
  ASSERT_EQ(out.size(), 2u * (kRoomFrames + kRoomTail));
  const std::vector<int16_t> in = RoomInput();
  for (uint32_t k = 0; k < kRoomFrames + kRoomTail; ++k) {
    ASSERT_EQ(out[2 * k], out[2 * k + 1]) << k;
    // Before the pre-delay only half the dry signal plays.
    if (k < 220)
      ASSERT_EQ(out[2 * k], static_cast<int16_t>(in[k] / 2)) << k;
  }
  // The comb rings on after the sound: 441 frames after its last echo of the sound's end.
  EXPECT_NE(out[2 * (kRoomFrames + 220 + 441 + 10)], 0);
}

// Channels loading a sound with a filter name play it filtered.
class FilteredChannelTest : public ::testing::Test {
protected:
  void SetUp() override {
    soundgame::SSettings settings;
    // The three groups and both master levels are set to 1.0, so volume does not scale the heard
    // samples.
    settings.groups.assign(3, soundgame::SGroup(1.0f));
    settings.music = 1.0f;
    settings.effects = 1.0f;
    m_sound.SetSettings(settings);
    m_definitions = filtertext::Read(Definitions());
    // The definitions are added to the engine so that filter names given to channels can be
    // resolved.
    m_sound.AddDefinitions(m_definitions.Get());
  }
  // Plays channel 1 once and hears `ms` of it.
  std::vector<int16_t> Hear(const std::string& name, const std::string& filter, bool streaming, uint32_t ms) {
    kiwi::CSoundManager& manager = m_sound.Manager();
    EXPECT_TRUE(manager.LoadNamedToChannel(1, name, filter, streaming));
    manager.ChannelMap().Find(1)->Buffer()->SetLoopCount(1);
    EXPECT_TRUE(manager.PlayChannel(1));
    EXPECT_TRUE(soundtest::WaitUntil([&] { return m_sound.Playing() == 1; }));
    std::vector<int16_t> heard;
    for (uint32_t t = 0; t < ms; t += 10) {
      const auto out = m_sound.Pull(10);
      heard.insert(heard.end(), out.begin(), out.end());
      soundtest::WaitUntil([&] { return m_sound.Playing() == 1 || !manager.IsPlaying(1); });
      if (streaming) {
        auto* stream = dynamic_cast<kiwi::CDirectMusicBuffer*>(manager.ChannelMap().Find(1)->Buffer());
        const uint64_t steps = stream->Steps();
        soundtest::WaitUntil([&] { return stream->Steps() >= steps + 2 || !stream->IsThreadRunning(); });
      }
    }
    manager.RemoveChannel(1);
    return heard;
  }

  soundtest::CSoundEngineFixture m_sound;
  common::CInterfacePtr<IEXReader> m_definitions;
};

TEST_F(FilteredChannelTest, ChannelsPlayFilteredSamplesThroughBothBufferKinds) {
  std::vector<int16_t> pcm;
  // The samples are odd values of opposite sign in each channel, so halving truncates toward zero:
  // 3 becomes 1 and -3 becomes -1. 4410 frames is 100 ms, so the rest of the 200 ms heard must be
  // silence.
  for (int i = 0; i < 4410; ++i) {
    pcm.push_back(static_cast<int16_t>(2 * i + 1));
    pcm.push_back(static_cast<int16_t>(-2 * i - 1));
  }
  wavwriter::SWave wave;
  wave.pcm = wavwriter::Pcm16(pcm);
  m_sound.WriteArchive({{"ramp.wav", wavwriter::Write(wave), 1}});
  ASSERT_TRUE(m_sound.Start());
  for (const bool streaming : {false, true}) {
    const auto heard = Hear("ramp", "half", streaming, 200);
    ASSERT_GE(heard.size(), pcm.size());
    for (size_t k = 0; k < pcm.size(); ++k)
      ASSERT_EQ(heard[k], static_cast<int16_t>(pcm[k] / 2)) << (streaming ? "streaming " : "whole ") << k;
    for (size_t k = pcm.size(); k < heard.size(); ++k)
      ASSERT_EQ(heard[k], 0) << (streaming ? "streaming " : "whole ") << k;
  }
}

TEST_F(FilteredChannelTest, AMonoWholeSoundWithAReverbPlaysInStereoWithItsTail) {
  m_sound.WriteArchive({{"mono.wav", [] {
                           wavwriter::SWave wave;
                           wave.channels = 1;
                           wave.pcm = wavwriter::Pcm16(RoomInput());
                           return wavwriter::Write(wave);
                         }(),
                         1}});
  ASSERT_TRUE(m_sound.Start());
  // The expected samples come from the same filtered path read directly. They cover 4307 frames,
  // about 98 ms, so 150 ms of listening covers them with silence left over.
  const std::vector<int16_t> expected = RoomOutput(m_definitions.Get());
  const auto heard = Hear("mono", "room", false, 150);
  ASSERT_GE(heard.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k)
    ASSERT_EQ(heard[k], expected[k]) << k;
  for (size_t k = expected.size(); k < heard.size(); ++k)
    ASSERT_EQ(heard[k], 0) << k;
}

}  // namespace
